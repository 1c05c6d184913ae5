// The World (world.h): everything of one running game.
//
// Index of this file:
//   the current World  which World the static facades reach from a thread; Time::SetTimeScale
//   life               construction and end, Current and Get, StartThread, the table of live objects
//   objects            creation, copies (Instantiate), destruction, finds
//   scenes             loading now or at the end of the frame, unloading
//   frame loop         Step (starts, fixed steps, Update, the scheduler, LateUpdate, systems, end of
//                      frame), the background, quitting
//   settings and assets
// The scheduler (routines, delayed calls, tasks) is in scheduler.cpp.
#include "platform/engine/world.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/engine/assert.h"
#include "platform/engine/guard.h"
#include "platform/engine/log.h"
#include "platform/engine/memory_pref_store.h"
#include "platform/engine/outside_world.h"
#include "platform/engine/scene_loader.h"

namespace freeride {

// ---- the current World

namespace {
// The current World: the one the static facades (Time, Prefs, Ref, MainThread, every type's Instance()
// and other game-wide state) reach. Each thread has its own. A World's constructor makes it current on
// the thread that constructs it and its destructor puts back the one that was current before, so Worlds
// nest and end in reverse order on their thread; a thread the game starts (World::StartThread) begins
// with the World of the thread that started it. Two threads therefore run two games without sharing
// anything through here.
thread_local World* g_current = nullptr;
}  // namespace

void Time::SetTimeScale(float scale) {
  World::Get().time().timeScale = std::max(0.f, scale);
}

// ---- life

World::World(WorldOptions options)
    : assetsDir_(std::move(options.assetsDir)),
      dataDir_(std::move(options.dataDir)),
      prefs_(options.prefs ? std::move(options.prefs) : std::make_unique<MemoryPrefStore>()),
      registry_(options.registry ? options.registry : ComponentRegistry::Instance()),
      previous_(g_current) {
  g_current = this;
  time_.wallClockStart = options.wallClockStart;
  std::ifstream in(assetsDir_ / "settings.json");
  if (in) {
    settings_ = Json::parse(in, nullptr, false);
    if (settings_.is_discarded() || !settings_.is_object()) {
      Log::Error("settings.json is not a JSON object; using no settings");
      settings_ = Json::object();
    }
  } else {
    settings_ = Json::object();
  }
}

World::~World() {
  FREERIDE_ASSERT(phase_ == Phase::Live);  // not from inside its own frame, and only once
  FREERIDE_ASSERT(g_current == this);      // Worlds end on their thread, innermost first
  phase_ = Phase::Ending;
  if (!abandoned_) {
    // Roots only, gathered first: tearing a root down frees its children.
    std::vector<GameObject*> roots;
    for (auto* obj : objects_)
      if (obj && !obj->transform()->parent()) roots.push_back(obj);
    for (auto* root : roots)
      if (owned_.count(root) && !root->transform()->parent()) Teardown(*root, true);
  }
  scheduler_.Clear();
  // Objects go before systems and assets: components unregister from systems as they die.
  owned_.clear();
  objects_.clear();
  behaviours_.clear();
  ticked_.clear();
  systemOrder_.clear();
  for (auto& sys : systems_) sys.reset();
  assets_.clear();
  live_.clear();
  g_current = previous_;
}

World* World::Current() {
  return g_current;
}

World& World::Get() {
  if (!g_current) throw std::logic_error("no World is running");
  return *g_current;
}

std::thread World::StartThread(std::function<void()> body) {
  return std::thread([world = g_current, &outside = OutsideWorld::Current(), body = std::move(body)] {
    g_current = world;
    OutsideWorld::Scope scope(outside);
    body();
  });
}

void World::Register(Object* object) {
  [[maybe_unused]] bool added = live_.emplace(object->GetInstanceID(), object).second;
  FREERIDE_ASSERT(added);  // ids are never reused
}
void World::Unregister(Object* object) {
  auto it = live_.find(object->GetInstanceID());
  if (it == live_.end()) return;  // made where this World was not current
  FREERIDE_ASSERT(it->second == object);
  live_.erase(it);
}

Object* World::Lookup(uint64_t id) const {
  auto it = live_.find(id);
  if (it == live_.end()) return nullptr;  // destroyed, or another World's
  FREERIDE_ASSERT(it->second->GetInstanceID() == id);
  return it->second;
}

// ---- objects

void World::Adopt(std::unique_ptr<GameObject> object, SceneHandle scene, Transform* parent) {
  GameObject* raw = object.get();
  raw->scene_ = parent ? parent->gameObject()->scene_ : scene;
  objects_.push_back(raw);
  owned_.emplace(raw, std::move(object));
  if (parent) raw->transform()->SetParent(parent, false);
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = obj.get();
  Adopt(std::move(obj), activeScene_, parent);
  Activate(*raw);
  return raw;
}

void World::Activate(GameObject& root) {
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->activationHeld_ = false;
    for (auto* c : g->transform()->children()) stack.push_back(c->gameObject());
  }
  root.RefreshActive();
}

void World::CopyTree(GameObject& src, Transform* parent, RefRemap& map,
                     std::vector<std::pair<Component*, const Component*>>& pairs, GameObject*& rootCopy) {
  auto copy = std::make_unique<GameObject>(src.name());
  GameObject* dst = copy.get();
  dst->SetLayer(src.layer());
  dst->SetActive(src.activeSelf());
  Transform* st = src.transform();
  Transform* dt = dst->transform();
  dt->SetLocalPosition(st->localPosition());
  dt->SetLocalRotation(st->localRotation());
  dt->SetLocalScale(st->localScale());
  map[src.GetInstanceID()] = dst;
  map[st->GetInstanceID()] = dt;
  for (auto& c : src.components()) {
    if (c.get() == st || c->destroyRequested_) continue;
    const ComponentType* type = registry_->Find(std::type_index(typeid(*c)));
    if (!type) {
      Log::Error("Instantiate: component of object '{}' has no registered type and is not copied",
                 src.name());
      continue;
    }
    auto cc = type->create();
    cc->SetEnabled(c->enabled());
    Component* raw = cc.get();
    dst->Attach(std::move(cc));
    map[c->GetInstanceID()] = raw;
    pairs.emplace_back(raw, c.get());
  }
  Adopt(std::move(copy), activeScene_, parent);
  if (!rootCopy) rootCopy = dst;
  for (auto* child : std::vector<Transform*>(st->children())) {
    if (!child->gameObject()->destroyRequested_) CopyTree(*child->gameObject(), dt, map, pairs, rootCopy);
  }
}

GameObject* World::Instantiate(GameObject& original, Transform* parent) {
  RefRemap map;
  std::vector<std::pair<Component*, const Component*>> pairs;
  GameObject* root = nullptr;
  CopyTree(original, nullptr, map, pairs, root);
  for (auto& [dst, src] : pairs)
    if (auto* type = src->type())
      for (auto& f : type->fields) f.copy(*dst, *src, map);
  if (parent) {
    root->transform()->SetParent(parent, false);
    SetScene(*root, parent->gameObject()->scene_);
  } else {
    // A top-level copy keeps the original's world placement.
    root->transform()->SetLocalPosition(original.transform()->position());
    root->transform()->SetLocalRotation(original.transform()->rotation());
    root->transform()->SetLocalScale(original.transform()->lossyScale());
  }
  Activate(*root);
  return root;
}

void World::SetScene(GameObject& root, SceneHandle scene) {
  Transform::BumpPhysicsStamp();  // its bodies move to another physics world
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->scene_ = scene;
    for (auto* c : g->transform()->children()) stack.push_back(c->gameObject());
  }
}

void World::Destroy(GameObject* object) {
  if (!object || object->destroyRequested_) return;
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->destroyRequested_ = true;
    for (auto* c : g->transform()->children()) stack.push_back(c->gameObject());
  }
  pendingDestroy_.push_back(object->GetInstanceID());
}

void World::Destroy(Component* component) {
  if (!component || component->destroyRequested_) return;
  // It goes with its object; queued as well, it would be freed before its turn came.
  if (component->gameObject()->destroyRequested_) return;
  if (component == component->gameObject()->transform()) {
    Log::Error("Destroying a Transform is not allowed; destroy its object instead");
    return;
  }
  component->destroyRequested_ = true;
  pendingDestroy_.push_back(component->GetInstanceID());
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->transform()->parent()) {
    Log::Warning("DontDestroyOnLoad only works for root objects");
    return;
  }
  SetScene(*object, 0);
}

GameObject* World::Find(std::string_view name, bool includeInactive) const {
  for (auto* obj : objects_)
    if (!obj->destroyRequested_ && obj->name() == name && (includeInactive || obj->activeInHierarchy()))
      return obj;
  return nullptr;
}

// Runs the end-of-life hooks of a subtree, children first being irrelevant to the game: the object and
// its descendants are disabled, then destroyed.
void World::Teardown(GameObject& object, bool hooks) {
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    subtree.push_back(g);
    g->destroyRequested_ = true;
    for (auto* c : g->transform()->children()) stack.push_back(c->gameObject());
  }
  for (auto* g : subtree) {
    for (auto& c : g->components_) {
      scheduler_.StopRoutines(*c);
      scheduler_.CancelInvoke(*c, {});
      if (hooks && c->live_) {
        c->live_ = false;
        Guarded(c.get(), "OnDisable", [&c] { c->OnDisable(); });
      }
      c->live_ = false;
    }
  }
  if (hooks) {
    for (auto* g : subtree)
      for (auto& c : g->components_)
        if (c->awoken_) Guarded(c.get(), "OnDestroy", [&c] { c->OnDestroy(); });
  }
  if (auto* p = object.transform()->parent()) std::erase(p->children_, object.transform());
  object.transform()->parent_ = nullptr;
  // One sweep of each list, not one per component: a scene's unload tears down every root in turn.
  std::vector<const void*> doomed;
  for (auto* g : subtree) {
    doomed.push_back(g);
    for (auto& c : g->components_) doomed.push_back(c.get());
  }
  std::sort(doomed.begin(), doomed.end());
  auto isDoomed = [&doomed](const void* p) {
    return p && std::binary_search(doomed.begin(), doomed.end(), p);
  };
  std::replace_if(behaviours_.begin(), behaviours_.end(), isDoomed, nullptr);
  std::replace_if(ticked_.begin(), ticked_.end(), isDoomed, nullptr);
  std::replace_if(objects_.begin(), objects_.end(), isDoomed, nullptr);
  purgeNeeded_ = true;
  for (auto* g : subtree) owned_.erase(g);
}

void World::DestroyComponentNow(Component* c, bool hooks) {
  scheduler_.StopRoutines(*c);
  scheduler_.CancelInvoke(*c, {});
  if (hooks && c->live_) {
    c->live_ = false;
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
  }
  if (hooks && c->awoken_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
  std::replace(behaviours_.begin(), behaviours_.end(), c, (Component*)nullptr);
  if (c->frameHooks_) std::replace(ticked_.begin(), ticked_.end(), c, (Component*)nullptr);
  purgeNeeded_ = true;
  auto& list = c->gameObject()->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
}

void World::PurgeDeleted() {
  if (!purgeNeeded_) return;
  std::erase(behaviours_, nullptr);
  std::erase(ticked_, nullptr);
  std::erase(objects_, nullptr);
  purgeNeeded_ = false;
}

// ---- scenes

void World::LoadScene(const std::string& name) {
  pendingScene_ = name;
  hasPendingScene_ = true;
}

void World::LoadSceneNow(const std::string& name) {
  std::filesystem::path file = assetsDir_ / "scenes" / (name + ".json");
  std::ifstream in(file);
  if (!in) throw LoadError(file.filename().string() + ": scene file not found");
  std::stringstream text;
  text << in.rdbuf();
  LoadSceneFromJson(name, text.str(), file.filename().string());
}

void World::LoadSceneFromJson(const std::string& name, const std::string& text, const std::string& file) {
  SceneHandle handle = nextScene_++;
  std::vector<GameObject*> roots = SceneBuilder(*this, handle, file).Build(text);
  FinishSceneLoad(name, handle, std::move(roots));
}

void World::FinishSceneLoad(const std::string& name, SceneHandle handle, std::vector<GameObject*> roots) {
  if (activeScene_ != 0) UnloadScene(activeScene_);
  activeScene_ = handle;
  activeSceneName_ = name;
  for (auto* root : roots) Activate(*root);
  sceneLoaded.Raise(name);
}

void World::UnloadScene(SceneHandle scene) {
  // Roots only, gathered first: tearing a root down frees its children.
  std::vector<GameObject*> roots;
  for (auto* obj : objects_)
    if (obj && !obj->transform()->parent() && obj->scene_ == scene) roots.push_back(obj);
  for (auto* root : roots)
    if (owned_.count(root) && !root->transform()->parent()) Teardown(*root, true);
  PurgeDeleted();
  for (size_t i = 0, n = systemOrder_.size(); i < n; ++i) systemOrder_[i]->SceneUnloaded(scene);
}

// ---- frame loop

void World::Step(double dt) {
  if (background_) {
    // The phone does not run the game, but its clocks move on.
    time_.realtime += dt;
    EndFrameForSystems();
    return;
  }
  FREERIDE_ASSERT(phase_ == Phase::Live);  // one frame at a time, and not once the World is ending
  FREERIDE_ASSERT(g_current == this);      // the facades of its components reach this World
  phase_ = Phase::InFrame;
  struct FrameEnd {  // also when a frame is cut short by an exception
    Phase& phase;
    ~FrameEnd() { phase = Phase::Live; }
  } frameEnd{phase_};
  mainThread_.Drain();
  // New components start at the time the frame begins, so a routine started there waits exactly its
  // length: a 5 s wait begun at start-up ends in the frame that reaches 5 s.
  RunStarts();
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  time_.realtime += dt;
  time_.frameCount++;

  fixedAccumulator_ += time_.deltaTime;
  while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    for (size_t i = 0, n = ticked_.size(); i < n; ++i) {
      Component* c = ticked_[i];
      if (c && (c->frameHooks_ & kFixedUpdateHook) && c->live_ && c->started_)
        Guarded(c, "FixedUpdate", [c] { c->FixedUpdate(); });
    }
    for (size_t i = 0, n = systemOrder_.size(); i < n; ++i) systemOrder_[i]->FixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }

  for (size_t i = 0, n = ticked_.size(); i < n; ++i) {
    Component* c = ticked_[i];
    if (c && (c->frameHooks_ & kUpdateHook) && c->live_ && c->started_)
      Guarded(c, "Update", [c] { c->Update(); });
  }
  scheduler_.RunRoutines();
  scheduler_.RunInvokes();
  for (size_t i = 0, n = ticked_.size(); i < n; ++i) {
    Component* c = ticked_[i];
    if (c && (c->frameHooks_ & kLateUpdateHook) && c->live_ && c->started_)
      Guarded(c, "LateUpdate", [c] { c->LateUpdate(); });
  }
  for (size_t i = 0, n = systemOrder_.size(); i < n; ++i) systemOrder_[i]->LateFrame();
  scheduler_.ReleaseFinishedTasks();
  EndOfFrame();
  EndFrameForSystems();
}

// The systems' hooks go by index, over the systems there were when they began: a hook may make another
// system (which may make one of its own), and the new ones hear from the next hook on.
void World::EndFrameForSystems() {
  for (size_t i = 0, n = systemOrder_.size(); i < n; ++i) systemOrder_[i]->FrameEnded();
}

void World::StepSeconds(double seconds) {
  long long frames = static_cast<long long>(seconds * 60 + 0.5);
  for (long long i = 0; i < frames; ++i) Step();
}

void World::EndOfFrame() {
  while (!pendingDestroy_.empty()) {
    auto batch = std::exchange(pendingDestroy_, {});
    for (uint64_t id : batch) {
      Object* o = Lookup(id);
      if (auto* g = dynamic_cast<GameObject*>(o)) {
        if (owned_.count(g)) Teardown(*g, true);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(c, true);
      }
    }
  }
  PurgeDeleted();
  if (hasPendingScene_) {
    hasPendingScene_ = false;
    std::string name = std::move(pendingScene_);
    try {
      LoadSceneNow(name);
    } catch (const LoadError& e) {
      Log::Error("Scene '{}' could not be loaded: {}", name, e.what());
    }
  }
}

void World::QueueStart(Component& c) {
  if (!c.started_) startQueue_.push_back(c.GetInstanceID());
}

void World::RunStarts() {
  while (!startQueue_.empty()) {
    auto batch = std::exchange(startQueue_, {});
    for (uint64_t id : batch) {
      Object* o = Lookup(id);
      FREERIDE_ASSERT(!o || dynamic_cast<Component*>(o));  // only components queue to start
      auto* c = static_cast<Component*>(o);
      if (c && c->live_ && !c->started_ && !c->destroyRequested_) {
        c->started_ = true;
        Guarded(c, "Start", [c] { c->Start(); });
      }
    }
  }
}

void World::SetBackground(bool background) {
  if (background_ == background) return;
  background_ = background;
  // Systems first: a component that goes to the background again while coming back (an app-open ad)
  // must leave them with the last word.
  for (auto* sys : std::vector<WorldSystem*>(systemOrder_)) sys->ApplicationPause(background);
  for (auto* c : std::vector<Component*>(behaviours_))
    if (c && c->live_ && Lookup(c->GetInstanceID()))
      Guarded(c, "OnApplicationPause", [c, background] { c->OnApplicationPause(background); });
  PurgeDeleted();
  if (background) prefs_->Save();
}

void World::RequestQuit() {
  if (quit_) return;
  quit_ = true;
  prefs_->Save();
}

// ---- settings and assets

const Json* World::Setting(std::string_view dottedKey) const {
  const Json* j = &settings_;
  while (!dottedKey.empty()) {
    size_t dot = dottedKey.find('.');
    std::string part(dottedKey.substr(0, dot));
    if (!j->is_object()) return nullptr;
    auto it = j->find(part);
    if (it == j->end()) return nullptr;
    j = &*it;
    dottedKey = dot == std::string_view::npos ? std::string_view{} : dottedKey.substr(dot + 1);
  }
  return j;
}

void World::SetSetting(std::string_view dottedKey, Json value) {
  Json* j = &settings_;
  while (true) {
    size_t dot = dottedKey.find('.');
    std::string part(dottedKey.substr(0, dot));
    if (!j->is_object()) *j = Json::object();
    if (dot == std::string_view::npos) {
      (*j)[part] = std::move(value);
      return;
    }
    j = &(*j)[part];
    dottedKey = dottedKey.substr(dot + 1);
  }
}

Object* World::AddAsset(std::type_index type, const std::string& name, std::unique_ptr<Object> asset) {
  Object* raw = asset.get();
  assets_[{type, name}] = std::move(asset);
  return raw;
}

Object* World::FindAsset(std::type_index type, const std::string& name) const {
  auto it = assets_.find({type, name});
  return it == assets_.end() ? nullptr : it->second.get();
}

}  // namespace freeride

namespace freeride {
void LogHookException(const Component* component, const char* hook, const char* what) {
  const ComponentType* type = component ? component->type() : nullptr;
  Log::Error("Exception in {}.{}: {}", type ? type->name : std::string("component"), hook, what);
}
}  // namespace freeride
