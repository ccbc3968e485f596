/*
 * Implements a node of the scene tree, which owns its children and components and points back at
 * its parent. Activity flows downwards: activeSelf_ is the object's own setting,
 * activeInHierarchy_ combines it with the parent's state, and a change runs the component
 * callbacks, parents before children. Poses are stored relative to the parent; setters mark the
 * subtree dirty, and the world matrix is rebuilt when next read. Callbacks can change the tree or
 * its activity while it is being walked, so the walks go by index and check the flags again.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, Scene& scene, std::string name)
    : engine_(&engine), scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Children and components go first; their handles are emptied by their own destructors.
  children_.clear();
  components_.clear();
}

Engine& SceneObject::GetEngine() const { return *engine_; }

size_t SceneObject::SiblingIndex() const {
  const auto& list = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

// Under an inactive parent only activeSelf_ changes; RefreshActivity or FlagActivity applies it
// when the parent's turn comes. A root takes the scene's alive_ flag as its parent state.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  bool parentLive = parent_ != nullptr ? parent_->activeInHierarchy_ : scene_->alive_;
  // An object not yet brought to life (still being built) waits for its turn.
  if (parent_ != nullptr && !parent_->activeInHierarchy_ && !activeInHierarchy_) return;
  RefreshActivity(parentLive);
}

void SceneObject::RefreshActivity(bool parentActive) {
  bool now = parentActive && activeSelf_ && !destroyed_;
  // Children depend on this object's state alone, so if it is unchanged the subtree needs no
  // visit.
  if (now == activeInHierarchy_) return;
  // Set before the callbacks, so that they see the new state and a nested SetActive compares
  // against it.
  activeInHierarchy_ = now;
  if (now) {
    if (!WakeComponents()) return;
  } else {
    // Components may add or remove components from their steps: walk by index.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->destroyed_) continue;
      if (c->activeAndEnabled_) {
        // Cleared before OnDeactivate, so a nested change made there can't deactivate the
        // component twice.
        c->activeAndEnabled_ = false;
        engine_->OnComponentRunnableChanged(*c);
        c->OnDeactivate();
      }
      // Reached by disabled components too, since their routines also end with the object's
      // activity.
      engine_->StopRoutinesOf(*c);
      if (activeInHierarchy_ != now) return;  // a step changed the activity again
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActivity(activeInHierarchy_);
}

// Gives each component its OnCreate once, even a disabled one, then OnActivate if it is enabled.
// The flags are set before the calls, so running this again skips what is already done. False
// means a callback switched the object off, and callers then leave the children alone.
bool SceneObject::WakeComponents() {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (!c->created_) {
      c->created_ = true;
      engine_->OnComponentCreated(*c);
      c->OnCreate();
    }
    // OnCreate may have disabled or destroyed the component or deactivated the object, so the
    // state is tested again.
    if (c->enabled_ && activeInHierarchy_ && !c->activeAndEnabled_ && !c->destroyed_) {
      c->activeAndEnabled_ = true;
      engine_->OnComponentRunnableChanged(*c);
      c->OnActivate();
      if (!c->started_) engine_->QueueSceneStart(*c);
    }
    if (!activeInHierarchy_) return false;  // a step deactivated this object again
  }
  return true;
}

// Sets the flags of the whole subtree without callbacks. WakeTree has to follow to run them:
// RefreshActivity would find the flags already up to date and return.
void SceneObject::FlagActivity(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_ && !destroyed_;
  for (auto& child : children_) child->FlagActivity(activeInHierarchy_);
}

void SceneObject::WakeTree() {
  if (!activeInHierarchy_) return;
  if (!WakeComponents()) return;
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->WakeTree();
}

void SceneObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  // Moving under itself or a descendant would cut the subtree off in an ownership loop.
  if (parent == parent_ || parent == this || (parent != nullptr && parent->IsDescendantOf(this))) return;
  // The world pose still depends on the old parent, so it is read before the object is detached.
  Vec3 worldPos = Position();
  Quat worldRot = Rotation();
  Vec3 worldScale = LossyScale();
  auto& from = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == this; });
  // Ownership is taken out of the list first; erasing the full pointer would delete this object.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  if (parent != nullptr) {
    if (&parent->GetScene() != scene_) SetSceneRecursive(&parent->GetScene());
    parent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (keepWorldPose) {
    if (parent != nullptr) {
      Quat parentRot = parent->Rotation();
      localPosition_ = parent->InverseTransformPoint(worldPos);
      // World rotation is parent * local, so the local part is inverse(parent) * world.
      localRotation_ = glm::normalize(glm::inverse(parentRot) * worldRot);
      Vec3 ps = parent->LossyScale();
      // A world scale of 2 under a parent scale of 4 becomes 0.5. An axis the parent scales to 0
      // gets 0, which avoids a division by zero.
      localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                     ps.z != 0 ? worldScale.z / ps.z : 0};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Needed even when the local pose is kept, as the new parent changes the world matrix.
  MarkTransformDirty();
  bool parentLive = parent_ != nullptr ? parent_->activeInHierarchy_ : scene_->alive_;
  RefreshActivity(parentLive);
}

// Walks the path one part at a time. Empty parts and "." are skipped, so an empty path gives this
// object, and ".." above a root gives null. At each level the first live child of that name is
// taken with no turning back: with two children "Arm", "Arm/Hand" searches only the first.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty() && current != nullptr) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      current = current->parent_;
      continue;
    }
    const SceneObject* next = nullptr;
    for (const auto& c : current->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c.get();
        break;
      }
    current = next;
  }
  return const_cast<SceneObject*>(current);
}

bool SceneObject::IsDescendantOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = parent_; o != nullptr; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

std::string SceneObject::Path() const {
  if (parent_ == nullptr) return name_;
  return parent_->Path() + "/" + name_;
}

// Doesn't stop at objects that are already dirty, because each version must also count changes
// made further up. Comparing an object's own version is therefore enough to notice a moved
// ancestor.
void SceneObject::MarkTransformDirty() {
  ++transformVersion_;
  worldDirty_ = true;
  for (auto& c : children_) c->MarkTransformDirty();
}

std::uint64_t SceneObject::TransformVersion() const {
  std::uint64_t v = transformVersion_;
  return v;
}

void SceneObject::UpdateWorld() const {
  if (!worldDirty_) return;
  Mat4 local = ComposeTrs(localPosition_, localRotation_, localScale_);
  // Reading the parent's matrix first refreshes any dirty ancestors on the way.
  world_ = parent_ != nullptr ? parent_->LocalToWorld() * local : local;
  worldDirty_ = false;
}

const Mat4& SceneObject::LocalToWorld() const {
  UpdateWorld();
  return world_;
}

Mat4 SceneObject::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

void SceneObject::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkTransformDirty();
}
void SceneObject::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  MarkTransformDirty();
}
void SceneObject::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkTransformDirty();
}

Vec3 SceneObject::Position() const { return Vec3(LocalToWorld()[3]); }

// Multiplies the rotations up the chain, parent on the left, and not from the matrix, where scale
// would be mixed in.
Quat SceneObject::Rotation() const {
  Quat q = localRotation_;
  for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) q = o->localRotation_ * q;
  return glm::normalize(q);
}

// A per-axis product that ignores rotations between levels, so it is only approximate for a
// rotated child under a parent with uneven scale.
Vec3 SceneObject::LossyScale() const {
  Vec3 s = localScale_;
  for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) s *= o->localScale_;
  return s;
}

void SceneObject::SetPosition(const Vec3& p) {
  localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(p) : p;
  MarkTransformDirty();
}

void SceneObject::SetRotation(const Quat& q) {
  localRotation_ = parent_ != nullptr ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : glm::normalize(q);
  MarkTransformDirty();
}

void SceneObject::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetRotation(q);
  SetPosition(p);
}

Vec3 SceneObject::Forward() const { return Rotation() * kForward; }
Vec3 SceneObject::Right() const { return Rotation() * kRight; }
Vec3 SceneObject::Up() const { return Rotation() * kUp; }

// The 1 in w brings in the translation. The direction versions use rotation alone, so they keep a
// vector's length.
Vec3 SceneObject::TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1.0f)); }
Vec3 SceneObject::InverseTransformPoint(const Vec3& world) const {
  return Vec3(WorldToLocal() * Vec4(world, 1.0f));
}
Vec3 SceneObject::TransformDirection(const Vec3& local) const { return Rotation() * local; }
Vec3 SceneObject::InverseTransformDirection(const Vec3& world) const {
  return glm::inverse(Rotation()) * world;
}

void SceneObject::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - Position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (glm::length(d) > 1e-6f) SetRotation(LookRotation(d, up));
}

Component* SceneObject::AddComponent(const ComponentType& type) {
  if (!type.create) {
    Log::Main().Error("cannot add the abstract component type " + type.name);
    return nullptr;
  }
  return AttachComponent(type.create());
}

// Links the component to its object, type and list before any callback, so OnCreate can already
// use them. On an inactive object the callbacks wait for WakeComponents.
Component* SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->object_ = this;
  // typeid of the dereferenced pointer gives the actual derived class, not Component.
  if (c->type_ == nullptr) c->type_ = Registry::Main().Find(std::type_index(typeid(*c)));
  components_.push_back(std::move(component));
  if (activeInHierarchy_) {
    c->created_ = true;
    engine_->OnComponentCreated(*c);
    c->OnCreate();
    if (c->enabled_ && activeInHierarchy_ && !c->destroyed_) {
      c->activeAndEnabled_ = true;
      engine_->OnComponentRunnableChanged(*c);
      c->OnActivate();
      if (!c->started_) engine_->QueueSceneStart(*c);
    }
  }
  return c;
}

Component* SceneObject::FindComponentOfType(const ComponentType& type) const {
  for (const auto& c : components_)
    if (!c->destroyed_ && c->type_ != nullptr && c->type_->IsA(type)) return c.get();
  return nullptr;
}

// Helpers for the reference field codecs.
std::string PathOf(const SceneObject* object) { return object != nullptr ? object->Path() : std::string(); }

std::string PathOfComponent(const Component* component) {
  return component != nullptr ? component->Object().Path() : std::string();
}

size_t ComponentCountOf(const SceneObject* object) { return object != nullptr ? object->Components().size() : 0; }

// Needs a non-null object and an index below ComponentCountOf, which returns 0 for null.
Component* ComponentAtOf(const SceneObject* object, size_t index) {
  return object->Components()[index].get();
}

}  // namespace engine
