#include "game/menus/PointerUpFunc.h"

#include "engine/core/Engine.h"
#include "engine/core/Pointer.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"
#include "game/menus/PlayerAudio.h"

namespace game {

engine::Handle<PlayerAudio> PointerUpFunc::playerAudio;

bool PointerUpFunc::PointerUpOnButton(const engine::PointerEvent& eventData, const engine::SceneObject& btn) {
  if (eventData.currentHit.Get() == nullptr) return false;  // nothing under the finger
  if (!engine::PointerIsOver(eventData, btn)) return false;

  // The cached component may belong to a scene unloaded since (its handle reads empty) or
  // to another engine of the process; either way it is looked up again in this scene.
  engine::Engine& engine = btn.GetEngine();
  PlayerAudio* audio = playerAudio.Get();
  if (audio == nullptr || &audio->GetEngine() != &engine) {
    engine::SceneObject* controller = engine.FindWithTag("GameController");
    audio = controller != nullptr ? controller->FindComponent<PlayerAudio>() : nullptr;
    playerAudio = audio;
  }
  if (audio != nullptr) audio->PlayButtonUpClip();
  return true;
}

}  // namespace game
