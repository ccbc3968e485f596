// A preference file's bytes opened by the store: read, written and saved back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/PrefsStore.h"
#include "fuzz/FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string path = fuzz::WriteScratchFile("prefs.db", data, size);
  {
    auto store = engine::PrefsStore::Open(path);
    long long sum = 0;
    store->ForEach([&](std::string_view key, bool isFloat, std::int32_t i, float f) {
      sum += static_cast<long long>(key.size()) + (isFloat ? static_cast<long long>(f == f) : i);
    });
    for (std::string_view key : {"Points", "Sensitivity", "Volume"}) {
      sum += store->GetInt(key);
      sum += static_cast<long long>(store->GetFloat(key));
    }
    store->SetInt("Points", static_cast<std::int32_t>(sum));
    store->SetFloat("Sensitivity", 1.5f);
    store->Save();
  }
  // The store moves a broken file aside: start every input from an empty folder.
  fuzz::ClearScratchDir();
  return 0;
}
