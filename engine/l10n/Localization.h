#pragma once
// The localization service: the available locales in a fixed order, one set of string tables
// per locale, the selected locale, and lookups of localized string references.
//
// Data (in LocalizationConfig::folder, normally content/l10n):
//   locales.json   {"locales": [{"code": "en", "name": "English"}, ...]}   (list order is kept)
//   <code>.json    {"<table>": {"<key>": "<text>", ...}, ...}              (one file per locale)
//
// Initialize() reads the files and hands back an operation that is done at the start of the
// next frame (OnFrameBegin), so a routine can `co_await WaitFor(op)`. Until then there is no
// selected locale and lookups give the key. At completion the selected locale becomes the one
// chosen before (SetSelectedLocale while loading), else the system language if a locale
// matches it, else the first locale. Texts follow through the change listeners.
//
// Install (the service must outlive the engine's objects, so make it before the Engine):
//   Localization l10n(config);  Engine engine;
//   engine.SetService<Localization>(&l10n); engine.AddSystem(&l10n); l10n.Initialize();

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"  // Engine.h needs it complete
#include "engine/l10n/LocalizedString.h"

namespace engine {

struct Locale {
  std::string code;  // "en", "fr", "pt-BR"
  std::string name;  // shown to the player: "English", "Français"
};

struct LocalizationConfig {
  std::string folder;           // holds locales.json and the tables
  std::string systemLanguage;   // when set, used instead of the environment ("fr", "fr_FR.UTF-8")
  bool readEnvironment = true;  // LC_ALL, then LC_MESSAGES, then LANG, when systemLanguage is empty
};

// Runner flag --system-language TAG ("fr", "pt_BR.UTF-8"): stands in for the environment.
bool ParseSystemLanguage(std::string_view text, LocalizationConfig& config, std::string& error);

class Localization : public System {
 public:
  explicit Localization(LocalizationConfig config);
  ~Localization() override;
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  int Order() const override { return -900; }
  void OnFrameBegin(Engine& engine) override;

  // Starts loading once; later calls give the same operation.
  std::shared_ptr<AsyncOperation> Initialize();
  // The operation of Initialize(), starting it if needed.
  std::shared_ptr<AsyncOperation> InitializationOperation() { return Initialize(); }
  bool IsReady() const { return operation_ && operation_->isDone; }
  // Every problem the load met (one line each), empty when all files were good.
  const std::vector<std::string>& Errors() const { return errors_; }

  const std::vector<Locale>& AvailableLocales() const { return locales_; }
  // -1 when no locale is selected (before the load completes, or with no locales at all).
  int SelectedIndex() const { return selected_; }
  const Locale* SelectedLocale() const;
  // Selects a locale of the list; false (and an error line) for an unknown code or index.
  // Before the load completes the choice is kept and applied at completion.
  bool SetSelectedLocale(std::string_view code);
  bool SetSelectedIndex(int index);
  bool SetSelectedLocale(const Locale& locale) { return SetSelectedLocale(locale.code); }

  // The text of a reference in the selected locale. A missing table or key gives the key and
  // one warning per locale and key; the empty reference gives "". The text given lives as long
  // as the service, or, for a missing key, as long as `reference`.
  const std::string& Get(const LocalizedString& reference);
  bool Has(const LocalizedString& reference) const;

  // How a LocalizedText without its own output reaches a text element it does not know (the
  // interface's Text): write `text` into the object's element and answer true, or false when
  // it has none. Installed by whoever joins the two libraries.
  using TextWriter = std::function<bool(SceneObject& object, const std::string& text)>;
  void SetTextWriter(TextWriter writer) { textWriter_ = std::move(writer); }
  const TextWriter& GetTextWriter() const { return textWriter_; }

  // Called after the selected locale has changed (also when the load completes).
  int AddChangeListener(std::function<void()> listener);
  void RemoveChangeListener(int id);

  // The index of the locale matching a language tag ("fr_FR.UTF-8", "pt-BR", "de"): the
  // exact code first, then by the language part alone; -1 when none matches.
  int MatchLocale(std::string_view language) const;
  // LC_ALL, LC_MESSAGES or LANG, the first that is set and not "C" or "POSIX"; "" otherwise.
  static std::string LanguageFromEnvironment();

 private:
  using Table = std::map<std::string, std::string, std::less<>>;
  using Tables = std::map<std::string, Table, std::less<>>;

  void Load();
  bool LoadLocales(const std::string& path);
  void LoadTables(const std::string& path, Tables& out);
  void Select(int index);
  void NotifyChanged();

  Engine* engine_ = nullptr;  // known from the first frame on
  LocalizationConfig config_;
  std::shared_ptr<AsyncOperation> operation_;
  std::int64_t requestFrame_ = 0;
  std::vector<std::string> errors_;
  std::vector<Locale> locales_;
  std::vector<Tables> tables_;  // one per locale, same order
  int selected_ = -1;
  std::string chosenCode_;  // chosen before the load completed
  std::set<std::string, std::less<>> warned_;
  TextWriter textWriter_;
  struct Listener {
    int id;
    std::function<void()> call;
  };
  std::vector<Listener> listeners_;
  int nextListenerId_ = 1;
  static const std::string kEmpty;
};

}  // namespace engine
