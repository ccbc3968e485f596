/*
 * Keeps a process-wide table of sound bank makers and copies a bank's clips into an audio library
 * on request. Static initialisers fill the table; a scene field or a loader's creation step later
 * asks for a bank by name, which makes its clips if needed and adds those the library lacks.
 */
#include "game/shared/SoundBanks.h"

#include <map>
#include <memory>

#include "engine/audio/AudioLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace game {

BACKLINE_COMPONENT(SoundBankLoader) {
  type.Field("bank", &SoundBankLoader::bank);
}

namespace {

struct BankEntry {
  // Null clips mean the maker has not run yet, which differs from a bank whose maker returned no
  // clips.
  SoundBankMaker maker = nullptr;
  std::unique_ptr<std::vector<engine::AudioClipPtr>> clips;  // made on first use
};

std::map<std::string, BankEntry, std::less<>>& Banks() {
  // Being local to the function, the table is built on the first call, so static initialisers in
  // other source files can add to it in whatever order they run.
  static std::map<std::string, BankEntry, std::less<>> banks;
  return banks;
}

std::string BankNames() {
  std::string names;
  for (const auto& [name, entry] : Banks()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

}  // namespace

bool AddSoundBank(std::string_view name, SoundBankMaker maker) {
  return Banks().try_emplace(std::string(name), BankEntry{maker, nullptr}).second;
}

const std::vector<engine::AudioClipPtr>& SoundBankClips(std::string_view name) {
  static const std::vector<engine::AudioClipPtr> none;
  auto found = Banks().find(name);
  if (found == Banks().end()) return none;
  BankEntry& entry = found->second;
  // Map entries do not move when others are added, so the returned reference stays valid.
  if (!entry.clips) entry.clips = std::make_unique<std::vector<engine::AudioClipPtr>>(entry.maker());
  return *entry.clips;
}

bool RegisterSoundBank(std::string_view bank, engine::AudioLibrary& library, std::string& error) {
  // This must be checked before the loop, because an unknown name yields an empty clip list and
  // would otherwise pass as success.
  if (Banks().find(bank) == Banks().end()) {
    error = "unknown sound bank \"" + std::string(bank) + "\" (the banks are: " + BankNames() + ")";
    return false;
  }
  for (const engine::AudioClipPtr& clip : SoundBankClips(bank))
    if (!library.Has(clip->Name())) library.Add(clip);
  return true;
}

void SoundBankLoader::OnCreate() {
  auto* library = GetEngine().Service<engine::AudioLibrary>();
  std::string error;
  if (library == nullptr)
    engine::Log::Main().Error(Object().Path() + ": " + std::string(TypeName()) +
                              ": the engine has no audio library; bank \"" + bank.name + "\" is silent");
  else if (!RegisterSoundBank(bank.name, *library, error))
    engine::Log::Main().Error(Object().Path() + ": " + std::string(TypeName()) + ": " + error);
}

}  // namespace game

bool engine::FieldCodec<game::SoundBank>::Write(game::SoundBank& out, const Value& v, FieldContext& ctx,
                                                std::string& err) {
  if (!v.IsString()) {
    err = std::string("expects the name of a sound bank, not ") + v.KindName();
    return false;
  }
  Engine* engine = ctx.TargetEngine();
  AudioLibrary* library = engine != nullptr ? engine->Service<AudioLibrary>() : nullptr;
  if (library == nullptr) {
    err = "cannot register sound bank \"" + v.AsString() + "\": no audio library is installed";
    return false;
  }
  // The name is stored only after registration succeeds, so a rejected value leaves the field as
  // it was.
  if (!game::RegisterSoundBank(v.AsString(), *library, err)) return false;
  out.name = v.AsString();
  return true;
}
