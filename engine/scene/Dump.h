#pragma once
// The state dump: the whole loaded world as one value tree (see docs/ARCHITECTURE.md for
// its shape, which tools and tests rely on).

#include "engine/core/Value.h"

namespace engine {

class Engine;

Value DumpState(Engine& engine);

}  // namespace engine
