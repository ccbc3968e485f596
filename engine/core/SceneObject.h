#pragma once
// A scene object: name, tag, layer, active flag, a place in the hierarchy, a transform
// and its components.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;
class Scene;
struct ComponentType;

class SceneObject : public Tracked {
 public:
  ~SceneObject() override;

  // Identity.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool HasTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Activity: the object's own flag, and whether it and all its ancestors are active.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsDestroyed() const { return destroyed_; }
  // Static objects never move; their geometry makes the navigation mesh.
  bool IsStatic() const { return static_; }
  void SetStatic(bool isStatic) { static_ = isStatic; }
  bool SurvivesLoads() const { return survivesLoads_; }

  // Hierarchy.
  SceneObject* Parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  size_t SiblingIndex() const;
  // Moves this object below `parent` (nullptr: a root of its scene), keeping its world pose or its local one.
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  // A descendant by a path of child names relative to this object ("Model/Head").
  SceneObject* FindChild(std::string_view relativePath) const;
  bool IsDescendantOf(const SceneObject* ancestor) const;
  // "Root/Child/Grandchild".
  std::string Path() const;
  Scene& GetScene() const { return *scene_; }
  Engine& GetEngine() const;

  // Transform, local to the parent.
  const Vec3& LocalPosition() const { return localPosition_; }
  const Quat& LocalRotation() const { return localRotation_; }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 LocalEulerAngles() const { return ToEulerDegrees(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerDegrees(degrees)); }
  // Transform in the world.
  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 LossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  Vec3 EulerAngles() const { return ToEulerDegrees(Rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerDegrees(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 Forward() const;
  Vec3 Right() const;
  Vec3 Up() const;
  const Mat4& LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const;
  Vec3 InverseTransformDirection(const Vec3& world) const;
  void LookAt(const Vec3& worldTarget, const Vec3& up = kUp);
  // Bumped whenever the world transform of this object may have changed.
  std::uint64_t TransformVersion() const;

  // Components.
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Adds a component; on a live active object its creation step runs at once.
  template <typename T>
  T* AddComponent() {
    return static_cast<T*>(AttachComponent(std::unique_ptr<Component>(new T())));
  }
  Component* AddComponent(const ComponentType& type);
  Component* AttachComponent(std::unique_ptr<Component> component);
  // The first component of a type on this object.
  template <typename T>
  T* FindComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyed_) return t;
    return nullptr;
  }
  // On this object or the nearest ancestor that has one.
  template <typename T>
  T* FindComponentUpward() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_)
      if (T* t = o->FindComponent<T>()) return t;
    return nullptr;
  }
  // On this object or its descendants, depth first; inactive objects only when asked.
  template <typename T>
  T* FindComponentDownward(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = FindComponent<T>()) return t;
    for (const auto& child : children_)
      if (T* t = child->FindComponentDownward<T>(includeInactive)) return t;
    return nullptr;
  }
  // Every component of a type on this object and below it.
  template <typename T>
  void FindComponentsDownward(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->destroyed_) out.push_back(t);
    for (const auto& child : children_) child->FindComponentsDownward<T>(out, includeInactive);
  }
  Component* FindComponentOfType(const ComponentType& type) const;

 private:
  friend class Engine;
  friend class Scene;
  friend class SceneBuilder;
  SceneObject(Engine& engine, Scene& scene, std::string name);

  void MarkTransformDirty();
  void UpdateWorld() const;
  void RefreshActivity(bool parentActive);
  // Creation and activation steps of this object's components; false when one of them
  // deactivated the object again.
  bool WakeComponents();
  // Bringing a built tree to life in two passes: first every object's activity, so that a
  // creation step finds any object of the tree, then the steps, depth first.
  void FlagActivity(bool parentActive);
  void WakeTree();
  void SetSceneRecursive(Scene* scene);

  Engine* engine_;
  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until its scene is brought to life
  bool destroyed_ = false;
  bool survivesLoads_ = false;
  bool static_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;

  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_{1.0f};
  mutable bool worldDirty_ = true;
  std::uint64_t transformVersion_ = 1;
};

}  // namespace engine
