#pragma once
// The engine: loaded scenes, the frame loop, the clock, the random generator, delayed
// calls, routines and the services that plug into the frame (physics, navigation,
// animation, input, rendering ...).

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class Component;
class SceneObject;
class Log;
class Template;
struct OperationInfo;
struct TemplateRef;

// A service that takes part in the frame. Each hook runs at its place in the frame
// order written down in docs/ARCHITECTURE.md; systems run in ascending `order`.
class System {
 public:
  virtual ~System() = default;
  virtual int Order() const { return 0; }
  virtual void OnFrameBegin(Engine&) {}                 // input, before the physics steps
  virtual void OnPhysicsStep(Engine&, float /*dt*/) {}  // after the components' physics steps
  virtual void OnFrameLate(Engine&) {}                  // after the per-frame steps and routines
  virtual void OnRender(Engine&) {}                     // drawing and sound output
  virtual void OnSceneBuilt(Engine&, Scene&) {}         // a scene's objects exist, before its creation steps
  virtual void OnSceneUnloading(Engine&, Scene&) {}     // before a scene's objects are destroyed
};

// One scene being built a piece at a time (the asynchronous load). Units are whatever the
// source counts (the scene files service: the file's root entries, each with its template
// reads and all the objects below it); the references are resolved with the last one.
class SceneBuild {
 public:
  virtual ~SceneBuild() = default;
  // Builds at least one more unit, and more while fewer than `objectBudget` objects were
  // made in this call. False with a message when the scene turns out broken.
  virtual bool Step(size_t objectBudget, std::string& error) = 0;
  virtual size_t UnitsDone() const = 0;
  virtual size_t UnitsTotal() const = 0;
  bool Finished() const { return UnitsDone() >= UnitsTotal(); }
};

// Turns a scene name into objects (the scene files service implements it).
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual bool HasScene(std::string_view name) const = 0;
  // Builds the scene's objects into `scene`; false with a message naming file, object and field.
  virtual bool Build(Engine& engine, Scene& scene, std::string& error) = 0;
  // Starts a build of `scene` to be stepped over frames; null with a message when it cannot
  // start (a file that does not read). By default one unit that is the whole Build.
  virtual std::unique_ptr<SceneBuild> BeginBuild(Engine& engine, Scene& scene, std::string& error);
};

// The operation of an asynchronous scene load: `progress` is the fraction of its units done,
// `isDone` turns true once the new scene has replaced the old, or at once with `failed` and
// `error` when the load cannot happen (the loaded scene then runs on as it was).
struct SceneLoadOperation : AsyncOperation {
  bool failed = false;
  std::string error;
};

struct EngineConfig {
  std::uint64_t seed = 1;
  int screenWidth = 1920;
  int screenHeight = 1080;
  float refreshRate = 60;
};

class Engine {
 public:
  explicit Engine(const EngineConfig& config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Clock, random numbers, log, screen.
  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  double GameTime() const { return time_.time; }
  float DeltaTime() const { return time_.deltaTime; }
  float TimeScale() const { return time_.timeScale; }
  void SetTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
  Random& GetRandom() { return random_; }
  Log& GetLog();
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  float RefreshRate() const { return refreshRate_; }
  void SetScreenSize(int width, int height);

  // Services, found by type. Not owned.
  template <typename T>
  T* Service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <typename T>
  void SetService(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  void AddSystem(System* system);
  void RemoveSystem(System* system);

  // Scenes.
  void SetSceneSource(SceneSource* source) { sceneSource_ = source; }
  SceneSource* GetSceneSource() const { return sceneSource_; }
  // Replaces the loaded scenes (objects that survive loads stay). Outside a frame it loads
  // at once; inside a frame at the start of the next one. False with a message for an
  // unknown name or a broken scene. `beforeCreate` runs once the objects exist, before any
  // creation step (the runner's --set); returning false abandons the load.
  bool LoadScene(std::string_view name, std::string* error = nullptr,
                 std::function<bool(Scene&, std::string&)> beforeCreate = {});
  // Loads over several frames, starting at the next one: each frame builds the scene's next
  // units until kAsyncLoadObjectsPerFrame objects were made, and the frame after the last
  // one replaces the old scene (unloading it, the systems' scene-built hooks, every creation
  // and scene-start step), which is the load's last unit. The operation's progress is the
  // fraction of units done, rising to 1 as isDone turns true. A load asked for while another
  // runs replaces it: the first one's half-built scene is dropped, its operation fails.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  static constexpr size_t kAsyncLoadObjectsPerFrame = 64;
  Scene* ActiveScene() const { return active_.get(); }
  // The scene that holds the objects marked to survive loads.
  Scene& SurvivorScene() { return *survivors_; }
  void MarkSurvivesLoads(SceneObject& object);

  // Objects.
  // A new empty object below `parent` (or a root of `scene`, by default the active scene).
  // With `live` false it stays out of the lifecycle until BringToLife (scene and template builders).
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr, Scene* scene = nullptr,
                            bool live = true);
  // Runs the creation and activation steps of a built tree whose scene is alive.
  void BringToLife(SceneObject& root);
  // Clones a template at a world position and rotation, optionally below a parent (the
  // world pose is kept), and brings it to life.
  SceneObject* Instantiate(const TemplateRef& ref, const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr);
  SceneObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr);
  // At once (delay 0: deactivated, its handles emptied, freed at the end of the frame)
  // or after a delay of scaled time.
  void Destroy(SceneObject* object, float delay = 0);
  void Destroy(Component* component);
  // The first active object with the tag, searching the loaded scenes in order.
  SceneObject* FindWithTag(std::string_view tag) const;
  void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
  // The first object, active or not, with the name.
  SceneObject* FindByName(std::string_view name) const;
  // An object by its path from a root, in the active scene then the survivors.
  SceneObject* FindByPath(std::string_view path) const;
  // Visits every object of the loaded scenes, depth first.
  void ForEachObject(const std::function<void(SceneObject&)>& visit) const;

  // The frame. Runs one frame of `unscaledDelta` seconds.
  void Frame(float unscaledDelta);
  bool InFrame() const { return inFrame_; }

  // The application's focus: lost when it goes to the background or another window covers
  // it, true at start. A change (no call when the value is the same) reaches OnApplicationFocus
  // of every created, active and enabled component of the loaded scenes, the active scene's
  // depth first, then the survivors'. Outside a frame the calls run at once; from inside a
  // frame they run after the systems' frame-begin hooks (this frame's when asked before them
  // or from them, as input scripts do; else the next frame's), before any physics step. When
  // those calls change the time scale, the frame's scaled step is taken again with the new
  // scale, so a component that pauses on a focus loss has no physics step in that frame.
  // HasApplicationFocus reads the latest value set.
  void SetApplicationFocus(bool hasFocus);
  bool HasApplicationFocus() const { return focus_; }

  // Delayed calls and routines (components use their own CallLater and StartRoutine).
  struct DelayedCall {
    Handle<Component> target;
    const OperationInfo* operation;
    double due;
    std::uint64_t sequence;
  };
  void ScheduleCall(Component& target, std::string_view operation, float delay);
  const std::vector<DelayedCall>& PendingCalls() const { return calls_; }

  struct RoutineEntry {
    std::uint32_t id;
    std::string_view name;  // the engine keeps one copy of each name
    Handle<Component> owner;
    Routine::Handle coroutine;
    double waitStart;
    std::int64_t waitFrame;
    bool running;
    bool finished;
  };
  RoutineHandle StartRoutine(Component& owner, std::string_view name, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutinesOf(const Component& owner);
  bool IsRoutineRunning(RoutineHandle handle) const;
  const std::vector<RoutineEntry>& Routines() const { return routines_; }

  // Internal: the lifecycle's bookkeeping, called by objects and components.
  void OnComponentCreated(Component& c);
  void QueueSceneStart(Component& c);
  void OnComponentRunnableChanged(Component& c);

 private:
  bool LoadSceneNow(const std::string& name, std::string* error,
                    const std::function<bool(Scene&, std::string&)>& beforeCreate);
  void StartBuiltScene(std::unique_ptr<Scene> scene);
  void AbandonAsyncLoad(const std::string& why);
  void RunSceneStarts();
  void RunPhysicsSteps();
  void RunFrameSteps();
  void RunDelayedCalls();
  void ResumeRoutines(bool endOfFrame);
  void ResumeRoutine(size_t index);
  void CompactRoutines();
  RoutineEntry* FindRoutine(std::uint32_t id);  // null when it is no longer listed
  void RunPendingDestroys();
  void DestroyNow(SceneObject& object);
  void FreeGraveyard();
  void PurgeStepLists();
  void UnloadScene(std::unique_ptr<Scene>& scene);
  void AdvanceAsyncLoad();
  void DeliverFocusChanges();

  Time time_;
  Random random_;
  int screenWidth_;
  int screenHeight_;
  float refreshRate_;
  std::unordered_map<std::type_index, void*> services_;
  std::vector<System*> systems_;
  SceneSource* sceneSource_ = nullptr;

  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> survivors_;
  std::string pendingLoad_;
  struct AsyncLoad {
    std::string name;
    std::shared_ptr<SceneLoadOperation> operation;
    std::unique_ptr<Scene> scene;       // built here, out of the lifecycle, until it replaces the old
    std::unique_ptr<SceneBuild> build;  // declared after the scene: goes first
  };
  std::unique_ptr<AsyncLoad> asyncLoad_;

  std::vector<Component*> frameList_;
  std::vector<Component*> physicsList_;
  // The runnable flags of the lists' components, side by side: an idle pool costs a byte each.
  std::vector<unsigned char> frameRunnable_;
  std::vector<unsigned char> physicsRunnable_;
  void SetRunnable(Component& c, bool runnable);
  static void CompactStepList(std::vector<Component*>& list, std::vector<unsigned char>& runnable,
                              int Component::*slot);
  bool frameListDirty_ = false;
  bool physicsListDirty_ = false;
  std::vector<Handle<Component>> startQueue_;
  std::vector<Handle<Component>> startBatch_;

  std::vector<DelayedCall> calls_;
  std::vector<DelayedCall> dueCalls_;
  std::uint64_t callSequence_ = 0;

  std::vector<RoutineEntry> routines_;  // in id order: started in that order, never reordered
  std::set<std::string, std::less<>> routineNames_;
  std::uint32_t nextRoutineId_ = 1;
  bool routinesDirty_ = false;

  struct PendingDestroy {
    Handle<SceneObject> object;
    double due;
  };
  std::vector<PendingDestroy> pendingDestroys_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;

  // The application's focus as last set, as the components last heard of it, and the
  // changes not yet delivered (each one flips the value, so they alternate).
  bool focus_ = true;
  bool heardFocus_ = true;
  int focusChangesPending_ = 0;
  bool deliveringFocus_ = false;
  std::vector<Handle<Component>> focusTargets_;

  double physicsAccumulator_ = 0;
  bool inFrame_ = false;
  bool endOfFrameReached_ = false;  // this frame's end-of-frame routines have begun
};

}  // namespace engine
