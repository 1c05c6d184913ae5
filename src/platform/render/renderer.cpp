#include "platform/render/renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>
#include <unordered_map>

#include "platform/engine/log.h"
#include "platform/physics/camera.h"
#include "platform/render/gl.h"
#include "platform/render/light.h"
#include "platform/render/materials.h"
#include "platform/render/matrix.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/shaders.h"
#include "platform/render/textures.h"
#include "platform/render/ui_draw_list.h"

namespace freeride {
namespace {

constexpr int kShadowMapSize = 1024;
constexpr float kShadowRadius = 45;  // metres around the view's focus that receive the sun's shadows
constexpr float kHugeRadius = 60;    // pieces this big (the ground) are drawn after everything else

struct Instance {
  float model[16];
  float color[4];
  float emission[4];  // rgb, texture scale
  float rim[4];
};
static_assert(sizeof(Instance) == 28 * sizeof(float));

GLuint Compile(GLenum type, const char* body, std::string* error) {
  const char* header = gl::kShaderHeader;
  const char* sources[] = {header, body};
  GLuint s = glCreateShader(type);
  glShaderSource(s, 2, sources, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("program: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

struct MeshDescHash {
  size_t operator()(const MeshDesc& d) const {
    size_t h = static_cast<size_t>(d.primitive) * 131 + static_cast<size_t>(d.rim);
    auto mix = [&](float f) {
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      h = h * 1000003u ^ bits;
    };
    for (float f : {d.size.x, d.size.y, d.size.z, d.tyreShare, d.body.cabinLength, d.body.cabinHeight,
                    d.body.cabinOffset, d.body.noseHeight, d.body.tailHeight, d.body.roofTaper})
      mix(f);
    return h;
  }
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  Vector3 boundsMin, boundsMax;
};

// A view volume's six planes (a x + b y + c z + d >= 0 inside), from a view-projection matrix.
struct Frustum {
  float planes[6][4];
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i)
      for (int s = 0; s < 2; ++s) {
        float sign = s == 0 ? 1.f : -1.f;
        float* p = planes[i * 2 + s];
        for (int c = 0; c < 4; ++c) p[c] = vp.at(3, c) + sign * vp.at(i, c);
      }
  }
  // A world box given by its centre and half extents.
  bool Intersects(Vector3 c, Vector3 e) const {
    for (auto& p : planes) {
      float r = e.x * std::abs(p[0]) + e.y * std::abs(p[1]) + e.z * std::abs(p[2]);
      if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] + r < 0) return false;
    }
    return true;
  }
};

struct DrawItem {
  int mesh;
  GLuint texture;
  bool shadows;
  float depth;   // distance from the camera, for ordering transparent items back to front
  float radius;  // of its bounding box
  Instance instance;
};

// This thread's own processor time: the drawing's CPU side without the waits for the GPU (with a
// software GL, waiting for its rasterising threads).
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void Put(float* dst, Color c) {
  dst[0] = c.r;
  dst[1] = c.g;
  dst[2] = c.b;
  dst[3] = c.a;
}

}  // namespace

struct Renderer::Impl {
  GLuint sceneProgram = 0, shadowProgram = 0, skyProgram = 0, uiProgram = 0;
  GLuint fbo = 0, colorRb = 0, depthRb = 0;
  int width = 0, height = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  GLuint emptyVao = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0, atlasTex = 0;
  uint64_t atlasVersion = ~0ull;
  std::vector<GpuMesh> meshes;
  std::unordered_map<MeshDesc, int, MeshDescHash> meshIndex;
  std::unordered_map<std::string, GLuint> textures;
  MaterialLibrary materials;
  std::set<std::string> warned;
  std::vector<DrawableSource> sources;
  long long triangles = 0;  // drawn in the scene's passes this frame
  std::vector<DrawItem> items;
  std::vector<Instance> upload;
  std::vector<ExtraDrawable> extras;
  UiDrawList ui;

  GLint Loc(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

  int Mesh(const MeshDesc& desc) {
    auto it = meshIndex.find(desc);
    if (it != meshIndex.end()) return it->second;
    MeshData data = BuildMesh(desc);
    GpuMesh m;
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    m.boundsMin = data.boundsMin;
    m.boundsMax = data.boundsMax;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, part)));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint a = 3; a <= 9; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    meshes.push_back(m);
    int id = static_cast<int>(meshes.size() - 1);
    meshIndex.emplace(desc, id);
    return id;
  }

  GLuint Texture(const std::string& name) {
    if (name.empty()) return 0;
    auto it = textures.find(name);
    if (it != textures.end()) return it->second;
    GLuint tex = 0;
    if (auto img = GenerateTexture(name)) {
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   img->rgba.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else if (warned.insert("texture:" + name).second) {
      Log::Warning("Renderer: no texture named '{}'", name);
    }
    textures.emplace(name, tex);
    return tex;
  }

  Material Resolve(const std::string& name, const MeshRenderer* inline_) {
    Material m;
    if (inline_) {
      m.color = inline_->color;
      m.texture = inline_->texture;
      m.textureScale = inline_->textureScale;
      m.emission = inline_->emission;
    } else {
      m.color = {0.6f, 0.6f, 0.6f, 1};  // a skinned mesh without a material is drawn plain grey
    }
    if (name.empty()) return m;
    if (const Material* found = materials.Find(name)) return *found;
    if (warned.insert("material:" + name).second)
      Log::Warning("Renderer: no material named '{}' in materials.json; drawing its own colour", name);
    return m;
  }

  void EnsureFramebuffer(int w, int h) {
    if (w == width && h == height && fbo) return;
    width = w;
    height = h;
    if (!fbo) {
      glGenFramebuffers(1, &fbo);
      glGenRenderbuffers(1, &colorRb);
      glGenRenderbuffers(1, &depthRb);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
  }

  void Collect(World& world, const Frustum& view, const Frustum& light, bool useLight, Vector3 camPos,
               RenderStats& stats) {
    items.clear();
    auto add = [&](Transform* t, const MeshDesc& desc, const Material& mat, const MeshRenderer* mr) {
      int id = Mesh(desc);
      const GpuMesh& gm = meshes[id];
      Mat4 model = Mat4::TRS(t->position(), t->rotation(), t->lossyScale());
      Vector3 lc = (gm.boundsMin + gm.boundsMax) * 0.5f, le = (gm.boundsMax - gm.boundsMin) * 0.5f;
      Vector3 c = model.TransformPoint(lc);
      Vector3 e;
      for (int i = 0; i < 3; ++i) {
        float* ep = i == 0 ? &e.x : i == 1 ? &e.y : &e.z;
        *ep = std::abs(model.at(i, 0)) * le.x + std::abs(model.at(i, 1)) * le.y +
              std::abs(model.at(i, 2)) * le.z;
      }
      bool visible = view.Intersects(c, e);
      bool casts = useLight && (!mr || mr->castShadows) && light.Intersects(c, e);
      if (!visible) ++stats.culled;
      if (!visible && !casts) return;
      if (visible) ++stats.objects;
      DrawItem item{};
      item.mesh = id;
      item.texture = Texture(mat.texture);
      item.shadows = casts;
      item.depth = visible ? (c - camPos).magnitude() : -1;
      item.radius = e.magnitude();
      std::memcpy(item.instance.model, model.m.data(), sizeof item.instance.model);
      Put(item.instance.color, mat.color);
      Put(item.instance.emission, mat.emission);
      item.instance.emission[3] = mat.textureScale;
      Put(item.instance.rim, mr ? mr->rimColor : Color{0.75f, 0.75f, 0.78f, 1});
      items.push_back(item);
    };
    for (auto* mr : world.FindObjectsOfType<MeshRenderer>()) {
      if (!mr->enabled()) continue;
      add(mr->transform(), mr->mesh, Resolve(mr->material, mr), mr);
    }
    extras.clear();
    for (auto& source : sources) source(world, extras);
    for (auto& x : extras)
      if (x.transform) add(x.transform, x.mesh, Resolve(x.material, nullptr), nullptr);
  }

  // Draws runs of equal mesh and texture as one instanced call each; returns the number of calls.
  int Submit(const std::vector<size_t>& order, bool scene, GLint useTextureLoc) {
    upload.clear();
    for (size_t i : order) upload.push_back(items[i].instance);
    if (upload.empty()) return 0;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = upload.size() * sizeof(Instance);
    if (bytes > instanceCapacity) {
      instanceCapacity = std::max(bytes, instanceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    } else {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload.data());
    int calls = 0;
    GLuint boundTexture = ~0u;
    for (size_t start = 0; start < order.size();) {
      const DrawItem& first = items[order[start]];
      size_t end = start + 1;
      while (end < order.size() && items[order[end]].mesh == first.mesh &&
             (!scene || items[order[end]].texture == first.texture))
        ++end;
      const GpuMesh& gm = meshes[first.mesh];
      glBindVertexArray(gm.vao);
      size_t base = start * sizeof(Instance);
      for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(
            3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(base + offsetof(Instance, model) + col * 4 * sizeof(float)));
      glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + offsetof(Instance, color)));
      glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + offsetof(Instance, emission)));
      glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + offsetof(Instance, rim)));
      if (scene && first.texture != boundTexture) {
        boundTexture = first.texture;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, first.texture);
        glUniform1i(useTextureLoc, first.texture != 0);
      }
      glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(end - start));
      if (scene) triangles += static_cast<long long>(gm.indexCount / 3) * static_cast<long long>(end - start);
      ++calls;
      start = end;
    }
    glBindVertexArray(0);
    return calls;
  }

  int DrawUi(const UiDrawList& list, int w, int h) {
    if (list.commands.empty()) return 0;
    const FontAtlas& atlas = UiFontAtlas();
    if (atlas.version != atlasVersion && atlas.width > 0 && atlas.height > 0) {
      atlasVersion = atlas.version;
      glBindTexture(GL_TEXTURE_2D, atlasTex);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                   atlas.alpha.data());
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram);
    glUniform2f(Loc(uiProgram, "uViewport"), static_cast<float>(w), static_cast<float>(h));
    glUniform1i(Loc(uiProgram, "uTexture"), 0);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    GLint mode = Loc(uiProgram, "uMode");
    int calls = 0;
    for (auto& cmd : list.commands) {
      if (cmd.indexCount == 0) continue;
      glUniform1i(mode, cmd.texture == 1 ? 1 : 0);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<size_t>(cmd.firstIndex) * sizeof(uint32_t)));
      ++calls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return calls;
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
  auto& d = *impl_;
  for (auto& m : d.meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [name, tex] : d.textures)
    if (tex) glDeleteTextures(1, &tex);
  for (GLuint p : {d.sceneProgram, d.shadowProgram, d.skyProgram, d.uiProgram})
    if (p) glDeleteProgram(p);
  glDeleteFramebuffers(1, &d.fbo);
  glDeleteRenderbuffers(1, &d.colorRb);
  glDeleteRenderbuffers(1, &d.depthRb);
  glDeleteFramebuffers(1, &d.shadowFbo);
  glDeleteTextures(1, &d.shadowTex);
  glDeleteTextures(1, &d.atlasTex);
  glDeleteBuffers(1, &d.instanceVbo);
  glDeleteBuffers(1, &d.uiVbo);
  glDeleteBuffers(1, &d.uiIbo);
  glDeleteVertexArrays(1, &d.uiVao);
  glDeleteVertexArrays(1, &d.emptyVao);
}

std::unique_ptr<Renderer> Renderer::Create(const std::filesystem::path& assetsDir, std::string* error) {
  if (gl::ContextVersion() < gl::kMajor * 10 + gl::kMinor) {
    if (error)
      *error = fmt::format("OpenGL {}{}.{} is needed, the context offers {}", gl::kEmbedded ? "ES " : "",
                           gl::kMajor, gl::kMinor, gl::ContextVersion());
    return nullptr;
  }
  std::unique_ptr<Renderer> r(new Renderer());
  auto& d = *r->impl_;
  d.sceneProgram = Link(shaders::kSceneVertex, shaders::kSceneFragment, error);
  d.shadowProgram = d.sceneProgram ? Link(shaders::kShadowVertex, shaders::kShadowFragment, error) : 0;
  d.skyProgram = d.shadowProgram ? Link(shaders::kSkyVertex, shaders::kSkyFragment, error) : 0;
  d.uiProgram = d.skyProgram ? Link(shaders::kUiVertex, shaders::kUiFragment, error) : 0;
  if (!d.uiProgram) return nullptr;
  glGenBuffers(1, &d.instanceVbo);
  glGenVertexArrays(1, &d.emptyVao);

  glGenTextures(1, &d.shadowTex);
  glBindTexture(GL_TEXTURE_2D, d.shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &d.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, d.shadowTex, 0);
  glDrawBuffers(0, nullptr);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  glGenTextures(1, &d.atlasTex);
  glBindTexture(GL_TEXTURE_2D, d.atlasTex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenVertexArrays(1, &d.uiVao);
  glBindVertexArray(d.uiVao);
  glGenBuffers(1, &d.uiVbo);
  glGenBuffers(1, &d.uiIbo);
  glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.uiIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, rgba)));
  glBindVertexArray(0);

  std::vector<std::string> problems;
  d.materials = MaterialLibrary::Load(assetsDir / "materials.json", &problems);
  for (auto& p : problems) Log::Error("{}", p);
  r->stats_.glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return r;
}

void Renderer::AddDrawableSource(DrawableSource source) {
  impl_->sources.push_back(std::move(source));
}

int Renderer::frameWidth() const {
  return impl_->width;
}
int Renderer::frameHeight() const {
  return impl_->height;
}

void Renderer::DrawFrame(World* world, int width, int height, double realtimeNow, const UiDrawList* overlay) {
  double started = ThreadCpuMs();
  auto& d = *impl_;
  stats_.drawCalls = stats_.objects = stats_.culled = 0;
  d.triangles = 0;
  width = std::max(width, 1);
  height = std::max(height, 1);
  d.EnsureFramebuffer(width, height);

  Camera* camera = nullptr;
  if (world)
    for (auto* c : world->FindObjectsOfType<Camera>()) {
      if (!c->isActiveAndEnabled()) continue;
      if (c->isMain) {
        camera = c;
        break;
      }
      if (!camera) camera = c;
    }

  glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
  glViewport(0, 0, width, height);
  glDisable(GL_BLEND);
  if (!camera) {
    // Scenes without a camera (splash, menu) are all UI.
    glClearColor(0.07f, 0.08f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    camera->screenWidth = width;
    camera->screenHeight = height;
    Transform* ct = camera->transform();
    Vector3 camPos = ct->position();
    Quaternion camRot = ct->rotation();
    Mat4 view = Mat4::View(camPos, camRot);
    float nearZ = std::max(camera->nearClipPlane, 0.01f), farZ = std::max(camera->farClipPlane, nearZ + 0.1f);
    Mat4 proj = camera->orthographic ? Mat4::Orthographic(camera->orthographicSize * camera->aspect(),
                                                          camera->orthographicSize, nearZ, farZ)
                                     : Mat4::Perspective(camera->fieldOfView, camera->aspect(), nearZ, farZ);
    Mat4 viewProj = proj * view;

    // The sun: the first enabled light, else a default one from high on the left.
    Light* light = nullptr;
    for (auto* l : world->FindObjectsOfType<Light>())
      if (l->isActiveAndEnabled()) {
        light = l;
        break;
      }
    Light fallback;
    Vector3 sunDir =
        light ? light->transform()->forward() : Quaternion::Euler(50, -30, 0) * Vector3::forward();
    const Light& sun = light ? *light : fallback;
    bool shadows = light && sun.shadows && sun.intensity > 0;
    Vector3 focus = camPos + camRot * Vector3::forward() * (kShadowRadius * 0.6f);
    Quaternion sunRot =
        Quaternion::LookRotation(sunDir, std::abs(sunDir.y) > 0.99f ? Vector3::forward() : Vector3::up());
    Mat4 lightView = Mat4::View(focus - sunDir * (kShadowRadius * 2), sunRot);
    Mat4 lightProj = Mat4::Orthographic(kShadowRadius, kShadowRadius, 0.1f, kShadowRadius * 4);
    Mat4 lightViewProj = lightProj * lightView;

    d.Collect(*world, Frustum(viewProj), Frustum(lightViewProj), shadows, camPos, stats_);

    std::vector<size_t> opaque, transparent, casters;
    for (size_t i = 0; i < d.items.size(); ++i) {
      const DrawItem& it = d.items[i];
      if (it.shadows && it.instance.color[3] >= 0.99f) casters.push_back(i);
      if (it.depth < 0) continue;
      (it.instance.color[3] < 0.99f ? transparent : opaque).push_back(i);
    }
    // Runs of one mesh and texture, nearest run first so the depth test spares the pixels behind;
    // the ground and other huge pieces, which lie behind everything, last.
    std::unordered_map<uint64_t, float> runDepth;
    auto runKey = [&](const DrawItem& it) { return static_cast<uint64_t>(it.mesh) << 32 | it.texture; };
    for (size_t i : opaque) {
      const DrawItem& it = d.items[i];
      float key = it.radius > kHugeRadius ? 1e9f + it.depth : it.depth;
      auto [pos, added] = runDepth.emplace(runKey(it), key);
      if (!added) pos->second = std::min(pos->second, key);
    }
    std::sort(opaque.begin(), opaque.end(), [&](size_t a, size_t b) {
      const DrawItem &x = d.items[a], &y = d.items[b];
      uint64_t kx = runKey(x), ky = runKey(y);
      if (kx == ky) return false;
      float dx = runDepth[kx], dy = runDepth[ky];
      return dx != dy ? dx < dy : kx < ky;
    });
    std::sort(casters.begin(), casters.end(),
              [&](size_t a, size_t b) { return d.items[a].mesh < d.items[b].mesh; });
    std::sort(transparent.begin(), transparent.end(),
              [&](size_t a, size_t b) { return d.items[a].depth > d.items[b].depth; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // our triangles wind counter-clockwise in a left-handed world
    if (shadows) {
      glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
      glViewport(0, 0, kShadowMapSize, kShadowMapSize);
      glClear(GL_DEPTH_BUFFER_BIT);
      glUseProgram(d.shadowProgram);
      glUniformMatrix4fv(d.Loc(d.shadowProgram, "uLightViewProj"), 1, GL_FALSE, lightViewProj.m.data());
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1.5f, 2.f);
      glDisable(GL_CULL_FACE);  // thin planes and open shapes still cast
      stats_.drawCalls += d.Submit(casters, false, -1);
      glDisable(GL_POLYGON_OFFSET_FILL);
      glEnable(GL_CULL_FACE);
      glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
      glViewport(0, 0, width, height);
    }

    bool gradient = camera->clearFlags == Camera::ClearFlags::Skybox;
    Color horizon = gradient ? camera->skyHorizonColor : camera->backgroundColor;
    glClearColor(horizon.r, horizon.g, horizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    GLuint p = d.sceneProgram;
    glUseProgram(p);
    glUniformMatrix4fv(d.Loc(p, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
    glUniformMatrix4fv(d.Loc(p, "uLightViewProj"), 1, GL_FALSE, lightViewProj.m.data());
    Vector3 toSun = -sunDir.normalized();
    glUniform3f(d.Loc(p, "uToSun"), toSun.x, toSun.y, toSun.z);
    glUniform3f(d.Loc(p, "uSunColor"), sun.color.r * sun.intensity, sun.color.g * sun.intensity,
                sun.color.b * sun.intensity);
    glUniform3f(d.Loc(p, "uAmbient"), sun.ambientColor.r * sun.ambientIntensity,
                sun.ambientColor.g * sun.ambientIntensity, sun.ambientColor.b * sun.ambientIntensity);
    glUniform3f(d.Loc(p, "uFogColor"), horizon.r, horizon.g, horizon.b);
    glUniform1f(d.Loc(p, "uFogDensity"), gradient ? 0.0035f : 0.f);
    glUniform3f(d.Loc(p, "uCameraPos"), camPos.x, camPos.y, camPos.z);
    glUniform1i(d.Loc(p, "uTexture"), 0);
    glUniform1i(d.Loc(p, "uShadowMap"), 1);
    glUniform1i(d.Loc(p, "uUseShadow"), shadows ? 1 : 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, d.shadowTex);
    GLint useTexture = d.Loc(p, "uUseTexture");
    stats_.drawCalls += d.Submit(opaque, true, useTexture);

    if (gradient) {
      glUseProgram(d.skyProgram);
      Mat4 inv = viewProj.Inverse();
      glUniformMatrix4fv(d.Loc(d.skyProgram, "uInverseViewProj"), 1, GL_FALSE, inv.m.data());
      glUniform3f(d.Loc(d.skyProgram, "uCameraPos"), camPos.x, camPos.y, camPos.z);
      glUniform3f(d.Loc(d.skyProgram, "uTop"), camera->skyTopColor.r, camera->skyTopColor.g,
                  camera->skyTopColor.b);
      glUniform3f(d.Loc(d.skyProgram, "uHorizon"), horizon.r, horizon.g, horizon.b);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glBindVertexArray(d.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glBindVertexArray(0);
      glDepthMask(GL_TRUE);
      ++stats_.drawCalls;
    }

    if (!transparent.empty()) {
      glUseProgram(p);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      stats_.drawCalls += d.Submit(transparent, true, useTexture);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
  }
  BuildUiDrawList(world, CanvasMapping::Fit(width, height), realtimeNow, d.ui);
  stats_.drawCalls += d.DrawUi(d.ui, width, height);
  if (overlay) stats_.drawCalls += d.DrawUi(*overlay, width, height);
  glUseProgram(0);
  stats_.triangles = d.triangles;
  stats_.cpuMs = ThreadCpuMs() - started;
}

void Renderer::Present(int windowWidth, int windowHeight) {
  auto& d = *impl_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    d.width == windowWidth && d.height == windowHeight ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Flush() {
  glFlush();
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  auto& d = *impl_;
  if (!d.fbo) return false;
  width = d.width;
  height = d.height;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  rgba.resize(raw.size());
  size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height - 1 - y) * row], row);
  return true;
}

bool Renderer::WriteScreenshot(const std::filesystem::path& file, std::string* error) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    if (error) *error = "nothing drawn yet";
    return false;
  }
  return WritePng(file, rgba, w, h, error);
}

bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* error) {
  if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
    if (error) *error = file.string() + ": cannot write the PNG";
    return false;
  }
  return true;
}

}  // namespace freeride
