#pragma once
// Reading whole files: every loader of content and configuration goes through here.

#include <string>

namespace engine {

// Reads a file's bytes into `text`; false with "<path>: cannot be read" in `error`.
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);

}  // namespace engine
