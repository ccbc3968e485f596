// The game-service identifiers come from the service's configuration, never from code.

#include <gtest/gtest.h>

#include <string>

#include "engine/services/games/GameService.h"
#include "game/shared/GPGSIds.h"

namespace {

TEST(GPGSIds, TakesEveryIdentifierFromTheGamesConfiguration) {
  engine::GamesConfig config;
  std::string error;
  // The macro is a string literal joined to the path at compile time, so the test reads the
  // configuration from the content directory and not from a copy.
  ASSERT_TRUE(engine::GamesConfig::Load(BACKLINE_CONTENT_DIR "/services/games.json", config, error)) << error;
  game::GPGSIds ids;
  ASSERT_TRUE(game::GPGSIds::FromConfig(config, ids, error)) << error;
  for (std::string_view name : game::GPGSIds::kNames) {
    SCOPED_TRACE(std::string(name));
    // Checked apart from the comparison below, which two empty strings would also pass.
    EXPECT_FALSE(ids.ByName(name).empty());
    EXPECT_EQ(ids.ByName(name), config.IdOf(name));
  }
  // The loop goes through ByName; these two read the fields themselves.
  EXPECT_EQ(ids.leaderboard_points_world_records, config.IdOf("leaderboard_points_world_records"));
  EXPECT_EQ(ids.achievement_richie_rich, config.IdOf("achievement_richie_rich"));
}

TEST(GPGSIds, NamesTheConstantsAConfigurationLacks) {
  engine::GamesConfig config;
  std::string error;
  // One leaderboard and one achievement are given, so every other name has to be reported as
  // lacking.
  ASSERT_TRUE(engine::GamesConfig::Parse(
      R"({"leaderboards": [{"name": "leaderboard_points_world_records", "id": "lb.1"}],
      "achievements": [{"name": "achievement_novice_survivor", "id": "ach.2"}]})",
      "games.json", config, error))
      << error;
  game::GPGSIds ids;
  EXPECT_FALSE(game::GPGSIds::FromConfig(config, ids, error));
  // A false result still leaves the identifiers that were found filled in.
  EXPECT_EQ(ids.leaderboard_points_world_records, "lb.1");
  EXPECT_EQ(ids.achievement_novice_survivor, "ach.2");
  EXPECT_TRUE(ids.achievement_one_man_army.empty());
  EXPECT_NE(error.find("achievement_gettin_the_hang_of_it"), std::string::npos) << error;
  EXPECT_NE(error.find("achievement_og_slayer"), std::string::npos) << error;
  // The error may name only what is lacking, not an identifier that was found.
  EXPECT_EQ(error.find("achievement_novice_survivor"), std::string::npos) << error;
}

}  // namespace
