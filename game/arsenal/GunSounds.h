#pragma once
// The guns' sounds, made in code with the synthesiser (the game ships no sound files):
// single shots per gun, the full-automatic loops, the four parts of a reload, the equip
// rattle and the click of an empty gun.
//
// Scene files name clips, and a clip name is looked up in the engine's audio library while
// the file is read. So the clips must be there before the first gun is read: the weapon
// holder carries a `GunSounds` component ahead of its guns, and writing its `bank` field
// (which the file does before it reads the holder's children) registers the bank.
//
//   {"name": "WeaponHolder", "components": [{"type": "GunSounds", "fields": {"bank": "Guns"}}],
//    "children": [ ...guns naming "Revolver_Fire1", "Gun_Reload1" ... ]}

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

// The clips of the gun bank, synthesised once per process (the same samples on every run).
const std::vector<engine::AudioClipPtr>& GunClips();
// Registers a bank's clips in a library; names the library has already are left alone, so
// a second arena load registers nothing new. False, with the banks there are, for an
// unknown name.
bool RegisterSoundBank(std::string_view bank, engine::AudioLibrary& library, std::string& error);

class GunSounds : public engine::Component {
 public:
  SoundBank bank{"Guns"};

  // Registers the bank again for holders made in code (scene files registered it already).
  void OnCreate() override;
};

}  // namespace game

// Written as the bank's name; writing it registers the bank in the audio library of the
// engine the scene is loaded into.
template <>
struct engine::FieldCodec<game::SoundBank> {
  static const char* TypeName() { return "sound bank"; }
  static Value Read(const game::SoundBank& bank) { return Value(bank.name); }
  static bool Write(game::SoundBank& out, const Value& v, FieldContext& ctx, std::string& err);
};
