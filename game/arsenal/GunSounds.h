#pragma once
// The guns' sounds, made in code with the synthesiser (the game ships no sound files):
// single shots per gun, the full-automatic loops, the four parts of a reload, the equip
// rattle and the click of an empty gun.
//
// The weapon holder carries a `GunSounds` component (a sound-bank loader, see
// game/shared/SoundBanks.h) ahead of its guns, so the bank is there before the first gun is read.
//
//   {"name": "WeaponHolder", "components": [{"type": "GunSounds", "fields": {"bank": "Guns"}}],
//    "children": [ ...guns naming "Revolver_Fire1", "Gun_Reload1" ... ]}

#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/shared/SoundBanks.h"

namespace game {

// The clips of the gun bank, synthesised once per process (the same samples on every run).
const std::vector<engine::AudioClipPtr>& GunClips();

// The weapon holder's loader of the gun bank.
class GunSounds : public SoundBankLoader {
 public:
  GunSounds() { bank.name = "Guns"; }
};

}  // namespace game
