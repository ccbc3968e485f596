/*
 * Reads the ad configuration from JSON and answers lookups in it. Load fetches the text and passes
 * it to Parse, which checks each platform against those already accepted, fills in a default
 * placement, and then applies the optional timings of the local videos. The lookups scan the list
 * and return pointers into it, so such a pointer lasts only as long as the platforms vector is
 * left unchanged.
 */
#include <algorithm>

#include "engine/core/Files.h"
#include "engine/core/JsonReader.h"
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
  // Reached only by a value outside the enumeration, since the switch has a case for each named
  // result.
  return "Failed";
}

// A name used for two kinds is listed once, at its first position: rewarded "a", interstitial "b"
// and banner "a" give a, b.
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
  Value root;
  if (!JsonReader::Parse(json, where, root, error)) return false;
  JsonReader r(root, where, error);
  if (!r.Keys({"platforms", "localVideos"}, "an ads configuration")) return false;

  // Everything is collected in a local object and moved to the caller at the end, so a failure
  // part-way leaves the caller's configuration as it was.
  AdsConfig config;
  JsonReader platforms = r["platforms"];
  if (!platforms.IsList()) return false;
  if (platforms.Size() == 0)
    return platforms.Fail("expects a list of one or more {\"name\", \"gameId\", ...}");
  const bool read = platforms.EachItem([&](const JsonReader& at) {
    AdPlatform p;
    if (!at.Keys({"name", "gameId", "rewarded", "interstitial", "banner", "default"}, "a platform") ||
        !at["name"].Text(p.name) || !at["gameId"].Text(p.gameId) ||
        !at["rewarded"].OptionalText(p.rewarded) || !at["interstitial"].OptionalText(p.interstitial) ||
        !at["banner"].OptionalText(p.banner) || !at["default"].OptionalText(p.defaultPlacement))
      return false;
    std::vector<std::string> placements = p.Placements();
    if (placements.empty()) return at.Fail("names no placement");
    // Without a "default" the interstitial placement is chosen, or else the first one named: a
    // platform with only rewarded and banner gets rewarded.
    if (p.defaultPlacement.empty())
      p.defaultPlacement = p.interstitial.empty() ? placements[0] : p.interstitial;
    if (std::find(placements.begin(), placements.end(), p.defaultPlacement) == placements.end())
      return at["default"].Fail("names \"" + p.defaultPlacement + "\", which is not one of its placements");
    // Names and game ids must be unique because the lookups return the first match, which would
    // leave a second entry unreachable. The checks come before the push so that a platform is not
    // compared with itself.
    if (config.FindPlatform(p.name) != nullptr) return at.Fail("platform \"" + p.name + "\" is listed twice");
    if (config.FindByGameId(p.gameId) != nullptr) return at.Fail("its game id is already another platform's");
    config.platforms.push_back(std::move(p));
    return true;
  });
  if (!read) return false;

  JsonReader local = r["localVideos"];
  if (local.Has()) {
    if (!local.Keys({"readySeconds", "videoSeconds", "skippableAfterSeconds", "reloadSeconds"},
                    "localVideos"))
      return false;
    for (auto [key, target] : {std::pair{"readySeconds", &config.local.readySeconds},
                               {"videoSeconds", &config.local.videoSeconds},
                               {"skippableAfterSeconds", &config.local.skippableAfterSeconds},
                               {"reloadSeconds", &config.local.reloadSeconds}}) {
      JsonReader seconds = local[key];
      // Starts from the present setting, so a key that is left out keeps its default.
      double d = *target;
      if (!seconds.Optional(d)) return false;
      if (d < 0 || d > 3600)
        return seconds.Fail("expects seconds from 0 to 3600, not " + JsonReader::Number(d));
      *target = static_cast<float>(d);
    }
    // The loop lets 0 through for the delays, but a video needs a length, so this one is tested
    // again.
    if (config.local.videoSeconds <= 0) return local["videoSeconds"].Fail("must be above 0");
  }
  out = std::move(config);
  return true;
}

}  // namespace engine
