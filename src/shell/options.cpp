#include "shell/options.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "common/build_info.hpp"
#include "common/numbers.hpp"
#include "common/writing.hpp"
#include "generation/draw.hpp"

namespace quorvane::shell {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Decimal digits only, from 0 to max; none if the text is anything else.
std::optional<std::uint64_t> ParseDecimal(std::string_view text, std::uint64_t max) {
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size() || value > max) return {};
  return value;
}

std::uint32_t ParseSeed(std::string_view text) {
  const auto value = ParseDecimal(text, 0xFFFFFFFFull);
  if (!value) throw UsageError("--seed needs a whole number from 0 to 4294967295, not " + Quoted(text));
  return static_cast<std::uint32_t>(*value);
}

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// The category names, "potions, scrolls, ..., misc-weapons", each followed by `after(n)`.
template <typename After>
std::string CategoryList(After after) {
  std::string list;
  for (int n = 1; n <= common::CategoryCount; ++n) {
    list += (n == 1 ? "" : ", ") + std::string(generation::CategoryName(n)) + after(n);
  }
  return list;
}

// The categories a list names; names in any letter case, or numbers 1 to 8.
common::CategorySwitches ParseCategories(std::string_view option, std::string_view list) {
  common::CategorySwitches named{};
  for (;;) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    bool found = false;
    for (int n = 1; n <= common::CategoryCount; ++n) {
      if (SameLetters(name, generation::CategoryName(n)) || name == std::to_string(n)) {
        named[static_cast<std::size_t>(n)] = true;
        found = true;
      }
    }
    if (!found) {
      throw UsageError(std::string(option) + ": unknown category " + Quoted(name) + " (" +
                       CategoryList([](int) { return ""; }) + " or 1-" + std::to_string(common::CategoryCount) + ")");
    }
    if (comma == std::string_view::npos) return named;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

// The line so far, and what applies once every option is read: --only and
// --exclude whatever their order, and the run mode.
struct ParseState {
  CommandLine Line;
  std::optional<common::CategorySwitches> Only, Exclude;
  bool Check = false, Odds = false, Help = false, Version = false, Serve = false;
};

namespace {

std::string FormatNames() {
  std::string names;
  for (const report::OutputFormat& format : report::OutputFormats()) {
    names += (names.empty() ? "" : ", ") + std::string(format.Name);
  }
  return names;
}

// What each option sets.
void SetDataFile(ParseState& state, std::string_view file) {
  if (file.empty()) throw UsageError("--data needs a file name");
  state.Line.DataFile = file;
  state.Line.DataFileGiven = true;
}

void SetPrinter(ParseState& state, std::string_view path) {
  if (path.empty()) throw UsageError("--printer needs a path");
  state.Line.PrinterPath = path;
}

void SetSeed(ParseState& state, std::string_view text) { state.Line.Seed = ParseSeed(text); }

void SetCount(ParseState& state, std::string_view text) {
  const auto count = common::ParseWholeNumber(text);
  if (!count) throw UsageError("--count needs a whole number, not " + Quoted(text));
  state.Line.Count = *count;
}

void SetValue(ParseState& state, std::string_view text) {
  const auto gp = common::ParseRealNumber(text);
  if (!gp || *gp >= 30000000.0) {
    throw UsageError("--value needs a number of gold pieces below 30000000, not " + Quoted(text));
  }
  state.Line.Value = *gp;
}

void SetModifier(ParseState& state, std::string_view text) {
  const auto percent = common::ParseRealNumber(text);
  const double rounded = percent ? common::RoundHalfAway(*percent) : 0;
  if (!percent || rounded < 1 || rounded > 1000) {
    throw UsageError("--modifier needs a percentage from 1 to 1000, not " + Quoted(text));
  }
  state.Line.ModifierPercent = static_cast<int>(rounded);
}

void SetNoValues(ParseState& state, std::string_view) { state.Line.NoValues = true; }
void SetOnly(ParseState& state, std::string_view list) { state.Only = ParseCategories("--only", list); }
void SetExclude(ParseState& state, std::string_view list) { state.Exclude = ParseCategories("--exclude", list); }

void SetFormat(ParseState& state, std::string_view name) {
  state.Line.Format = report::FindOutputFormat(name);
  if (state.Line.Format == nullptr) throw UsageError("--format is one of " + FormatNames() + ", not " + Quoted(name));
  state.Line.FormatGiven = true;
}

void SetExplain(ParseState& state, std::string_view) { state.Line.Explain = true; }
void SetCheck(ParseState& state, std::string_view) { state.Check = true; }
void SetOdds(ParseState& state, std::string_view) { state.Odds = true; }
void SetHelp(ParseState& state, std::string_view) { state.Help = true; }
void SetVersion(ParseState& state, std::string_view) { state.Version = true; }

void SetPort(ParseState& state, std::string_view text) {
  const auto port = ParseDecimal(text, 65535);
  if (!port) throw UsageError("--port needs a port number from 0 to 65535, not " + Quoted(text));
  state.Line.Serve.Port = static_cast<std::uint16_t>(*port);
}

void SetBind(ParseState& state, std::string_view text) {
  // A name other than localhost could resolve anywhere; the Host check needs the address itself.
  const std::string address = text == "localhost" ? "127.0.0.1" : std::string(text);
  unsigned char bytes[sizeof(in6_addr)];
  if (inet_pton(AF_INET, address.c_str(), bytes) != 1 && inet_pton(AF_INET6, address.c_str(), bytes) != 1) {
    throw UsageError("--bind needs an IP address such as 127.0.0.1 or 0.0.0.0, not " + Quoted(text));
  }
  state.Line.Serve.BindAddress = address;
}

void SetMaxItems(ParseState& state, std::string_view text) {
  const auto count = ParseDecimal(text, 2147483647);
  if (!count || *count == 0)
    throw UsageError("--max-items needs a whole number from 1 to 2147483647, not " + Quoted(text));
  state.Line.Serve.MaxItems = static_cast<std::int32_t>(*count);
}

// clang-format off
using enum OptionUse;
constexpr std::array OptionTable = {
    // name, short name, argument, help (a second line after "\n"), setter, use to the server
    Option{"--data",      "",   "FILE",   "read the item tables from FILE (default: quorvane.dat)",   SetDataFile, File},
    Option{"--printer",   "",   "PATH",   "append reports to the printer file PATH (default: Lpt1)",  SetPrinter,  File},
    Option{"--seed",      "",   "N",      "seed the dice (0 to 4294967295) for repeatable treasure",  SetSeed},
    Option{"--count",     "",   "N",      "write a report of N items to standard output and exit",    SetCount},
    Option{"--value",     "",   "GP",     "write a report worth more than GP gold pieces and exit",   SetValue},
    Option{"--modifier",  "",   "P",      "value modifier in per cent, 1 to 1000 (default 100)",      SetModifier},
    Option{"--no-values", "",   "",       "item lines without the gold-piece value column",           SetNoValues},
    Option{"--only",      "",   "LIST",   "switch on only these categories",                          SetOnly},
    Option{"--exclude",   "",   "LIST",   "switch off these categories",                              SetExclude},
    Option{"--format",    "",   "FORMAT", "output of --count and --value; of --check and --odds too,\n"
                                          "which write text or json only (default text)",             SetFormat},
    Option{"--explain",   "",   "",       "with --count or --value: every die an item draws and why", SetExplain},
    Option{"--check",     "",   "",       "check the data file: its tables' summary, then warnings",  SetCheck,    Mode},
    Option{"--odds",      "",   "",       "print the exact chance of every table and row per item and\n"
                                          "the expected item value, for the switches and modifier",   SetOdds,     Mode},
    Option{"--help",      "-h", "",       "show this help",                                           SetHelp,     Mode},
    Option{"--version",   "",   "",       "show the version",                                         SetVersion,  Mode},
};

// quorvane serve's own.
constexpr std::array ServeOptionTable = {
    Option{"--port",      "",   "N",       "listen on port N (default 8080; 0: a free port)",         SetPort},
    Option{"--bind",      "",   "ADDRESS", "listen on ADDRESS (default 127.0.0.1, this machine only;\n"
                                           "0.0.0.0: every network it is on)",                        SetBind},
    Option{"--data",      "",   "FILE",    "read the item tables from FILE (default: quorvane.dat)",  SetDataFile, File},
    Option{"--max-items", "",   "N",       "refuse a report of more than N items (default 100000)",   SetMaxItems},
    Option{"--help",      "-h", "",        "show this help",                                          SetHelp,     Mode},
};
// clang-format on

// The number of single-character edits between two words.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string UnknownIn(std::span<const Option> table, std::string_view name) {
  const Option* nearest = nullptr;
  std::size_t distance = 3;  // suggest only what a slip of two keys explains
  for (const Option& option : table) {
    const std::size_t d = EditDistance(name, option.Name);
    if (d < distance) {
      distance = d;
      nearest = &option;
    }
  }
  if (nearest != nullptr) {
    return "unknown option " + std::string(name) + "; did you mean " + std::string(nearest->Name) + "?";
  }
  return "unknown option " + std::string(name) + " (see --help)";
}

const Option& FindOption(std::span<const Option> table, std::string_view name) {
  for (const Option& option : table) {
    if (name == option.Name || (!option.ShortName.empty() && name == option.ShortName)) return option;
  }
  throw UsageError(UnknownIn(table, name));
}

RunMode ModeOf(const ParseState& state) {
  const CommandLine& line = state.Line;
  if (state.Help) return RunMode::Help;
  if (state.Version) return RunMode::Version;
  if (state.Serve) return RunMode::Serve;
  if (line.Count && line.Value) throw UsageError("--count and --value exclude each other");
  const bool report = line.Count || line.Value;
  if (int{state.Check} + int{state.Odds} + int{report} > 1) {
    throw UsageError("--check, --odds and a report (--count or --value) exclude each other");
  }
  if (state.Check) return RunMode::Check;
  if (state.Odds) return RunMode::Odds;
  return report ? RunMode::Report : RunMode::Menu;
}

// Every argument from the first as an option of the table.
void ReadOptions(ParseState& state, std::span<const Option> table, std::span<const std::string> arguments) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      throw UsageError("unexpected argument " + Quoted(argument) + ": quorvane takes options only (see --help)");
    }
    std::string_view name = argument;
    std::optional<std::string_view> attached;
    if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string_view::npos) {
      attached = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const Option& option = FindOption(table, name);
    if (option.Argument.empty()) {
      if (attached) throw UsageError(std::string(name) + " takes no value");
      option.Set(state, {});
    } else if (attached) {
      option.Set(state, *attached);
    } else {
      if (i + 1 >= arguments.size()) throw UsageError(std::string(name) + " needs a value");
      option.Set(state, arguments[++i]);
    }
  }
}

}  // namespace

std::span<const Option> Options() { return OptionTable; }
std::span<const Option> ServeOptions() { return ServeOptionTable; }

std::string UnknownOptionText(std::string_view name) { return UnknownIn(OptionTable, name); }

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseState state;
  CommandLine& line = state.Line;
  if (!arguments.empty() && arguments[0] == ServeCommand) {
    state.Serve = true;
    ReadOptions(state, ServeOptionTable, std::span(arguments).subspan(1));
    line.Mode = ModeOf(state);
    return std::move(line);
  }
  ReadOptions(state, OptionTable, arguments);
  if (state.Only) line.IncludeFlags = *state.Only;
  if (state.Exclude) {
    for (int n = 1; n <= common::CategoryCount; ++n) {
      if ((*state.Exclude)[static_cast<std::size_t>(n)]) line.IncludeFlags[static_cast<std::size_t>(n)] = false;
    }
  }
  line.Mode = ModeOf(state);
  if (line.Mode == RunMode::Help || line.Mode == RunMode::Version) return std::move(line);
  if (line.FormatGiven) {
    if (line.Mode == RunMode::Menu) throw UsageError("--format needs a report (--count or --value), --check or --odds");
    const std::string_view name = line.Format->Name;
    if (line.Mode != RunMode::Report && name != "text" && name != "json") {
      throw UsageError("--check and --odds write text or json, not " + Quoted(name));
    }
  }
  if (line.Explain && line.Mode != RunMode::Report) throw UsageError("--explain needs --count or --value");
  if (line.Mode == RunMode::Report || line.Mode == RunMode::Odds) {
    if (std::none_of(line.IncludeFlags.begin() + 1, line.IncludeFlags.end(), [](bool on) { return on; })) {
      throw UsageError("every category is switched off, so no item can be made");
    }
  }
  return std::move(line);
}

StartSettings StartSettingsOf(const CommandLine& line) {
  StartSettings settings;
  settings.IncludeFlags = line.IncludeFlags;
  settings.PrintValue = !line.NoValues;
  if (line.ModifierPercent) settings.ValueModifier = *line.ModifierPercent / 100.0;
  return settings;
}

namespace {

// Words filled into lines of at most 80 characters, each with its line end.
std::string Wrapped(std::string_view words) {
  constexpr std::size_t Width = 80;
  std::string text, line;
  for (std::size_t start = 0; start < words.size();) {
    const std::size_t blank = std::min(words.find(' ', start), words.size());
    const std::string_view word = words.substr(start, blank - start);
    if (!line.empty() && line.size() + 1 + word.size() > Width) {
      text += line + '\n';
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    start = blank + 1;
  }
  return text + line + '\n';
}

// One line an option (more where its help has more), its help in a column.
std::string OptionLines(std::span<const Option> table) {
  constexpr std::size_t HelpColumn = 22;
  std::string text;
  for (const Option& option : table) {
    std::string names = "  ";
    if (!option.ShortName.empty()) names += std::string(option.ShortName) + ", ";
    names += option.Name;
    if (!option.Argument.empty()) {
      // Two appends: g++ 12 at -O3 warns falsely (-Wrestrict) on " " + std::string.
      names += ' ';
      names += option.Argument;
    }
    names.resize(std::max(HelpColumn, names.size() + 2), ' ');
    text += names;
    for (const char c : option.Help) {
      text += c;
      if (c == '\n') text.append(HelpColumn, ' ');
    }
    text += '\n';
  }
  return text;
}

}  // namespace

std::string HelpText() {
  std::string text =
      "Usage: quorvane [OPTION]...\n"
      "       quorvane serve [--port N] [--bind ADDRESS] [--data FILE] [--max-items N]\n"
      "Random magic treasure for the referee of a fantasy role-playing game.\n"
      "Run with no option, it shows the menu on an 80x25 terminal.\n\n";
  text += OptionLines(OptionTable);
  text += "  --                  end of the options\n\n";
  text += Wrapped(
      "quorvane serve: a page for the browser and a JSON API, on http://127.0.0.1:8080/ until Ctrl-C; the report "
      "options above, those that name no file, are its query parameters "
      "(http://127.0.0.1:8080/?seed=7&count=5&only=rings).");
  text += OptionLines(ServeOptionTable);
  text += "\nFORMAT is one of " + FormatNames() + ".\n";
  text += Wrapped("LIST is comma-separated names (in any letter case) or numbers: " +
                  CategoryList([](int n) { return " (" + std::to_string(n) + ")"; }) +
                  ". An option given twice keeps its last value.");
  text +=
      "Exit status: 0 on success, 64 for a usage error, 65 for a report that could\n"
      "never end (no item under the switches is worth anything), otherwise the\n"
      "number of the run-time error shown.\n";
  return text;
}

std::string VersionText() {
  return "quorvane " + std::string{common::ProgramVersion} +
         "\nCopyright (c) 2026 the quorvane developers.\nMIT License (the LICENSE file): free to use, change and "
         "share; there is NO WARRANTY.\n";
}

}  // namespace quorvane::shell
