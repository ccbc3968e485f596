#pragma once
// The on-screen fire button as the end of a run sees it: letting go of it exactly as a
// lifted finger does (the hold ends and a running full-automatic sound stops).

namespace game {

class IFireTrigger {
 public:
  virtual ~IFireTrigger() = default;
  virtual void Release() = 0;
};

}  // namespace game
