/*
 * Holds an animator still from creation to scene start, then lets one stored key decide whether it
 * runs.
 */
#include "game/menus/AnimateImage.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "game/shared/Enums.h"

namespace game {

BACKLINE_COMPONENT(AnimateImage) {}

void AnimateImage::OnCreate() {
  anim = Object().FindComponent<engine::Animator>();
  if (anim == nullptr) {
    engine::Log::Main().Error(Object().Path() + ": AnimateImage needs an Animator on the same object");
    return;
  }
  anim->SetEnabled(false);
}

void AnimateImage::OnSceneStart() {
  if (anim == nullptr) return;
  auto* prefs = GetEngine().Service<engine::PrefsStore>();
  // A missing store counts as a missing key, so the hint plays then too; only a store holding the
  // key keeps it off.
  if (prefs == nullptr || !prefs->HasKey(NameOf(NewPlayer::NeverCycledMaps))) anim->SetEnabled(true);
}

}  // namespace game
