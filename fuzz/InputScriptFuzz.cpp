// An input script's text read from a file and played for a few frames over the Garden.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input/TouchInput.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string path = fuzz::WriteScratchFile("script.json", data, size);
  engine::EngineHost host(fuzz::Config());
  fuzz::OpenOrAbort(host);
  std::string error;
  if (!host.LoadScene("TheGardenSceneV2", &error)) return 0;
  if (engine::LoadInputScript(path, host.Touch(), error)) host.Step(40, 0.05f);
  return 0;
}
