#include "bench/ArenaPools.h"

#include <string>

namespace bench_support {

void WriteZombiePools(const int (&pools)[3], std::ostringstream& fields, std::ostringstream& instances) {
  const char* kinds[] = {"Default", "Runner", "Crawler"};
  const char* templates[] = {"zombie_default", "zombie_runner", "zombie_crawler"};
  int slot = 0;
  for (int type = 0; type < 3; ++type) {
    fields << (type > 0 ? ", " : "") << "\"backStageZombie" << type + 1 << "List\": [";
    for (int i = 0; i < pools[type]; ++i, ++slot) {
      const std::string name = std::string(kinds[type]) + " (" + std::to_string(i + 1) + ")";
      fields << (i > 0 ? ", " : "") << "\"Zombies/" << name << "\"";
      instances << (slot > 0 ? ",\n" : "") << R"({"template": ")" << templates[type] << R"(", "name": ")"
                << name << R"(", "position": [)" << -13.3f + 1.4f * static_cast<float>(slot % 20) << ", 0, "
                << 24.0f + 1.4f * static_cast<float>(slot / 20) << "]}";
    }
    fields << "]";
  }
}

}  // namespace bench_support
