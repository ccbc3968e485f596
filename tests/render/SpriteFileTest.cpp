// The sprite files: what a good file reads as, what each kind of broken file says, names
// that would leave the sprite folder, loading a folder, and the game's own sprites.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Sprites.h"

namespace {

namespace fs = std::filesystem;
using engine::SpriteShapeKind;
using engine::VectorSprite;

// Uses an aspect of 2, so x may run to 2 while y stays within 1, and the points with x above 1 are
// valid only because of it.
TEST(SpriteFiles, AGoodFileReadsEveryKindOfShape) {
  const char* json = R"({
    "comment": "one of each",
    "aspect": 2,
    "resolution": 64,
    "border": {"inset": 0.25, "size": 30},
    "shapes": [
      {"kind": "polygon", "points": [[0, 0], [2, 0], [1, 1]]},
      {"kind": "circle", "center": [1.5, 0.5], "radius": 0.25, "hole": true},
      {"kind": "ring", "center": [0.5, 0.5], "radius": 0.3, "width": 0.05, "alpha": 0.5},
      {"kind": "rect", "min": [0.1, 0.1], "max": [1.9, 0.9], "radius": 0.1},
      {"kind": "stroke", "points": [[0.2, 0.2], [1.8, 0.8]], "width": 0.1, "closed": true},
      {"kind": "arc", "center": [1, 0.5], "radius": 0.4, "width": 0.1, "from": 90, "to": -90, "comment": "right half"}
    ]
  })";
  // Nothing is set beforehand, so each value checked below comes from the file or from a default.
  VectorSprite s;
  std::string error;
  ASSERT_TRUE(engine::ReadVectorSprite(std::string_view(json), s, error)) << error;
  EXPECT_FLOAT_EQ(s.aspect, 2);
  EXPECT_EQ(s.resolution, 64);
  // The resolution is the height; the width is 64 * 2 = 128.
  EXPECT_EQ(s.PixelWidth(), 128);
  EXPECT_EQ(s.PixelHeight(), 64);
  EXPECT_FLOAT_EQ(s.borderInset, 0.25f);
  EXPECT_FLOAT_EQ(s.borderSize, 30);
  ASSERT_EQ(s.shapes.size(), 6u);
  // Shapes must keep the order of the file, because the checks below pick them by index.
  const SpriteShapeKind kinds[] = {SpriteShapeKind::Polygon, SpriteShapeKind::Circle, SpriteShapeKind::Ring,
                                   SpriteShapeKind::Rect,    SpriteShapeKind::Stroke, SpriteShapeKind::Arc};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(s.shapes[i].kind, kinds[i]) << i;
  EXPECT_EQ(s.shapes[0].points.size(), 3u);
  EXPECT_EQ(s.shapes[0].points[2], engine::Vec2(1, 1));
  EXPECT_TRUE(s.shapes[1].hole);
  // A shape that leaves out "hole" or "alpha" is solid and fully opaque.
  EXPECT_FALSE(s.shapes[0].hole);
  EXPECT_FLOAT_EQ(s.shapes[2].alpha, 0.5f);
  EXPECT_FLOAT_EQ(s.shapes[0].alpha, 1);
  EXPECT_FLOAT_EQ(s.shapes[3].radius, 0.1f);
  EXPECT_TRUE(s.shapes[4].closed);
  EXPECT_FLOAT_EQ(s.shapes[5].from, 90);
  // The angles are kept as written; -90 is not turned into 270.
  EXPECT_FLOAT_EQ(s.shapes[5].to, -90);

  // Left out, the sprite is square, 128 pixels, stretched whole.
  VectorSprite plain;
  ASSERT_TRUE(engine::ReadVectorSprite(
      std::string_view(R"({"shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": 0.5}]})"), plain,
      error))
      << error;
  EXPECT_FLOAT_EQ(plain.aspect, 1);
  EXPECT_EQ(plain.resolution, 128);
  // An inset of 0 means no border, so such a sprite is not cut into nine pieces.
  EXPECT_FLOAT_EQ(plain.borderInset, 0);
}

// The messages are part of what is tested: each starts with the file, then gives the path to the
// field, with shapes counted from 0 and the kind in brackets once it is known.
TEST(SpriteFiles, ABrokenFileNamesTheShapeAndTheField) {
  // Several limits depend on other fields of the same file. A rect from 0.2 to 0.4 is 0.2 wide, so
  // its radius may be at most 0.1. A resolution of 512 with an aspect of 4 gives 2048 pixels, over
  // the limit of 1000. Some cases also fix the order of the checks: a wrong key in "border" is
  // reported although the list of shapes is empty too, and an unknown "shape" key comes before the
  // missing "shapes".
  const struct {
    const char* json;
    // Fragments that must all occur in the message. The case of broken JSON lists only short
    // pieces, so the rest of the parser's wording is left open.
    std::vector<const char*> says;
  } cases[] = {
      {R"({"shapes": [ {"kind": "circle"  )", {"fire.json: ", "parse error", "line 1"}},
      {R"([1, 2])", {"fire.json: expects an object with \"shapes\" (a sprite), not a list"}},
      {R"({"shapes": []})", {"fire.json: shapes: expects a list of one or more shapes, not an empty list"}},
      {R"({"aspect": 2})", {"fire.json: shapes: is missing"}},
      {R"({"shape": []})",
       {"fire.json: \"shape\" is not a key of a sprite (the keys are: aspect, resolution, border, shapes, "
        "comment)"}},
      {R"({"shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": 0.1}, {"kind": "star"}]})",
       {"fire.json: shapes[1].kind: expects one of polygon, circle, ring, rect, stroke, arc, not \"star\""}},
      {R"({"shapes": [{"center": [0.5, 0.5]}]})",
       {"fire.json: shapes[0].kind: is missing (one of polygon, circle, ring, rect, stroke, arc)"}},
      {R"({"shapes": [{"kind": "polygon", "points": [[0, 0], [1, 0], [1.5, 0.5]]}]})",
       {"fire.json: shapes[0] (polygon).points[2]: [1.5, 0.5] is outside the box [0, 1] x [0, 1]"}},
      {R"({"aspect": 2, "shapes": [{"kind": "circle", "center": [2.5, 0.5], "radius": 0.1}]})",
       {"fire.json: shapes[0] (circle).center: [2.5, 0.5] is outside the box [0, 2] x [0, 1]"}},
      {R"({"shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": "big"}]})",
       {"fire.json: shapes[0] (circle).radius: expects a number above 0, not a string"}},
      {R"({"shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": -1}]})",
       {"fire.json: shapes[0] (circle).radius: expects a number above 0, not -1"}},
      {R"({"shapes": [{"kind": "circle", "center": [0.5], "radius": 0.2}]})",
       {"fire.json: shapes[0] (circle).center: expects a point [x, y], not a list of 1"}},
      {R"({"shapes": [{"kind": "circle", "radius": 0.2}]})",
       {"fire.json: shapes[0] (circle).center: is missing"}},
      {R"({"shapes": [{"kind": "ring", "center": [0.5, 0.5], "radius": 0.2}]})",
       {"fire.json: shapes[0] (ring).width: is missing"}},
      {R"({"shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": 0.2, "width": 0.1}]})",
       {"fire.json: shapes[0] (circle): \"width\" is not a key of a circle (the keys are: center, radius, "
        "kind, "
        "hole, alpha, comment)"}},
      {R"({"shapes": [{"kind": "stroke", "points": [[0.5, 0.5]], "width": 0.1}]})",
       {"fire.json: shapes[0] (stroke).points: expects at least 2 points, not 1"}},
      {R"({"shapes": [{"kind": "polygon", "points": [[0, 0], [1, 0], [1, 1]], "hole": "yes"}]})",
       {"fire.json: shapes[0] (polygon).hole: expects true or false, not a string"}},
      {R"({"shapes": [{"kind": "polygon", "points": [[0, 0], [1, 0], [1, 1]], "alpha": 1.5}]})",
       {"fire.json: shapes[0] (polygon).alpha: expects a number from 0 to 1, not 1.5"}},
      {R"({"shapes": [{"kind": "rect", "min": [0.6, 0.2], "max": [0.4, 0.8]}]})",
       {"fire.json: shapes[0] (rect).max: expects a point above and to the right of \"min\""}},
      {R"({"shapes": [{"kind": "rect", "min": [0.2, 0.2], "max": [0.4, 0.8], "radius": 0.2}]})",
       {"fire.json: shapes[0] (rect).radius: expects a number from 0 to 0.1, not 0.2"}},
      {R"({"shapes": [{"kind": "arc", "center": [0.5, 0.5], "radius": 0.3, "width": 0.1, "from": 30, "to": 30}]})",
       {"fire.json: shapes[0] (arc).to: expects an angle other than \"from\""}},
      {R"({"resolution": 4096, "shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": 0.2}]})",
       {"fire.json: resolution: expects a whole number from 16 to 512, not 4096"}},
      {R"({"resolution": 100.5, "shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": 0.2}]})",
       {"fire.json: resolution: expects a whole number from 16 to 512, not 100.5"}},
      {R"({"aspect": 4, "resolution": 512, "shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": 0.2}]})",
       {"fire.json: resolution: 512 with an aspect of 4 makes a mask 2048 pixels wide (at most 1000)"}},
      {R"({"border": {"inset": 0.5, "size": 20}, "shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": 0.2}]})",
       {"fire.json: border.inset: expects less than half the box (0.5), not 0.5"}},
      {R"({"border": {"inset": 0.2}, "shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": 0.2}]})",
       {"fire.json: border.size: is missing"}},
      {R"({"border": {"inset": 0.2, "size": 10, "colour": 1}, "shapes": []})",
       {"fire.json: border: \"colour\" is not a key of a border (the keys are: inset, size)"}},
  };
  for (const auto& c : cases) {
    // The cases have no names, so the JSON itself marks which one failed.
    SCOPED_TRACE(c.json);
    VectorSprite s;
    // Set before reading, because the reader takes the start of its messages from this field.
    s.file = "fire.json";
    std::string error;
    EXPECT_FALSE(engine::ReadVectorSprite(std::string_view(c.json), s, error));
    for (const char* fragment : c.says) EXPECT_NE(error.find(fragment), std::string::npos) << error;
  }

  // Without a file, the messages name "sprite".
  VectorSprite unnamed;
  std::string error;
  EXPECT_FALSE(engine::ReadVectorSprite(std::string_view(R"({"shapes": 3})"), unnamed, error));
  // The whole message is compared here, not a fragment. A number is quoted by its value ("not 3"),
  // whereas the table above shows strings and lists being named by their type.
  EXPECT_EQ(error, "sprite: shapes: expects a list of one or more shapes, not 3");
}

// A name is a path relative to the sprite folder, without the extension. The accepted cases use
// letters, digits, "_", "-" and single slashes between parts; a dot, a space, a backslash or an
// empty part is refused wherever it stands.
TEST(SpriteNames, NoNameLeavesTheSpriteFolder) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"ui/fire", true},
      {"icons/Revolver_", true},
      {"a-b/c_d/e9", true},
      {"lone", true},
      {"", false},
      {"../secret", false},
      {"ui/../../secret", false},
      {"ui/..", false},
      {"/etc/passwd", false},
      {"ui//fire", false},
      {"ui/fire/", false},
      {"ui\\fire", false},
      {"ui/./fire", false},
      {"ui/fire.json", false},
      {"ui/fi re", false},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a reason left by an earlier name cannot satisfy the check below.
    std::string why;
    // The result is compared both ways, so a rule that became too strict fails here just like one
    // that became too loose.
    EXPECT_EQ(engine::IsSpriteName(c.name, &why), c.ok) << c.name << ": " << why;
    if (!c.ok) {
      // A refusal must give its reason, since callers pass it on in their own messages.
      EXPECT_FALSE(why.empty()) << c.name;
    }
  }
}

// Gives each test an empty sprite folder of its own on disk and removes it afterwards with
// everything in it.
class SpriteFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "sprites-XXXXXX").string();
    // mkdtemp writes the real name over the six X's, so it needs the string's own buffer, and the
    // string is only useful as a path after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    // The sprite folder lies one level below the temporary one, so a test can put a file beside it
    // and still have it removed.
    root_ = base_ + "/sprites";
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(base_); }
  void Write(const std::string& relative, const std::string& text) {
    const fs::path path = fs::path(root_) / relative;
    // Names such as icons/deep/Revolver_.json need their folders first; opening a file does not
    // create them.
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a loader looks for it.
    std::ofstream(path) << text;
  }
  std::string base_, root_;
};

// About the least a valid file can hold: "shapes" alone, with the other keys left to their
// defaults.
constexpr const char* kDisc = R"({"shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": 0.4}]})";

// Five files, three outcomes: two load, the text file is passed over in silence, and two are
// refused. "bad name.json" has good content, so only the space in its name can be the cause.
TEST_F(SpriteFolder, EveryFileIsASpriteAndABrokenOneIsOneErrorLine) {
  Write("ui/fire.json", kDisc);
  Write("icons/deep/Revolver_.json", kDisc);
  Write("ui/notes.txt", "not a sprite");
  Write("ui/reload.json", R"({"shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": "big"}]})");
  Write("ui/bad name.json", kDisc);
  // Must be in place before the folder is loaded, since the errors are read from the log.
  engine::LogCapture log;
  engine::SpriteLibrary library;
  // The result counts the refused files, not the loaded ones, though both are two here; a folder
  // without errors returns 0.
  EXPECT_EQ(library.LoadFolder(root_), 2);

  ASSERT_EQ(library.Sprites().size(), 2u);
  EXPECT_NE(library.Find("ui/fire"), nullptr);
  EXPECT_NE(library.Find("icons/deep/Revolver_"), nullptr);
  EXPECT_EQ(library.Find("ui/reload"), nullptr);
  EXPECT_EQ(library.Find("ui/notes"), nullptr);
  // A sprite remembers the full path of its file, extension included, while its name has neither
  // folder nor extension.
  EXPECT_EQ(library.Find("ui/fire")->file, root_ + "/ui/fire.json");

  // One line for each refused file and none for notes.txt.
  ASSERT_EQ(log.Lines().size(), 2u);
  for (const engine::LogLine& line : log.Lines()) EXPECT_EQ(line.level, engine::LogLevel::Error) << line.text;
  const std::string& broken = log.Lines()[1].text;  // files in name order: "bad name" first
  EXPECT_NE(broken.find(root_ + "/ui/reload.json"), std::string::npos) << broken;
  EXPECT_NE(broken.find(root_ + "/ui/reload.json: shapes[0] (circle).radius: expects a number above 0"),
            std::string::npos)
      << broken;
  EXPECT_NE(broken.find("ui/reload is drawn without its file"), std::string::npos) << broken;
  EXPECT_NE(log.Lines()[0].text.find("bad name.json"), std::string::npos) << log.Lines()[0].text;
  // The reader's message and the note about the missing drawing must share a single line.
  EXPECT_EQ(broken.find('\n'), std::string::npos);

  // A folder that is not there holds no sprites and is no error.
  engine::SpriteLibrary none;
  EXPECT_EQ(none.LoadFolder(root_ + "/missing"), 0);
  EXPECT_TRUE(none.Sprites().empty());
  // Still the two lines from before, so the missing folder added nothing to the log.
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(SpriteFolder, LoadingByNameNeverReadsOutsideTheFolder) {
  Write("ui/fire.json", kDisc);
  // A valid sprite, so "../outside" would load if the path were followed; a refusal cannot be
  // blamed on a missing or broken file.
  std::ofstream(base_ + "/outside.json") << kDisc;  // beside the sprite folder
  engine::SpriteLibrary library;
  std::string error;
  EXPECT_TRUE(library.Load(root_, "ui/fire", error)) << error;
  for (const char* name : {"../outside", "ui/../../outside", "/outside"}) {
    // Clears the previous text, so each name has to produce its own message.
    error.clear();
    EXPECT_FALSE(library.Load(root_, name, error)) << name;
    EXPECT_NE(error.find("sprite"), std::string::npos) << error;
    // A refused name must not leave an entry behind either.
    EXPECT_EQ(library.Find(name), nullptr);
  }
  EXPECT_FALSE(library.Load(root_, "ui/missing", error));
  // This name is well formed, so the failure comes from the file, and the message gives its path
  // with the extension.
  EXPECT_NE(error.find("ui/missing.json"), std::string::npos) << error;
  // The four failed loads have left the library as it was, with ui/fire alone.
  EXPECT_EQ(library.Sprites().size(), 1u);
}

// The game's sprites: every file reads, the names the interface uses are there, and all of
// them fit the interface atlas together.
TEST(GameSprites, EveryFileReadsAndAllFitTheAtlas) {
  engine::LogCapture log;
  engine::SpriteLibrary library;
  // The number of refused files, so 0 means that each sprite file was read.
  EXPECT_EQ(library.LoadFolder(BACKLINE_CONTENT_DIR "/sprites"), 0);
  // The message is built only when the check fails, that is when there is at least one line, so
  // front() is not called on an empty list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
  for (const char* name : {"ui/fire",      "ui/reload",          "ui/cycle_left",    "ui/cycle_right",
                           "ui/crosshair", "ui/joystick_circle", "ui/joystick_knob", "ui/settings",
                           "ui/panel",     "ui/button",          "ui/play_again",    "ui/home",
                           "ui/double",    "ui/video",           "ui/close",         "ui/skull",
                           "ui/lock",      "ui/pause",           "icons/Revolver_",  "icons/M1911_",
                           "icons/P90_",   "icons/MachineGun2_", "icons/Deagle_",    "icons/Uzi_",
                           "icons/RPK_",   "icons/RPG",          "icons/Minigun"})
    EXPECT_NE(library.Find(name), nullptr) << name;
  // Panels and buttons are drawn stretched: their corners keep their size.
  for (const char* name : {"ui/panel", "ui/button"})
    if (const VectorSprite* s = library.Find(name)) {
      // Looked up under an if because a missing name above is only an EXPECT, after which the test
      // goes on; a null pointer must not be followed here.
      EXPECT_GT(s->borderInset, 0) << name;
    }

  engine::FontAtlas atlas;
  std::string error;
  // The result is ignored on purpose: the sprites are placed around the font's block, and their
  // fit is what is tested.
  atlas.Load(engine::kDefaultFontPath, error);  // with or without the font, the sprites must fit
  // AddSprites returns how many it placed, so equality with the library's size means none was left
  // out. A new sprite file, or a higher resolution in an old one, can make this fail for lack of
  // room.
  EXPECT_EQ(atlas.AddSprites(library), static_cast<int>(library.Sprites().size()));
  EXPECT_LE(atlas.Width(), engine::kMaxAtlasSize);
  EXPECT_LE(atlas.Height(), engine::kMaxAtlasSize);
}

}  // namespace
