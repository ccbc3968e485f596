#pragma once
// The game's ready-made sounds, made with the engine's synthesiser (engine/audio/Synth.h):
// gunshots and the full-automatic loop, the click, the reload, the groan, the footstep and
// the chime. The sound banks of the game folders build on them (the gun bank takes the loop
// and the empty gun's click). The same arguments always give the same samples.
//
//   clips.push_back(game::sounds::AutoFireLoop("P90_Loop", 10, 4, seed));

#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"

namespace game::sounds {

// `power` scales a gunshot's body (a revolver ~1.2, a submachine gun ~0.7).
engine::AudioClipPtr Gunshot(std::string name, float power = 1, std::uint64_t seed = 1);
// `shots` gunshots, one every 1 / shotsPerSecond, made to loop seamlessly.
engine::AudioClipPtr AutoFireLoop(std::string name, float shotsPerSecond = 10, int shots = 4,
                                  std::uint64_t seed = 1);
engine::AudioClipPtr Click(std::string name, float hz = 3000, std::uint64_t seed = 1);
engine::AudioClipPtr Reload(std::string name, std::uint64_t seed = 1);
engine::AudioClipPtr Groan(std::string name, float hz = 85, float seconds = 1.4f, std::uint64_t seed = 1);
engine::AudioClipPtr Footstep(std::string name, std::uint64_t seed = 1);
engine::AudioClipPtr Chime(std::string name, float hz = 880);

}  // namespace game::sounds
