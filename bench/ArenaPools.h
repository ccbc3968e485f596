#pragma once
// Large zombie pools for the arena benchmarks' scenes.

#include <sstream>

namespace bench_support {

// Writes the spawn director's three backstage pool fields ("backStageZombie1List": [...], ...)
// into `fields`, separated by commas (no comma after the last), and the matching template
// instances, laid out in rows at the far end of the arena, into `instances`.
void WriteZombiePools(const int (&pools)[3], std::ostringstream& fields, std::ostringstream& instances);

}  // namespace bench_support
