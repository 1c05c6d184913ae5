// The frame, from a World to pixels.
//
// Index of this file:
//   [SECTION] Programs: the six shader programs; uniform locations found once, at creation
//   [SECTION] Pipeline state: what each pass sets whole before it draws
//   [SECTION] Uploads: meshes (with their instance attributes) and textures to the GPU
//   [SECTION] Frame set-up: the main camera, the sun and their matrices (FrameView)
//   [SECTION] Impl: caches: meshes, textures and materials, made on first use and kept
//   [SECTION] Impl: collect: the World's mesh renderers as draw items, culled (sorted in draw_list.cpp)
//   [SECTION] Impl: passes: shadow, opaque, sky, transparent, UI
//   [SECTION] Impl: creation: the shadow map, the UI's buffers
//   [SECTION] Renderer: Create, DrawFrame (the stages in order), Present, read-back
//
// A frame runs: set-up -> collect -> DrawLists::Build -> shadow -> opaque -> sky -> transparent ->
// (upscale, below full scale) -> UI -> overlay. Each pass binds its target, sets its pipeline state and
// program whole and leaves nothing the next one relies on.
#include "platform/render/renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>
#include <unordered_map>

#include "platform/device/screen.h"
#include "platform/engine/log.h"
#include "platform/render/draw_list.h"
#include "platform/render/gl.h"
#include "platform/render/light.h"
#include "platform/render/materials.h"
#include "platform/render/matrix.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/png_file.h"
#include "platform/render/shader_program.h"
#include "platform/render/shaders.h"
#include "platform/render/textures.h"
#include "platform/render/ui_draw_list.h"
#include "platform/scene/camera.h"

namespace freeride {
namespace {

constexpr int kShadowMapSize = 1024;
constexpr float kShadowRadius = 45;  // metres around the view's focus that receive the sun's shadows
constexpr GLuint kNoTexture = ~0u;   // no texture bound yet in a run of draws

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

void Uniform(GLint loc, Vector3 v) {
  glUniform3f(loc, v.x, v.y, v.z);
}

void Uniform(GLint loc, Color c) {
  glUniform3f(loc, c.r, c.g, c.b);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Programs
// ---------------------------------------------------------------------------------------------------

struct SceneProgram {
  GLuint id = 0;
  GLint viewProj = -1, lightViewProj = -1, toSun = -1, sunColor = -1, ambient = -1, fogColor = -1,
        fogDensity = -1, cameraPos = -1, useShadow = -1, useTexture = -1;
};

struct ShadowProgram {
  GLuint id = 0;
  GLint lightViewProj = -1;
};

struct SkyProgram {
  GLuint id = 0;
  GLint inverseViewProj = -1, cameraPos = -1, top = -1, horizon = -1;
};

struct UiProgram {
  GLuint id = 0;
  GLint viewport = -1, mode = -1;
};

struct UpscaleProgram {
  GLuint id = 0;
};

struct Programs {
  SceneProgram scene;
  SceneProgram simpleScene;  // the cheaper shading of the lower presets
  ShadowProgram shadow;
  SkyProgram sky;
  UiProgram ui;
  UpscaleProgram upscale;
};

// TRIM_n and GLOW_n for the scene shader, n = 2 to 5 as MeshPart numbers the trims. Floats print in
// their shortest exact form, so the shader's constants are the very same floats.
std::string TrimDefines() {
  std::string out;
  for (size_t i = 0; i < TrimLooks().size(); ++i) {
    const TrimLook& t = TrimLooks()[i];
    size_t part = i + static_cast<size_t>(MeshPart::Dark);
    out += fmt::format("#define TRIM_{} vec4({}, {}, {}, {})\n", part, t.color[0], t.color[1], t.color[2],
                       t.shine);
    out += fmt::format("#define GLOW_{} vec3({}, {}, {})\n", part, t.glow[0], t.glow[1], t.glow[2]);
  }
  return out;
}

GLint Loc(GLuint program, const char* name) {
  return glGetUniformLocation(program, name);
}

// A scene program's uniforms; its texture units never change: the texture on 0, the shadow map on 1.
void FindSceneUniforms(SceneProgram& s) {
  auto loc = Loc;
  s.viewProj = loc(s.id, "uViewProj");
  s.lightViewProj = loc(s.id, "uLightViewProj");
  s.toSun = loc(s.id, "uToSun");
  s.sunColor = loc(s.id, "uSunColor");
  s.ambient = loc(s.id, "uAmbient");
  s.fogColor = loc(s.id, "uFogColor");
  s.fogDensity = loc(s.id, "uFogDensity");
  s.cameraPos = loc(s.id, "uCameraPos");
  s.useShadow = loc(s.id, "uUseShadow");
  s.useTexture = loc(s.id, "uUseTexture");
  glUseProgram(s.id);
  glUniform1i(loc(s.id, "uTexture"), 0);
  glUniform1i(loc(s.id, "uShadowMap"), 1);
}

// All six or none: false with the first failure's log in `error`.
bool LinkPrograms(Programs& p, std::string* error) {
  p.scene.id = LinkProgram(shaders::kSceneVertex, shaders::kSceneFragment, error, TrimDefines());
  if (p.scene.id)
    p.simpleScene.id = LinkProgram(shaders::kSceneVertex, shaders::kSceneFragment, error,
                                   TrimDefines() + "#define SIMPLE_SHADING\n");
  if (p.simpleScene.id) p.shadow.id = LinkProgram(shaders::kShadowVertex, shaders::kShadowFragment, error);
  if (p.shadow.id) p.sky.id = LinkProgram(shaders::kSkyVertex, shaders::kSkyFragment, error);
  if (p.sky.id) p.ui.id = LinkProgram(shaders::kUiVertex, shaders::kUiFragment, error);
  if (p.ui.id) p.upscale.id = LinkProgram(shaders::kUpscaleVertex, shaders::kUpscaleFragment, error);
  if (!p.upscale.id) return false;

  auto loc = Loc;
  FindSceneUniforms(p.scene);
  FindSceneUniforms(p.simpleScene);
  p.shadow.lightViewProj = loc(p.shadow.id, "uLightViewProj");
  p.sky.inverseViewProj = loc(p.sky.id, "uInverseViewProj");
  p.sky.cameraPos = loc(p.sky.id, "uCameraPos");
  p.sky.top = loc(p.sky.id, "uTop");
  p.sky.horizon = loc(p.sky.id, "uHorizon");
  p.ui.viewport = loc(p.ui.id, "uViewport");
  p.ui.mode = loc(p.ui.id, "uMode");

  glUseProgram(p.ui.id);  // the UI's atlas on unit 0
  glUniform1i(loc(p.ui.id, "uTexture"), 0);
  glUseProgram(p.upscale.id);  // the scaled scene on unit 0
  glUniform1i(loc(p.upscale.id, "uScene"), 0);
  glUseProgram(0);
  return true;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Pipeline state
// ---------------------------------------------------------------------------------------------------

enum class Blend { Off, Alpha };

// The fixed-function state a pass draws with. Applied whole at the start of every pass.
struct Pipeline {
  bool depthTest = false;
  bool depthWrite = true;
  bool cullBack = false;
  Blend blend = Blend::Off;
  bool polygonOffset = false;  // the shadow map's casters, pushed back against acne
};

void Apply(const Pipeline& p) {
  p.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(p.depthWrite ? GL_TRUE : GL_FALSE);
  p.cullBack ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // our triangles wind counter-clockwise in a left-handed world
  if (p.blend == Blend::Alpha) {
    glEnable(GL_BLEND);
    // Alpha blended over, and the frame's alpha kept opaque where it already is (screenshots).
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  p.polygonOffset ? glEnable(GL_POLYGON_OFFSET_FILL) : glDisable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.f);
}

constexpr Pipeline kShadowPipeline{.depthTest = true, .polygonOffset = true};  // no culling: thin planes cast
constexpr Pipeline kOpaquePipeline{.depthTest = true, .cullBack = true};
constexpr Pipeline kSkyPipeline{.depthTest = true, .depthWrite = false};
constexpr Pipeline kTransparentPipeline{.depthTest = true, .depthWrite = false, .blend = Blend::Alpha};
constexpr Pipeline kUiPipeline{.blend = Blend::Alpha};

// ---------------------------------------------------------------------------------------------------
// [SECTION] Uploads
// ---------------------------------------------------------------------------------------------------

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

// An attribute read from the bound array buffer at `offset` bytes into each vertex.
void VertexAttribute(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                     size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<void*>(offset));
}

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  Vector3 boundsMin, boundsMax;
};

// A mesh's vertex array: its vertices in attributes 0 to 2, and 3 to 9 per instance, whose pointers
// into the instance buffer each run sets.
GpuMesh UploadMesh(const MeshData& data, GLuint instanceVbo) {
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
  VertexAttribute(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetof(MeshVertex, position));
  VertexAttribute(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetof(MeshVertex, normal));
  VertexAttribute(2, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetof(MeshVertex, part));
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (GLuint a = 3; a <= 9; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return m;
}

// A generated texture, tiled and mipmapped; 0 when there is none by that name.
GLuint UploadTexture(const std::string& name) {
  auto img = GenerateTexture(name);
  if (!img) return 0;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               img->rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return tex;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Frame set-up
// ---------------------------------------------------------------------------------------------------

// What the frame's passes need to know of the camera and the sun.
struct FrameView {
  Camera* camera = nullptr;  // null: a scene without a camera, all UI
  Vector3 cameraPos;
  Quaternion cameraRot;
  Mat4 viewProj, lightViewProj;
  Vector3 toSun;
  Vector3 sunColor, ambient;  // times their intensities
  bool shadows = false;
  bool sky = false;  // a gradient behind the scene, else the camera's flat colour
  Color horizon, top;
};

// The World's queries of a frame, kept so that their storage is reused.
struct SceneQueries {
  std::vector<Camera*> cameras;
  std::vector<Light*> lights;
  std::vector<MeshRenderer*> meshRenderers;
};

// The first enabled camera marked main, else the first enabled one.
Camera* MainCamera(World* world, SceneQueries& q) {
  Camera* camera = nullptr;
  if (!world) return nullptr;
  world->FindObjectsOfType(q.cameras);
  for (auto* c : q.cameras) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->isMain) return c;
    if (!camera) camera = c;
  }
  return camera;
}

// The projection takes the frame's own shape: the host sets the Screen to the frame it draws, so pointers
// map on the same.
void ViewFromCamera(FrameView& v, float aspect) {
  const Camera& camera = *v.camera;
  Mat4 view = Mat4::View(v.cameraPos, v.cameraRot);
  float nearZ = std::max(camera.nearClipPlane, 0.01f), farZ = std::max(camera.farClipPlane, nearZ + 0.1f);
  Mat4 proj = camera.orthographic
                  ? Mat4::Orthographic(camera.orthographicSize * aspect, camera.orthographicSize, nearZ, farZ)
                  : Mat4::Perspective(camera.fieldOfView, aspect, nearZ, farZ);
  v.viewProj = proj * view;
  v.sky = camera.clearFlags == Camera::ClearFlags::Skybox;
  v.horizon = v.sky ? camera.skyHorizonColor : camera.backgroundColor;
  v.top = camera.skyTopColor;
}

// The sun: the first enabled light, else a default one from high on the left that casts no shadows.
// Its shadow map covers kShadowRadius around a point ahead of the camera.
void ViewFromSun(FrameView& v, World& world, SceneQueries& q) {
  Light* light = nullptr;
  world.FindObjectsOfType(q.lights);
  for (auto* l : q.lights)
    if (l->isActiveAndEnabled()) {
      light = l;
      break;
    }
  SunLight sun = light ? light->sun() : SunLight{};
  Vector3 sunDir = light ? light->transform()->forward() : Quaternion::Euler(50, -30, 0) * Vector3::forward();
  v.shadows = light && light->shadows && sun.intensity > 0;
  v.toSun = -sunDir.normalized();
  v.sunColor = {sun.color.r * sun.intensity, sun.color.g * sun.intensity, sun.color.b * sun.intensity};
  v.ambient = {sun.ambientColor.r * sun.ambientIntensity, sun.ambientColor.g * sun.ambientIntensity,
               sun.ambientColor.b * sun.ambientIntensity};
  Vector3 focus = v.cameraPos + v.cameraRot * Vector3::forward() * (kShadowRadius * 0.6f);
  Quaternion sunRot =
      Quaternion::LookRotation(sunDir, std::abs(sunDir.y) > 0.99f ? Vector3::forward() : Vector3::up());
  Mat4 lightView = Mat4::View(focus - sunDir * (kShadowRadius * 2), sunRot);
  Mat4 lightProj = Mat4::Orthographic(kShadowRadius, kShadowRadius, 0.1f, kShadowRadius * 4);
  v.lightViewProj = lightProj * lightView;
}

FrameView SetUpFrame(World* world, int width, int height, SceneQueries& q,
                     const std::optional<Renderer::ViewPose>& pose) {
  FrameView v;
  v.camera = MainCamera(world, q);
  if (!v.camera) return v;
  v.cameraPos = pose ? pose->position : v.camera->transform()->position();
  v.cameraRot = pose ? pose->rotation : v.camera->transform()->rotation();
  ViewFromCamera(v, static_cast<float>(width) / static_cast<float>(height));
  ViewFromSun(v, *world, q);
  return v;
}

}  // namespace

// A framebuffer of colour (RGBA8) and depth; the colour a texture when it is to be sampled.
struct Target {
  bool sampled = false;
  GLuint fbo = 0, colorRb = 0, depthRb = 0, colorTex = 0;
  int width = 0, height = 0;

  void Resize(int w, int h) {
    if (w == width && h == height && fbo) return;
    width = w;
    height = h;
    if (!fbo) {
      glGenFramebuffers(1, &fbo);
      glGenRenderbuffers(1, &colorRb);
      glGenRenderbuffers(1, &depthRb);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    if (sampled) {
      if (!colorTex) glGenTextures(1, &colorTex);
      glBindTexture(GL_TEXTURE_2D, colorTex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
    } else {
      glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
    }
  }
  void Delete() {
    glDeleteTextures(1, &colorTex);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colorRb);
    glDeleteRenderbuffers(1, &depthRb);
  }
};

struct Renderer::Impl {
  Programs programs;
  const SceneProgram* sceneProgram = &programs.scene;  // this frame's shading
  RenderQuality quality;
  Target frame;                    // what screenshots read and the window shows, UI included
  Target scaled{.sampled = true};  // the scene below full scale, upscaled into `frame` before the UI
  bool upscale = false;            // this frame's scene is drawn into `scaled`
  GLuint shadowFbo = 0, shadowTex = 0;
  // What the shadow map was last drawn from: the sun's matrix, then each caster's mesh and model matrix
  // in draw order. A frame whose casters and sun are the same reuses the map (the same depths exactly).
  std::vector<float> shadowDrawnFrom, shadowInputs;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  GLuint emptyVao = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0, atlasTex = 0;
  uint64_t atlasVersion = ~0ull;
  std::vector<GpuMesh> meshes;
  std::unordered_map<MeshDesc, int, MeshDescHash> meshIndex;
  std::unordered_map<std::string, GLuint> textures;
  MaterialLibrary materials;
  std::set<std::string> missingMaterials;  // warned of once each
  std::vector<DrawableSource> sources;
  std::optional<Renderer::ViewPose> pose;
  long long triangles = 0;  // drawn in the scene's passes this frame

  // Kept across frames, so that a frame reuses their storage.
  SceneQueries queries;
  std::vector<DrawItem> items;
  DrawLists lists;
  std::vector<Instance> upload;
  std::vector<ExtraDrawable> extras;
  UiDrawList ui;

  // -------------------------------------------------------------------------------------------------
  // [SECTION] Impl: caches
  // -------------------------------------------------------------------------------------------------

  int Mesh(const MeshDesc& desc) {
    auto it = meshIndex.find(desc);
    if (it != meshIndex.end()) return it->second;
    meshes.push_back(UploadMesh(BuildMesh(desc), instanceVbo));
    int id = static_cast<int>(meshes.size() - 1);
    meshIndex.emplace(desc, id);
    return id;
  }

  GLuint Texture(const std::string& name) {
    if (name.empty()) return 0;
    auto it = textures.find(name);
    if (it != textures.end()) return it->second;
    GLuint tex = UploadTexture(name);
    if (!tex) Log::Warning("Renderer: no texture named '{}'", name);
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
    if (missingMaterials.insert(name).second)
      Log::Warning("Renderer: no material named '{}' in materials.json; drawing its own colour", name);
    return m;
  }

  // The frame at its size, and the scene's own target when the quality draws it smaller.
  void EnsureFramebuffers(int w, int h) {
    frame.Resize(w, h);
    int sw = std::max(1, static_cast<int>(static_cast<float>(w) * quality.scale + 0.5f));
    int sh = std::max(1, static_cast<int>(static_cast<float>(h) * quality.scale + 0.5f));
    upscale = sw < w || sh < h;
    if (upscale) scaled.Resize(sw, sh);
  }
  const Target& SceneTarget() const { return upscale ? scaled : frame; }

  // -------------------------------------------------------------------------------------------------
  // [SECTION] Impl: collect
  // -------------------------------------------------------------------------------------------------

  // One renderer as an item, when the camera sees it or it casts into the sun's volume.
  void Add(Transform* t, const MeshDesc& desc, const Material& mat, const MeshRenderer* mr,
           const FrameView& v, const Frustum& view, const Frustum& sun, RenderStats& stats) {
    int id = Mesh(desc);
    const GpuMesh& gm = meshes[id];
    Mat4 model = Mat4::TRS(t->position(), t->rotation(), t->lossyScale());
    WorldBox box = TransformBox(model, gm.boundsMin, gm.boundsMax);
    bool visible = view.Intersects(box);
    bool casts = v.shadows && (!mr || mr->castShadows) && sun.Intersects(box);
    if (!visible) ++stats.culled;
    if (!visible && !casts) return;
    if (visible) ++stats.objects;
    DrawItem& item = items.emplace_back();
    item.mesh = id;
    item.texture = Texture(mat.texture);
    item.shadows = casts;
    item.depth = visible ? (box.centre - v.cameraPos).magnitude() : -1;
    item.radius = box.extents.magnitude();
    std::memcpy(item.instance.model, model.m.data(), sizeof item.instance.model);
    Put(item.instance.color, mat.color);
    Put(item.instance.emission, mat.emission);
    item.instance.emission[3] = mat.textureScale;
    Put(item.instance.rim, mr ? mr->rimColor : Color{0.75f, 0.75f, 0.78f, 1});
  }

  // The World's mesh renderers, then what the drawable sources add.
  void Collect(World& world, const FrameView& v, RenderStats& stats) {
    items.clear();
    Frustum view(v.viewProj), sun(v.lightViewProj);
    world.FindObjectsOfType(queries.meshRenderers);
    for (auto* mr : queries.meshRenderers) {
      if (!mr->enabled()) continue;
      Add(mr->transform(), mr->mesh, Resolve(mr->material, mr), mr, v, view, sun, stats);
    }
    extras.clear();
    for (auto& source : sources) source(world, extras);
    for (auto& x : extras)
      if (x.transform) Add(x.transform, x.mesh, Resolve(x.material, nullptr), nullptr, v, view, sun, stats);
  }

  // -------------------------------------------------------------------------------------------------
  // [SECTION] Impl: passes
  // -------------------------------------------------------------------------------------------------

  // The items of `order` into the instance buffer, in that order.
  void UploadInstances(const std::vector<size_t>& order) {
    upload.clear();
    for (size_t i : order) upload.push_back(items[i].instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = upload.size() * sizeof(Instance);
    if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
    // A fresh store each time, so the driver need not wait for the last pass's draws to read the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload.data());
  }

  // Draws runs of equal mesh (and, when `textured`, texture) as one instanced call each, with the
  // program that is bound; returns the number of calls.
  int DrawRuns(const std::vector<size_t>& order, bool textured) {
    if (order.empty()) return 0;
    UploadInstances(order);
    int calls = 0;
    GLuint boundTexture = kNoTexture;
    for (size_t start = 0; start < order.size();) {
      size_t end = RunEnd(items, order, start, textured);
      const DrawItem& first = items[order[start]];
      const GpuMesh& gm = meshes[first.mesh];
      glBindVertexArray(gm.vao);
      size_t base = start * sizeof(Instance);
      auto attribute = [&](GLuint index, size_t offset) {
        glVertexAttribPointer(index, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offset));
      };
      for (GLuint col = 0; col < 4; ++col)
        attribute(3 + col, offsetof(Instance, model) + col * 4 * sizeof(float));
      attribute(7, offsetof(Instance, color));
      attribute(8, offsetof(Instance, emission));
      attribute(9, offsetof(Instance, rim));
      if (textured && first.texture != boundTexture) {
        boundTexture = first.texture;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, first.texture);
        glUniform1i(sceneProgram->useTexture, first.texture != 0);
      }
      glDrawElementsInstanced(GL_TRIANGLES, gm.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(end - start));
      if (textured)
        triangles += static_cast<long long>(gm.indexCount / 3) * static_cast<long long>(end - start);
      ++calls;
      start = end;
    }
    glBindVertexArray(0);
    return calls;
  }

  // Whether the shadow map already holds what this frame's casters and sun would draw; notes them.
  bool ShadowMapCurrent(const FrameView& v) {
    shadowInputs.assign(v.lightViewProj.m.begin(), v.lightViewProj.m.end());
    for (size_t i : lists.casters()) {
      shadowInputs.push_back(static_cast<float>(items[i].mesh));
      shadowInputs.insert(shadowInputs.end(), std::begin(items[i].instance.model),
                          std::end(items[i].instance.model));
    }
    if (shadowInputs == shadowDrawnFrom) return true;
    shadowDrawnFrom.swap(shadowInputs);
    return false;
  }

  // Depth only, from the sun, into the shadow map.
  int ShadowPass(const FrameView& v) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    Apply(kShadowPipeline);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(programs.shadow.id);
    glUniformMatrix4fv(programs.shadow.lightViewProj, 1, GL_FALSE, v.lightViewProj.m.data());
    return DrawRuns(lists.casters(), false);
  }

  // A framebuffer of the frame's, cleared to `clear` (opaque) and to the far plane.
  void BeginTarget(const Target& t, Color clear) {
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, t.width, t.height);
    Apply(kOpaquePipeline);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  void UseSceneProgram(const FrameView& v) {
    const SceneProgram& p = *sceneProgram;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, v.viewProj.m.data());
    glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, v.lightViewProj.m.data());
    Uniform(p.toSun, v.toSun);
    Uniform(p.sunColor, v.sunColor);
    Uniform(p.ambient, v.ambient);
    Uniform(p.fogColor, v.horizon);
    glUniform1f(p.fogDensity, v.sky ? 0.0035f : 0.f);  // the haze towards the horizon only under a sky
    Uniform(p.cameraPos, v.cameraPos);
    glUniform1i(p.useShadow, v.shadows ? 1 : 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
  }

  // Clears the frame to the horizon's (or the camera's flat) colour and draws the opaque runs.
  int OpaquePass(const FrameView& v) {
    BeginTarget(SceneTarget(), v.horizon);
    UseSceneProgram(v);
    return DrawRuns(lists.opaque(), true);
  }

  // One triangle over the screen at the far plane: only the pixels the scene left uncovered pay for it.
  int SkyPass(const FrameView& v) {
    Apply(kSkyPipeline);
    const SkyProgram& p = programs.sky;
    glUseProgram(p.id);
    Mat4 inv = v.viewProj.Inverse();
    glUniformMatrix4fv(p.inverseViewProj, 1, GL_FALSE, inv.m.data());
    Uniform(p.cameraPos, v.cameraPos);
    Uniform(p.top, v.top);
    Uniform(p.horizon, v.horizon);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    return 1;
  }

  // Blended over the scene and the sky, back to front, both faces, writing no depth.
  int TransparentPass(const FrameView& v) {
    if (lists.transparent().empty()) return 0;
    Apply(kTransparentPipeline);
    UseSceneProgram(v);
    return DrawRuns(lists.transparent(), true);
  }

  // The font atlas to the GPU when text added glyphs to it since the last upload.
  void SyncFontAtlas() {
    const FontAtlas& atlas = UiFontAtlas();
    if (atlas.version == atlasVersion || atlas.width <= 0 || atlas.height <= 0) return;
    atlasVersion = atlas.version;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.alpha.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }

  // The scene drawn below full scale, stretched over the whole frame (filtered). A triangle sampling it,
  // not glBlitFramebuffer: llvmpipe's scaled blit took 5 to 6 ms a 720p frame, this draw about 1.
  void UpscalePass() {
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    glViewport(0, 0, frame.width, frame.height);
    Apply({.depthWrite = false});
    glUseProgram(programs.upscale.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scaled.colorTex);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  }

  // A UI draw list over the frame, in window pixels.
  int UiPass(const UiDrawList& list) {
    if (list.commands.empty()) return 0;
    SyncFontAtlas();
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
    glViewport(0, 0, frame.width, frame.height);
    Apply(kUiPipeline);
    glUseProgram(programs.ui.id);
    glUniform2f(programs.ui.viewport, static_cast<float>(frame.width), static_cast<float>(frame.height));
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    int calls = 0;
    for (auto& cmd : list.commands) {
      if (cmd.indexCount == 0) continue;
      glUniform1i(programs.ui.mode, cmd.texture == 1 ? 1 : 0);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<size_t>(cmd.firstIndex) * sizeof(uint32_t)));
      ++calls;
    }
    glBindVertexArray(0);
    return calls;
  }

  // -------------------------------------------------------------------------------------------------
  // [SECTION] Impl: creation
  // -------------------------------------------------------------------------------------------------

  void CreateShadowMap() {
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffers(0, nullptr);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void CreateUiBuffers() {
    glGenTextures(1, &atlasTex);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glGenBuffers(1, &uiVbo);
    glGenBuffers(1, &uiIbo);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    VertexAttribute(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, x));
    VertexAttribute(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, u));
    VertexAttribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), offsetof(UiVertex, rgba));
    glBindVertexArray(0);
  }
};

// -----------------------------------------------------------------------------------------------------
// [SECTION] Renderer
// -----------------------------------------------------------------------------------------------------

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
  for (GLuint p : {d.programs.scene.id, d.programs.simpleScene.id, d.programs.shadow.id, d.programs.sky.id,
                   d.programs.ui.id, d.programs.upscale.id})
    if (p) glDeleteProgram(p);
  d.frame.Delete();
  d.scaled.Delete();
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
  if (!LinkPrograms(d.programs, error)) return nullptr;
  glGenBuffers(1, &d.instanceVbo);
  glGenVertexArrays(1, &d.emptyVao);
  d.CreateShadowMap();
  d.CreateUiBuffers();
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
  return impl_->frame.width;
}
int Renderer::frameHeight() const {
  return impl_->frame.height;
}

void Renderer::SetQuality(const RenderQuality& quality) {
  auto& d = *impl_;
  d.quality = quality;
  d.quality.scale = std::clamp(quality.scale, 0.25f, 1.f);
  d.sceneProgram = quality.simpleShading ? &d.programs.simpleScene : &d.programs.scene;
}

const RenderQuality& Renderer::quality() const {
  return impl_->quality;
}

void Renderer::SetViewPose(std::optional<ViewPose> pose) {
  impl_->pose = pose;
}

void Renderer::DrawFrame(World* world, int width, int height, double realtimeNow, const UiDrawList* overlay) {
  double started = ThreadCpuMs();
  auto& d = *impl_;
  stats_.drawCalls = stats_.objects = stats_.culled = 0;
  d.triangles = 0;
  stats_.shadowDrawCalls = 0;
  stats_.shadows = false;
  d.EnsureFramebuffers(std::max(width, 1), std::max(height, 1));

  // The projection takes the frame's shape, whatever the scene's target's rounding.
  FrameView view = SetUpFrame(world, d.frame.width, d.frame.height, d.queries, d.pose);
  stats_.sceneWidth = stats_.sceneHeight = 0;
  if (view.camera) {
    view.shadows = view.shadows && d.quality.shadows;
    d.Collect(*world, view, stats_);
    d.lists.Build(d.items);
    stats_.shadows = view.shadows;
    if (view.shadows && !d.ShadowMapCurrent(view)) stats_.shadowDrawCalls = d.ShadowPass(view);
    stats_.drawCalls += stats_.shadowDrawCalls;
    stats_.drawCalls += d.OpaquePass(view);
    if (view.sky) stats_.drawCalls += d.SkyPass(view);
    stats_.drawCalls += d.TransparentPass(view);
    if (d.upscale) d.UpscalePass();
    stats_.sceneWidth = d.SceneTarget().width;
    stats_.sceneHeight = d.SceneTarget().height;
  } else {
    d.BeginTarget(d.frame, {0.07f, 0.08f, 0.1f, 1});  // scenes without a camera (splash, menu) are all UI
  }
  SafeInsets insets = world ? Screen::safeInsetsAt(d.frame.width, d.frame.height) : SafeInsets{};
  BuildUiDrawList(world, CanvasMapping::Fit(d.frame.width, d.frame.height, insets), realtimeNow, d.ui);
  stats_.drawCalls += d.UiPass(d.ui);
  if (overlay) stats_.drawCalls += d.UiPass(*overlay);
  Apply({});  // the context as GL's defaults leave it: no depth test, culling or blending
  glUseProgram(0);
  stats_.triangles = d.triangles;
  stats_.cpuMs = ThreadCpuMs() - started;
}

void Renderer::Present(int windowWidth, int windowHeight) {
  auto& d = *impl_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.frame.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  // The blit covers the whole window: no clear before it (a clear is a full-window pass on a software GL).
  glBlitFramebuffer(0, 0, d.frame.width, d.frame.height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    d.frame.width == windowWidth && d.frame.height == windowHeight ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Finish() {
  glFinish();
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  auto& d = *impl_;
  if (!d.frame.fbo) return false;
  width = d.frame.width;
  height = d.frame.height;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.frame.fbo);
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

}  // namespace freeride
