#pragma once
// What the fuzz targets share: a fresh engine host per input (so that a crash found by the
// fuzzer reproduces from its one input), a quiet log, and a scratch folder of the process's
// own for the inputs that have to be files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/host/EngineHost.h"

namespace fuzz {

// Silences the log's stderr once (set BACKLINE_FUZZ_LOG=1 to keep it, when reproducing).
void QuietLog();

// A host on the source tree's content, with the preference store and the game services in
// memory. Opening it must work: it aborts otherwise (the fuzzer would test nothing).
engine::HostConfig Config();
void OpenOrAbort(engine::EngineHost& host);

// A folder of this process's own below $TMPDIR (or /tmp), created once.
const std::string& ScratchDir();
// Writes the bytes to a file in the scratch folder; returns its path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, size_t size);
// Deletes everything in the scratch folder.
void ClearScratchDir();

}  // namespace fuzz
