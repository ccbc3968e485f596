/*
 * Loads a file whole, in binary mode so that line endings arrive untranslated.
 */
#include "engine/core/Files.h"

#include <fstream>
#include <sstream>

namespace engine {

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Tests `in`, not `bytes`, so an empty file still succeeds.
    if (!in.bad()) {
      text = bytes.str();
      return true;
    }
  }
  error = path + ": cannot be read";
  return false;
}

}  // namespace engine
