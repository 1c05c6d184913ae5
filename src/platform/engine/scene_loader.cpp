/*
 * Turns a scene's JSON text into live objects in two passes. BuildObject first creates the whole
 * tree, adopting objects into the World and attaching components with no fields loaded; then Build
 * walks the JSON and the tree side by side and loads the fields, so a reference may point to an
 * object that comes later in the text. Work handed to BuildContext::Defer runs after the last
 * field. The parsed document is shared between loads and stays read-only. While building, roots_
 * lists what a LoadError must tear down, and it is also where references are looked up.
 */
#include "platform/engine/scene_loader.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/engine/json_parse.h"
#include "platform/engine/layers.h"

namespace freeride {
namespace {

// What a field loader sees of the build. It holds roots_ by reference, so lookups search the
// builder's own list, which is complete by the time fields are loaded.
class BuildContext : public LoadContext {
 public:
  BuildContext(World& world, std::vector<GameObject*>& roots) : world_(world), roots_(roots) {}

  // The first segment picks a root and Transform::Find walks the rest: "Canvas/Panel/Title" looks
  // for root "Canvas", then "Panel/Title" below it. Where roots share a name, the next one is
  // tried if the rest of the path is not found under the first. Null means no match.
  GameObject* FindObject(const std::string& path) override {
    size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (auto* root : roots_) {
      if (root->name() != rootName) continue;
      if (slash == std::string::npos) return root;
      if (auto* t = root->transform()->Find(std::string_view(path).substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
  }
  Object* FindAsset(std::type_index type, const std::string& name) override {
    return world_.FindAsset(type, name);
  }
  // The current location is stored with the call, because by the time it runs ctx.location names
  // the last field loaded.
  void Defer(std::function<void()> fn) override { deferred.push_back({location, std::move(fn)}); }

  std::string location;  // "path: Type.field", for messages
  std::vector<std::pair<std::string, std::function<void()>>> deferred;

 private:
  World& world_;
  std::vector<GameObject*>& roots_;
};

// The object must have this one key and a string value: {"setting": "a.b"} is a reference,
// {"setting": "a.b", "x": 1} is ordinary data.
bool IsSettingRef(const Json& j) {
  return j.is_object() && j.size() == 1 && j.contains("setting") && j["setting"].is_string();
}

// Whether a field value names any setting (most do not, and are loaded without a copy).
bool HasSettings(const Json& j) {
  if (IsSettingRef(j)) return true;
  if (!j.is_structured()) return false;
  return std::any_of(j.begin(), j.end(), [](const Json& v) { return HasSettings(v); });
}

// Replaces every {"setting": "dotted.key"} with the build's setting of that name.
void SubstituteSettings(Json& j, const World& world) {
  if (j.is_object()) {
    if (IsSettingRef(j)) {
      std::string key = j["setting"].get<std::string>();
      const Json* value = world.Setting(key);
      if (!value) throw LoadError("unknown setting '" + key + "'");
      // The inserted value is not searched in turn, so a reference inside a setting's own value
      // stays as it is.
      j = *value;
      return;
    }
    for (auto& [k, v] : j.items()) SubstituteSettings(v, world);
  } else if (j.is_array()) {
    for (auto& v : j) SubstituteSettings(v, world);
  }
}

Vector3 ReadVector(const Json& j, const char* what) {
  if (!j.is_array() || j.size() != 3) throw LoadError(std::string(what) + ": expected [x, y, z]");
  for (auto& e : j)
    if (!e.is_number()) throw LoadError(std::string(what) + ": expected [x, y, z]");
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Scenes are loaded again and again from the same few files (every restart, every return to the menu):
// the document parsed from each text is kept, keyed by the whole text, so only a new text is parsed.
std::shared_ptr<const Json> Parse(const std::string& text, const std::string& file) {
  // The ninth distinct text empties the map and is then its only entry. Documents already handed
  // out live on through their shared_ptr.
  constexpr size_t kKept = 8;
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const Json>> parsed;
  {
    // The lock is not held while parsing, so two threads may parse the same new text; emplace then
    // keeps the first document and each caller still gets a valid one.
    std::lock_guard lock(mutex);
    if (auto it = parsed.find(text); it != parsed.end()) return it->second;
  }
  // Deeper than any scene needs (ours nest about a dozen levels); refusing it keeps the builder's
  // recursion, and the copies of field values, off the end of the stack.
  constexpr int kMaxNesting = 128;
  JsonParseFailure failure;
  auto parsedText = ParseJsonLimited(text, kMaxNesting, &failure);
  // Tested before the missing result, so that deep nesting is reported as such and not as
  // malformed JSON. Both failures throw before the cache is touched, so a bad text is parsed again
  // next time.
  if (failure.tooDeep)
    throw LoadError(file + ": nested more than " + std::to_string(kMaxNesting) + " levels deep");
  if (!parsedText) throw LoadError(file + ": malformed JSON");
  auto doc = std::make_shared<const Json>(std::move(*parsedText));
  std::lock_guard lock(mutex);
  if (parsed.size() >= kKept) parsed.clear();  // texts seen once (tests, fuzzing) do not pile up
  parsed.emplace(text, doc);
  return doc;
}

}  // namespace

SceneBuilder::SceneBuilder(World& world, SceneHandle scene, std::string file)
    : world_(world), scene_(scene), file_(std::move(file)) {}

std::vector<GameObject*> SceneBuilder::Build(const std::string& text) {
  // Keeps the document alive for the whole build, even if another thread empties the cache
  // meanwhile.
  std::shared_ptr<const Json> parsed = Parse(text, file_);
  const Json& doc = *parsed;
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    throw LoadError(file_ + ": expected an object with an \"objects\" list");

  BuildContext ctx(world_, roots_);
  // Stays empty during the first pass, where BuildObject puts the object's path in its own
  // messages. From the second pass on it names the field at work, giving for example "menu.json:
  // Canvas/Title: Label.size: unknown field".
  std::string where;
  try {
    for (auto& o : doc["objects"]) roots_.push_back(BuildObject(o, nullptr, ""));
    // Second pass: fields, now that every object exists for references.
    std::vector<std::pair<std::string, std::function<void()>>> fieldLoads;
    std::function<void(const Json&, GameObject*, const std::string&)> loadFields =
        [&](const Json& j, GameObject* obj, const std::string& path) {
          if (j.contains("components")) {
            const auto& comps = j["components"];
            // Pairs JSON entries with attached components by position, so the component list must
            // keep the order in which BuildObject attached them. The transform has no entry in the
            // JSON and is skipped without advancing ci.
            size_t ci = 0;
            for (auto& c : obj->components()) {
              if (c.get() == obj->transform()) continue;
              const Json& cj = comps[ci++];
              const ComponentType* type = c->type();
              for (auto& [key, value] : cj.items()) {
                // These two keys were used up by BuildObject and are not fields of the component.
                if (key == "type" || key == "enabled") continue;
                where = path + ": " + type->name + "." + key;
                ctx.location = where;
                const FieldInfo* field = type->FindField(key);
                if (!field) throw LoadError("unknown field");
                if (HasSettings(value)) {
                  // The document is shared through the cache, so settings are filled in on a copy.
                  // Writing into it would leak one World's settings into later loads of the same
                  // text.
                  Json v = value;
                  SubstituteSettings(v, world_);
                  field->load(*c, v, ctx);
                } else {
                  field->load(*c, value, ctx);
                }
              }
            }
          }
          if (j.contains("children")) {
            size_t i = 0;
            // Relies on children() being in file order, which holds because BuildObject adopts
            // them one by one in that order.
            for (auto* child : obj->transform()->children()) {
              const Json& cj = j["children"][i++];
              loadFields(cj, child->gameObject(), path + "/" + child->gameObject()->name());
            }
          }
        };
    // roots_ and "objects" match by index, since the first pass appended one root for each entry.
    for (size_t i = 0; i < roots_.size(); ++i) loadFields(doc["objects"][i], roots_[i], roots_[i]->name());
    // A deferred call must not defer another: growing the list would invalidate this loop.
    for (auto& [location, fn] : ctx.deferred) {
      where = location;
      fn();
    }
  } catch (const LoadError& e) {
    // Tearing down the roots covers everything built so far, including the half-built tree of a
    // root that failed, because BuildObject keeps that root listed until it is finished.
    for (auto* root : roots_) world_.Teardown(*root, false);
    world_.PurgeDeleted();
    roots_.clear();
    throw LoadError(file_ + ": " + (where.empty() ? "" : where + ": ") + e.what());
  }
  return roots_;
}

// Creates one object and, by recursion, its children, leaving component fields to Build. Errors
// carry the full path, such as "Canvas/Panel: unknown key 'postion'". The object belongs to the
// World from Adopt on, so a throw after that relies on Build's teardown to remove it.
GameObject* SceneBuilder::BuildObject(const Json& j, Transform* parent, const std::string& parentPath) {
  if (!j.is_object()) throw LoadError((parentPath.empty() ? "" : parentPath + ": ") + "expected an object");
  // Checked before it is read: value() throws a JSON type error for a name that is not a string.
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get_ref<const std::string&>().empty())
    throw LoadError((parentPath.empty() ? "" : parentPath + ": ") + "object without a name");
  std::string name = j["name"].get<std::string>();
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  auto fail = [&](const std::string& what) { return LoadError(path + ": " + what); };

  // Unknown keys are refused before anything is created, so a misspelt key is an error and not a
  // silently ignored value.
  for (auto& [key, value] : j.items()) {
    static const std::array<const char*, 8> known{"name",     "active", "layer",      "position",
                                                  "rotation", "scale",  "components", "children"};
    if (std::find(known.begin(), known.end(), key) == known.end()) throw fail("unknown key '" + key + "'");
  }

  auto obj = std::make_unique<GameObject>(name);
  // Taken before the move, which leaves obj empty.
  GameObject* raw = obj.get();
  world_.Adopt(std::move(obj), scene_, parent);
  if (!parent) roots_.push_back(raw);  // so a failure below still cleans it up
  try {
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) throw LoadError("active: expected true or false");
      raw->SetActive(j["active"].get<bool>());
    }
    if (j.contains("layer")) {
      const Json& l = j["layer"];
      // A layer may be given by name or by number. Other JSON types become -1 and fail the same 0
      // to 31 range check as a bad number.
      int layer = l.is_string()           ? Layers::NameToLayer(l.get<std::string>())
                  : l.is_number_integer() ? l.get<int>()
                                          : -1;
      if (layer < 0 || layer > 31) throw LoadError("layer: unknown layer " + l.dump());
      raw->SetLayer(layer);
    }
    Transform* t = raw->transform();
    if (j.contains("position")) t->SetLocalPosition(ReadVector(j["position"], "position"));
    if (j.contains("rotation")) t->SetLocalRotation(Quaternion::Euler(ReadVector(j["rotation"], "rotation")));
    if (j.contains("scale")) t->SetLocalScale(ReadVector(j["scale"], "scale"));
    if (j.contains("components")) {
      if (!j["components"].is_array()) throw LoadError("components: expected a list");
      for (auto& c : j["components"]) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          throw LoadError("component without a \"type\"");
        std::string typeName = c["type"].get<std::string>();
        const ComponentType* type = world_.registry().Find(typeName);
        if (!type) throw LoadError("unknown component type '" + typeName + "'");
        auto comp = type->create();
        if (c.contains("enabled")) {
          if (!c["enabled"].is_boolean()) throw LoadError(typeName + ".enabled: expected true or false");
          // Set before Attach, so the component already has its enabled state when it joins the
          // object.
          comp->SetEnabled(c["enabled"].get<bool>());
        }
        raw->Attach(std::move(comp));
      }
    }
  } catch (const LoadError& e) {
    throw fail(e.what());
  }
  // Outside the try block on purpose: a child's error already holds its full path, and fail would
  // put the parent's path in front of it again.
  if (j.contains("children")) {
    if (!j["children"].is_array()) throw fail("children: expected a list");
    for (auto& c : j["children"]) BuildObject(c, raw->transform(), path);
  }
  // Build appends the returned root itself, so the temporary entry has to go or the root would be
  // listed twice.
  if (!parent) roots_.pop_back();
  return raw;
}

}  // namespace freeride
