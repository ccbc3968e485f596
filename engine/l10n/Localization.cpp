/*
 * Reads the locale list and each locale's string tables, chooses a locale and answers text lookups
 * in it. Initialize reads all files at once, but a later OnFrameBegin finishes the operation,
 * picks the index and hands it to Select, which tells the listeners. locales_ and tables_ run in
 * parallel, so selected_ indexes both. A locale chosen before completion waits in chosenCode_.
 * LocaleSubscription, at the end, ties one listener to the life of the object holding it.
 */
#include "engine/l10n/Localization.h"

#include "engine/core/Files.h"
#include "engine/core/JsonReader.h"
#include "engine/l10n/LocaleSubscription.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Value.h"

namespace engine {

const std::string Localization::kEmpty;

namespace {

bool ReadFile(const std::string& path, std::string& text) {
  std::string ignored;
  return ReadTextFile(path, text, ignored);
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// "fr_FR.UTF-8@euro" -> "fr-fr"; lower case, '_' as '-', without encoding and modifier.
std::string NormaliseTag(std::string_view tag) {
  // find gives npos, the largest size_t, for a missing character, so the minimum is the earlier of
  // the two marks, or npos for the whole tag. In "fr_FR.UTF-8@euro" the '.' is at 5 and the '@' at
  // 11, so five characters stay.
  size_t end = std::min(tag.find('.'), tag.find('@'));
  std::string out(tag.substr(0, end));
  // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : out) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Checks the characters alone; whether a locale matches the tag shows later, in OnFrameBegin. On
// failure `config` keeps its old value.
bool ParseSystemLanguage(std::string_view text, LocalizationConfig& config, std::string& error) {
  bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '@';
  });
  if (!plain) {
    error = "--system-language: " + Quoted(text) + " is not a language tag such as fr or pt_BR.UTF-8";
    return false;
  }
  config.systemLanguage = std::string(text);
  return true;
}

Localization::Localization(LocalizationConfig config) : config_(std::move(config)) {}

Localization::~Localization() = default;

std::shared_ptr<AsyncOperation> Localization::Initialize() {
  if (operation_) return operation_;
  operation_ = std::make_shared<AsyncOperation>();
  // Done in the first frame after this one; before any frame has run, that is frame 1.
  requestFrame_ = engine_ != nullptr ? engine_->GetTime().frameCount : 0;
  // The files are read before this returns, so SetSelectedLocale can already refuse unknown codes
  // while the operation is still open.
  Load();
  operation_->progress = 0.5f;
  return operation_;
}

void Localization::OnFrameBegin(Engine& engine) {
  engine_ = &engine;
  // A request made in frame 7 stays open while frameCount is 7 and completes at 8.
  if (!operation_ || operation_->isDone || engine.GetTime().frameCount <= requestFrame_) return;
  int index = -1;
  if (!chosenCode_.empty()) {
    // A code stored before the list was loaded has not been checked yet. MatchLocale is looser
    // than SetSelectedLocale: a stored "pt-BR" settles for "pt" here if the list has no closer
    // entry.
    index = MatchLocale(chosenCode_);
    if (index < 0) Log::Main().Error("l10n: no locale " + Quoted(chosenCode_) + " to select");
  }
  if (index < 0) {
    std::string language = config_.systemLanguage;
    if (language.empty() && config_.readEnvironment) language = LanguageFromEnvironment();
    if (!language.empty()) index = MatchLocale(language);
  }
  // With an empty list the index stays -1, and the operation still completes, so routines waiting
  // for it go on.
  if (index < 0 && !locales_.empty()) index = 0;
  chosenCode_.clear();
  operation_->progress = 1;
  // Must come before Select: the listeners it calls refresh their texts, and those refreshes
  // return early while IsReady() is false.
  operation_->isDone = true;
  Select(index);
}

void Localization::Load() {
  if (config_.folder.empty()) {
    errors_.push_back("l10n: no localization folder is set");
    Log::Main().Error(errors_.back());
    return;
  }
  if (!LoadLocales(config_.folder + "/locales.json")) return;
  // Sized before reading, so a locale whose file fails still has its (empty) slot and the indices
  // keep matching locales_.
  tables_.resize(locales_.size());
  for (size_t i = 0; i < locales_.size(); ++i)
    LoadTables(config_.folder + "/" + locales_[i].code + ".json", tables_[i]);
}

bool Localization::LoadLocales(const std::string& path) {
  std::string error;
  // Reads `error` by reference, so the message must be set before the call. Clearing the list
  // drops the locales read before the bad entry.
  auto fail = [&] {
    errors_.push_back("l10n: " + error);
    Log::Main().Error(errors_.back());
    locales_.clear();
    return false;
  };
  std::string text;
  Value root;
  if (!ReadFile(path, text)) {
    error = path + ": cannot be read";
    return fail();
  }
  if (!JsonReader::Parse(text, path, root, error)) return fail();
  JsonReader r(root, path, error);
  if (!root.IsMap() || !r["locales"].Has() || !r["locales"].Ref().IsList()) {
    r.Fail("expects {\"locales\": [{\"code\": ..., \"name\": ...}, ...]}");
    return fail();
  }
  const bool read = r["locales"].EachItem([&](const JsonReader& at) {
    std::string c, name;
    if (!at.Keys({"code", "name"}, "a locale") || !at["code"].Text(c) || !at["name"].Text(name)) return false;
    // Load builds a file name from the code; this set leaves out '/' and '.'.
    bool plain = std::all_of(c.begin(), c.end(), [](char ch) {
      return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_';
    });
    if (!plain) return at.Fail("code " + Quoted(c) + " may hold only letters, digits, '-' and '_'");
    // Compared in normalised form, as the lookups do: "pt_BR" after "pt-br" is a duplicate,
    // because a search by code would stop at the first of them.
    for (const Locale& earlier : locales_)
      if (NormaliseTag(earlier.code) == NormaliseTag(c))
        return at.Fail("code " + Quoted(c) + " is listed twice");
    locales_.push_back({c, name});
    return true;
  });
  if (!read) return fail();
  if (locales_.empty()) {
    r.Fail("lists no locale");
    return fail();
  }
  return true;
}

void Localization::LoadTables(const std::string& path, Tables& out) {
  std::string error;
  // A bad table file empties this locale's tables but keeps the locale selectable; its lookups
  // then give keys.
  auto fail = [&] {
    errors_.push_back("l10n: " + error);
    Log::Main().Error(errors_.back());
    out.clear();
  };
  std::string text;
  Value root;
  if (!ReadFile(path, text)) {
    error = path + ": cannot be read";
    return fail();
  }
  if (!JsonReader::Parse(text, path, root, error)) return fail();
  JsonReader r(root, path, error);
  if (!root.IsMap()) {
    r.Fail("expects {\"<table>\": {\"<key>\": \"<text>\"}}, not " + JsonReader::Describe(root));
    return fail();
  }
  const bool read = r.EachKey([&](const std::string& tableName, const JsonReader& entries) {
    if (!entries.Ref().IsMap())
      return entries.Fail("expects a map of key to text, not " + JsonReader::Describe(entries.Ref()));
    Table& table = out[tableName];
    // table[key] creates the entry before the value is read, so a failed read leaves one behind
    // until fail() clears everything.
    return entries.EachKey(
        [&](const std::string& key, const JsonReader& value) { return value.Read(table[key]); });
  });
  if (!read) fail();
}

const Locale* Localization::SelectedLocale() const {
  return selected_ >= 0 ? &locales_[static_cast<size_t>(selected_)] : nullptr;
}

// Ignores case and takes '_' for '-', but does not fall back to the language part: "pt_br" finds
// "pt-BR", "pt" does not.
bool Localization::SetSelectedLocale(std::string_view code) {
  int index = -1;
  for (size_t i = 0; i < locales_.size() && index < 0; ++i)
    if (NormaliseTag(locales_[i].code) == NormaliseTag(code)) index = static_cast<int>(i);
  // An unknown code can be judged once the list has entries or the load is complete; before that
  // it is accepted and kept.
  bool loaded = !locales_.empty() || IsReady();
  if (index < 0 && loaded) {
    Log::Main().Error("l10n: no locale " + Quoted(code) + " to select");
    return false;
  }
  if (!IsReady()) {
    chosenCode_ = std::string(code);  // applied (and checked, if nothing was loaded yet) at completion
    return true;
  }
  // The index is valid here: being ready makes `loaded` true, so an unknown code has already
  // returned.
  Select(index);
  return true;
}

// Goes through the code so that a choice made before completion is kept in the same way. Codes are
// unique after normalising, so the search lands on this same index.
bool Localization::SetSelectedIndex(int index) {
  if (index < 0 || static_cast<size_t>(index) >= locales_.size()) {
    Log::Main().Error("l10n: locale index " + std::to_string(index) + " is outside the " +
                      std::to_string(locales_.size()) + " available locales");
    return false;
  }
  return SetSelectedLocale(locales_[static_cast<size_t>(index)].code);
}

void Localization::Select(int index) {
  // Choosing the current locale again calls no listener; neither does a load that ends without
  // locales, since -1 is also the starting value.
  if (index == selected_) return;
  selected_ = index;
  NotifyChanged();
}

// A listener that selects another locale starts a nested round. The outer round then continues, so
// later listeners can be called twice, both times with the newer locale in place.
void Localization::NotifyChanged() {
  // Listeners may add or remove listeners (a text that hides another object): call those
  // registered now, each only while it is still registered. Runs only on a change of locale.
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (const Listener& l : listeners_) ids.push_back(l.id);
  for (int id : ids) {
    auto it =
        std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners_.end()) continue;
    std::function<void()> call = it->call;  // the list may move while it runs
    call();
  }
}

const std::string& Localization::Get(const LocalizedString& reference) {
  if (reference.IsEmpty()) return kEmpty;
  // Without a selected locale the key is returned with no warning, as no text can be called
  // missing yet.
  if (selected_ < 0) return reference.key;
  const Tables& tables = tables_[static_cast<size_t>(selected_)];
  if (auto t = tables.find(reference.table); t != tables.end())
    if (auto e = t->second.find(reference.key); e != t->second.end()) return e->second;
  const std::string& code = locales_[static_cast<size_t>(selected_)].code;
  std::string id = code + "|" + reference.table + "|" + reference.key;
  // insert reports true the first time an id is seen, so "fr|Game|replenish_ammo" warns once
  // however often it is drawn, and again under another locale.
  if (warned_.insert(std::move(id)).second)
    Log::Main().Warning("l10n: no text for " + Quoted(reference.ToText()) + " in locale " + Quoted(code) +
                        "; showing the key");
  return reference.key;
}

// Unlike Get, this logs nothing, so it can probe for optional texts.
bool Localization::Has(const LocalizedString& reference) const {
  if (selected_ < 0) return false;
  const Tables& tables = tables_[static_cast<size_t>(selected_)];
  auto t = tables.find(reference.table);
  return t != tables.end() && t->second.find(reference.key) != t->second.end();
}

int Localization::AddChangeListener(std::function<void()> listener) {
  // Ids start at 1, which leaves 0 free to mean "not subscribed" in LocaleSubscription.
  int id = nextListenerId_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void Localization::RemoveChangeListener(int id) {
  listeners_.erase(
      std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
      listeners_.end());
}

// Each pass covers the whole list before a looser one starts. With "pt-PT" and "pt" listed,
// "pt_BR.UTF-8" becomes "pt-br", has no exact match, and then takes "pt" at index 1 rather than
// "pt-PT" at 0.
int Localization::MatchLocale(std::string_view language) const {
  std::string wanted = NormaliseTag(language);
  if (wanted.empty()) return -1;
  for (size_t i = 0; i < locales_.size(); ++i)
    if (NormaliseTag(locales_[i].code) == wanted) return static_cast<int>(i);
  // Then the language alone: "pt-br" finds "pt", and failing that "pt" finds "pt-PT".
  std::string base = wanted.substr(0, wanted.find('-'));
  for (size_t i = 0; i < locales_.size(); ++i)
    if (NormaliseTag(locales_[i].code) == base) return static_cast<int>(i);
  for (size_t i = 0; i < locales_.size(); ++i) {
    std::string code = NormaliseTag(locales_[i].code);
    if (code.substr(0, code.find('-')) == base) return static_cast<int>(i);
  }
  return -1;
}

std::string Localization::LanguageFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string_view v(value);
    // The first non-empty variable decides: LC_ALL=C ends the search with no language even when
    // LANG is fr_FR.UTF-8.
    if (v == "C" || v == "POSIX" || v.starts_with("C.")) return {};
    return std::string(v);
  }
  return {};
}

// Does not call `onChange` itself, so a caller that needs the current text must refresh once on
// its own.
void LocaleSubscription::Listen(Localization* localization, std::function<void()> onChange) {
  if (localization == nullptr || id_ != 0) return;
  localization_ = localization;
  id_ = localization->AddChangeListener(std::move(onChange));
}

void LocaleSubscription::Stop() {
  if (localization_ != nullptr && id_ != 0) localization_->RemoveChangeListener(id_);
  // Resetting the id makes a repeated Stop harmless and lets Listen subscribe again.
  id_ = 0;
}

}  // namespace engine
