/*
 * Runs the localization service inside a real engine and checks what reaches the texts and lists
 * bound to it. A request to initialise is completed by the next engine frame; after that, bound
 * components are written once and again at each change of locale, while inactive ones catch up
 * when they are enabled. Missing keys show the key itself with one warning per locale. Other tests
 * write broken data folders, read references through the component registry, and compare the
 * shipped tables key by key.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/Localization.h"
#include "engine/l10n/LocalizedOptions.h"
#include "engine/l10n/LocalizedText.h"
#include "engine/l10n/OptionsTarget.h"
#include "engine/l10n/TextTarget.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(BACKLINE_TEST_DATA_DIR) + "/l10n";

// With readEnvironment off, the language comes only from the argument, so the results do not
// depend on the settings of the machine the tests run on.
LocalizationConfig TestConfig(std::string folder = kData, std::string systemLanguage = "en") {
  LocalizationConfig config;
  config.folder = std::move(folder);
  config.systemLanguage = std::move(systemLanguage);
  config.readEnvironment = false;
  return config;
}

// The service must outlive the engine's objects, so it is declared first.
struct Installed {
  // The service is installed twice because it has two roles: as a service the components can find
  // it, and as a system it gets the frame in which the initialisation completes.
  explicit Installed(LocalizationConfig config) : l10n(std::move(config)) {
    engine.SetService<Localization>(&l10n);
    engine.AddSystem(&l10n);
  }
  // Brings the service to the state most tests start from: the request, then the one frame that
  // completes it. Texts bound earlier are written during that frame. A failed ASSERT leaves this
  // helper only, not the test that called it.
  void Ready() {
    l10n.Initialize();
    engine.Frame(1 / 60.f);
    ASSERT_TRUE(l10n.IsReady());
  }
  Localization l10n;
  Engine engine;
};

class Waiter : public Component {
 public:
  // Has to be set before the routine starts, since Wait hands it over at its first step.
  std::shared_ptr<AsyncOperation> operation;
  // -1 stands for not resumed yet; frame numbers start above it.
  std::int64_t resumedFrame = -1;
  Routine Wait() {
    co_await WaitFor(operation);
    resumedFrame = GetEngine().GetTime().frameCount;
  }
};
BACKLINE_COMPONENT(Waiter) {}

// A stand-in for the interface's text element.
class FakeText : public Component, public TextTarget {
 public:
  // The starting text is one that no table holds, so a test can tell an untouched element from a
  // written one.
  std::string text = "as authored";
  void ShowLocalizedText(const std::string& shown) override { text = shown; }
};
BACKLINE_COMPONENT(FakeText) {}

// The request comes after frame 1, so the operation completes in frame 2. Until then there is no
// selected locale, and the waiting routine must resume in that same frame 2, not one later.
TEST(Localization, InitialisationIsDoneOneFrameAfterTheRequest) {
  Installed s(TestConfig());
  s.engine.Frame(1 / 60.f);  // frame 1 runs before anyone asks
  auto op = s.l10n.Initialize();
  EXPECT_EQ(s.l10n.Initialize(), op) << "a second request gives the same operation";
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(s.l10n.SelectedLocale(), nullptr);

  auto* waiter = s.engine.CreateObject("Waiter")->AddComponent<Waiter>();
  waiter->operation = op;
  waiter->StartRoutine("Wait", waiter->Wait());
  EXPECT_EQ(waiter->resumedFrame, -1);

  s.engine.Frame(1 / 60.f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(waiter->resumedFrame, 2) << "the routine resumes in the frame the operation completes";
  ASSERT_NE(s.l10n.SelectedLocale(), nullptr);
  EXPECT_TRUE(s.l10n.Errors().empty());
}

// The order is that of the list file and not alphabetical, since fr stands before de. It matters
// beyond display, because SetSelectedIndex counts by it: index 1 is French.
TEST(Localization, LocalesKeepTheirListedOrder) {
  Installed s(TestConfig());
  s.Ready();
  std::vector<std::string> codes;
  for (const Locale& l : s.l10n.AvailableLocales()) codes.push_back(l.code + ":" + l.name);
  EXPECT_EQ(codes, (std::vector<std::string>{"en:English", "fr:Français", "de:Deutsch",
                                             "pt-BR:Português (Brasil)"}));
}

// A choice is made between the request and the frame that completes it, so it is accepted before
// any locale is selected and then wins over the system language: system "fr" with choice "de" ends
// at de.
TEST(Localization, InitialSelectionIsTheChoiceThenTheSystemLanguageThenTheFirst) {
  struct Case {
    const char* systemLanguage;
    const char* chosenWhileLoading;  // "" for no choice
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"fr_FR.UTF-8", "", "fr"},     // environment form
      {"de", "", "de"},              // bare code
      {"pt_BR.UTF-8", "", "pt-BR"},  // region kept
      {"pt_PT", "", "pt-BR"},        // same language, other region
      {"fr_CA", "", "fr"},           // language alone
      {"ja_JP.UTF-8", "", "en"},     // no match: the first
      {"", "", "en"},                // none: the first
      {"fr", "de", "de"},            // a choice made while loading wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.systemLanguage) + " / " + c.chosenWhileLoading);
    Installed s(TestConfig(kData, c.systemLanguage));
    s.l10n.Initialize();
    // An empty string stands for no choice, and the selection is then left to the system language.
    if (*c.chosenWhileLoading != '\0') {
      EXPECT_TRUE(s.l10n.SetSelectedLocale(c.chosenWhileLoading));
    }
    s.engine.Frame(1 / 60.f);
    ASSERT_NE(s.l10n.SelectedLocale(), nullptr);
    EXPECT_EQ(s.l10n.SelectedLocale()->code, c.expected);
  }
}

TEST(Localization, SystemLanguageComesFromTheEnvironmentOrTheFlag) {
  // `set` keeps a variable that was empty apart from one that did not exist, so that each can be
  // put back as it was.
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // The value is copied into a string at once, because the pointer from getenv may not outlive
    // the later calls of setenv and unsetenv.
    const char* v = getenv(name);
    saved.push_back({name, v != nullptr ? v : "", v != nullptr});
  }
  // Sets all three variables on each call, with null for one that must not exist, so nothing from
  // the previous check or from the machine remains.
  auto set = [](const char* all, const char* messages, const char* lang) {
    for (auto [name, value] : {std::pair{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}}) {
      if (value == nullptr)
        unsetenv(name);
      else
        setenv(name, value, 1);
    }
  };
  set(nullptr, nullptr, "de_DE.UTF-8");
  // The order is LC_ALL, then LC_MESSAGES, then LANG: the first one that is set decides, even
  // when, as with C.UTF-8 below, it names no language.
  EXPECT_EQ(Localization::LanguageFromEnvironment(), "de_DE.UTF-8");
  set(nullptr, "fr_FR", "de_DE.UTF-8");
  EXPECT_EQ(Localization::LanguageFromEnvironment(), "fr_FR");
  set("C.UTF-8", "fr_FR", "de_DE.UTF-8");
  EXPECT_EQ(Localization::LanguageFromEnvironment(), "") << "LC_ALL=C means no language at all";
  // The environment belongs to the whole process, so it is put back for the tests that run after
  // this one.
  for (const Saved& s : saved)
    if (s.set)
      setenv(s.name, s.value.c_str(), 1);
    else
      unsetenv(s.name);

  // The runner's stand-in for the environment.
  LocalizationConfig config;
  std::string error;
  EXPECT_TRUE(ParseSystemLanguage("pt_BR.UTF-8", config, error));
  EXPECT_EQ(config.systemLanguage, "pt_BR.UTF-8");
  EXPECT_FALSE(ParseSystemLanguage("fr FR", config, error));
  EXPECT_EQ(error, "--system-language: \"fr FR\" is not a language tag such as fr or pt_BR.UTF-8");
  // An empty flag is refused, although an empty systemLanguage in the configuration is valid and
  // leads to the first locale.
  EXPECT_FALSE(ParseSystemLanguage("", config, error));
}

// Covers the ways a text can be reached: an output function, a text element on the same object,
// and the service's writer for elements the library does not know. An object with none of them
// gets a warning. All are bound before the service is ready, so the first write comes with the
// completing frame.
TEST(Localization, SwitchingTheLocaleUpdatesBoundTexts) {
  LogCapture log;
  Installed s(TestConfig());
  SceneObject* label = s.engine.CreateObject("Label");
  auto* hooked = label->AddComponent<LocalizedText>();
  std::vector<std::string> written;
  // Every write is kept, not just the last, so that repeated or needless writes show up in the
  // count.
  hooked->output = [&](const std::string& t) { written.push_back(t); };
  hooked->SetReference({"Game", "replenish_ammo"});
  SceneObject* other = s.engine.CreateObject("Other");
  auto* element = other->AddComponent<FakeText>();
  other->AddComponent<LocalizedText>()->SetReference({"Game", "unlock_weapon"});
  // An element the library does not know, reached through the service's writer.
  std::string joined = "as authored";
  // The writer returns whether it handled the object. It turns "Nowhere" down, which leaves that
  // text without a target and leads to the warning counted below.
  s.l10n.SetTextWriter([&](SceneObject& o, const std::string& t) {
    if (o.Name() != "Joined") return false;
    joined = t;
    return true;
  });
  s.engine.CreateObject("Joined")->AddComponent<LocalizedText>()->SetReference({"Game", "replenish_ammo"});
  s.engine.CreateObject("Nowhere")->AddComponent<LocalizedText>()->SetReference({"Game", "replenish_ammo"});
  EXPECT_TRUE(written.empty()) << "nothing is written before the service is ready";
  EXPECT_EQ(element->text, "as authored");
  EXPECT_EQ(joined, "as authored");

  s.Ready();
  EXPECT_EQ(written, (std::vector<std::string>{"Replenish ammo"}));
  EXPECT_EQ(element->text, "Unlock new gun");
  EXPECT_EQ(joined, "Replenish ammo");

  ASSERT_TRUE(s.l10n.SetSelectedIndex(1));
  EXPECT_EQ(written.back(), "Recharger les munitions");
  EXPECT_EQ(element->text, "Débloquer une arme");
  EXPECT_EQ(joined, "Recharger les munitions");
  // By now the text on Nowhere has come up for English and for French, yet the warning was logged
  // once.
  EXPECT_EQ(log.Count(LogLevel::Warning, "LocalizedText on Nowhere: no text element"), 1);

  // An inactive text does not follow, and catches up when it is shown again.
  other->SetActive(false);
  ASSERT_TRUE(s.l10n.SetSelectedLocale("de"));
  // While the object is inactive the element keeps its French text, although the selected locale
  // is already German.
  EXPECT_EQ(element->text, "Débloquer une arme");
  other->SetActive(true);
  EXPECT_EQ(element->text, "Neue Waffe freischalten");

  // A new reference shows at once.
  hooked->SetReference({"Game", "unlock_weapon"});
  EXPECT_EQ(written.back(), "Neue Waffe freischalten");
  // Four writes so far: the first reference in English, French and German, then the new reference
  // in German.
  EXPECT_EQ(written.size(), 4u);

  // Selecting the locale already selected changes nothing; unknown ones are refused.
  EXPECT_TRUE(s.l10n.SetSelectedLocale("de"));
  EXPECT_EQ(written.size(), 4u);
  EXPECT_FALSE(s.l10n.SetSelectedLocale("xx"));
  // There are four locales, so index 4 is the first one out of range.
  EXPECT_FALSE(s.l10n.SetSelectedIndex(4));
  EXPECT_EQ(s.l10n.SelectedLocale()->code, "de");
  // One error for each of the two refused selections; selecting the current locale again logs
  // none.
  EXPECT_EQ(log.Count(LogLevel::Error, "l10n:"), 2);
}

// A stand-in for the interface's dropdown: its entries and how often they were written.
class FakeList : public Component, public OptionsTarget {
 public:
  std::vector<std::string> options{"as", "authored"};
  // Counts whole lists, not entries, so a list that is filled entry by entry or written twice can
  // be told apart from a single write.
  int writes = 0;
  void ShowLocalizedOptions(std::vector<std::string> shown) override {
    options = std::move(shown);
    ++writes;
  }
};
BACKLINE_COMPONENT(FakeList) {}

// The references stand in the opposite order to that of the entries' usual use, with the unlock
// text first, and the shown options must keep it: an option's index is its place in `references`.
TEST(Localization, LocalizedOptionsFollowTheLocaleInTheListsOrder) {
  LogCapture log;
  Installed s(TestConfig());
  SceneObject* box = s.engine.CreateObject("Box");
  auto* list = box->AddComponent<FakeList>();
  auto* entries = box->AddComponent<LocalizedOptions>();
  entries->references = {{"Game", "unlock_weapon"}, {"Game", "replenish_ammo"}};
  // An object with the component but without a list. It must give one warning in all, not one for
  // every change of locale below.
  s.engine.CreateObject("Bare")->AddComponent<LocalizedOptions>();
  EXPECT_EQ(list->options, (std::vector<std::string>{"as", "authored"}))
      << "nothing before the service is ready";

  s.Ready();
  EXPECT_EQ(list->options, (std::vector<std::string>{"Unlock new gun", "Replenish ammo"}));
  ASSERT_TRUE(s.l10n.SetSelectedLocale("fr"));
  EXPECT_EQ(list->options, (std::vector<std::string>{"Débloquer une arme", "Recharger les munitions"}));

  // A hidden list catches up when it is shown again, in one write.
  box->SetActive(false);
  ASSERT_TRUE(s.l10n.SetSelectedLocale("de"));
  EXPECT_EQ(list->options[0], "Débloquer une arme");
  // The count is taken while the box is hidden, so the difference of 1 belongs to showing it again
  // and not to the change of locale.
  const int before = list->writes;
  box->SetActive(true);
  EXPECT_EQ(list->options, (std::vector<std::string>{"Neue Waffe freischalten", "Munition auffüllen"}));
  EXPECT_EQ(list->writes, before + 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "LocalizedOptions on Bare: no list control"), 1);
}

// The fallback is the key without its table. The warning is given once for each reference and
// locale: the bound text, its refresh and the direct Get all ask for the same missing key, and one
// line is logged.
TEST(Localization, MissingKeyShowsTheKeyWithOneWarning) {
  LogCapture log;
  Installed s(TestConfig());
  s.Ready();
  auto* text = s.engine.CreateObject("Label")->AddComponent<LocalizedText>();
  std::string shown;
  text->output = [&](const std::string& t) { shown = t; };
  text->SetReference({"Game", "not_translated"});
  EXPECT_EQ(shown, "not_translated");
  text->Refresh();
  EXPECT_EQ(s.l10n.Get({"Game", "not_translated"}), "not_translated");
  // A table that does not exist is handled like a missing key, with the key shown and a warning of
  // its own.
  EXPECT_EQ(s.l10n.Get({"NoSuchTable", "play"}), "play");
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Game/not_translated\" in locale \"en\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"NoSuchTable/play\""), 1);

  // A key present in one locale only: the others show the key, and say so once each.
  EXPECT_EQ(s.l10n.Get({"Game", "only_english"}), "English only");
  // The switch refreshes the bound text, which looks its key up in French. That is where the
  // French warning for not_translated, counted below, comes from.
  s.l10n.SetSelectedLocale("fr");
  EXPECT_EQ(text->ShownText(), "not_translated");
  EXPECT_EQ(s.l10n.Get({"Game", "only_english"}), "only_english");
  EXPECT_EQ(s.l10n.Get({"Game", "only_english"}), "only_english");
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Game/only_english\" in locale \"fr\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Game/not_translated\" in locale \"fr\""), 1);
}

// Without the service the component reports one error and writes nothing, so the element keeps its
// authored text instead of being blanked or showing a key.
TEST(Localization, LocalizedTextWithoutTheServiceStaysAsItIs) {
  LogCapture log;
  Engine engine;
  SceneObject* label = engine.CreateObject("Label");
  auto* element = label->AddComponent<FakeText>();
  label->AddComponent<LocalizedText>()->SetReference({"Game", "play"});
  engine.Frame(1 / 60.f);
  EXPECT_EQ(element->text, "as authored");
  EXPECT_EQ(log.Count(LogLevel::Error, "no localization service"), 1);
}

// Folders of broken data, written fresh for each case.
class BrokenData : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "l10n-XXXXXX").string();
    // mkdtemp replaces the X's in the string it is given, so it needs the writable data of
    // `pattern`, which afterwards holds the name of the new folder.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before a test loads it.
    std::ofstream(folder_ + "/" + name) << text;
  }
  std::string folder_;
};

// The file stays listed as a locale although its table cannot be used. French can therefore still
// be selected, and then shows keys, while English is not affected.
TEST_F(BrokenData, ABrokenTableIsAnErrorNamingTheFileAndTheOthersStillWork) {
  struct Case {
    const char* table;
    std::vector<std::string> fragments;  // all in one error line
  };
  const std::vector<Case> cases = {
      {"{\"Game\": {\"play\": \"Jouer\",}}", {"fr.json", "parse error", "line 1"}},
      {"{\"Game\": {\"play\": 3}}", {"fr.json: Game.play: expects a string, not 3"}},
      {"{\"Game\": [\"Jouer\"]}", {"fr.json: Game: expects a map of key to text, not a list"}},
      {"[]", {"fr.json", "expects {"}},
      {"", {"fr.json", "parse error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    LogCapture log;
    Write("locales.json",
          R"({"locales": [{"code": "en", "name": "English"}, {"code": "fr", "name": "Français"}]})");
    Write("en.json", R"({"Game": {"play": "Play"}})");
    // Only this file changes between the cases; it is written before the service is asked to
    // initialise, because that is when the tables are read.
    Write("fr.json", c.table);
    Installed s(TestConfig(folder_));
    s.Ready();
    // Exactly one error for each broken file. The ASSERT also protects the reads of Errors()[0]
    // below.
    ASSERT_EQ(s.l10n.Errors().size(), 1u);
    for (const std::string& f : c.fragments)
      EXPECT_NE(s.l10n.Errors()[0].find(f), std::string::npos) << s.l10n.Errors()[0];
    EXPECT_EQ(log.Count(LogLevel::Error, "fr.json"), 1);
    EXPECT_EQ(s.l10n.Get({"Game", "play"}), "Play");
    s.l10n.SetSelectedLocale("fr");
    EXPECT_EQ(s.l10n.Get({"Game", "play"}), "play") << "a broken table shows keys";
  }
}

// A list that fails at any point counts as a whole: even with a usable first entry no locale is
// kept. The initialisation still completes, so code waiting for it does not hang, and each lookup
// then gives the key.
TEST_F(BrokenData, ABrokenLocaleListLeavesNoLocalesAndStillCompletes) {
  struct Case {
    const char* list;  // nullptr: no file
    const char* fragment;
  };
  // "EN" after "en" is refused as a duplicate, so codes are compared without regard to case. The
  // characters of a code are limited because the code becomes part of a file name, as in en.json.
  const std::vector<Case> cases = {
      {nullptr, "locales.json: cannot be read"},
      {"{\"locales\": {\"en\": \"English\"}}", "locales.json: expects {\"locales\": ["},
      {"{\"locales\": [{\"code\": \"en\"}]}", "locales.json: locales[0].name: is missing"},
      {"{\"locales\": [{\"code\": \"en\", \"name\": \"A\"}, {\"code\": \"EN\", \"name\": \"B\"}]}",
       "locales[1]: code \"EN\" is listed twice"},
      {"{\"locales\": [{\"code\": \"../x\", \"name\": \"A\"}]}", "locales[0]: code \"../x\" may hold only"},
      {"{\"locales\": []}", "lists no locale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    // Takes away the previous case's list, so that a case without one really finds no file.
    // Removing a file that is not there is no error.
    fs::remove(folder_ + "/locales.json");
    if (c.list != nullptr) Write("locales.json", c.list);
    LogCapture log;
    Installed s(TestConfig(folder_));
    s.Ready();
    ASSERT_EQ(s.l10n.Errors().size(), 1u);
    EXPECT_NE(s.l10n.Errors()[0].find(c.fragment), std::string::npos) << s.l10n.Errors()[0];
    EXPECT_TRUE(s.l10n.AvailableLocales().empty());
    EXPECT_EQ(s.l10n.SelectedLocale(), nullptr);
    EXPECT_EQ(s.l10n.Get({"Game", "play"}), "play");
  }
}

// Goes through the registry's field entry, the way written data reaches a component, instead of
// assigning the member directly. This covers the codec's checks and its messages.
TEST(LocalizedStringField, ReadsBothWrittenForms) {
  const ComponentType* type = Registry::Main().Find<LocalizedText>();
  ASSERT_NE(type, nullptr);
  const FieldInfo* field = type->FindField("reference");
  ASSERT_NE(field, nullptr);

  struct Case {
    const char* json;
    const char* expected;  // "table/key", or nullptr when refused
    const char* error;
  };
  // The short form is split at the first '/', so "Menu/a/b" is key "a/b" in table "Menu". null is
  // accepted and empties the reference, while a text without a table or without a key is refused.
  const std::vector<Case> cases = {
      {R"("Game/replenish_ammo")", "Game/replenish_ammo", ""},
      {R"({"table": "Game", "key": "replenish_ammo"})", "Game/replenish_ammo", ""},
      {R"("Menu/a/b")", "Menu/a/b", ""},  // the key may hold a '/'
      {"null", "", ""},
      {R"("replenish_ammo")", nullptr, "expects \"table/key\""},
      {R"("Game/")", nullptr, "expects \"table/key\""},
      {R"({"table": "Game"})", nullptr, "\"key\" is missing"},
      {R"({"table": "Game", "key": 3})", nullptr, "\"key\" expects a non-empty text"},
      {R"({"table": "Game", "name": "x"})", nullptr, "has no entry \"name\""},
      {"42", nullptr, "not an integer"},
  };
  LogCapture log;  // no service installed: only the field matters here
  Engine engine;
  auto* text = engine.CreateObject("Label")->AddComponent<LocalizedText>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Value v;
    std::string err;
    ASSERT_TRUE(ParseJson(c.json, v, err)) << err;
    // A known value is put in before each case. It shows that a refusal leaves the field untouched
    // and that an accepted null really clears it.
    text->reference = {"Old", "value"};
    NoReferences ctx;
    bool ok = field->write(*text, v, ctx, err);
    if (c.expected == nullptr) {
      EXPECT_FALSE(ok);
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
      EXPECT_EQ(text->reference.ToText(), "Old/value") << "a refused value leaves the field alone";
    } else {
      EXPECT_TRUE(ok) << err;
      EXPECT_EQ(text->reference.ToText(), c.expected);
      // Reading the field gives a value which, written into a fresh reference, must give an equal
      // one, so both directions of the codec have to agree. This includes the empty reference that
      // came from null.
      Value back = field->read(*text);
      LocalizedString again;
      ASSERT_TRUE(FieldCodec<LocalizedString>::Write(again, back, ctx, err)) << err;
      EXPECT_EQ(again, text->reference) << "what is read back writes the same reference";
    }
  }
}

// The shipped tables: every locale loads and translates every key the first locale has.
TEST(ShippedContent, EveryLocaleHasEveryKey) {
  LogCapture log;
  Installed s(TestConfig(std::string(BACKLINE_CONTENT_DIR) + "/l10n"));
  s.Ready();
  // The message is evaluated only when the check fails, and then there is at least one error, so
  // the [0] is never read from an empty list.
  EXPECT_TRUE(s.l10n.Errors().empty()) << s.l10n.Errors()[0];
  // With fewer than two locales the comparison further down would have nothing to go through and
  // would pass without testing anything.
  ASSERT_GE(s.l10n.AvailableLocales().size(), 2u);
  EXPECT_EQ(s.l10n.AvailableLocales()[0].code, "en");
  // References checked by name in every locale, English included. The later loop takes its keys
  // from the English file, so it could not notice a key that English itself lacks.
  const std::vector<LocalizedString> used = {
      {"Game", "unlock_weapon"}, {"Game", "unlock_weapon_placeholder"}, {"Game", "replenish_ammo"}};
  for (int i = 0; i < static_cast<int>(s.l10n.AvailableLocales().size()); ++i) {
    s.l10n.SetSelectedIndex(i);
    for (const LocalizedString& ref : used)
      EXPECT_TRUE(s.l10n.Has(ref)) << s.l10n.SelectedLocale()->code << " " << ref.ToText();
  }
  // Every key of English, read from its file, in every other locale.
  Value english;
  std::string err;
  std::ifstream in(std::string(BACKLINE_CONTENT_DIR) + "/l10n/en.json");
  // The extra parentheses around the first argument keep this from being read as the declaration
  // of a function.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(ParseJson(text, english, err)) << err;
  // Starts at 1 because locale 0 is English, checked above, and is the source of the keys.
  for (int i = 1; i < static_cast<int>(s.l10n.AvailableLocales().size()); ++i) {
    s.l10n.SetSelectedIndex(i);
    // Runs one way only: a key that another locale has and English lacks is not reported.
    for (const auto& [table, entries] : english.AsMap())
      for (const auto& [key, unused] : entries.AsMap())
        EXPECT_TRUE(s.l10n.Has({table, key}))
            << s.l10n.SelectedLocale()->code << " lacks " << table << "/" << key;
  }
  EXPECT_EQ(log.Count(LogLevel::Warning, "l10n:"), 0);
}

}  // namespace
}  // namespace engine
