#pragma once
// The pieces of the arena benchmarks' scenes: the garden's ground and large zombie pools.

#include <sstream>

namespace bench_support {

// The garden's lawn (32 x 70 m, the player's end at z = 0), its hedges and the house wall, as
// one static scene object in the scene-file form.
extern const char* const kGardenGround;

// Writes the spawn director's three backstage pool fields ("backStageZombie1List": [...], ...)
// into `fields`, separated by commas (no comma after the last), and the matching template
// instances, laid out in rows at the far end of the arena, into `instances`.
void WriteZombiePools(const int (&pools)[3], std::ostringstream& fields, std::ostringstream& instances);

}  // namespace bench_support
