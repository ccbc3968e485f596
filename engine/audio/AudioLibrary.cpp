/*
 * Holds the clips under their own names, one clip per name, and hands out shared pointers to them.
 * AddWav decodes a file first and then goes through Add, so both ways in meet the same duplicate
 * check.
 */
#include "engine/audio/AudioLibrary.h"

#include "engine/core/Log.h"

namespace engine {

bool AudioLibrary::Add(AudioClipPtr clip, std::string* error) {
  std::string problem;
  if (!clip)
    problem = "cannot add a missing audio clip to the library";
  else if (Has(clip->Name()))
    problem = "an audio clip named \"" + clip->Name() + "\" is already in the library";
  if (!problem.empty()) {
    if (error != nullptr)
      *error = problem;
    else
      Log::Main().Error(problem);
    return false;
  }
  // Copied out first, because the next line moves from `clip`.
  std::string name = clip->Name();
  clips_.emplace(std::move(name), std::move(clip));
  return true;
}

bool AudioLibrary::AddWav(const std::string& path, std::string name, std::string& error) {
  AudioClipPtr clip = LoadWavFile(path, std::move(name), error);
  // A failed load stops here with the loader's message kept in `error`.
  return clip && Add(std::move(clip), &error);
}

AudioClipPtr AudioLibrary::Find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> AudioLibrary::Names() const {
  std::vector<std::string> names;
  names.reserve(clips_.size());
  for (const auto& [name, clip] : clips_) names.push_back(name);
  return names;
}

}  // namespace engine
