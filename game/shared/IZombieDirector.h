#pragma once
// The spawn director as the end of a run sees it: the continue kills every zombie on stage
// (each dies as a shot one would: it falls, pays its bounty and returns to its pool).

namespace game {

class IZombieDirector {
 public:
  virtual ~IZombieDirector() = default;
  virtual void KillAll() = 0;
};

}  // namespace game
