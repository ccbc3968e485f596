// Hostile inputs through the runner, one subprocess each: the table is
// tests/data/hostile/manifest.tsv (file, arguments, exit code, message fragment, pending).
// Rows marked pending are skipped with their reason, so whoever fixes one turns it on there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;

// Ends in a slash because file names are appended to it directly.
const std::string kHostileDir = std::string(BACKLINE_TEST_DATA_DIR) + "/hostile/";

// One line of the manifest. The line number names the test and its temporary files, so a failure
// leads back to the row; a pending value of "-" means the row runs.
struct Row {
  int line = 0;
  std::string file, arguments, message, pending;
  int exitCode = 0;
};

// Empty columns are kept: "a", two tabs and "b" give three entries, the middle one empty. An empty
// line still gives one empty entry.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Blank lines and lines starting with # are skipped but still counted, since n advances in the
// loop header; the numbers therefore match those an editor shows.
std::vector<Row> ReadManifest() {
  std::ifstream in(kHostileDir + "manifest.tsv");
  std::vector<Row> rows;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cols = SplitTabs(line);
    // A malformed row is reported as a failure and left out, so the other rows still run and the
    // indices below stay in range.
    if (cols.size() != 5) {
      ADD_FAILURE() << "manifest.tsv:" << n << ": " << cols.size() << " columns, not 5";
      continue;
    }
    // The fields are filled in the order Row declares them, not in column order: the exit code is
    // the third column but the last field. Reordering Row means changing this line too.
    rows.push_back({n, cols[0], cols[1], cols[3], cols[4], std::stoi(cols[2])});
  }
  return rows;
}

// The search goes on after the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, as that matches everywhere.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The size is checked first because the subtraction is unsigned and would wrap for a string
// shorter than the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A content folder that is the project's, with the hostile scenes in its index and the
// hostile templates beside the project's.
std::string HostileContent(const std::string& dir) {
  const fs::path content = dir + "hostile_content";
  // Links left by an earlier run would make the calls that create them fail.
  fs::remove_all(content);
  fs::create_directories(content / "scenes");
  fs::create_directories(content / "templates");
  const fs::path source = BACKLINE_CONTENT_DIR;
  for (const auto& entry : fs::directory_iterator(source)) {
    const std::string name = entry.path().filename().string();
    // Scenes and templates become real folders since files are added to them; each other entry is
    // linked as it is.
    if (name != "scenes" && name != "templates") fs::create_directory_symlink(entry.path(), content / name);
  }
  for (const auto& entry : fs::directory_iterator(source / "templates"))
    fs::create_symlink(entry.path(), content / "templates" / entry.path().filename());
  // The index is not linked: the write at the end would follow the link and overwrite the
  // project's own file.
  for (const auto& entry : fs::directory_iterator(source / "scenes"))
    if (entry.path().filename() != "scenes.json")
      fs::create_symlink(entry.path(), content / "scenes" / entry.path().filename());
  std::ostringstream index;
  index << R"({"scenes": {"Sandbox": "sandbox.json", "TheGardenSceneV2": "garden.json")";
  for (const auto& entry : fs::directory_iterator(kHostileDir)) {
    const std::string name = entry.path().filename().string();
    // A file x.template.json is linked as x.json, which makes its template name x.
    if (EndsWith(name, ".template.json"))
      fs::create_symlink(entry.path(), content / "templates" / Replace(name, ".template.json", ".json"));
    if (EndsWith(name, ".scene.json")) {
      fs::create_symlink(entry.path(), content / "scenes" / name);
      // The scene is listed under its file name without the suffix: deep.scene.json becomes the
      // scene "deep".
      index << ", \"" << name.substr(0, name.size() - std::string(".scene.json").size()) << "\": \"" << name
            << "\"";
    }
  }
  index << "}}\n";
  std::ofstream(content / "scenes/scenes.json") << index.str();
  return content.string();
}

struct RunResult {
  int exitCode = -1;
  std::string output;
};

// Standard error is merged into the output, so a message is found whichever stream it was written
// to. The exit code stays -1 if the pipe cannot be opened.
RunResult RunBackline(const std::string& args) {
  RunResult run;
  FILE* pipe = popen((std::string(BACKLINE_BINARY) + " " + args + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  // A run ended by a signal has no exit code and gives -1, so a crash cannot pass for an ordinary
  // error exit.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Describe(const Row& row) {
  return "manifest.tsv:" + std::to_string(row.line) + " (" + row.file + " " + row.arguments + ")";
}

class Hostile : public testing::TestWithParam<Row> {};

TEST_P(Hostile, RunEndsWithTheExpectedCodeAndMessage) {
  const Row& row = GetParam();
  SCOPED_TRACE(Describe(row));
  if (row.pending != "-") GTEST_SKIP() << "pending: " << row.pending << ": " << Describe(row);
  const std::string dir = testing::TempDir() + "robustness_" + std::to_string(row.line) + "_";
  const std::string prefsPath = dir + "prefs.db";
  fs::remove(prefsPath);
  std::string args = Replace(row.arguments, "{data}", std::string(BACKLINE_TEST_DATA_DIR) + "/");
  args = Replace(Replace(args, "{content}", BACKLINE_CONTENT_DIR), "{tmp}", dir);
  // The file column also selects the setup. "keys:500" fills the preferences with 500 entries and
  // "points:7" stores 7 under Points; the offsets 5 and 7 below are the lengths of these two
  // prefixes.
  if (row.file.rfind("keys:", 0) == 0 || row.file.rfind("points:", 0) == 0) {
    auto store = engine::PrefsStore::Open(prefsPath);
    if (row.file[0] == 'k') {
      const int keys = std::stoi(row.file.substr(5));
      for (int i = 0; i < keys; ++i) store->SetInt("key " + std::to_string(i), i);
    } else {
      store->SetInt("Points", std::stoi(row.file.substr(7)));
    }
    // Written out before the run, since the subprocess reads the preferences from the file.
    store->Save();
  } else if (EndsWith(row.file, ".scene.json")) {
    args += " --content " + HostileContent(dir) + " --scene " +
            row.file.substr(0, row.file.size() - std::string(".scene.json").size());
  } else if (EndsWith(row.file, ".input.json")) {
    args += " --input " + kHostileDir + row.file;
  }
  const RunResult run = RunBackline(args + " --prefs " + prefsPath);
  EXPECT_EQ(run.exitCode, row.exitCode) << run.output.substr(0, 4000);
  EXPECT_NE(run.output.find(row.message), std::string::npos) << "no \"" << row.message << "\" in:\n"
                                                             << run.output.substr(0, 4000);
}

// gtest allows only letters, digits and underscores in these names, so the line number is used,
// which is also unique.
INSTANTIATE_TEST_SUITE_P(Manifest, Hostile, testing::ValuesIn(ReadManifest()),
                         [](const testing::TestParamInfo<Row>& param) {
                           return "line" + std::to_string(param.param.line);
                         });

}  // namespace
