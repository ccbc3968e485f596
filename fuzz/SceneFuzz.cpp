// A scene file's text through the content library, loaded into an engine host with every
// service and played for a few frames. A line "//template" splits the input: what follows
// it is added first as the template "fuzz_template", which the scene may place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/ContentLibrary.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::QuietLog();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string_view scene = text, templ;
  constexpr std::string_view kSplit = "\n//template\n";
  if (size_t at = text.find(kSplit); at != std::string_view::npos) {
    scene = text.substr(0, at);
    templ = text.substr(at + kSplit.size());
  }
  engine::EngineHost host(fuzz::Config());
  fuzz::OpenOrAbort(host);
  std::string error;
  if (!templ.empty()) host.Content().AddTemplate("fuzz_template", templ, error);
  host.Content().AddSceneText("Fuzz", std::string(scene));
  if (host.LoadScene("Fuzz", &error)) host.Step(5, 0.1f);
  return 0;
}
