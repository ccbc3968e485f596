#pragma once
// Lookups over an object and those of its descendants that are switched on (their own
// active flag), whatever the state of the hierarchy above: creation steps run before the
// objects below them are brought to life, so "active" there means meant to be active.

#include <vector>

#include "engine/core/SceneObject.h"

namespace game {

template <typename T>
T* FirstOnActiveTree(const engine::SceneObject& object) {
  if (T* t = object.FindComponent<T>()) return t;
  for (size_t i = 0; i < object.ChildCount(); ++i) {
    const engine::SceneObject* child = object.Child(i);
    if (!child->ActiveSelf()) continue;
    if (T* t = FirstOnActiveTree<T>(*child)) return t;
  }
  return nullptr;
}

template <typename T>
void AllOnActiveTree(const engine::SceneObject& object, std::vector<T*>& out) {
  for (const auto& c : object.Components())
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (size_t i = 0; i < object.ChildCount(); ++i)
    if (const engine::SceneObject* child = object.Child(i); child->ActiveSelf())
      AllOnActiveTree<T>(*child, out);
}

}  // namespace game
