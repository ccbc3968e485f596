#pragma once
// Named sets of synthesised clips (the game ships no sound files). Each game folder that
// makes sounds registers its banks by name; a scene asks for a bank through a
// `SoundBankLoader` component placed ahead of the components that name its clips.
//
// Scene files name clips, and a clip name is looked up in the engine's audio library while
// the file is read. So the clips must be there before the first component naming one is
// read: writing a loader's `bank` field registers the bank at once.
//
//   {"type": "SoundBankLoader", "fields": {"bank": "Interface"}},
//   {"type": "PlayerAudio", "fields": {"buttonUpClip": "Ui_ButtonUp", ...}}

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

namespace engine {
class AudioLibrary;
}

namespace game {

// A named set of synthesised clips a scene asks for.
struct SoundBank {
  std::string name;
};

// Makes a bank's clips; called once per process, the result kept (the same samples every run).
using SoundBankMaker = std::vector<engine::AudioClipPtr> (*)();

// Registers a bank under its name (from a static initialiser: BACKLINE_SOUND_BANK). The
// first registration of a name stays.
bool AddSoundBank(std::string_view name, SoundBankMaker maker);
// The clips of a bank, made on first use; empty for an unknown name.
const std::vector<engine::AudioClipPtr>& SoundBankClips(std::string_view name);
// Registers a bank's clips in a library; names the library has already are left alone, so
// a second load registers nothing new. False, naming the banks there are, for an unknown name.
bool RegisterSoundBank(std::string_view bank, engine::AudioLibrary& library, std::string& error);

class SoundBankLoader : public engine::Component {
 public:
  SoundBank bank;

  // Registers the bank again for objects made in code (scene files registered it already).
  void OnCreate() override;
};

}  // namespace game

#define BACKLINE_SOUND_BANK_CAT2(a, b) a##b
#define BACKLINE_SOUND_BANK_CAT(a, b) BACKLINE_SOUND_BANK_CAT2(a, b)
// Registers a sound bank: BACKLINE_SOUND_BANK("Guns", MakeGunClips);
#define BACKLINE_SOUND_BANK(name, maker)                                                     \
  [[maybe_unused]] static const bool BACKLINE_SOUND_BANK_CAT(backlineSoundBank_, __LINE__) = \
      ::game::AddSoundBank(name, maker)

// Written as the bank's name; writing it registers the bank in the audio library of the
// engine the scene is loaded into.
template <>
struct engine::FieldCodec<game::SoundBank> {
  static const char* TypeName() { return "sound bank"; }
  static Value Read(const game::SoundBank& bank) { return Value(bank.name); }
  static bool Write(game::SoundBank& out, const Value& v, FieldContext& ctx, std::string& err);
};
