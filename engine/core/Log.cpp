/*
 * Sends each line to stderr, an open file and the registered sinks, in that order. The capture
 * class is itself a sink on the main log: it registers when built, copies lines while it lives and
 * unregisters when destroyed.
 */
#include "engine/core/Log.h"

namespace engine {

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Plain: return "plain";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "plain";
}

Log& Log::Main() {
  static Log log;
  return log;
}

void Log::Write(LogLevel level, std::string_view text) {
  // Indexed by the level's number, so the order must follow LogLevel.
  static const char* const prefixes[] = {"", "warning: ", "error: "};
  const char* prefix = prefixes[static_cast<int>(level)];
  // The switch and the minimum level apply to stderr only; the file and the sinks get every line.
  if (toStderr_ && level >= stderrMinimum_) {
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
  if (file_ != nullptr) {
    std::fprintf(file_, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    // Flushed per line, so that the log is up to date if the process dies.
    std::fflush(file_);
  }
  // A sink must not add or remove sinks while it runs, as that can invalidate this loop.
  for (auto& entry : sinks_) entry.second(level, text);
}

bool Log::OpenFile(const std::string& path) {
  CloseFile();
  file_ = std::fopen(path.c_str(), "a");
  if (file_ == nullptr) {
    // `file_` is null here, so the warning reaches stderr and the sinks only.
    Warning("cannot open log file " + path);
    return false;
  }
  return true;
}

void Log::CloseFile() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

int Log::AddSink(Sink sink) {
  // Ids count up and are not reused after a removal, so an old id can't remove a newer sink.
  int id = nextSinkId_++;
  sinks_.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->first == id) {
      sinks_.erase(it);
      return;
    }
  }
}

LogCapture::LogCapture(bool silenceStderr) : silenced_(silenceStderr) {
  // The sink holds `this`, so the capture must stay at one address and unregister before its lines
  // go.
  sinkId_ = Log::Main().AddSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
  if (silenced_) Log::Main().SetStderr(false);
}

LogCapture::~LogCapture() {
  Log::Main().RemoveSink(sinkId_);
  if (silenced_) Log::Main().SetStderr(true);
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const auto& line : lines_)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  return Count(level, fragment) > 0;
}

int LogCapture::Count(LogLevel level, std::string_view fragment) const {
  int n = 0;
  for (const auto& line : lines_)
    if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
