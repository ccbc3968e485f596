#pragma once
// What the aim assist needs to know of a zombie, without linking the arena (which builds on
// player control): whether it is alive (its health implements IAimTarget, on the zombie's
// object) and which of its parts are hit zones (IHitZone; the aim assist aims at the one
// tagged "Head").

namespace game {

class IAimTarget {
 public:
  virtual ~IAimTarget() = default;
  // False once it has died (and while it lies dead, until it is back in its pool).
  virtual bool IsAlive() const = 0;
};

// A part of a body a shot can land on.
class IHitZone {
 public:
  virtual ~IHitZone() = default;
};

}  // namespace game
