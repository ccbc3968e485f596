#include <algorithm>

#include "engine/core/Files.h"

#include "engine/core/Value.h"
#include "engine/services/ads/AdService.h"

namespace engine {

const char* AdResultName(AdResult result) {
  switch (result) {
    case AdResult::Failed:
      return "Failed";
    case AdResult::Skipped:
      return "Skipped";
    case AdResult::Finished:
      return "Finished";
  }
  return "Failed";
}

std::vector<std::string> AdPlatform::Placements() const {
  std::vector<std::string> out;
  for (const std::string* p : {&rewarded, &interstitial, &banner})
    if (!p->empty() && std::find(out.begin(), out.end(), *p) == out.end()) out.push_back(*p);
  return out;
}

const AdPlatform* AdsConfig::FindPlatform(std::string_view name) const {
  for (const AdPlatform& p : platforms)
    if (p.name == name) return &p;
  return nullptr;
}

const AdPlatform* AdsConfig::FindByGameId(std::string_view gameId) const {
  for (const AdPlatform& p : platforms)
    if (p.gameId == gameId) return &p;
  return nullptr;
}

bool AdsConfig::Load(const std::string& path, AdsConfig& out, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) return false;
  return Parse(text, path, out, error);
}

bool AdsConfig::Parse(std::string_view json, const std::string& where, AdsConfig& out, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = where + ": " + what;
    return false;
  };
  Value root;
  std::string parseError;
  if (!ParseJson(json, root, parseError)) return fail(parseError);
  if (!root.IsMap()) return fail(std::string("expects a map, not ") + root.KindName());

  AdsConfig config;
  for (const auto& [key, unused] : root.AsMap())
    if (key != "platforms" && key != "localVideos") return fail("unknown entry \"" + key + "\"");

  const Value* platforms = root.Find("platforms");
  if (platforms == nullptr || !platforms->IsList() || platforms->Size() == 0)
    return fail("\"platforms\" expects a list of {\"name\", \"gameId\", \"rewarded\", ...}");
  for (size_t i = 0; i < platforms->Size(); ++i) {
    const Value& entry = platforms->AsList()[i];
    std::string at = "platforms[" + std::to_string(i) + "]";
    if (!entry.IsMap()) return fail(at + ": expects a map");
    AdPlatform p;
    struct Slot {
      const char* name;
      std::string* target;
      bool required;
    };
    const Slot slots[] = {{"name", &p.name, true},          {"gameId", &p.gameId, true},
                          {"rewarded", &p.rewarded, false}, {"interstitial", &p.interstitial, false},
                          {"banner", &p.banner, false},     {"default", &p.defaultPlacement, false}};
    for (const auto& [key, value] : entry.AsMap()) {
      const Slot* slot = nullptr;
      for (const Slot& s : slots)
        if (key == s.name) slot = &s;
      if (slot == nullptr) return fail(at + ": unknown entry \"" + key + "\"");
      if (!value.IsString() || value.AsString().empty())
        return fail(at + ": \"" + key + "\" expects a non-empty text");
      *slot->target = value.AsString();
    }
    for (const Slot& s : slots)
      if (s.required && s.target->empty()) return fail(at + ": \"" + s.name + "\" is missing");
    std::vector<std::string> placements = p.Placements();
    if (placements.empty()) return fail(at + ": names no placement");
    if (p.defaultPlacement.empty())
      p.defaultPlacement = p.interstitial.empty() ? placements[0] : p.interstitial;
    if (std::find(placements.begin(), placements.end(), p.defaultPlacement) == placements.end())
      return fail(at + ": \"default\" names \"" + p.defaultPlacement +
                  "\", which is not one of its placements");
    if (config.FindPlatform(p.name) != nullptr)
      return fail(at + ": platform \"" + p.name + "\" is listed twice");
    if (config.FindByGameId(p.gameId) != nullptr)
      return fail(at + ": its game id is already another platform's");
    config.platforms.push_back(std::move(p));
  }

  if (const Value* local = root.Find("localVideos")) {
    if (!local->IsMap()) return fail("\"localVideos\" expects a map");
    struct Slot {
      const char* name;
      float* target;
    };
    const Slot slots[] = {{"readySeconds", &config.local.readySeconds},
                          {"videoSeconds", &config.local.videoSeconds},
                          {"skippableAfterSeconds", &config.local.skippableAfterSeconds},
                          {"reloadSeconds", &config.local.reloadSeconds}};
    for (const auto& [key, value] : local->AsMap()) {
      const Slot* slot = nullptr;
      for (const Slot& s : slots)
        if (key == s.name) slot = &s;
      if (slot == nullptr) return fail("localVideos: unknown entry \"" + key + "\"");
      if (!value.IsNumber() || value.AsDouble() < 0 || value.AsDouble() > 3600)
        return fail("localVideos: \"" + key + "\" expects seconds from 0 to 3600");
      *slot->target = static_cast<float>(value.AsDouble());
    }
    if (config.local.videoSeconds <= 0) return fail("localVideos: \"videoSeconds\" must be above 0");
  }
  out = std::move(config);
  return true;
}

}  // namespace engine
