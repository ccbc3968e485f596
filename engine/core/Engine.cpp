/*
 * Runs the scene life cycle and the frame: it builds and swaps scenes, creates and destroys object
 * trees, and drives components, systems, delayed calls and routines in a fixed order from Frame.
 * Two scenes can be live, the active one and a survivors scene that scene swaps leave alone.
 * Destroyed objects get their last steps at once but are parked in graveyards while inFrame_ is
 * set, since running loops may still hold raw pointers to them. Step lists, call queues and
 * routines accept additions during their passes by indexing up to a size taken beforehand or by
 * working from a separate batch.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace engine {

Engine::Engine(const EngineConfig& config)
    : random_(config.seed),
      screenWidth_(config.screenWidth),
      screenHeight_(config.screenHeight),
      refreshRate_(config.refreshRate) {
  survivors_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
  // The survivors scene is alive from the start, so a live root created in it counts as active
  // straight away. A loaded scene gets this flag in StartBuiltScene.
  survivors_->alive_ = true;
  frameList_.reserve(1024);
  physicsList_.reserve(1024);
  frameRunnable_.reserve(1024);
  physicsRunnable_.reserve(1024);
}

Engine::~Engine() {
  if (asyncLoad_) {
    asyncLoad_->build.reset();
    UnloadScene(asyncLoad_->scene);
  }
  // Unloading a live scene still calls OnSceneUnloading on the registered systems, so each system
  // must outlive the engine or be removed first.
  if (active_) UnloadScene(active_);
  if (survivors_) UnloadScene(survivors_);
  // Routines stopped along with their owners already have a null coroutine, so this destroys just
  // the frames that are left and none twice.
  for (auto& r : routines_)
    if (r.coroutine) r.coroutine.destroy();
  routines_.clear();
  FreeGraveyard();
}

Log& Engine::GetLog() {
  return Log::Main();
}

void Engine::SetScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

void Engine::AddSystem(System* system) {
  systems_.push_back(system);
  // The sort is stable, so systems of equal order run in the order they were added. The hooks are
  // called from range loops over this vector, so a system must not be added or removed from inside
  // one.
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](System* a, System* b) { return a->Order() < b->Order(); });
}

void Engine::RemoveSystem(System* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// ---------------------------------------------------------------------------------------
// Scenes

bool Engine::LoadScene(std::string_view name, std::string* error,
                       std::function<bool(Scene&, std::string&)> beforeCreate) {
  if (sceneSource_ == nullptr || !sceneSource_->HasScene(name)) {
    std::string msg = "unknown scene \"" + std::string(name) + "\"";
    if (error != nullptr) *error = msg;
    Log::Main().Error(msg);
    return false;
  }
  if (inFrame_) {
    // The swap compacts the step lists, which the running loops index, so a load asked for during
    // a frame waits for the start of the next one. True then means accepted, not loaded, and a
    // second request in the same frame replaces the first.
    pendingLoad_ = std::string(name);
    return true;
  }
  return LoadSceneNow(std::string(name), error, beforeCreate);
}

bool Engine::LoadSceneNow(const std::string& name, std::string* error,
                          const std::function<bool(Scene&, std::string&)>& beforeCreate) {
  auto scene = std::make_unique<Scene>(*this, name);
  std::string err;
  // The new scene is built beside the active one, which is unloaded only in StartBuiltScene. A
  // failed build therefore leaves the current scene running.
  bool ok = sceneSource_->Build(*this, *scene, err);
  if (ok && beforeCreate) ok = beforeCreate(*scene, err);
  if (!ok) {
    Log::Main().Error(err);
    if (error != nullptr) *error = err;
    // The half-built scene never came to life: nothing ran, so it can simply go.
    UnloadScene(scene);
    return false;
  }
  StartBuiltScene(std::move(scene));
  return true;
}

void Engine::StartBuiltScene(std::unique_ptr<Scene> scene) {
  if (active_) UnloadScene(active_);
  active_ = std::move(scene);
  // Systems see the scene as the active one while alive_ is still false, before its objects are
  // flagged active and woken below.
  for (System* s : systems_) s->OnSceneBuilt(*this, *active_);
  active_->alive_ = true;
  // Every object's activity first, so creation steps can find any object of the scene; then
  // creation and activation of every active object in file order, then every scene start.
  for (size_t i = 0; i < active_->roots_.size(); ++i) active_->roots_[i]->FlagActivity(true);
  // The roots as the file made them: a creation step may move its object to the survivors
  // (taking it out of this list), destroy one or make new ones (which wake by themselves).
  std::vector<Handle<SceneObject>> roots;
  roots.reserve(active_->roots_.size());
  for (const auto& root : active_->roots_) roots.emplace_back(root.get());
  for (const Handle<SceneObject>& root : roots)
    if (SceneObject* object = root.Get()) object->WakeTree();
  RunSceneStarts();
}

namespace {

// A source's whole Build as one unit.
class WholeBuild final : public SceneBuild {
 public:
  WholeBuild(SceneSource& source, Engine& engine, Scene& scene)
      : source_(source), engine_(engine), scene_(scene) {}
  // The unit budget is ignored, so the whole scene is built within a single call.
  bool Step(size_t, std::string& error) override {
    done_ = true;
    return source_.Build(engine_, scene_, error);
  }
  size_t UnitsDone() const override { return done_ ? 1 : 0; }
  size_t UnitsTotal() const override { return 1; }

 private:
  SceneSource& source_;
  Engine& engine_;
  Scene& scene_;
  bool done_ = false;
};

}  // namespace

// The fallback for a source that cannot split its work: the load still spans frames, but all the
// building falls into one of them.
std::unique_ptr<SceneBuild> SceneSource::BeginBuild(Engine& engine, Scene& scene, std::string&) {
  return std::make_unique<WholeBuild>(*this, engine, scene);
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<SceneLoadOperation>();
  if (sceneSource_ == nullptr || !sceneSource_->HasScene(name)) {
    op->error = "unknown scene \"" + std::string(name) + "\"";
    // The caller gets an operation that is already done and failed, never null, so code that waits
    // on isDone does not hang and has to look at failed as well.
    op->failed = true;
    op->isDone = true;
    Log::Main().Error("cannot load " + op->error + " in the background: the loaded scene stays");
    return op;
  }
  if (asyncLoad_) {
    Log::Main().Warning("the background load of \"" + asyncLoad_->name + "\" gives way to one of \"" +
                        std::string(name) + "\"");
    AbandonAsyncLoad("replaced by a load of \"" + std::string(name) + "\"");
  }
  // Nothing is built yet. The scene and its build are made by the first AdvanceAsyncLoad, which
  // runs near the start of a frame.
  asyncLoad_ = std::make_unique<AsyncLoad>();
  asyncLoad_->name = std::string(name);
  asyncLoad_->operation = op;
  return op;
}

void Engine::AbandonAsyncLoad(const std::string& why) {
  // Taking the load out of the member first leaves asyncLoad_ empty, so the load is no longer
  // pending while its scene is torn down.
  std::unique_ptr<AsyncLoad> load = std::move(asyncLoad_);
  // The build goes before the scene because it can hold a reference to it, as WholeBuild does. The
  // scene may still be null here if no frame has advanced the load, and UnloadScene accepts that.
  load->build.reset();
  // The half-built scene never came to life: nothing ran, so it can simply go.
  UnloadScene(load->scene);
  load->operation->error = "the load of \"" + load->name + "\" was abandoned: " + why;
  load->operation->failed = true;
  load->operation->isDone = true;
}

// Moves the background load on by one stage per frame: building steps first, then, in a later
// frame, the swap. A WholeBuild builds in its first frame, reports 1 / (1 + 1) = 0.5, and reaches
// 1 in the next frame, once the scene has been started.
void Engine::AdvanceAsyncLoad() {
  if (!asyncLoad_) return;
  AsyncLoad& load = *asyncLoad_;
  SceneLoadOperation& op = *load.operation;
  std::string err;
  if (!load.scene) {
    load.scene = std::make_unique<Scene>(*this, load.name);
    load.build = sceneSource_->BeginBuild(*this, *load.scene, err);
    if (!load.build) {
      Log::Main().Error(err);
      AbandonAsyncLoad(err);
      return;
    }
  }
  if (!load.build->Finished()) {
    if (!load.build->Step(kAsyncLoadObjectsPerFrame, err)) {
      Log::Main().Error(err);
      AbandonAsyncLoad(err);
      return;
    }
    // The swap that follows the last unit is one more.
    op.progress =
        static_cast<float>(load.build->UnitsDone()) / static_cast<float>(load.build->UnitsTotal() + 1);
    return;
  }
  // The load leaves the member before the scene starts, so a creation step that calls
  // LoadSceneAsync begins a new load instead of abandoning this one. The local keeps the operation
  // alive for the two writes after the start.
  std::unique_ptr<AsyncLoad> finished = std::move(asyncLoad_);
  finished->build.reset();
  StartBuiltScene(std::move(finished->scene));
  op.progress = 1.0f;
  op.isDone = true;
}

void Engine::UnloadScene(std::unique_ptr<Scene>& scene) {
  if (!scene) return;
  // A half-built scene was never alive, so systems hear nothing of its end.
  if (scene->alive_)
    for (System* s : systems_) s->OnSceneUnloading(*this, *scene);
  for (auto& root : scene->roots_) DestroyNow(*root);
  scene->alive_ = false;
  // The lists hold raw pointers, so the destroyed components are dropped from them before their
  // objects are handed over to be freed.
  PurgeStepLists();
  for (auto& root : scene->roots_) graveyard_.push_back(std::move(root));
  scene->roots_.clear();
  if (!inFrame_) FreeGraveyard();
  scene.reset();
}

// Moves the whole tree that contains the object, not just the object, since ownership lies with
// the root's entry in the scene. A tree already among the survivors is left as it is.
void Engine::MarkSurvivesLoads(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent_ != nullptr) root = root->parent_;
  if (&root->GetScene() == survivors_.get()) return;
  Scene& from = root->GetScene();
  auto it =
      std::find_if(from.roots_.begin(), from.roots_.end(), [&](const auto& p) { return p.get() == root; });
  if (it == from.roots_.end()) return;
  std::unique_ptr<SceneObject> owned = std::move(*it);
  from.roots_.erase(it);
  owned->survivesLoads_ = true;
  owned->SetSceneRecursive(survivors_.get());
  survivors_->roots_.push_back(std::move(owned));
}

// ---------------------------------------------------------------------------------------
// Objects

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent, Scene* scene, bool live) {
  // The parent's scene wins over the scene argument, then comes the active scene, and the
  // survivors scene takes objects made while nothing is loaded.
  Scene* target = parent != nullptr ? &parent->GetScene() : (scene != nullptr ? scene : active_.get());
  if (target == nullptr) target = survivors_.get();
  std::unique_ptr<SceneObject> object(new SceneObject(*this, *target, std::move(name)));
  SceneObject* raw = object.get();
  raw->parent_ = parent;
  if (parent != nullptr)
    parent->children_.push_back(std::move(object));
  else
    target->roots_.push_back(std::move(object));
  // This sets the activity flag alone and runs no steps. Without live the object stays inactive,
  // as BringToLife expects, because that returns early for an active root.
  if (live) raw->activeInHierarchy_ = parent != nullptr ? parent->activeInHierarchy_ : target->alive_;
  return raw;
}

void Engine::BringToLife(SceneObject& root) {
  bool parentLive = root.parent_ != nullptr ? root.parent_->activeInHierarchy_ : root.scene_->alive_;
  if (root.activeInHierarchy_) return;
  // As in StartBuiltScene, the whole tree is flagged before any of it wakes, so a creation step
  // finds the rest of its tree already marked.
  root.FlagActivity(parentLive);
  root.WakeTree();
}

SceneObject* Engine::Instantiate(const TemplateRef& ref, const Vec3& position, const Quat& rotation,
                                 SceneObject* parent) {
  if (ref.target == nullptr) {
    Log::Main().Error("cannot clone an empty template reference");
    return nullptr;
  }
  return Instantiate(*ref.target, position, rotation, parent);
}

SceneObject* Engine::Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                                 SceneObject* parent) {
  Scene* scene = parent != nullptr ? &parent->GetScene() : active_.get();
  if (scene == nullptr) scene = survivors_.get();
  std::string err;
  SceneObject* object = t.Build(*this, *scene, parent, err);
  if (object == nullptr) {
    Log::Main().Error("cannot clone template " + t.Name() + ": " + err);
    return nullptr;
  }
  // The pose is set before the object comes to life, so its creation and activation steps already
  // see the final position.
  object->SetPositionAndRotation(position, rotation);
  // In a scene that is not alive yet, as during OnSceneBuilt, the clone stays dormant, and
  // StartBuiltScene wakes the scene's roots afterwards.
  if (scene->alive_) BringToLife(*object);
  return object;
}

void Engine::Destroy(SceneObject* object, float delay) {
  if (object == nullptr || object->destroyed_) return;
  if (delay > 0) {
    // The delay counts in scaled time: at time 12 a delay of 1.5 is due at 13.5, and the object
    // goes at the end of the first frame that reaches it. The weak handle makes the entry harmless
    // if the object dies sooner.
    pendingDestroys_.push_back({Handle<SceneObject>(object), time_.time + delay});
    return;
  }
  DestroyNow(*object);
  // Detach from the hierarchy; freed at the end of the frame (or now, outside one).
  SceneObject* parent = object->parent_;
  auto& list = parent != nullptr ? parent->children_ : object->scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == object; });
  if (it != list.end()) {
    graveyard_.push_back(std::move(*it));
    list.erase(it);
  }
  if (!inFrame_) FreeGraveyard();
}

// Runs all the last steps of a tree but frees nothing and leaves the object in its parent's list.
// The callers, Destroy and UnloadScene, detach it and hand it to the graveyard.
void Engine::DestroyNow(SceneObject& object) {
  if (object.destroyed_) return;
  // Mark the whole tree first: a destruction step that destroys a sibling or a component of
  // the tree then finds it already on its way out and leaves the hierarchy alone.
  std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
    o.destroyed_ = true;
    for (size_t i = 0; i < o.children_.size(); ++i) mark(*o.children_[i]);
  };
  mark(object);
  // Deactivation steps first (routines end), then the destruction steps, depth first.
  object.RefreshActivity(false);
  std::function<void(SceneObject&)> finish = [&](SceneObject& o) {
    // Indexed because a destruction step may add to these lists. They do not shrink meanwhile,
    // since destroying a component of a destroyed object returns early.
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      if (c->destroyed_) continue;
      // StopRoutinesOf finds entries through their owner handle, so it has to run before Retire.
      StopRoutinesOf(*c);
      c->destroyed_ = true;
      SetRunnable(*c, false);
      // A component that was never created gets no OnDestroy, which keeps the two steps paired.
      if (c->created_) c->OnDestroy();
      c->Retire();
    }
    for (size_t i = 0; i < o.children_.size(); ++i) finish(*o.children_[i]);
    o.Retire();
  };
  finish(object);
  // The lists are only marked here, not compacted, because a step loop may be walking them at this
  // moment.
  frameListDirty_ = physicsListDirty_ = true;
}

void Engine::Destroy(Component* component) {
  if (component == nullptr || component->destroyed_) return;
  if (component->object_->destroyed_) return;  // goes with its object
  if (component->activeAndEnabled_) {
    // The flags change before OnDeactivate, in the same order as in Component::SetEnabled, so the
    // step already sees itself as inactive.
    component->activeAndEnabled_ = false;
    OnComponentRunnableChanged(*component);
    component->OnDeactivate();
  }
  StopRoutinesOf(*component);
  component->destroyed_ = true;
  SetRunnable(*component, false);
  if (component->created_) component->OnDestroy();
  component->Retire();
  frameListDirty_ = physicsListDirty_ = true;
  auto& list = component->object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == component; });
  if (it != list.end()) {
    // Ownership moves to the graveyard rather than ending here, because the component may be
    // destroying itself from one of its own steps.
    componentGraveyard_.push_back(std::move(*it));
    list.erase(it);
  }
  if (!inFrame_) FreeGraveyard();
}

void Engine::RunPendingDestroys() {
  if (pendingDestroys_.empty()) return;
  for (size_t i = 0; i < pendingDestroys_.size();) {
    if (pendingDestroys_[i].due <= time_.time + 1e-9) {
      Handle<SceneObject> h = pendingDestroys_[i].object;
      // The entry is copied out and erased before Destroy, as a destruction step may schedule more
      // destroys and reallocate the vector. The index stays put because the next entry has moved
      // into this place.
      pendingDestroys_.erase(pendingDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
      if (SceneObject* o = h.Get()) Destroy(o, 0);
    } else {
      ++i;
    }
  }
}

// Drops the empty and destroyed entries of a step list, in order, with their flags, and gives
// the components left their new places.
void Engine::CompactStepList(std::vector<Component*>& list, std::vector<unsigned char>& runnable,
                             int Component::*slot) {
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (c == nullptr || c->destroyed_) continue;
    // Both arrays shift together, since a slot indexes the two of them. With A, an empty entry, B,
    // a destroyed C and D, the result is A, B, D in slots 0, 1 and 2, so the step order is kept.
    list[kept] = c;
    runnable[kept] = runnable[i];
    c->*slot = static_cast<int>(kept);
    ++kept;
  }
  list.resize(kept);
  runnable.resize(kept);
}

// Must not run while a step loop is active: it moves entries and changes slots, and the loop would
// skip some components or read past the end.
void Engine::PurgeStepLists() {
  CompactStepList(frameList_, frameRunnable_, &Component::frameSlot_);
  CompactStepList(physicsList_, physicsRunnable_, &Component::physicsSlot_);
  frameListDirty_ = physicsListDirty_ = false;
}

void Engine::SetRunnable(Component& c, bool runnable) {
  c.runnable_ = runnable;
  // A slot of -1 means the component is not in that list, either because it has not been created
  // or because it was dropped for not overriding the step.
  if (c.frameSlot_ >= 0) frameRunnable_[static_cast<size_t>(c.frameSlot_)] = runnable ? 1 : 0;
  if (c.physicsSlot_ >= 0) physicsRunnable_[static_cast<size_t>(c.physicsSlot_)] = runnable ? 1 : 0;
}

void Engine::FreeGraveyard() {
  if (graveyard_.empty() && componentGraveyard_.empty()) return;
  // Compacting reads destroyed_ through the raw pointers in the lists, so it must come before the
  // objects are freed.
  PurgeStepLists();
  graveyard_.clear();
  componentGraveyard_.clear();
}

// Visits a parent before its children and matches active objects only. With a null list it stops
// at the first match; otherwise it appends every match and never sets first.
static void FindTagIn(const SceneObject& o, std::string_view tag, std::vector<SceneObject*>* all,
                      SceneObject*& first) {
  if (o.IsDestroyed()) return;
  if (o.ActiveInHierarchy() && o.HasTag(tag)) {
    if (all == nullptr) {
      first = const_cast<SceneObject*>(&o);
      return;
    }
    all->push_back(const_cast<SceneObject*>(&o));
  }
  for (size_t i = 0; i < o.ChildCount(); ++i) {
    FindTagIn(*o.Child(i), tag, all, first);
    if (all == nullptr && first != nullptr) return;
  }
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
  SceneObject* first = nullptr;
  // The active scene is searched before the survivors, so its match wins when both hold the tag.
  for (const Scene* s : {active_.get(), survivors_.get()}) {
    if (s == nullptr) continue;
    for (const auto& root : s->roots_) {
      FindTagIn(*root, tag, nullptr, first);
      if (first != nullptr) return first;
    }
  }
  return nullptr;
}

// Appends to the list without clearing it, so a caller that reuses a vector empties it first.
void Engine::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
  SceneObject* unused = nullptr;
  for (const Scene* s : {active_.get(), survivors_.get()}) {
    if (s == nullptr) continue;
    for (const auto& root : s->roots_) FindTagIn(*root, tag, &out, unused);
  }
}

// Visits inactive objects too, unlike the tag searches, and skips destroyed trees. The visitor
// must not add or remove root objects, because the roots are walked with a range loop.
void Engine::ForEachObject(const std::function<void(SceneObject&)>& visit) const {
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    if (o.IsDestroyed()) return;
    visit(o);
    for (size_t i = 0; i < o.ChildCount(); ++i) walk(*o.Child(i));
  };
  for (const Scene* s : {active_.get(), survivors_.get()}) {
    if (s == nullptr) continue;
    for (const auto& root : s->roots_) walk(*root);
  }
}

SceneObject* Engine::FindByName(std::string_view name) const {
  SceneObject* found = nullptr;
  ForEachObject([&](SceneObject& o) {
    // The walk cannot be cut short, so the check on found keeps the first match while the
    // remaining objects are still visited.
    if (found == nullptr && o.Name() == name) found = &o;
  });
  return found;
}

SceneObject* Engine::FindByPath(std::string_view path) const {
  if (active_)
    if (SceneObject* o = active_->FindByPath(path)) return o;
  return survivors_->FindByPath(path);
}

// ---------------------------------------------------------------------------------------
// Lifecycle bookkeeping

void Engine::OnComponentCreated(Component& c) {
  // Each created component enters both lists, whether it overrides the steps or not. The step
  // loops drop it after the first call that turns out to be the empty base version.
  c.frameSlot_ = static_cast<int>(frameList_.size());
  frameList_.push_back(&c);
  frameRunnable_.push_back(c.runnable_ ? 1 : 0);
  c.physicsSlot_ = static_cast<int>(physicsList_.size());
  physicsList_.push_back(&c);
  physicsRunnable_.push_back(c.runnable_ ? 1 : 0);
}

void Engine::QueueSceneStart(Component& c) {
  // The flag keeps a component from being queued twice when it is disabled and enabled again
  // before its start.
  if (c.startQueued_ || c.started_) return;
  c.startQueued_ = true;
  startQueue_.emplace_back(&c);
}

void Engine::OnComponentRunnableChanged(Component& c) {
  SetRunnable(c, c.activeAndEnabled_ && c.started_ && !c.destroyed_);
}

void Engine::RunSceneStarts() {
  while (!startQueue_.empty()) {
    // Swapping lets OnSceneStart queue more components while the batch is walked. If A and B are
    // in the batch and A creates C, C starts after B, in the next round of the loop.
    startBatch_.swap(startQueue_);
    for (const auto& h : startBatch_) {
      Component* c = h.Get();
      if (c == nullptr) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->activeAndEnabled_) continue;  // queued again when it is enabled
      // Marked as started and runnable before the step, so a component that disables itself in
      // OnSceneStart ends up out of the step lists.
      c->started_ = true;
      OnComponentRunnableChanged(*c);
      c->OnSceneStart();
    }
    startBatch_.clear();
  }
}

// ---------------------------------------------------------------------------------------
// The frame

void Engine::Frame(float unscaledDelta) {
  inFrame_ = true;
  endOfFrameReached_ = false;
  ++time_.frameCount;
  time_.unscaledDeltaTime = unscaledDelta;
  time_.unscaledTime += unscaledDelta;
  // Kept so that the time can be worked out again if a focus step changes the time scale below.
  const double frameStartTime = time_.time;
  const float frameScale = time_.timeScale;
  time_.deltaTime = unscaledDelta * time_.timeScale;
  time_.time += time_.deltaTime;

  if (!pendingLoad_.empty()) {
    std::string name;
    // The name is taken out before loading, so a creation step of the new scene can ask for
    // another load, which then waits for the next frame.
    name.swap(pendingLoad_);
    LoadSceneNow(name, nullptr, {});
  }
  AdvanceAsyncLoad();
  RunSceneStarts();
  for (System* s : systems_) s->OnFrameBegin(*this);
  if (focusChangesPending_ != 0) {
    DeliverFocusChanges();
    if (time_.timeScale != frameScale) {  // paused (or resumed) on it: this frame's step follows
      // With an unscaled delta of 0.02 and a scale that drops from 1 to 0, deltaTime becomes 0 and
      // the time returns to its value at the start of the frame, so no physics step runs in this
      // frame.
      time_.deltaTime = unscaledDelta * time_.timeScale;
      time_.time = frameStartTime + time_.deltaTime;
    }
  }
  RunPhysicsSteps();
  RunFrameSteps();
  RunDelayedCalls();
  ResumeRoutines(false);
  for (System* s : systems_) s->OnFrameLate(*this);
  for (System* s : systems_) s->OnRender(*this);
  // From here on a routine that waits for the end of frame is given the next frame's, see
  // ResumeRoutine.
  endOfFrameReached_ = true;
  ResumeRoutines(true);
  RunPendingDestroys();
  CompactRoutines();
  FreeGraveyard();
  // FreeGraveyard compacts only when something was destroyed, so entries emptied by the step loops
  // need this check of their own.
  if (frameListDirty_ || physicsListDirty_) PurgeStepLists();
  inFrame_ = false;
}

// ---------------------------------------------------------------------------------------
// The application's focus

void Engine::SetApplicationFocus(bool hasFocus) {
  if (hasFocus == focus_) return;
  focus_ = hasFocus;
  // Changes are counted, not merged: losing the focus and getting it back within one frame is
  // delivered as two calls with opposite values.
  ++focusChangesPending_;
  if (!inFrame_) DeliverFocusChanges();
}

namespace {

void CollectFocusTargets(const SceneObject& o, std::vector<Handle<Component>>& out) {
  // An inactive object hides its whole subtree, as nothing below it can be active.
  if (o.IsDestroyed() || !o.ActiveInHierarchy()) return;
  for (const auto& c : o.Components())
    if (c->IsCreated() && c->ActiveAndEnabled()) out.emplace_back(c.get());
  for (size_t i = 0; i < o.ChildCount(); ++i) CollectFocusTargets(*o.Child(i), out);
}

}  // namespace

void Engine::DeliverFocusChanges() {
  if (deliveringFocus_) return;  // a change asked from a focus step follows this walk
  deliveringFocus_ = true;
  while (focusChangesPending_ > 0) {
    --focusChangesPending_;
    heardFocus_ = !heardFocus_;
    // The targets first, as weak handles: a step may load a scene, destroy, add or
    // deactivate objects. Those that stopped being active and enabled meanwhile are skipped.
    focusTargets_.clear();
    for (const Scene* s : {active_.get(), survivors_.get()}) {
      if (s == nullptr) continue;
      for (const auto& root : s->roots_) CollectFocusTargets(*root, focusTargets_);
    }
    for (size_t i = 0; i < focusTargets_.size(); ++i) {
      Component* c = focusTargets_[i].Get();
      if (c == nullptr || !c->activeAndEnabled_ || c->destroyed_) continue;
      c->OnApplicationFocus(heardFocus_);
    }
  }
  focusTargets_.clear();
  deliveringFocus_ = false;
}

void Engine::RunPhysicsSteps() {
  // With a zero delta, as when the time scale is 0, neither the accumulator nor the physics moves.
  if (time_.deltaTime <= 0) return;
  physicsAccumulator_ += time_.deltaTime;
  const double step = Time::kPhysicsStep;
  float frameDelta = time_.deltaTime;
  // The remainder carries over: with 2.5 steps' worth of time gathered, two run and half a step
  // waits for later frames. The small tolerance lets a sum that rounding left just short of a step
  // still count.
  while (physicsAccumulator_ >= step - 1e-7) {
    physicsAccumulator_ -= step;
    time_.inPhysicsStep = true;
    // Code that reads deltaTime inside a physics step gets the fixed step, and the frame's own
    // delta is put back after each one.
    time_.deltaTime = Time::kPhysicsStep;
    // The size is taken anew for each step, so a component created during one step joins at the
    // next.
    size_t n = physicsList_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!physicsRunnable_[i]) continue;
      Component* c = physicsList_[i];
      c->OnPhysicsStep();
      if (c->unusedSteps_ & Component::kPhysicsStep) {
        physicsList_[i] = nullptr;
        physicsRunnable_[i] = 0;
        c->physicsSlot_ = -1;
        physicsListDirty_ = true;
      }
    }
    for (System* s : systems_) s->OnPhysicsStep(*this, Time::kPhysicsStep);
    time_.inPhysicsStep = false;
    time_.deltaTime = frameDelta;
  }
}

void Engine::RunFrameSteps() {
  size_t n = frameList_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!frameRunnable_[i]) continue;  // a step may add components: index, never a kept pointer
    Component* c = frameList_[i];
    c->OnFrame();
    // Reading the component after its own step is valid even if it destroyed itself there, because
    // the graveyard keeps it until the end of the frame. An override that calls the base OnFrame
    // sets this bit too and loses its place in the list.
    if (c->unusedSteps_ & Component::kFrameStep) {
      frameList_[i] = nullptr;
      frameRunnable_[i] = 0;
      c->frameSlot_ = -1;
      frameListDirty_ = true;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Delayed calls

void Engine::ScheduleCall(Component& target, std::string_view operation, float delay) {
  const OperationInfo* op = target.Type() != nullptr ? target.Type()->FindOperation(operation) : nullptr;
  if (op == nullptr) {
    Log::Main().Error("cannot schedule " + std::string(operation) + ": no such operation on " +
                      std::string(target.TypeName()) + " of " + target.Object().Path());
    return;
  }
  // Delayed calls run with an empty Value, so an operation that needs an argument is refused here,
  // when the caller can still be named in the log.
  if (op->takesArgument) {
    Log::Main().Error("cannot schedule " + std::string(operation) + ": it takes an argument");
    return;
  }
  // Even a zero delay does not run the call here; it waits for the next RunDelayedCalls. The
  // sequence number records the order of scheduling for ties.
  calls_.push_back({Handle<Component>(&target), op, time_.time + delay, ++callSequence_});
}

void Engine::RunDelayedCalls() {
  if (calls_.empty()) return;
  dueCalls_.clear();
  for (size_t i = 0; i < calls_.size();) {
    if (calls_[i].due <= time_.time + 1e-9) {
      // Due calls are moved to their own list before any of them runs, so an operation may
      // schedule another call. That one waits for the next frame, even with no delay.
      dueCalls_.push_back(calls_[i]);
      calls_[i] = calls_.back();
      calls_.pop_back();
    } else if (calls_[i].target.Get() == nullptr) {
      calls_[i] = calls_.back();  // its component is gone: the call goes with it
      calls_.pop_back();
    } else {
      ++i;
    }
  }
  // Removal by swapping with the last entry scrambles the order, so it is restored here. Two calls
  // due at the same time run in the order they were scheduled.
  std::sort(dueCalls_.begin(), dueCalls_.end(), [](const DelayedCall& a, const DelayedCall& b) {
    return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
  });
  NoReferences ctx;
  std::string err;
  for (const DelayedCall& call : dueCalls_) {
    Component* c = call.target.Get();
    // Checked again because an earlier call in this batch may have destroyed the target.
    if (c == nullptr) continue;
    call.operation->call(*c, Value(), ctx, err);
  }
  dueCalls_.clear();
}

// ---------------------------------------------------------------------------------------
// Routines

RoutineHandle Engine::StartRoutine(Component& owner, std::string_view name, Routine routine) {
  // Release passes the coroutine frame to this method, so a refused start has to destroy it here.
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (!owner.Object().ActiveInHierarchy() || owner.destroyed_) {
    Log::Main().Warning("routine " + std::string(name) + " not started: " + owner.Object().Path() +
                        " is inactive");
    h.destroy();
    return {};
  }
  // Ids grow and entries are appended, so the vector stays sorted by id, which the binary search
  // in FindRoutine relies on.
  std::uint32_t id = nextRoutineId_++;
  auto known = routineNames_.find(name);
  if (known == routineNames_.end()) known = routineNames_.emplace(name).first;
  routines_.push_back({id, *known, Handle<Component>(&owner), h, time_.time, time_.frameCount, false, false});
  // The routine runs up to its first wait before the caller gets the handle, so a short one may
  // already have finished by then.
  ResumeRoutine(routines_.size() - 1);
  return {id};
}

void Engine::ResumeRoutine(size_t index) {
  // While this is set, StopRoutine only marks the entry as finished, since destroying a coroutine
  // that is executing is undefined. The frame is destroyed below instead, once control is back.
  routines_[index].running = true;
  Routine::Handle h = routines_[index].coroutine;
  h.resume();
  // The index is still right after the resume, because CompactRoutines refuses to run while any
  // routine is running.
  RoutineEntry& e = routines_[index];  // the vector may have grown meanwhile
  e.running = false;
  if (h.done() || e.finished) {
    h.destroy();
    e.coroutine = nullptr;
    e.finished = true;
    routinesDirty_ = true;
    return;
  }
  e.waitStart = time_.time;
  e.waitFrame = time_.frameCount;
  // Once this frame's end-of-frame pass has begun (or between frames), the end of frame a
  // routine waits for is the next one's.
  if (h.promise().wait.kind == RoutineWait::Kind::EndOfFrame && (!inFrame_ || endOfFrameReached_))
    ++e.waitFrame;
}

Engine::RoutineEntry* Engine::FindRoutine(std::uint32_t id) {
  auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                             [](const RoutineEntry& e, std::uint32_t value) { return e.id < value; });
  return it != routines_.end() && it->id == id ? &*it : nullptr;
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const {
  const RoutineEntry* e = const_cast<Engine*>(this)->FindRoutine(handle.id);
  return e != nullptr && !e->finished;
}

void Engine::StopRoutine(RoutineHandle handle) {
  RoutineEntry* e = FindRoutine(handle.id);
  if (e == nullptr || e->finished) return;
  e->finished = true;
  routinesDirty_ = true;
  if (!e->running && e->coroutine) {
    e->coroutine.destroy();
    e->coroutine = nullptr;
  }
}

void Engine::StopRoutinesOf(const Component& owner) {
  // Stopped entries stay in the vector, so the indices held by a pass in progress remain valid.
  for (auto& e : routines_) {
    if (e.finished || e.owner.Get() != &owner) continue;
    e.finished = true;
    routinesDirty_ = true;
    if (!e.running && e.coroutine) {
      e.coroutine.destroy();
      e.coroutine = nullptr;
    }
  }
}

void Engine::ResumeRoutines(bool endOfFrame) {
  // Routines started during this pass lie beyond n and are first considered in the next one.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (e.finished || e.running) continue;
    if (e.owner.Get() == nullptr) {
      StopRoutine({e.id});
      continue;
    }
    const RoutineWait& w = e.coroutine.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case RoutineWait::Kind::EndOfFrame:
        ready = endOfFrame && e.waitFrame == time_.frameCount;
        break;
      case RoutineWait::Kind::None:
      case RoutineWait::Kind::NextFrame:
        // A routine that began its wait in frame 10 is ready from frame 11 on, so it cannot resume
        // twice in one frame.
        ready = !endOfFrame && time_.frameCount > e.waitFrame;
        break;
      case RoutineWait::Kind::Seconds:
        ready = !endOfFrame && time_.time + 1e-9 >= e.waitStart + w.seconds;
        break;
      case RoutineWait::Kind::Until:
        ready = !endOfFrame && w.condition && w.condition();
        break;
      case RoutineWait::Kind::Async:
        ready = !endOfFrame && (!w.operation || w.operation->isDone);
        break;
      case RoutineWait::Kind::Routine:
        // A waiter stored after the routine it waits for can resume in the same pass; one stored
        // before it resumes in the next frame.
        ready = !endOfFrame && !IsRoutineRunning({w.routineId});
        break;
    }
    if (ready) ResumeRoutine(i);
  }
  // After the end-of-frame pass Frame does the compaction itself, once the pending destroys have
  // stopped their routines too.
  if (!endOfFrame) CompactRoutines();
}

void Engine::CompactRoutines() {
  if (!routinesDirty_) return;
  bool anyRunning = std::any_of(routines_.begin(), routines_.end(), [](const auto& e) { return e.running; });
  // The dirty flag stays set, so the entries are removed by a later call.
  if (anyRunning) return;
  routines_.erase(
      std::remove_if(routines_.begin(), routines_.end(), [](const auto& e) { return e.finished; }),
      routines_.end());
  routinesDirty_ = false;
}

}  // namespace engine
