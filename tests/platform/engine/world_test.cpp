/*
 * Steps a World by hand and checks when hooks, routines, timed calls, posted work and scene loads
 * take effect. Probe components append their hooks to the shared g_events list, which tests clear
 * between stages and compare as a whole, so both order and absence are checked. Frames are a
 * sixtieth of a second of simulated time, which lets waits be tested to the frame. Time, Scenes
 * and Ref work on the current World: constructing another one takes that place until it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/engine/assert.h"
#include "platform/engine/log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/world.h"

namespace freeride {
namespace {

// Outlives each test's World, so SetUp has to empty it.
std::vector<std::string> g_events;

// Records every hook it sees as "name:Hook".
class Probe : public Component {
 public:
  // Shows up in events from hooks that ran before a test set its own tag.
  std::string tag = "probe";
  Ref<GameObject> other;
  // Not listed in Describe, so Instantiate does not copy it.
  int updates = 0;
  std::function<void(Probe&)> onUpdate;

  // What is listed here can be reached by name: fields from scene text and by Instantiate,
  // operations by Invoke. Say takes an argument, which makes it the example of an operation that
  // Invoke refuses.
  static void Describe(TypeTable<Probe>& t) {
    t.Field("tag", &Probe::tag).Field("other", &Probe::other).Op("Ping", &Probe::Ping).Op("Say", &Probe::Say);
  }
  void Ping() { g_events.push_back(tag + ":Ping"); }
  void Say(std::string s) { g_events.push_back(tag + ":Say " + s); }

  void Awake() override { g_events.push_back(tag + ":Awake"); }
  void OnEnable() override { g_events.push_back(tag + ":OnEnable"); }
  void Start() override { g_events.push_back(tag + ":Start"); }
  void Update() override {
    // Updates are counted and not put in g_events, which would otherwise gain an entry for each
    // frame and blur the order of the other hooks.
    ++updates;
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { g_events.push_back(tag + ":OnDisable"); }
  void OnDestroy() override { g_events.push_back(tag + ":OnDestroy"); }
  void OnApplicationPause(bool p) override { g_events.push_back(tag + (p ? ":Pause" : ":Resume")); }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    // Scene text refers to the component by this name, so it must be registered before a scene
    // using it is loaded.
    ComponentRegistry::Instance()->Register<Probe>("Probe");
  }
  // The World owns the returned component. The pointer is good until the object is destroyed or
  // its scene unloaded; tests that look past that point hold a Ref.
  Probe* MakeProbe(const std::string& name, Transform* parent = nullptr) {
    auto* obj = world.CreateObject(name, parent);
    auto* p = obj->AddComponent<Probe>();
    p->tag = name;
    return p;
  }
  World world;
};

TEST_F(WorldTest, LifecycleOrderAcrossCreationActivationAndDestruction) {
  // AddComponent on an active object wakes and enables at once (the tag is set after, so the first
  // hooks carry the default tag); Start waits for the next frame.
  auto* a = MakeProbe("a");
  EXPECT_EQ(g_events, (std::vector<std::string>{"probe:Awake", "probe:OnEnable"}));
  g_events.clear();
  world.Step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:Start"}));
  // Start and the first Update fall in the same frame.
  EXPECT_EQ(a->updates, 1);

  g_events.clear();
  a->gameObject()->SetActive(false);
  world.Step();
  EXPECT_EQ(a->updates, 1);
  a->gameObject()->SetActive(true);
  // Both hooks ran inside SetActive, with no frame in between.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:OnDisable", "a:OnEnable"}));  // Awake and Start only once

  // Destruction during Update is deferred to the end of the frame.
  g_events.clear();
  // Destroy returns before OnDisable and OnDestroy have run, so the marker is recorded ahead of
  // them.
  a->onUpdate = [this](Probe& self) {
    world.Destroy(self.gameObject());
    g_events.push_back("destroy requested");
  };
  Ref<Probe> ref(a);
  world.Step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"destroy requested", "a:OnDisable", "a:OnDestroy"}));
  EXPECT_FALSE(ref);
}

using WorldDeathTest = WorldTest;

TEST_F(WorldDeathTest, ReachingThroughADeadHandleStops) {
  if (!FREERIDE_ASSERTS_CHECKED) GTEST_SKIP() << "asserts are compiled out of this build";
  Ref<Probe> ref(MakeProbe("a"));
  EXPECT_EQ(ref->tag, "a");
  {
    // A Ref is looked up in the current World, so the handle counts as dead while this one exists,
    // though its object is alive in the fixture's World.
    World other;  // the handle's object is not of the current World
    // The statement runs in a child process, so the stop leaves this process and its Worlds as
    // they were.
    EXPECT_DEATH(ref->Ping(), "invariant broken: object");
  }
  world.Destroy(ref->gameObject());
  world.Step();
  EXPECT_DEATH((*ref).Ping(), "invariant broken: object");
  EXPECT_DEATH(Ref<Probe>()->Ping(), "invariant broken: object");
}

TEST_F(WorldTest, InactiveParentHoldsChildrenAndDisabledComponentSkipsHooks) {
  auto* parent = world.CreateObject("parent");
  // Done before the child exists, so that adding its Probe runs no hooks at all.
  parent->SetActive(false);
  auto* child = MakeProbe("child", parent->transform());
  child->tag = "child";
  EXPECT_TRUE(g_events.empty());
  // activeSelf is the object's own switch; activeInHierarchy also needs its parents to be active.
  EXPECT_TRUE(child->gameObject()->activeSelf());
  EXPECT_FALSE(child->gameObject()->activeInHierarchy());
  parent->SetActive(true);
  // Awake was held back until the parent became active. By then the tag was set, so the events
  // carry "child" and not the default.
  EXPECT_EQ(g_events, (std::vector<std::string>{"child:Awake", "child:OnEnable"}));

  g_events.clear();
  // No frame has passed since OnEnable, so Start is still owed. It stays owed while the component
  // is disabled and runs in the first frame after it is enabled again.
  child->SetEnabled(false);
  world.Step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"child:OnDisable"}));  // no Start while disabled
  child->SetEnabled(true);
  world.Step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"child:OnDisable", "child:OnEnable", "child:Start"}));
}

TEST_F(WorldTest, InstantiateCopiesFieldsChildrenAndRemapsInnerReferences) {
  auto* root = world.CreateObject("template");
  auto* p = root->AddComponent<Probe>();
  p->tag = "t";
  auto* inner = world.CreateObject("inner", root->transform());
  auto* outside = world.CreateObject("outside");
  // One reference points inside the copied tree and the other, set below, points out of it; the
  // two must be treated differently.
  p->other = inner;
  auto* ip = inner->AddComponent<Probe>();
  ip->tag = "i";
  ip->other = outside;
  root->transform()->SetLocalPosition({1, 2, 3});

  g_events.clear();
  GameObject* copy = world.Instantiate(*root);
  ASSERT_NE(copy, root);
  EXPECT_EQ(copy->name(), "template");
  auto* cp = copy->GetComponent<Probe>();
  EXPECT_EQ(cp->tag, "t");
  ASSERT_EQ(copy->transform()->childCount(), 1);
  GameObject* innerCopy = copy->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(cp->other.get(), innerCopy);                              // inside the tree: remapped
  EXPECT_EQ(innerCopy->GetComponent<Probe>()->other.get(), outside);  // outside: kept
  EXPECT_EQ(copy->transform()->position(), (Vector3{1, 2, 3}));
  // The copied tags already appear in Awake, so fields are filled in before any hook runs. The
  // parent's hooks come before the child's.
  EXPECT_EQ(g_events, (std::vector<std::string>{"t:Awake", "t:OnEnable", "i:Awake", "i:OnEnable"}));
  EXPECT_EQ(cp->updates, 0);  // runtime state is not copied
}

TEST_F(WorldTest, RoutinesRunEagerlyAndFollowScaledAndRealtimeWaits) {
  auto* p = MakeProbe("r");
  std::vector<std::string> log;
  // A coroutine lambda's captures stay in the lambda object and are not copied into the coroutine,
  // so the lambda must live as long as its routines. Parameters such as kind are copied.
  auto routine = [&](RoutineWait::Kind kind) -> Routine {
    log.push_back("first step");
    if (kind == RoutineWait::Kind::Seconds) {
      co_await Wait::Seconds(1);
    } else {
      co_await Wait::Realtime(1);
    }
    log.push_back(kind == RoutineWait::Kind::Seconds ? "scaled done" : "realtime done");
  };
  p->StartRoutine(routine(RoutineWait::Kind::Seconds));
  EXPECT_EQ(log, (std::vector<std::string>{"first step"}));  // ran at once
  p->StartRoutine(routine(RoutineWait::Kind::Realtime));
  // At scale 0 the scaled clock stands still while frames go on, so two seconds of stepping finish
  // the realtime wait and not the other.
  Time::SetTimeScale(0);
  world.StepSeconds(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first step", "first step", "realtime done"}));
  Time::SetTimeScale(1);
  // 59 frames make 59/60 of a second, one frame short of the wait.
  world.StepFrames(59);
  EXPECT_EQ(log.size(), 3u);
  world.Step();  // exactly 1 s of scaled time
  EXPECT_EQ(log.back(), "scaled done");
}

TEST_F(WorldTest, RoutineOfDestroyedObjectNeverResumesAndItsLocalsDie) {
  auto* p = MakeProbe("r");
  auto alive = std::make_shared<int>(1);
  std::weak_ptr<int> watch = alive;
  bool resumed = false;
  // The pointer is a parameter, so it lives in the coroutine's own state and is released when that
  // state is destroyed.
  auto routine = [&resumed](std::shared_ptr<int> local) -> Routine {
    co_await Wait::Seconds(1);
    resumed = local != nullptr;
  };
  // Moving hands over the last strong reference, so from here watch tells whether the routine's
  // state still exists.
  p->StartRoutine(routine(std::move(alive)));
  EXPECT_FALSE(watch.expired());
  world.Destroy(p->gameObject());
  world.Step();
  EXPECT_TRUE(watch.expired());
  // Goes well past the one-second wait, so a routine that was still scheduled would have resumed.
  world.StepSeconds(2);
  EXPECT_FALSE(resumed);

  // Deactivation ends routines too; a routine may deactivate its own object mid-step.
  auto* q = MakeProbe("q");
  int steps = 0;
  auto self = [&steps](GameObject* obj) -> Routine {
    ++steps;
    obj->SetActive(false);
    co_await Wait::NextFrame();
    ++steps;
  };
  // The first step runs inside StartRoutine and switches the object off, which ends the routine at
  // its first wait. Switching the object on again does not bring it back, so steps stays 1.
  q->StartRoutine(self(q->gameObject()));
  q->gameObject()->SetActive(true);
  world.StepFrames(3);
  EXPECT_EQ(steps, 1);
}

TEST_F(WorldTest, InvokeByNameRepeatsCancelsAndRejectsUnknownNames) {
  auto* p = MakeProbe("i");
  // Lets Start happen first, so that it does not mix with the Ping events.
  world.Step();
  g_events.clear();
  p->Invoke("Ping", 0.5f);
  EXPECT_TRUE(p->IsInvoking("Ping"));
  world.StepSeconds(0.5);
  EXPECT_EQ(g_events, (std::vector<std::string>{"i:Ping"}));
  EXPECT_FALSE(p->IsInvoking("Ping"));

  g_events.clear();
  p->InvokeRepeating("Ping", 1, 2);
  // The extra hundredth keeps the call due at 5 s clear of rounding, and the next is not due until
  // 7 s.
  world.StepSeconds(5.01);
  EXPECT_EQ(g_events.size(), 3u);  // at 1, 3 and 5 s
  p->CancelInvoke("Ping");
  // Without a name, this asks whether anything at all is still scheduled on the component.
  EXPECT_FALSE(p->IsInvoking());
  // Reaches 9.01 s, past the calls that would have come at 7 and 9 s.
  world.StepSeconds(4);
  EXPECT_EQ(g_events.size(), 3u);

  LogCapture logs;
  p->Invoke("NoSuchThing", 0);
  p->Invoke("Say", 0);  // needs an argument: not invocable by name
  EXPECT_EQ(logs.Count(LogLevel::Error), 2u);
  EXPECT_FALSE(p->IsInvoking());
}

TEST_F(WorldTest, MainThreadPostFromManyThreadsRunsOnTheNextFrame) {
  int counter = 0;  // touched only on the main thread
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.push_back(World::StartThread([&counter] {
      for (int i = 0; i < 250; ++i) MainThread::Post([&counter] { ++counter; });
    }));
  // A thread the game did not start has no World to hand work to.
  threads.emplace_back([&counter] { MainThread::Post([&counter] { counter += 1000; }); });
  // Joining first means all posts were made before the frame, so one Step can be expected to run
  // them all.
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 0);
  world.Step();
  // 8 threads times 250 posts. The outside thread's post was dropped; had it run, the count would
  // be 3000.
  EXPECT_EQ(counter, 2000);
}

TEST_F(WorldTest, BackgroundStopsTicksButNotTheWallClock) {
  auto* p = MakeProbe("b");
  world.Step();
  double wall = Time::UtcNow();
  g_events.clear();
  world.SetBackground(true);
  world.StepSeconds(10);
  // The one update is from the frame before the pause. Ten seconds in the background added none,
  // while UtcNow moved on by ten.
  EXPECT_EQ(p->updates, 1);
  EXPECT_NEAR(Time::UtcNow() - wall, 10, 1e-6);
  world.SetBackground(false);
  // Pause and Resume are delivered by SetBackground itself, with no frame needed.
  EXPECT_EQ(g_events, (std::vector<std::string>{"b:Pause", "b:Resume"}));
}

TEST_F(WorldTest, TaskAwaitsAsyncResultsOnTheMainThread) {
  Async<int> result;
  std::vector<std::string> log;
  // co_await binds tighter than +, so this adds 1 to the awaited value: 41 becomes 42.
  auto child = [&]() -> Task<int> { co_return co_await result + 1; };
  auto parent = [&]() -> Task<void> {
    log.push_back("start");
    int v = co_await child();
    log.push_back("got " + std::to_string(v));
  };
  // Runs the parent at once, through the child, up to the first result that is not there yet.
  world.scheduler().Spawn(parent());
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  std::thread worker([&] { result.Complete(41); });  // any thread, even one the game did not start
  worker.join();
  EXPECT_EQ(log.size(), 1u);  // resumes on the main thread, at the next frame
  world.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"start", "got 42"}));
}

// ---- scenes from data

const char* kScene = R"({
  "objects": [
    {"name": "Root", "components": [{"type": "Probe", "tag": "root", "other": "Root/Child"}],
     "children": [{"name": "Child", "active": false, "layer": "Door"}]},
    {"name": "Keeper", "components": [{"type": "Probe", "tag": "keeper"}]}
  ]
})";

TEST_F(WorldTest, SceneLoadResolvesReferencesAndDeferredLoadKeepsPersistentObjects) {
  std::vector<std::string> loaded;
  world.sceneLoaded.Subscribe([&](const std::string& n) {
    loaded.push_back(n);
    g_events.push_back("loaded " + n);
  });
  // Root's Probe refers to "Root/Child", which comes later in the text. The loaded event follows
  // the hooks of all objects in the scene.
  world.LoadSceneFromJson("One", kScene, "One.json");
  EXPECT_EQ(g_events, (std::vector<std::string>{"root:Awake", "root:OnEnable", "keeper:Awake",
                                                "keeper:OnEnable", "loaded One"}));
  // Child is inactive, so the search has to be told to include inactive objects.
  GameObject* child = world.Find("Child", true);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->layer(), 8);
  auto* root = world.Find("Root")->GetComponent<Probe>();
  EXPECT_EQ(root->other.get(), child);
  Ref<Probe> rootRef(root);
  GameObject* keeper = world.Find("Keeper");
  // Marks Keeper to survive the second load; Root, left unmarked, goes with its scene.
  world.DontDestroyOnLoad(keeper);

  {
    World other;  // a Ref names an object of its own World only
    EXPECT_FALSE(rootRef);
  }
  EXPECT_TRUE(rootRef);

  world.LoadSceneFromJson("Two", R"({"objects": [{"name": "Fresh"}]})", "Two.json");
  EXPECT_FALSE(rootRef);  // unloaded with its scene
  EXPECT_NE(world.Find("Keeper"), nullptr);
  EXPECT_NE(world.Find("Fresh"), nullptr);
  EXPECT_EQ(world.activeSceneName(), "Two");
  EXPECT_EQ(loaded, (std::vector<std::string>{"One", "Two"}));
}

TEST_F(WorldTest, DeferredSceneLoadWaitsForTheEndOfTheFrame) {
  // The process id keeps the directories of parallel runs apart.
  auto dir = std::filesystem::temp_directory_path() / ("freeride-assets-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "A.json")
      << R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tag": "a"}]}]})";
  std::ofstream(dir / "scenes" / "B.json")
      << R"({"objects": [{"name": "B", "components": [{"type": "Probe", "tag": "b"}]}]})";
  WorldOptions opts;
  opts.assetsDir = dir;
  // This World is now the current one, so the Scenes calls below act on it and not on the
  // fixture's.
  World w(std::move(opts));
  w.LoadSceneNow("A");
  auto* a = w.Find("A")->GetComponent<Probe>();
  a->onUpdate = [&](Probe&) {
    // Load only makes a request: A is still the active scene when the call returns, and its object
    // can finish its Update.
    Scenes::Load("B");
    g_events.push_back("asked");
    EXPECT_EQ(Scenes::ActiveName(), "A");
  };
  w.Step();  // Start, Update (asks), then the load at the end of the frame
  EXPECT_EQ(Scenes::ActiveName(), "B");
  // Drops the events from before the request. What remains shows the old scene taken down before
  // the new one wakes, and no b:Start, since that waits for the next frame.
  auto it = std::find(g_events.begin(), g_events.end(), "asked");
  ASSERT_NE(it, g_events.end());
  EXPECT_EQ(std::vector<std::string>(it, g_events.end()),
            (std::vector<std::string>{"asked", "a:OnDisable", "a:OnDestroy", "b:Awake", "b:OnEnable"}));
  std::filesystem::remove_all(dir);
}

// Objects and components destroyed in the frame of an immediate scene load go with the old scene; the
// end of the frame then finds nothing left to destroy, and the new scene is untouched.
TEST_F(WorldTest, DestroyedThenUnloadedInTheSameFrameEndsOnce) {
  world.LoadSceneFromJson("One", R"({"objects": [
    {"name": "Gone", "components": [{"type": "Probe", "tag": "gone"}]},
    {"name": "Holder", "components": [{"type": "Probe", "tag": "held"}]}
  ]})",
                          "One.json");
  Probe* loader = MakeProbe("Loader");
  // The object that carries out the load must outlive the scene it replaces.
  world.DontDestroyOnLoad(loader->gameObject());
  loader->onUpdate = [this](Probe& self) {
    self.onUpdate = nullptr;
    world.Destroy(world.Find("Gone"));
    // Destroys just the component and leaves its object, so the pending list holds one of each
    // kind when the scene is unloaded.
    world.Destroy(world.Find("Holder")->GetComponent<Probe>());
    world.LoadSceneFromJson("Two", R"({"objects": [
      {"name": "Fresh", "components": [{"type": "Probe", "tag": "fresh"}]},
      {"name": "Other", "components": [{"type": "Probe", "tag": "other"}]}
    ]})",
                            "Two.json");
  };
  world.Step();
  // A second frame, so that a destruction carried over too long would also be noticed.
  world.Step();
  auto count = [](const std::string& e) { return std::count(g_events.begin(), g_events.end(), e); };
  // Exactly one: twice would mean the unload and the end of the frame both destroyed it, none that
  // the hook was skipped.
  EXPECT_EQ(count("gone:OnDestroy"), 1);
  EXPECT_EQ(count("held:OnDestroy"), 1);
  EXPECT_EQ(count("fresh:OnDestroy") + count("other:OnDestroy"), 0);
  ASSERT_NE(world.Find("Fresh"), nullptr);
  EXPECT_NE(world.Find("Fresh")->GetComponent<Probe>(), nullptr);
  EXPECT_NE(world.Find("Other")->GetComponent<Probe>(), nullptr);
}

TEST_F(WorldTest, BadSceneDataNamesFilePathAndField) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Messages go from the outside in: file, path of the object, component and field, then the
  // reason. Parts not yet known are left out, so malformed text names the file alone.
  const Case cases[] = {
      {"{", "Bad.json: malformed JSON"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "Bad.json: A: unknown component type 'Nope'"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "tagg": 1}]}]}]})",
       "Bad.json: A/B: Probe.tagg: unknown field"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tag": 5}]}]})",
       "Bad.json: A: Probe.tag: expected a string"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "A/Missing"}]}]})",
       "Bad.json: A: Probe.other: no object at path 'A/Missing'"},
      {R"({"objects": [{"name": "A", "layer": "Nowhere"}]})",
       "Bad.json: A: layer: unknown layer \"Nowhere\""},
      {R"({"objects": [{"name": "A", "colour": 1}]})", "Bad.json: A: unknown key 'colour'"},
  };
  for (auto& c : cases) {
    try {
      world.LoadSceneFromJson("Bad", c.json, "Bad.json");
      ADD_FAILURE() << "loaded: " << c.json;
    } catch (const LoadError& e) {
      // Compares the whole message, so a change of wording in the loader has to be matched here.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(world.Find("A", true), nullptr) << "a failed load leaves nothing behind";
  }
  // No hook ran in any case, even where the mistake was a reference in an otherwise complete
  // object: nothing is woken until the whole scene has been read.
  EXPECT_TRUE(g_events.empty());
}

TEST_F(WorldTest, SettingFieldsComeFromTheBuildSettings) {
  // Must come before the load, which looks the setting up and puts its text in the field in place
  // of the {"setting": ...} object.
  world.SetSetting("store.address", "market://dev?id=1");
  world.LoadSceneFromJson("S", R"({"objects": [{"name": "A", "components": [
      {"type": "Probe", "tag": {"setting": "store.address"}}]}]})",
                          "S.json");
  EXPECT_EQ(world.Find("A")->GetComponent<Probe>()->tag, "market://dev?id=1");
  // An unknown setting fails the load instead of leaving the field empty.
  EXPECT_THROW(world.LoadSceneFromJson("S", R"({"objects": [{"name": "B", "components": [
      {"type": "Probe", "tag": {"setting": "no.such"}}]}]})",
                                       "S.json"),
               LoadError);
}

}  // namespace
}  // namespace freeride

namespace freeride {
namespace {

TEST_F(WorldTest, AnExceptionInOneHookIsLoggedAndTheFrameGoesOn) {
  auto* bad = MakeProbe("bad");
  auto* good = MakeProbe("good");
  bad->onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
  LogCapture logs;
  world.StepFrames(2);
  EXPECT_EQ(good->updates, 2);
  EXPECT_TRUE(logs.Contains(LogLevel::Error, "Exception in Probe.Update: boom"));
  // One error for each of the two frames: a component whose Update throws stays in the loop and is
  // called again.
  EXPECT_EQ(logs.Count(LogLevel::Error), 2u);
}

}  // namespace
}  // namespace freeride
