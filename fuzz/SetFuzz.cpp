// A --set assignment ('Object/Path:Component.field=value') applied to a small scene before
// its creation steps, as the runner does, then a few frames. An input starting with '#' is
// applied to the Garden instead of the Sandbox (the rest of it is the assignment).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/ContentLibrary.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::QuietLog();
  std::string assignment(reinterpret_cast<const char*>(data), size);
  std::string scene = "Sandbox";
  if (!assignment.empty() && assignment[0] == '#') {
    scene = "TheGardenSceneV2";
    assignment.erase(0, 1);
  }
  engine::EngineHost host(fuzz::Config());
  fuzz::OpenOrAbort(host);
  const std::vector<std::string> sets{assignment};
  auto apply = [&](engine::Scene& built, std::string& err) {
    return engine::ApplyFieldOverrides(host.GetEngine(), built, host.Content(), sets, err);
  };
  std::string error;
  if (host.LoadScene(scene, &error, apply)) host.Step(20, 0.05f);
  return 0;
}
