/*
 * Turns a release into an unlock of the selected map, then the sound, then the achievement report;
 * each part is skipped on its own when its component or service is absent.
 */
#include "game/menus/UnlockMapButton.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/services/games/SocialPlatform.h"
#include "game/menus/MainMenuAudio.h"
#include "game/menus/UnlockMapManager.h"
#include "game/shared/GPGSIds.h"

namespace game {

BACKLINE_COMPONENT(UnlockMapButton) {
  type.Field("mapManager", &UnlockMapButton::mapManager);
  type.Field("menuAudio", &UnlockMapButton::menuAudio);
}

void UnlockMapButton::OnRelease(const engine::PointerEvent& /*event*/) {
  if (UnlockMapManager* manager = mapManager.Get()) {
    // The store must come first: `UpdateMapLock` reads the key back to decide what to show.
    manager->UnlockMapPref();
    manager->UpdateMapLock();
  }
  if (MainMenuAudio* audio = menuAudio.Get()) audio->PlayUnlockMapClip();
  UnlockAchievement();
}

void UnlockMapButton::UnlockAchievement() {
  auto* social = GetEngine().Service<engine::Social>();
  if (social == nullptr) return;
  engine::SocialPlatform& platform = social->Active();
  if (!platform.LocalUserAuthenticated()) return;
  // The empty callback drops the platform's answer, so a failed report goes unnoticed here.
  platform.ReportProgress(GPGSIds::Resolve(GetEngine()).achievement_adventurer, 100.0, [](bool) {});
}

}  // namespace game
