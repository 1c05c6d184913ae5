// Everything of one running game: scenes and their objects, the clock and frame loop, its scheduler
// (routines, delayed calls, tasks), the preference store, settings, assets and the platform's systems.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/notification.h"
#include "platform/engine/pref_store.h"
#include "platform/engine/routine.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/type_slot.h"
#include "platform/engine/type_table.h"

namespace freeride {

// A platform service that lives as long as its World and may take part in the frame loop.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void FixedStep(double /*dt*/) {}  // after every component's FixedUpdate
  virtual void LateFrame() {}               // after LateUpdate, before end-of-frame destruction
  virtual void FrameEnded() {}  // last in every frame, also in the background (where only the clocks move)
  virtual void SceneUnloaded(SceneHandle) {}         // the scene's objects are gone
  virtual void ApplicationPause(bool /*paused*/) {}  // to the background (true) or back, before components
};

struct TimeState {
  double time = 0;          // scaled game time
  double unscaledTime = 0;  // unscaled, stands still in the background
  double realtime = 0;      // since start-up, moves on in the background
  double deltaTime = 0;
  double unscaledDeltaTime = 0;
  double fixedDeltaTime = 0.02;
  double fixedTime = 0;
  float timeScale = 1;
  long long frameCount = 0;
  double wallClockStart = 0;  // UTC at start-up, seconds since the Unix epoch; now = start + realtime
  bool inFixedStep = false;
};

struct WorldOptions {
  std::filesystem::path assetsDir = FREERIDE_ASSETS_DIR;
  std::filesystem::path dataDir;          // where services keep files; empty: nothing is written
  std::unique_ptr<PrefStore> prefs;       // an in-memory store when not given
  ComponentRegistry* registry = nullptr;  // the global registry when not given
  double wallClockStart = 1798761600;     // 2027-01-01T00:00:00Z for the virtual clock
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The World the static facades reach from the calling thread (see world.cpp): each thread has its
  // own, the innermost World constructed there and still alive.
  static World* Current();
  static World& Get();  // Current(), which must exist

  // Starts a thread for the game's own work (an SDK's callbacks, a watchdog, a file writer). It runs in
  // the calling thread's World and outside world, so the static facades, the log and the trail reach the
  // same game from there; its owner joins it before that World ends.
  static std::thread StartThread(std::function<void()> body);

  // ---- objects
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Deep copy of `original` with its components, authored fields and children; references inside the
  // copied tree point at the copies. The copy wakes at once when active.
  GameObject* Instantiate(GameObject& original, Transform* parent = nullptr);
  void Destroy(GameObject* object);    // at the end of the frame
  void Destroy(Component* component);  // at the end of the frame
  void DontDestroyOnLoad(GameObject* object);
  GameObject* Find(std::string_view name, bool includeInactive = false) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto* obj : objects_)
      if (!obj->destroyRequested_ && (includeInactive || obj->activeInHierarchy()))
        if (auto* t = obj->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    FindObjectsOfType(out, includeInactive);
    return out;
  }
  // The same into `out`, cleared first and its storage kept: a query each frame that allocates nothing
  // once the vector has grown.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    for (auto* obj : objects_)
      if (!obj->destroyRequested_ && (includeInactive || obj->activeInHierarchy()))
        obj->AppendComponents(out);
  }
  const std::vector<GameObject*>& objects() const { return objects_; }
  Object* Lookup(uint64_t id) const;

  // ---- scenes
  void LoadScene(const std::string& name);  // deferred to the end of the frame
  // Builds a scene now, replacing the current one (boot, tests). Throws LoadError on bad data.
  void LoadSceneNow(const std::string& name);
  // Builds a scene from JSON text now (tests); `file` names it in errors.
  void LoadSceneFromJson(const std::string& name, const std::string& text, const std::string& file);
  const std::string& activeSceneName() const { return activeSceneName_; }
  SceneHandle activeScene() const { return activeScene_; }
  Notification<const std::string&> sceneLoaded;

  // ---- frame loop
  void Step(double realDt = 1.0 / 60);  // one frame (or, in the background, just the clocks)
  void StepFrames(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  void StepSeconds(double seconds);
  TimeState& time() { return time_; }
  bool background() const { return background_; }
  void SetBackground(bool background);  // OnApplicationPause to every live component; saves prefs
  // Something that is not the game covers its screen and takes its sound (a full-screen ad): set and
  // cleared by what covers it, read by the sound.
  bool screenCovered() const { return screenCovered_; }
  void SetScreenCovered(bool covered) { screenCovered_ = covered; }
  void RequestQuit();
  bool quitRequested() const { return quit_; }

  // ---- routines, delayed calls, tasks
  Scheduler& scheduler() { return scheduler_; }

  // ---- services
  PrefStore& prefs() { return *prefs_; }
  void SetPrefs(std::unique_ptr<PrefStore> prefs) { prefs_ = std::move(prefs); }
  ComponentRegistry& registry() { return *registry_; }
  const std::filesystem::path& assetsDir() const { return assetsDir_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  const Json& settings() const { return settings_; }
  const Json* Setting(std::string_view dottedKey) const;
  void SetSetting(std::string_view dottedKey, Json value);

  template <class T>
  T& System() {
    return Slot<T>(true);
  }
  template <class T>
  T* FindSystem() const {
    size_t slot = detail::TypeSlot<WorldSystem, T>();
    return slot < systems_.size() ? static_cast<T*>(systems_[slot].get()) : nullptr;
  }
  // The World's one value of type T: the state a game type keeps for the whole game (its single
  // instance, a flag every screen reads), made on first use, value-initialised, gone with the World.
  // Keyed by the type alone, so T must be the owner's own: Ref<Owner>, or a struct of the owner's.
  template <class T>
  T& Local() {
    return Slot<LocalValue<T>>(false).value;
  }

  // Work other threads hand to this World (MainThread::Post), run at the start of each frame.
  MainThreadQueue& mainThread() { return mainThread_; }

  // Assets are named objects that scenes refer to (clips, mixers …); the World owns them.
  Object* AddAsset(std::type_index type, const std::string& name, std::unique_ptr<Object> asset);
  Object* FindAsset(std::type_index type, const std::string& name) const;
  template <class T>
  T* FindAsset(const std::string& name) const {
    return static_cast<T*>(FindAsset(typeid(T), name));
  }

  // Ends the World as a killed process would: no OnDisable or OnDestroy, nothing saved.
  void Abandon() { abandoned_ = true; }

 private:
  friend class Object;
  friend class GameObject;
  friend class Component;
  friend class SceneBuilder;

  template <class T>
  struct LocalValue final : WorldSystem {
    T value{};
  };
  // Where the World is in its life: frames run only while it is Live, one at a time, and it ends
  // outside a frame.
  enum class Phase { Live, InFrame, Ending };

  // The system in T's slot, made on first use; only a system `inFrameLoop` hears the frame loop's hooks (a
  // Local value has none).
  template <class T>
  T& Slot(bool inFrameLoop) {
    size_t slot = detail::TypeSlot<WorldSystem, T>();
    if (slot >= systems_.size())
      throw std::logic_error("more kinds of World system than a World has room for");
    auto& sys = systems_[slot];
    if (!sys) {
      sys = std::make_unique<T>();
      if (inFrameLoop) systemOrder_.push_back(sys.get());
    }
    return static_cast<T&>(*sys);
  }

  void Register(Object* object);
  void Unregister(Object* object);
  void Adopt(std::unique_ptr<GameObject> object, SceneHandle scene, Transform* parent);
  void Activate(GameObject& root);
  void QueueStart(Component& c);
  void RunStarts();
  void EndOfFrame();
  void EndFrameForSystems();
  void DestroyComponentNow(Component* component, bool hooks);
  void Teardown(GameObject& object, bool hooks);
  void UnloadScene(SceneHandle scene);
  void FinishSceneLoad(const std::string& name, SceneHandle handle, std::vector<GameObject*> roots);
  void PurgeDeleted();
  void SetScene(GameObject& root, SceneHandle scene);
  void CopyTree(GameObject& src, Transform* parent, RefRemap& map,
                std::vector<std::pair<Component*, const Component*>>& pairs, GameObject*& rootCopy);

  std::filesystem::path assetsDir_;
  std::filesystem::path dataDir_;
  MainThreadQueue mainThread_;
  std::unique_ptr<PrefStore> prefs_;
  ComponentRegistry* registry_;
  Json settings_;
  World* previous_;

  std::unordered_map<uint64_t, Object*> live_;
  std::vector<GameObject*> objects_;  // creation order, for finds and deterministic ticks
  std::unordered_map<GameObject*, std::unique_ptr<GameObject>> owned_;
  std::vector<Component*> behaviours_;  // every component, creation order
  std::vector<Component*> ticked_;      // those with per-frame hooks, creation order
  std::vector<uint64_t> startQueue_;
  // By id, as the start queue: an immediate scene load may free a queued object before the frame ends.
  std::vector<uint64_t> pendingDestroy_;
  bool purgeNeeded_ = false;

  // By system slot. A fixed table, so that a thread the game started may find a system that exists while
  // the World's own thread adds another.
  static constexpr size_t kSystemSlots = 128;
  std::array<std::unique_ptr<WorldSystem>, kSystemSlots> systems_{};
  std::vector<WorldSystem*> systemOrder_;
  std::map<std::pair<std::type_index, std::string>, std::unique_ptr<Object>> assets_;

  std::string activeSceneName_;
  SceneHandle activeScene_ = 0;
  SceneHandle nextScene_ = 1;
  std::string pendingScene_;
  bool hasPendingScene_ = false;

  TimeState time_;
  Scheduler scheduler_{time_};  // after the clocks it reads
  double fixedAccumulator_ = 0;
  bool background_ = false;
  bool screenCovered_ = false;
  bool quit_ = false;
  bool abandoned_ = false;
  Phase phase_ = Phase::Live;
};

// ---- static facades, reaching the current World

namespace Time {
inline float deltaTime() {
  auto& t = World::Get().time();
  return static_cast<float>(t.inFixedStep ? t.fixedDeltaTime : t.deltaTime);
}
inline float unscaledDeltaTime() {
  return static_cast<float>(World::Get().time().unscaledDeltaTime);
}
inline float fixedDeltaTime() {
  return static_cast<float>(World::Get().time().fixedDeltaTime);
}
inline float timeScale() {
  return World::Get().time().timeScale;
}
void SetTimeScale(float scale);
inline float time() {
  return static_cast<float>(World::Get().time().time);
}
inline float unscaledTime() {
  return static_cast<float>(World::Get().time().unscaledTime);
}
inline float realtimeSinceStartup() {
  return static_cast<float>(World::Get().time().realtime);
}
inline long long frameCount() {
  return World::Get().time().frameCount;
}
inline double UtcNow() {
  auto& t = World::Get().time();
  return t.wallClockStart + t.realtime;
}
}  // namespace Time

namespace Scenes {
inline void Load(const std::string& name) {
  World::Get().LoadScene(name);
}
inline const std::string& ActiveName() {
  return World::Get().activeSceneName();
}
}  // namespace Scenes

namespace Prefs {
inline int GetInt(std::string_view key, int def = 0) {
  return World::Get().prefs().GetInt(key, def);
}
inline float GetFloat(std::string_view key, float def = 0) {
  return World::Get().prefs().GetFloat(key, def);
}
inline std::string GetString(std::string_view key, std::string_view def = "") {
  return World::Get().prefs().GetString(key, def);
}
inline bool HasKey(std::string_view key) {
  return World::Get().prefs().HasKey(key);
}
inline void SetInt(std::string_view key, int v) {
  World::Get().prefs().SetInt(key, v);
}
inline void SetFloat(std::string_view key, float v) {
  World::Get().prefs().SetFloat(key, v);
}
inline void SetString(std::string_view key, std::string_view v) {
  World::Get().prefs().SetString(key, v);
}
inline void DeleteKey(std::string_view key) {
  World::Get().prefs().DeleteKey(key);
}
inline bool Save() {
  return World::Get().prefs().Save();
}
}  // namespace Prefs

// Free helpers for the calls the game makes most, on the current World.
inline GameObject* Instantiate(GameObject& original, Transform* parent = nullptr) {
  return World::Get().Instantiate(original, parent);
}
inline void Destroy(GameObject* object) {
  World::Get().Destroy(object);
}
inline void Destroy(Component* component) {
  World::Get().Destroy(component);
}
inline void DontDestroyOnLoad(GameObject* object) {
  World::Get().DontDestroyOnLoad(object);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Get().FindObjectOfType<T>(includeInactive);
}

}  // namespace freeride
