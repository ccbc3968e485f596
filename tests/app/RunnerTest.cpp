// The headless runner as a player's tools use it: flags, exit codes, the dump.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Value.h"

namespace {

// A folder of this test process's own under the temporary folder, so that runs of the suite
// side by side never read each other's dumps and stores.
std::string Scratch() {
  // The lambda runs on the first call and the static keeps its result, so later calls return the
  // same path without touching the disk. The path ends in a slash because callers append a bare
  // file name to it.
  static const std::string dir = [] {
    std::string d = testing::TempDir() + "backline_runner_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// What one run of the binary left behind. An exitCode of -1 means that there is none to report:
// the pipe did not open or the command did not exit normally.
struct RunResult {
  int exitCode;
  std::string output;  // stdout and stderr together
};

// Runs the binary through the shell and waits for it. The arguments go into the command as they
// are, so a value holding spaces or brackets must bring its own single quotes. Runs in one test
// process share a single prefs file in the scratch folder.
RunResult Backline(const std::string& args) {
  std::string dir = Scratch();
  // popen reads only standard output, so 2>&1 is what brings the error messages into
  // RunResult::output.
  std::string command =
      std::string(BACKLINE_BINARY) + " " + args + " --prefs " + dir + "runner_prefs.db 2>&1";
  RunResult run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  // The buffer is not null-terminated, so the append takes the count that fread returned. A count
  // of 0, at the end of the output or on an error, ends the loop.
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  // pclose waits for the command and returns a wait status, not the exit code. The macros take the
  // code out of it, and a command ended by a signal gives -1.
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Returns an empty string when the file cannot be opened, so a caller that compares two files must
// also check that they hold something.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Runner, SameSeedGivesTheSameDumpAndAnotherSeedAnother) {
  std::string dir = Scratch();
  // The string ends with the scratch folder as the start of the --dump value, so adding "a.json
  // --seed 5" completes the path and then gives the seed.
  std::string base = "--headless --scene Sandbox --seconds 10 --quiet --dump " + dir;
  ASSERT_EQ(Backline(base + "a.json --seed 5").exitCode, 0);
  ASSERT_EQ(Backline(base + "b.json --seed 5").exitCode, 0);
  ASSERT_EQ(Backline(base + "c.json --seed 6").exitCode, 0);
  std::string a = ReadFile(dir + "a.json");
  // Two missing dumps would both read as empty and compare equal below, so this check has to come
  // first.
  EXPECT_FALSE(a.empty());
  // The dumps are compared as whole text, so a value in them that depends on the wall clock or on
  // the dump's own path would break this test.
  EXPECT_EQ(a, ReadFile(dir + "b.json"));
  EXPECT_NE(a, ReadFile(dir + "c.json"));
  engine::Value dump;
  std::string error;
  ASSERT_TRUE(engine::ParseJson(a, dump, error)) << error;
  // With no --dt given, a frame is 1/60 s, so 10 seconds make 600 frames.
  EXPECT_EQ(dump["clock"]["frameCount"].AsInt(), 600);
  EXPECT_EQ(dump["scene"].AsString(), "Sandbox");
  EXPECT_FALSE(dump["routines"].AsList().empty());
  EXPECT_FALSE(dump["delayedCalls"].AsList().empty());
}

TEST(Runner, TheDumpListsTheMixersExposedLevels) {
  std::string dir = Scratch();
  RunResult run = Backline("--headless --scene TheGardenSceneV2 --seconds 2.5 --quiet --input " +
                           std::string(BACKLINE_CONTENT_DIR) + "/scripts/settings_effects.json --dump " +
                           dir + "mixer.json");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  engine::Value dump;
  std::string error;
  ASSERT_TRUE(engine::ParseJson(ReadFile(dir + "mixer.json"), dump, error)) << error;
  // The effects switch is off at 2.5 s: the effects and the guns' group are silenced.
  EXPECT_EQ(dump["mixer"]["SFX"].AsDouble(), -80.0);
  // This group has an exposed level of its own, so -80 here shows that the switch set it directly
  // and did not merely mute its parent. Music at 0 shows that the switch leaves other levels
  // alone, and the prefs entry shows that the choice was stored.
  EXPECT_EQ(dump["mixer"]["GunsSFX"].AsDouble(), -80.0);
  EXPECT_EQ(dump["mixer"]["Music"].AsDouble(), 0.0);
  EXPECT_EQ(dump["prefs"]["SFX"].AsDouble(), -80.0);
}

TEST(Runner, SetChangesAFieldBeforeTheSceneStarts) {
  std::string dir = Scratch();
  RunResult run = Backline(
      "--headless --scene Sandbox --frames 1 --quiet --set 'Fan:Spinner.degreesPerSecond=0' --dump " + dir +
      "set.json");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // This is a search in the dump's text, so it depends on the space after the colon and on a float
  // zero being written as 0.0.
  EXPECT_NE(ReadFile(dir + "set.json").find("\"degreesPerSecond\": 0.0"), std::string::npos);
}

// In these cases exit code 2 means that a flag or its value was refused, and 1 that the scene or
// the content folder asked for could not be loaded.
TEST(Runner, BadInputGivesAClearMessageAndANonZeroExit) {
  struct Case {
    const char* args;
    int exitCode;
    const char* message;
  };
  // Single quotes keep the shell from splitting "Main Camera" or expanding [5,-1]. Elements are
  // counted from 0, so the fault in [5,-1] is reported at [1]. 1e39 is refused because the largest
  // float is about 3.4e38.
  const Case cases[] = {
      {"--headless --scene NoSuchScene --frames 1", 1, "unknown scene \"NoSuchScene\""},
      {"--headless --scene Sandbox --frames ten", 2, "--frames: \"ten\" is not a whole number"},
      {"--headless --scene Sandbox --dt 0", 2, "--dt: must be above 0"},
      {"--headless --scene Sandbox --frames 1 --seconds 1", 2, "cannot be given together"},
      {"--headless --bogus", 2, "unknown flag \"--bogus\""},
      {"--headless --scene", 2, "--scene needs a value"},
      {"--headless --scene Sandbox --frames 1 --set 'Fan:Spinner.speed=1'", 2,
       "Spinner has no field \"speed\""},
      {"--headless --scene Sandbox --frames 1 --content /nonexistent", 1, "cannot be read"},
      {"--headless --scene TheGardenSceneV2 --frames 1 --set "
       "'Player/Main Camera/WeaponHolder/Revolver_:Weapon.fireRateMinute=0'",
       2, "Revolver_:Weapon.fireRateMinute: must be above 0, not 0"},
      {"--headless --scene TheGardenSceneV2 --frames 1 --set "
       "'GameManager:ProgressionManager.killTiers=[5,-1]'",
       2, "ProgressionManager.killTiers: [1] must be above 0, not -1"},
      {"--headless --frames 1 --set-in Garden", 2,
       "--set-in: expects SCENE:'Object/Path:Component.field=value'"},
      {"--headless --frames 1 --set-in 'Nowhere:A:B.c=1'", 2, "--set-in: unknown scene \"Nowhere\""},
      {"--headless --frames 1 --pref Points", 2, "--pref: expects KEY=VALUE, not \"Points\""},
      {"--headless --frames 1 --pref Points=lots", 2, "--pref Points: \"lots\" is not a number"},
      {"--headless --frames 1 --pref Points=4000000000", 2,
       "--pref Points: 4000000000 is beyond a stored integer (-2147483648 to 2147483647)"},
      {"--headless --frames 1 --pref Sensitivity=1e39", 2,
       "--pref Sensitivity: 1e39 is beyond a stored float"},
  };
  for (const Case& c : cases) {
    // Backline adds --prefs after these arguments, so in the case that ends in --scene another
    // flag follows it. The expected message shows that a flag is not taken as the missing value.
    RunResult run = Backline(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
  }
  RunResult help = Backline("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* flag : {"--headless", "--scene", "--seed", "--frames", "--seconds", "--dt", "--prefs",
                           "--log", "--set", "--dump"})
    EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
}

// With no --scene a run starts as a launch does: the loading scene opens the main menu, and
// the report says how long that took. --pref puts stored values in first.
TEST(Runner, WithoutASceneTheRunBootsToTheMainMenu) {
  std::string dump = Scratch() + "boot.json";
  RunResult run =
      Backline("--headless --seconds 2 --pref Points=12000 --pref Sensitivity=5.5 --dump " + dump);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The 2 seconds make 120 frames at 1/60 s, reported under the scene in which the run ended.
  EXPECT_NE(run.output.find("scene MainMenuScene: 120 frames"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("cold start to the main menu: "), std::string::npos) << run.output;
  engine::Value state;
  std::string error;
  ASSERT_TRUE(engine::ParseJson(ReadFile(dump), state, error)) << error;
  EXPECT_EQ(state["scene"].AsString(), "MainMenuScene");
  EXPECT_EQ(state["prefs"]["Points"].AsInt(), 12000);
  EXPECT_FLOAT_EQ(static_cast<float>(state["prefs"]["Sensitivity"].AsDouble()), 5.5f);
  // --set-in reaches a scene loaded in play (the menu, after the loading scene) each time it
  // loads; one that names nothing there is an error line and the run goes on.
  std::string later = Scratch() + "later.json";
  // The first --set-in names an object that exists and the second one that does not. Exit code 0
  // below shows that the failed one does not stop the run or undo the other.
  RunResult set = Backline(
      "--headless --seconds 2 --set-in 'MainMenuScene:Canvas/MapTitle:Text.fontSize=21' "
      "--set-in 'MainMenuScene:Nobody:Text.fontSize=1' --dump " +
      later);
  ASSERT_EQ(set.exitCode, 0) << set.output;
  EXPECT_NE(
      set.output.find("--set-in MainMenuScene: --set 'Nobody:Text.fontSize=1': no object at \"Nobody\""),
      std::string::npos)
      << set.output;
  engine::Value menu;
  ASSERT_TRUE(engine::ParseJson(ReadFile(later), menu, error)) << error;
  // Without this flag the test would pass when no object has the path, since the check inside the
  // loop would not run.
  bool found = false;
  for (engine::Value o : menu["objects"].AsList())
    if (o["path"].AsString() == "Canvas/MapTitle") {
      found = true;
      EXPECT_EQ(o["components"]["Text"]["fontSize"].AsInt(), 21);
    }
  EXPECT_TRUE(found);
  // A scene given by name reports no cold start: it never reaches the menu.
  RunResult sandbox = Backline("--headless --scene Sandbox --frames 10");
  EXPECT_EQ(sandbox.output.find("cold start"), std::string::npos) << sandbox.output;
}

TEST(Runner, ABrokenSceneFileFailsTheRunWithItsMessage) {
  // The folder is emptied and rebuilt as a minimal content tree: scenes.json maps the scene name
  // to its file, and that file holds the fault. printf '%s' writes the JSON unchanged.
  std::string dir = Scratch() + "broken_content";
  std::string cmd = "rm -rf " + dir + " && mkdir -p " + dir +
                    "/scenes && printf '%s' '{\"scenes\": {\"Bad\": \"bad.json\"}}' > " + dir +
                    "/scenes/scenes.json && printf '%s' '{\"objects\": [{\"name\": \"A\", \"components\": "
                    "[{\"type\": \"Nope\"}]}]}' > " +
                    dir + "/scenes/bad.json";
  // The steps are joined by &&, so 0 means that both files were written.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  RunResult run = Backline("--headless --scene Bad --frames 1 --content " + dir);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("bad.json: A: unknown component type \"Nope\""), std::string::npos) << run.output;
}

// The same kind of field rule also guards --set, where breaking it exits with 2. Here the value
// comes from the content, so the exit code is 1.
TEST(Runner, ASceneFileValueOutsideAFieldRuleFailsTheRunNamingFileObjectAndField) {
  std::string dir = Scratch() + "ruled_content";
  std::string cmd =
      "rm -rf " + dir + " && mkdir -p " + dir +
      "/scenes && printf '%s' '{\"scenes\": {\"Bad\": \"bad.json\"}}' > " + dir +
      "/scenes/scenes.json && printf '%s' '{\"objects\": [{\"name\": \"Gun\", \"components\": " +
      "[{\"type\": \"Ammo\", \"fields\": {\"maxAmmoInMag\": -6}}]}]}' > " + dir + "/scenes/bad.json";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  RunResult run = Backline("--headless --scene Bad --frames 1 --content " + dir);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("bad.json: Gun: Ammo.maxAmmoInMag: must be above 0, not -6"), std::string::npos)
      << run.output;
}

}  // namespace
