#pragma once
// Something the player taps in the world: an object on the layer "Interactable" whose
// component implements this is told when the tap lands on it.

namespace game {

class IInteractable {
 public:
  virtual ~IInteractable() = default;
  virtual void Interact() = 0;
};

}  // namespace game
