/*
 * Prepares the process and the engine host for a fuzz target, and keeps its input files in one
 * folder. The log setting and the folder are settled on first use and kept for the life of the
 * process.
 */
#include "fuzz/FuzzHost.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"

namespace fuzz {

void QuietLog() {
  static const bool done = [] {
    const char* keep = std::getenv("BACKLINE_FUZZ_LOG");
    if (keep == nullptr || std::string_view(keep) != "1") engine::Log::Main().SetStderr(false);
    return true;
  }();
  (void)done;
}

engine::HostConfig Config() {
  engine::HostConfig config;
  config.contentDir = BACKLINE_CONTENT_DIR;
  config.systemLanguage = "en";
  config.readLanguageEnvironment = false;
  return config;
}

void OpenOrAbort(engine::EngineHost& host) {
  std::string error;
  if (!host.Open(error)) {
    std::fprintf(stderr, "fuzz: cannot open the engine host: %s\n", error.c_str());
    std::abort();
  }
}

const std::string& ScratchDir() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    // A relative or empty TMPDIR falls back to /tmp.
    std::filesystem::path base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    // The process id keeps fuzzers running side by side out of each other's files.
    std::filesystem::path d = base / ("backline-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, size_t size) {
  std::string path = ScratchDir() + "/" + name;
  // Truncating drops the tail of a longer earlier input under the same name.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

void ClearScratchDir() {
  std::error_code error;
  // Only the contents go: ScratchDir creates the folder just once, so later writes need it to
  // stay.
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), error))
    std::filesystem::remove_all(entry.path(), error);
}

}  // namespace fuzz
