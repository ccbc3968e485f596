#pragma once
// The engine log: plain, warning and error lines to stderr, an optional file,
// and any number of extra sinks (tests capture lines through one).

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Plain = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  // The process-wide log every service and component writes to.
  static Log& Main();

  void Write(LogLevel level, std::string_view text);
  void Plain(std::string_view text) { Write(LogLevel::Plain, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }

  // Also append every line to this file; false (and a warning) when it cannot be opened.
  bool OpenFile(const std::string& path);
  void CloseFile();
  void SetStderr(bool on) { toStderr_ = on; }
  void SetStderrMinimum(LogLevel level) { stderrMinimum_ = level; }

  int AddSink(Sink sink);
  void RemoveSink(int id);

 private:
  bool toStderr_ = true;
  LogLevel stderrMinimum_ = LogLevel::Plain;
  std::FILE* file_ = nullptr;
  std::vector<std::pair<int, Sink>> sinks_;
  int nextSinkId_ = 1;
};

// Collects every line written while it lives; used by tests.
class LogCapture {
 public:
  explicit LogCapture(bool silenceStderr = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level, std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  int sinkId_ = 0;
  bool silenced_ = false;
};

}  // namespace engine
