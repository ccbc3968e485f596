/*
 * Walks an object's subtree to find what a tap reaches: an object's own components come before its
 * children, and an inactive object cuts off everything beneath it.
 */
#include "game/shared/IInteractable.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

IInteractable* FindInteractable(engine::SceneObject& object) {
  if (!object.ActiveInHierarchy()) return nullptr;
  for (const auto& component : object.Components())
    if (auto* interactable = dynamic_cast<IInteractable*>(component.get());
        interactable != nullptr && component->ActiveAndEnabled())
      return interactable;
  for (size_t i = 0; i < object.ChildCount(); ++i)
    if (IInteractable* found = FindInteractable(*object.Child(i))) return found;
  return nullptr;
}

}  // namespace game
