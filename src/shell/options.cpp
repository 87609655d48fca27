#include "shell/options.hpp"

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

std::uint32_t ParseSeed(std::string_view text) {
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size() || value > 0xFFFFFFFFull) {
    throw UsageError("--seed needs a whole number from 0 to 4294967295, not " + Quoted(text));
  }
  return static_cast<std::uint32_t>(value);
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
  bool Check = false, Odds = false, Help = false, Version = false;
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

void SetBudget(ParseState& state, std::string_view text) {
  const auto gp = common::ParseWholeNumber(text);
  if (!gp || *gp < report::LeastBudgetGp || *gp > report::MostBudgetGp) {
    throw UsageError("--budget needs a whole number of gold pieces from " + std::to_string(report::LeastBudgetGp) +
                     " to " + std::to_string(report::MostBudgetGp) + ", not " + Quoted(text));
  }
  state.Line.Hoard.BudgetGp = *gp;
}

void SetTolerance(ParseState& state, std::string_view text) {
  const auto percent = common::ParseRealNumber(text);
  // 100 would end the report before its first item.
  if (!percent || !(*percent >= 0 && *percent < 100)) {
    throw UsageError("--tolerance needs a percentage of at least 0 and below 100, not " + Quoted(text));
  }
  state.Line.Hoard.TolerancePercent = *percent;
  state.Line.ToleranceGiven = true;
}

void SetSplit(ParseState& state, std::string_view text) {
  const auto shares = common::ParseWholeNumber(text);
  if (!shares || *shares < report::LeastShares || *shares > report::MostShares) {
    throw UsageError("--split needs a number of shares from " + std::to_string(report::LeastShares) + " to " +
                     std::to_string(report::MostShares) + ", not " + Quoted(text));
  }
  state.Line.Hoard.Shares = *shares;
}

void SetGroup(ParseState& state, std::string_view) { state.Line.Hoard.Group = true; }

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

// clang-format off
constexpr std::array OptionTable = {
    // name, short name, argument, help (a second line after "\n"), setter
    Option{"--data",      "",   "FILE",   "read the item tables from FILE (default: quorvane.dat)",   SetDataFile},
    Option{"--printer",   "",   "PATH",   "append reports to the printer file PATH (default: Lpt1)",  SetPrinter},
    Option{"--seed",      "",   "N",      "seed the dice (0 to 4294967295) for repeatable treasure",  SetSeed},
    Option{"--count",     "",   "N",      "write a report of N items to standard output and exit",    SetCount},
    Option{"--value",     "",   "GP",     "write a report worth more than GP gold pieces and exit",   SetValue},
    Option{"--budget",    "",   "GP",     "write a report worth at most GP gold pieces, and close to\n"
                                          "it, and exit",                                             SetBudget},
    Option{"--tolerance", "",   "PCT",    "with --budget: stop when at most PCT per cent of the\n"
                                          "budget is left (default 5)",                               SetTolerance},
    Option{"--split",     "",   "N",      "deal the report's items into N even shares (2 to 20)",     SetSplit},
    Option{"--group",     "",   "",       "list alike items once, as \"3 x Potion of Healing\"",      SetGroup},
    Option{"--modifier",  "",   "P",      "value modifier in per cent, 1 to 1000 (default 100)",      SetModifier},
    Option{"--no-values", "",   "",       "item lines without the gold-piece value column",           SetNoValues},
    Option{"--only",      "",   "LIST",   "switch on only these categories",                          SetOnly},
    Option{"--exclude",   "",   "LIST",   "switch off these categories",                              SetExclude},
    Option{"--format",    "",   "FORMAT", "output of a report, and of --check and --odds, which\n"
                                          "write text or json only (default text)",                   SetFormat},
    Option{"--explain",   "",   "",       "with a report: every die an item draws and why",           SetExplain},
    Option{"--check",     "",   "",       "check the data file: its tables' summary, then warnings",  SetCheck},
    Option{"--odds",      "",   "",       "print the exact chance of every table and row per item and\n"
                                          "the expected item value, for the switches and modifier",   SetOdds},
    Option{"--help",      "-h", "",       "show this help",                                           SetHelp},
    Option{"--version",   "",   "",       "show the version",                                         SetVersion},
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

[[noreturn]] void UnknownOption(std::string_view name) {
  const Option* nearest = nullptr;
  std::size_t distance = 3;  // suggest only what a slip of two keys explains
  for (const Option& option : OptionTable) {
    const std::size_t d = EditDistance(name, option.Name);
    if (d < distance) {
      distance = d;
      nearest = &option;
    }
  }
  if (nearest != nullptr) {
    throw UsageError("unknown option " + std::string(name) + "; did you mean " + std::string(nearest->Name) + "?");
  }
  throw UsageError("unknown option " + std::string(name) + " (see --help)");
}

const Option& FindOption(std::string_view name) {
  for (const Option& option : OptionTable) {
    if (name == option.Name || (!option.ShortName.empty() && name == option.ShortName)) return option;
  }
  UnknownOption(name);
}

std::string NeedsAReport(std::string_view option) {
  return std::string(option) + " needs a report (--count, --value or --budget)";
}

RunMode ModeOf(const ParseState& state) {
  const CommandLine& line = state.Line;
  if (state.Help) return RunMode::Help;
  if (state.Version) return RunMode::Version;
  if (line.Count && line.Value) throw UsageError("--count and --value exclude each other");
  if (line.Hoard.BudgetGp && (line.Count || line.Value)) {
    throw UsageError(std::string("--budget and ") + (line.Count ? "--count" : "--value") + " exclude each other");
  }
  const bool report = line.Count || line.Value || line.Hoard.BudgetGp;
  if (int{state.Check} + int{state.Odds} + int{report} > 1) {
    throw UsageError("--check, --odds and a report (--count, --value or --budget) exclude each other");
  }
  if (state.Check) return RunMode::Check;
  if (state.Odds) return RunMode::Odds;
  return report ? RunMode::Report : RunMode::Menu;
}

}  // namespace

std::span<const Option> Options() { return OptionTable; }

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseState state;
  CommandLine& line = state.Line;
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
    const Option& option = FindOption(name);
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
  if (state.Only) line.IncludeFlags = *state.Only;
  if (state.Exclude) {
    for (int n = 1; n <= common::CategoryCount; ++n) {
      if ((*state.Exclude)[static_cast<std::size_t>(n)]) line.IncludeFlags[static_cast<std::size_t>(n)] = false;
    }
  }
  line.Mode = ModeOf(state);
  if (line.Mode == RunMode::Help || line.Mode == RunMode::Version) return std::move(line);
  if (line.FormatGiven) {
    if (line.Mode == RunMode::Menu) {
      throw UsageError(NeedsAReport("--format") + ", --check or --odds");
    }
    const std::string_view name = line.Format->Name;
    if (line.Mode != RunMode::Report && name != "text" && name != "json") {
      throw UsageError("--check and --odds write text or json, not " + Quoted(name));
    }
  }
  if (line.Explain && line.Mode != RunMode::Report) throw UsageError(NeedsAReport("--explain"));
  if (line.ToleranceGiven && !line.Hoard.BudgetGp) throw UsageError("--tolerance needs --budget");
  if (line.Hoard.Shares != 0 && line.Mode != RunMode::Report) {
    throw UsageError(NeedsAReport("--split"));
  }
  if (line.Hoard.Group && line.Mode != RunMode::Report) throw UsageError(NeedsAReport("--group"));
  if (line.Hoard.Group && line.Explain) {
    throw UsageError("--group and --explain exclude each other: the items of a grouped line drew dice of their own");
  }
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

}  // namespace

std::string HelpText() {
  constexpr std::size_t HelpColumn = 22;
  std::string text =
      "Usage: quorvane [OPTION]...\n"
      "Random magic treasure for the referee of a fantasy role-playing game.\n"
      "Run with no option, it shows the menu on an 80x25 terminal.\n\n";
  for (const Option& option : OptionTable) {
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
  text += "  --                  end of the options\n\nFORMAT is one of " + FormatNames() + ".\n";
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
