#pragma once
// Command-line flags described once, in a table: each row gives a flag's name, the form of
// its value (none for a switch), its help line and how to read its value. From the table
// come the reading of argv, the messages for a missing value or an unknown flag, and the
// help text.
//
//   struct Reading { Options& options; };
//   const Flag<Reading> kFlags[] = {
//       {"--scene", "NAME", "the scene to load",
//        [](Reading& r, const std::string& v, std::string&) { r.options.scene = v; return true; }},
//       {"--quiet", "", "print the report only",
//        [](Reading& r, const std::string&, std::string&) { r.options.quiet = true; return true; }},
//   };
//   if (!ReadFlags<Reading>(argc, argv, kFlags, reading, error)) ...  // "--scene needs a value"
//   std::string help = FlagHelp<Reading>(kFlags);

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace engine {

template <typename Target>
struct Flag {
  std::string_view name;   // "--windowed"
  std::string_view value;  // the value's form for the help ("WxH"); empty for a switch
  std::string_view help;   // the help line; a '\n' goes on below it
  // Reads the flag's value ("" for a switch) into the target; false with a message that
  // names the flag.
  bool (*read)(Target& target, const std::string& value, std::string& error);
  std::string_view alias = {};  // another name for it ("-h"), left out of the help

  bool Named(std::string_view arg) const { return arg == name || (!alias.empty() && arg == alias); }
  bool TakesValue() const { return !value.empty(); }
};

namespace flag_table {

// Where the help lines start, and the width past which a help line goes below its flag.
inline constexpr size_t kHelpColumn = 24;
inline constexpr size_t kLineWidth = 100;

// "  --seed N              seed of the engine's random generator (default 1)\n"
inline void AppendHelp(std::string& out, std::string_view name, std::string_view value,
                       std::string_view help) {
  std::string head = "  " + std::string(name);
  if (!value.empty()) head += " " + std::string(value);
  const std::string_view first = help.substr(0, help.find('\n'));
  out += head;
  const size_t gap = head.size() < kHelpColumn ? kHelpColumn - head.size() : 2;
  if (head.size() + gap + first.size() > kLineWidth)
    out += "\n" + std::string(kHelpColumn, ' ');
  else
    out += std::string(gap, ' ');
  for (char c : help) {
    out += c;
    if (c == '\n') out += std::string(kHelpColumn, ' ');
  }
  out += '\n';
}

// Reads argv[1..argc) against the table. With `keep` null every argument must be one of
// the table's flags; otherwise the others stay in argv in their order and `*keep` becomes
// the new argc.
template <typename Target>
bool Read(int argc, char** argv, std::span<const Flag<Target>> table, Target& target, std::string& error,
          int* keep) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const Flag<Target>* flag = nullptr;
    for (const Flag<Target>& f : table) {
      if (f.Named(arg)) {
        flag = &f;
        break;
      }
    }
    if (flag == nullptr) {
      if (keep == nullptr) {
        error = "unknown flag \"" + arg + "\"";
        return false;
      }
      argv[kept++] = argv[i];
      continue;
    }
    std::string value;
    if (flag->TakesValue()) {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--")) {
        error = arg + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    if (!flag->read(target, value, error)) return false;
  }
  if (keep != nullptr) *keep = kept;
  return true;
}

}  // namespace flag_table

// Every argument after argv[0] must be a flag of the table (with its value when it takes one).
template <typename Target>
bool ReadFlags(int argc, char** argv, std::span<const Flag<Target>> table, Target& target,
               std::string& error) {
  return flag_table::Read(argc, argv, table, target, error, nullptr);
}

// Takes the table's flags (and their values) out of argv and leaves the rest in order;
// argc shrinks.
template <typename Target>
bool TakeFlags(int& argc, char** argv, std::span<const Flag<Target>> table, Target& target,
               std::string& error) {
  if (argc < 1) return true;
  int kept = argc;
  if (!flag_table::Read(argc, argv, table, target, error, &kept)) return false;
  argc = kept;
  argv[argc] = nullptr;
  return true;
}

// The help lines of the table, in its order.
template <typename Target>
std::string FlagHelp(std::span<const Flag<Target>> table) {
  std::string out;
  for (const Flag<Target>& f : table) flag_table::AppendHelp(out, f.name, f.value, f.help);
  return out;
}

}  // namespace engine
