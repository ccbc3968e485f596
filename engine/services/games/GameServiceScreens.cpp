/*
 * Compares the service's state with what is on show and rebuilds a whole screen when the two
 * differ. Sync decides which screen is wanted and hands it to Build, which copies the service's
 * rows and texts into new scene objects through the small builders Box, Label and ButtonOf.
 * Nothing is updated in place: a score that arrives while a screen is open appears the next time
 * that screen is built. Button handlers only call into the service, and a later Sync acts on the
 * changed state.
 */
#include "engine/services/games/GameServiceScreens.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/Localization.h"
#include "engine/services/games/LocalGameService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphics.h"

namespace engine {

namespace {

// The texts when the table lacks a key (or there is no localization).
struct Fallback {
  const char* key;
  const char* text;
};
// "{0}" in prompt_body is where Build puts the player's name; a translated text needs the same
// mark, or the name is left out.
constexpr Fallback kFallbacks[] = {
    {"prompt_title", "Sign in"},
    {"prompt_body", "Sign in to the game service as {0} to keep your best scores and earn achievements."},
    {"accept", "Sign in"},
    {"decline", "Not now"},
    {"close", "Close"},
    {"leaderboard_title", "Leaderboard"},
    {"leaderboard_empty", "No score yet: play a run!"},
    {"rank", "Rank"},
    {"score", "Score"},
    {"date", "Date"},
    {"achievements_title", "Achievements"},
    {"unlocked", "Unlocked"},
    {"no_date", "-"},
};

const Color kDim{0.02f, 0.03f, 0.05f, 0.78f};
const Color kPanel{0.11f, 0.13f, 0.17f, 0.98f};
const Color kRowEven{0.16f, 0.18f, 0.23f, 1};
const Color kRowOdd{0.13f, 0.15f, 0.19f, 1};
const Color kTitleColor{0.95f, 0.9f, 0.78f, 1};
const Color kTextColor{0.91f, 0.93f, 0.95f, 1};
const Color kDimText{0.65f, 0.69f, 0.75f, 1};
const Color kAccept{0.88f, 0.63f, 0.19f, 1};
const Color kQuiet{0.24f, 0.27f, 0.33f, 1};
const Color kBarBack{0.08f, 0.09f, 0.12f, 1};
const Color kBarFill{0.88f, 0.63f, 0.19f, 1};
const Color kUnlocked{0.45f, 0.82f, 0.45f, 1};

// Finds a text in four steps: the localization table, the caller's own text, kFallbacks, and last
// the key itself, so a key known nowhere shows up as its own name. With no localization service,
// or one not ready yet, the table is passed over.
class Texts {
 public:
  Texts(Engine& engine, std::string table)
      : l10n_(engine.Service<Localization>()), table_(std::move(table)) {}
  std::string Get(const std::string& key, const std::string& otherwise = {}) const {
    if (l10n_ != nullptr && l10n_->IsReady()) {
      LocalizedString ref{table_, key};
      if (l10n_->Has(ref)) return l10n_->Get(ref);
    }
    if (!otherwise.empty()) return otherwise;
    for (const Fallback& f : kFallbacks)
      if (key == f.key) return f.text;
    return key;
  }

 private:
  Localization* l10n_;
  std::string table_;
};

UiRect* Place(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size, Vec2 position) {
  auto* r = o.AddComponent<UiRect>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->pivot = pivot;
  r->sizeDelta = size;
  r->anchoredPosition = position;
  return r;
}

// With the default anchor and pivot the box hangs from the middle of the parent's top edge, so a
// negative y moves it down. It takes no touches itself.
SceneObject* Box(Engine& engine, SceneObject& parent, const std::string& name, Color color, Vec2 size,
                 Vec2 position, Vec2 anchor = {0.5f, 1}, Vec2 pivot = {0.5f, 1}) {
  SceneObject* o = engine.CreateObject(name, &parent);
  Place(*o, anchor, anchor, pivot, size, position);
  auto* image = o->AddComponent<Image>();
  image->color = color;
  image->raycastTarget = false;
  return o;
}

Text* Label(Engine& engine, SceneObject& parent, const std::string& name, const std::string& text,
            int fontSize, TextAlignment alignment, Color color, Vec2 size, Vec2 position,
            Vec2 anchor = {0.5f, 1}, Vec2 pivot = {0.5f, 1}) {
  SceneObject* o = engine.CreateObject(name, &parent);
  Place(*o, anchor, anchor, pivot, size, position);
  auto* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = alignment;
  t->color = color;
  t->raycastTarget = false;
  return t;
}

// The default anchor and pivot are the parent's bottom middle, so a positive y lifts the button.
// Its image keeps the default raycastTarget, unlike Box, because it has to receive the press.
SceneObject* ButtonOf(Engine& engine, SceneObject& parent, const std::string& name, const std::string& text,
                      Color color, Vec2 size, Vec2 position, std::function<void()> onClick,
                      Vec2 anchor = {0.5f, 0}, Vec2 pivot = {0.5f, 0}) {
  SceneObject* o = engine.CreateObject(name, &parent);
  Place(*o, anchor, anchor, pivot, size, position);
  o->AddComponent<Image>()->color = color;
  auto* button = o->AddComponent<Button>();
  button->pressedColor = {0.8f, 0.8f, 0.8f, 1};
  button->onClickListeners.Add(std::move(onClick));
  // The label starts with both anchors at {0, 0} and zero size; moving anchorMax to {1, 1}
  // afterwards stretches it over the button, whatever the button's size.
  Label(engine, *o, "Label", text, 40, TextAlignment::MiddleCenter, kTextColor, {0, 0}, {0, 0}, {0, 0},
        {0, 0})
      ->Object()
      .FindComponent<UiRect>()
      ->anchorMax = {1, 1};
  return o;
}

// Replaces the first occurrence only and returns the text unchanged when there is none.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  if (auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// Rounds down, so that 99.97 does not read as 100%: it becomes 999 tenths, then 99.9, and prints
// 99.9%. 40 prints 40%, without the decimal.
std::string Percent(double progress) {
  char text[16];
  // To a tenth, the tenth left out when it is 0: a total of 250000 points is 2.5 %.
  const double tenths = std::floor(progress * 10) / 10;
  if (tenths == std::floor(tenths))
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(tenths));
  else
    std::snprintf(text, sizeof text, "%.1f%%", tenths);
  return text;
}

}  // namespace

// Adds the offset first and then splits the sum as if it were UTC, so the machine's own time zone
// plays no part: 0 seconds with an offset of 60 gives "1970-01-01 01:00".
std::string ScoreDateText(std::int64_t secondsSince1970, int utcOffsetMinutes) {
  const std::time_t t = static_cast<std::time_t>(secondsSince1970 + std::int64_t{utcOffsetMinutes} * 60);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min);
  return text;
}

// Asks for the given moment, not for now, so a zone with summer time gives each date its own
// offset. tm_gmtoff is in seconds east of UTC: 7200 becomes 120, and -12600 becomes -210.
int LocalUtcOffsetMinutes(std::int64_t secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm tm{};
  localtime_r(&t, &tm);
  return static_cast<int>(tm.tm_gmtoff / 60);
}

// Suited to repeated calls: it returns early while the wanted screen, its root and the locale are
// unchanged. A root that is gone counts as a difference, and the screen is built again. With no
// screen wanted or shown, the locale is not compared.
void GameServiceScreens::Sync(Engine& engine, LocalGameService& service) {
  if (engine.Service<EventSystem>() == nullptr) return;
  Shown want = Shown::None;
  // A waiting prompt goes before an open screen, so if both are set only the prompt shows.
  if (service.PromptWaiting())
    want = Shown::Prompt;
  else if (service.OpenScreen() == LocalGameService::Screen::Leaderboards)
    want = Shown::Leaderboards;
  else if (service.OpenScreen() == LocalGameService::Screen::Achievements)
    want = Shown::Achievements;
  const auto* l10n = engine.Service<Localization>();
  // -1 stands for no localization service, and differs from the -2 that locale_ starts with.
  const int locale = l10n != nullptr ? l10n->SelectedIndex() : -1;
  SceneObject* root = root_.Get();
  if (want == shown_ && (want == Shown::None || (root != nullptr && locale == locale_))) return;
  if (root != nullptr) engine.Destroy(root);
  root_ = {};
  shown_ = want;
  locale_ = locale;
  if (want != Shown::None) Build(engine, service, want);
}

// Reads the service once, while building. root_ is set here, but shown_ and locale_ are set in
// Sync.
void GameServiceScreens::Build(Engine& engine, LocalGameService& service, Shown what) {
  const Texts texts(engine, service.Settings().l10nTable);
  SceneObject* root = engine.CreateObject(kRootName, nullptr, &engine.SurvivorScene());
  Place(*root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* canvas = root->AddComponent<Canvas>();
  canvas->referenceResolution = {1920, 1080};
  canvas->heightWeight = 0.5f;
  canvas->sortOrder = 1000;
  root->AddComponent<GraphicRaycaster>();
  root_ = Handle<SceneObject>(root);

  // A dimmed cover that takes every touch, so nothing below reacts while a screen shows.
  const char* name = what == Shown::Prompt         ? "Prompt"
                     : what == Shown::Leaderboards ? "Leaderboard"
                                                   : "Achievements";
  SceneObject* cover = engine.CreateObject(name, root);
  Place(*cover, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  cover->AddComponent<Image>()->color = kDim;

  // The handlers hold this plain pointer, so the service has to outlive the buttons.
  LocalGameService* games = &service;
  auto close = [games] { games->CloseScreen(); };

  if (what == Shown::Prompt) {
    SceneObject* panel =
        Box(engine, *cover, "Panel", kPanel, {1000, 560}, {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Label(engine, *panel, "Title", texts.Get("prompt_title"), 60, TextAlignment::MiddleCenter, kTitleColor,
          {900, 90}, {0, -40});
    Label(engine, *panel, "Body", Replace(texts.Get("prompt_body"), "{0}", service.PlayerName()), 38,
          TextAlignment::MiddleCenter, kTextColor, {860, 190}, {0, -140});
    ButtonOf(engine, *panel, "AcceptButton", texts.Get("accept"), kAccept, {400, 110}, {-220, 50},
             [games] { games->AnswerPrompt(SignInAnswer::Accept); });
    ButtonOf(engine, *panel, "DeclineButton", texts.Get("decline"), kQuiet, {400, 110}, {220, 50},
             [games] { games->AnswerPrompt(SignInAnswer::Decline); });
    // The corner button gives the same answer as DeclineButton, so closing the prompt still
    // answers it.
    ButtonOf(engine, *panel, "CloseButton", "X", kQuiet, {80, 80}, {-20, -20},
             [games] { games->AnswerPrompt(SignInAnswer::Decline); }, {1, 1}, {1, 1});
    return;
  }

  if (what == Shown::Leaderboards) {
    SceneObject* panel =
        Box(engine, *cover, "Panel", kPanel, {1240, 1000}, {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Label(engine, *panel, "Title", texts.Get("leaderboard_title"), 58, TextAlignment::MiddleCenter,
          kTitleColor, {1100, 80}, {0, -24});
    // board points into boards, so the vector has to live until the rows are built. Only the first
    // leaderboard is drawn; with none, the empty text shows.
    const std::vector<LeaderboardRow> boards = service.LeaderboardRows();
    const LeaderboardRow* board = boards.empty() ? nullptr : &boards.front();
    Label(engine, *panel, "Board", board != nullptr ? texts.Get(board->name, board->title) : std::string(),
          36, TextAlignment::MiddleCenter, kDimText, {1100, 56}, {0, -104});
    // Columns: rank, score, date and time.
    const float top = -180, rowHeight = 62;
    // In a row 1100 wide, rank covers x 40 to 200, score 220 to 520 and date 620 to 1060. Score
    // and date are placed by their right edges, so their last digits line up. The header uses the
    // same lambda, which keeps the titles above their columns.
    auto columns = [&](SceneObject& row, const std::string& rank, const std::string& score,
                       const std::string& date, Color color) {
      Label(engine, row, "Rank", rank, 36, TextAlignment::MiddleLeft, color, {160, rowHeight}, {40, 0},
            {0, 0.5f}, {0, 0.5f});
      Label(engine, row, "Score", score, 36, TextAlignment::MiddleRight, color, {300, rowHeight}, {520, 0},
            {0, 0.5f}, {1, 0.5f});
      Label(engine, row, "Date", date, 36, TextAlignment::MiddleRight, color, {440, rowHeight}, {-40, 0},
            {1, 0.5f}, {1, 0.5f});
    };
    SceneObject* header = engine.CreateObject("Header", panel);
    Place(*header, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {1100, rowHeight}, {0, top});
    columns(*header, texts.Get("rank"), texts.Get("score"), texts.Get("date"), kDimText);
    const std::vector<ScoreEntry> scores = board != nullptr ? board->top : std::vector<ScoreEntry>{};
    // Row i sits i + 1 row heights below the header's top: row 0 at -242, row 1 at -304. The tenth
    // row ends 858 below the panel's top and the close button begins at 864, so ten rows fit.
    for (size_t i = 0; i < scores.size(); ++i) {
      SceneObject* row = Box(engine, *panel, "Row" + std::to_string(i), i % 2 == 0 ? kRowEven : kRowOdd,
                             {1100, rowHeight - 4}, {0, top - rowHeight * static_cast<float>(i + 1)});
      // A fixed offset from the settings wins over the machine's. Without one the offset is taken
      // at the score's own time; the 0 for an undated score is not used, as its date text is
      // no_date.
      const int offset = service.Settings().utcOffsetMinutes.value_or(
          scores[i].at ? LocalUtcOffsetMinutes(*scores[i].at) : 0);
      columns(*row, std::to_string(i + 1), std::to_string(scores[i].score),
              scores[i].at ? ScoreDateText(*scores[i].at, offset) : texts.Get("no_date"), kTextColor);
    }
    if (scores.empty())
      Label(engine, *panel, "Empty", texts.Get("leaderboard_empty"), 40, TextAlignment::MiddleCenter,
            kDimText, {1100, 120}, {0, top - 2 * rowHeight});
    ButtonOf(engine, *panel, "CloseButton", texts.Get("close"), kQuiet, {360, 100}, {0, 36}, close);
    return;
  }

  SceneObject* panel = Box(engine, *cover, "Panel", kPanel, {1500, 1040}, {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f});
  Label(engine, *panel, "Title", texts.Get("achievements_title"), 58, TextAlignment::MiddleCenter,
        kTitleColor, {1400, 80}, {0, -20});
  const std::vector<AchievementRow> rows = service.AchievementRows();
  const float top = -110, rowHeight = 110;
  // There is no header here, so row 0 starts at top. Seven rows fit: the seventh ends 872 below
  // the panel's top, and the close button begins at 910.
  for (size_t i = 0; i < rows.size(); ++i) {
    const AchievementRow& a = rows[i];
    SceneObject* row = Box(engine, *panel, "Row" + std::to_string(i), i % 2 == 0 ? kRowEven : kRowOdd,
                           {1420, rowHeight - 8}, {0, top - rowHeight * static_cast<float>(i)});
    Label(engine, *row, "Title", texts.Get(a.name, a.title), 36, TextAlignment::MiddleLeft,
          a.unlocked ? kUnlocked : kTextColor, {860, 50}, {30, -6}, {0, 1}, {0, 1});
    Label(engine, *row, "Description", texts.Get(a.name + "_description", a.description), 28,
          TextAlignment::MiddleLeft, kDimText, {860, 40}, {30, 8}, {0, 0}, {0, 0});
    SceneObject* bar = Box(engine, *row, "Bar", kBarBack, {300, 22}, {-200, 0}, {1, 0.5f}, {1, 0.5f});
    SceneObject* fill = engine.CreateObject("Fill", bar);
    Place(*fill, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* fillImage = fill->AddComponent<Image>();
    fillImage->color = a.unlocked ? kUnlocked : kBarFill;
    fillImage->raycastTarget = false;
    fillImage->type = ImageType::Filled;
    // Progress runs from 0 to 100 and the fill from 0 to 1: 2.5 becomes 0.025.
    fillImage->SetFillAmount(static_cast<float>(a.progress / 100.0));
    Label(engine, *row, "State", a.unlocked ? texts.Get("unlocked") : Percent(a.progress), 32,
          TextAlignment::MiddleRight, a.unlocked ? kUnlocked : kTextColor, {170, 50}, {-20, 0}, {1, 0.5f},
          {1, 0.5f});
  }
  ButtonOf(engine, *panel, "CloseButton", texts.Get("close"), kQuiet, {360, 100}, {0, 30}, close);
}

}  // namespace engine
