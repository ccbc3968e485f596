// The music bank ("Music"): the arena's music bed, "Music_Arena", synthesised like every other
// sound of the game. Eight bars at 100 beats a minute in A minor (Am Am F F Dm Dm E E, the
// last chord leading back to the first), 19.2 s that loop seamlessly: every note ends inside
// the clip and the first starts from silence. A sub drone and a chugging bass, a soft chord
// pad, kick, snare and hats, and a falling three-note figure every second bar. Made at
// 22050 Hz (a bed of low sounds needs no more; the sound device resamples). Played on the
// mixer's "Music" group, so the music switch and the stored "Music" mute it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Synth.h"
#include "game/shared/SoundBanks.h"

namespace game {
namespace {

using engine::AudioClipPtr;
using engine::synth::Envelope;
using engine::synth::SoundBuilder;
using engine::synth::Wave;

constexpr int kRate = 22050;
constexpr float kBeat = 0.6f;  // 100 beats a minute
constexpr float kBar = 4 * kBeat;
constexpr int kBars = 8;

struct Chord {
  float root;       // the bass's note (octave 2)
  float fifth;      // the bass's passing note
  float pad[3];     // the pad's voicing (octaves 3 and 4)
  float figure[3];  // the falling figure (octaves 4 and 5)
};

// A minor: i i VI VI iv iv V V.
constexpr Chord kAm{110.0f, 164.81f, {220.0f, 261.63f, 329.63f}, {659.26f, 523.25f, 440.0f}};
constexpr Chord kF{87.31f, 130.81f, {174.61f, 220.0f, 261.63f}, {523.25f, 440.0f, 349.23f}};
constexpr Chord kDm{73.42f, 110.0f, {174.61f, 220.0f, 293.66f}, {587.33f, 440.0f, 349.23f}};
constexpr Chord kE{82.41f, 123.47f, {164.81f, 207.65f, 246.94f}, {493.88f, 415.30f, 329.63f}};
constexpr const Chord* kProgression[kBars] = {&kAm, &kAm, &kF, &kF, &kDm, &kDm, &kE, &kE};

void Kick(SoundBuilder& b, float at) {
  b.Tone(Wave::Sine, 110, 40, 0.9f, {0.002f, 0, 0.28f}, at).Noise(0.25f, {0.0005f, 0, 0.01f}, at, 3000);
}

void Snare(SoundBuilder& b, float at) {
  b.Noise(0.35f, {0.001f, 0, 0.16f}, at, 5000).Tone(Wave::Triangle, 190, 160, 0.25f, {0.001f, 0, 0.08f}, at);
}

AudioClipPtr ArenaBed(std::string name) {
  SoundBuilder b(std::move(name), kBar * kBars, kRate, 97);
  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& chord = *kProgression[bar];
    const float t0 = kBar * static_cast<float>(bar);
    // The bed under everything: a sub drone an octave below the bass, and the chord pad.
    b.Tone(Wave::Sine, chord.root / 2, chord.root / 2, 0.25f, {0.3f, 1.5f, 0.6f}, t0);
    for (float note : chord.pad) b.Tone(Wave::Triangle, note, note, 0.1f, {0.5f, 1.2f, 0.7f}, t0, 4.5f, 8);
    // The bass chugs in eighths: root, root, octave, root, root, root, fifth, root.
    const float bass[8] = {chord.root, chord.root, chord.root * 2, chord.root,
                           chord.root, chord.root, chord.fifth,    chord.root};
    for (int e = 0; e < 8; ++e)
      b.Tone(Wave::Saw, bass[e], bass[e], 0.16f, {0.005f, 0.05f, 0.22f},
             t0 + kBeat / 2 * static_cast<float>(e));
    // Kick on one and three (and on the last eighth of every second bar), snare on two and four,
    // hats on the eighths.
    Kick(b, t0);
    Kick(b, t0 + 2 * kBeat);
    if (bar % 2 == 1) Kick(b, t0 + 3.5f * kBeat);
    Snare(b, t0 + kBeat);
    Snare(b, t0 + 3 * kBeat);
    for (int e = 0; e < 8; ++e)
      b.Noise(e % 2 == 0 ? 0.08f : 0.05f, {0.0005f, 0, 0.025f}, t0 + kBeat / 2 * static_cast<float>(e));
    // Every second bar, on its third beat, the figure falls through the chord.
    if (bar % 2 == 1)
      for (int n = 0; n < 3; ++n)
        b.Tone(Wave::Triangle, chord.figure[n], chord.figure[n], 0.12f, {0.005f, 0, 0.5f},
               t0 + 2 * kBeat + kBeat / 2 * static_cast<float>(n), 5, 6);
  }
  return b.HighPass(35).LowPass(7000).Normalize(0.8f).Build();
}

std::vector<AudioClipPtr> MakeMusicClips() {
  return {ArenaBed("Music_Arena")};
}

}  // namespace

BACKLINE_SOUND_BANK("Music", MakeMusicClips);

}  // namespace game
