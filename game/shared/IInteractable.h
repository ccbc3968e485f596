#pragma once
// Something the player taps in the world: an object on the layer "Interactable" whose
// component implements this is told when the tap lands on it.

namespace engine {
class SceneObject;
}

namespace game {

class IInteractable {
 public:
  virtual ~IInteractable() = default;
  virtual void Interact() = 0;
};

// The first active and enabled interactable on the object or its active descendants, depth
// first (what a tap on the object reaches); nullptr when there is none.
IInteractable* FindInteractable(engine::SceneObject& object);

}  // namespace game
