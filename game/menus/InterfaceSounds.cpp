// The interface's sound bank ("Interface"): the press and release clicks, the power-up
// pick-up, the head-shot ping, the start-of-run call and the map-unlock chime, synthesised
// like the guns' sounds.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Synth.h"
#include "game/shared/SoundBanks.h"

namespace game {
namespace {

using engine::AudioClipPtr;
using engine::synth::SoundBuilder;
using engine::synth::Wave;

// A short tick: a high blip over a breath of noise; the release a little lower than the press.
AudioClipPtr Tick(std::string name, float hz, std::uint64_t seed) {
  return SoundBuilder(std::move(name), 0.08f, SoundBuilder::kDefaultRate, seed)
      .Tone(Wave::Triangle, hz, hz * 0.8f, 0.8f, {0.0005f, 0, 0.04f})
      .Noise(0.25f, {0.0003f, 0, 0.012f}, 0, 9000)
      .HighPass(300)
      .Normalize(0.7f)
      .Build();
}

// The power-up box: a rising three-note arpeggio.
AudioClipPtr PowerUp(std::string name) {
  SoundBuilder b(std::move(name), 0.55f, SoundBuilder::kDefaultRate, 91);
  const float notes[] = {660, 880, 1320};
  for (int i = 0; i < 3; ++i)
    b.Tone(Wave::Square, notes[i], notes[i], 0.3f, {0.002f, 0.04f, 0.18f}, 0.08f * static_cast<float>(i));
  return b.LowPass(6000).Normalize(0.8f).Build();
}

// A head hit: a bright metallic ping with a short thud under it.
AudioClipPtr HeadShot(std::string name) {
  return SoundBuilder(std::move(name), 0.45f, SoundBuilder::kDefaultRate, 93)
      .Tone(Wave::Sine, 1760, 1700, 0.7f, {0.001f, 0, 0.35f}, 0, 7, 25)
      .Tone(Wave::Sine, 2637, 2600, 0.3f, {0.001f, 0, 0.2f})
      .Noise(0.5f, {0.0005f, 0, 0.03f}, 0, 2500)
      .Normalize(0.85f)
      .Build();
}

// The start of a run: a low horn swelling and a drum hit.
AudioClipPtr StartGame(std::string name) {
  return SoundBuilder(std::move(name), 1.4f, SoundBuilder::kDefaultRate, 95)
      .Tone(Wave::Saw, 110, 110, 0.35f, {0.15f, 0.5f, 0.6f}, 0, 5, 12)
      .Tone(Wave::Saw, 165, 165, 0.25f, {0.15f, 0.5f, 0.6f}, 0, 5, 12)
      .Tone(Wave::Sine, 80, 40, 0.9f, {0.002f, 0, 0.4f}, 0.05f)
      .Noise(0.5f, {0.001f, 0, 0.15f}, 0.05f, 1200)
      .LowPass(3000)
      .Normalize(0.8f)
      .Build();
}

// A map unlocked: a bell-like chime, two notes a fifth apart ringing out over a soft shimmer.
AudioClipPtr UnlockMap(std::string name) {
  return SoundBuilder(std::move(name), 1.1f, SoundBuilder::kDefaultRate, 97)
      .Tone(Wave::Sine, 1046.5f, 1046.5f, 0.6f, {0.002f, 0, 0.9f})
      .Tone(Wave::Sine, 1568, 1568, 0.5f, {0.002f, 0, 0.8f}, 0.12f)
      .Tone(Wave::Triangle, 2093, 2093, 0.15f, {0.002f, 0, 0.5f}, 0.12f)
      .Noise(0.08f, {0.001f, 0, 0.2f}, 0, 12000)
      .HighPass(200)
      .Normalize(0.8f)
      .Build();
}

std::vector<AudioClipPtr> MakeInterfaceClips() {
  return {Tick("Ui_ButtonDown", 2400, 81), Tick("Ui_ButtonUp", 1800, 83), PowerUp("Ui_PowerUp"),
          HeadShot("Ui_HeadShot"),         StartGame("Ui_StartGame"),     UnlockMap("Ui_UnlockMap")};
}

}  // namespace

BACKLINE_SOUND_BANK("Interface", MakeInterfaceClips);

}  // namespace game
