/*
 * Supplies the arena benchmarks with scene text: a fixed ground, and zombie pools whose path lists
 * and instances are written together so that their names agree.
 */
#include "bench/ArenaPools.h"

#include <string>

namespace bench_support {

// The lawn is 1 thick and centred at y -0.5, which puts its walking surface at y 0.
const char* const kGardenGround = R"(
    {"name": "Ground", "static": true, "children": [
      {"name": "Lawn", "static": true, "position": [0, -0.5, 26], "scale": [32, 1, 70], "components": [{"type": "BoxCollider"}]},
      {"name": "Hedge West", "static": true, "position": [-16.5, 1, 26], "scale": [1, 2, 70], "components": [{"type": "BoxCollider"}]},
      {"name": "Hedge East", "static": true, "position": [16.5, 1, 26], "scale": [1, 2, 70], "components": [{"type": "BoxCollider"}]},
      {"name": "Hedge North", "static": true, "position": [0, 1, 61.5], "scale": [34, 2, 1], "components": [{"type": "BoxCollider"}]},
      {"name": "House Wall", "static": true, "position": [0, 2, -9.5], "scale": [34, 4, 1], "components": [{"type": "BoxCollider"}]}]})";

void WriteZombiePools(const int (&pools)[3], std::ostringstream& fields, std::ostringstream& instances) {
  const char* kinds[] = {"Default", "Runner", "Crawler"};
  const char* templates[] = {"zombie_default", "zombie_runner", "zombie_crawler"};
  // Runs on across the three types, while the number in each name restarts at 1, so no two zombies
  // share a place.
  int slot = 0;
  for (int type = 0; type < 3; ++type) {
    fields << (type > 0 ? ", " : "") << "\"backStageZombie" << type + 1 << "List\": [";
    for (int i = 0; i < pools[type]; ++i, ++slot) {
      const std::string name = std::string(kinds[type]) + " (" + std::to_string(i + 1) + ")";
      fields << (i > 0 ? ", " : "") << "\"Zombies/" << name << "\"";
      // Twenty to a row, 1.4 apart: slot 25 is column 5 of row 1, at x -6.3 and z 25.4.
      instances << (slot > 0 ? ",\n" : "") << R"({"template": ")" << templates[type] << R"(", "name": ")"
                << name << R"(", "position": [)" << -13.3f + 1.4f * static_cast<float>(slot % 20) << ", 0, "
                << 24.0f + 1.4f * static_cast<float>(slot / 20) << "]}";
    }
    fields << "]";
  }
}

}  // namespace bench_support
