/*
 * Turns command-line arguments, or named report settings, into checked settings, and writes the
 * help and version texts. Two option tables drive it: reading finds an option's row and calls its
 * setter on a ParseState, and the help text is built from the same rows. Setters check one value
 * alone; rules between options wait until the whole line is read, when the category lists are
 * applied, the mode is chosen and the combinations are tested. Faults are thrown as UsageError.
 */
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
  // from_chars takes no blank or sign for an unsigned number, so " 1", "+1" and "-1" fail. The end
  // pointer test refuses "12x", and the error code catches a number too big for 64 bits before it
  // is compared with max.
  if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size() || value > max) return {};
  return value;
}

std::uint32_t ParseSeed(std::string_view text) {
  const auto value = ParseDecimal(text, 0xFFFFFFFFull);
  if (!value) throw UsageError("--seed needs a whole number from 0 to 4294967295, not " + Quoted(text));
  // Nothing is lost in the cast, since the parser has refused what does not fit 32 bits.
  return static_cast<std::uint32_t>(*value);
}

// Folds A to Z only, whatever the locale. The four-iterator std::equal also compares lengths, so a
// name that merely begins another is not the same.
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
  // Starts with every switch off and turns on what the list names: "rings,3" sets two switches, or
  // one twice if both mean the same category. Blanks are not trimmed and numbers must match as
  // written, so " rings" and "03" are unknown.
  common::CategorySwitches named{};
  for (;;) {
    // Without a comma this is npos, and substr then takes the whole rest as the last name. A comma
    // at the end of the list leaves an empty name, which is refused as unknown.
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
  // Optional, so that a list not given stays apart from one that was. They are held until the line
  // is read because --exclude must work on the outcome of --only.
  std::optional<common::CategorySwitches> Only, Exclude;
  // Separate flags rather than one mode, so that ModeOf can see two modes asked for at once and
  // refuse them.
  bool Check = false, Odds = false, Help = false, Version = false, Serve = false;
  // The percentage has a default, so its value alone could not tell whether --tolerance was on the
  // line.
  bool ToleranceGiven = false;
};

namespace {

// The formats' names, "text, json, ...": all of them, or those that --check and --odds write.
std::string FormatNames(bool summariesOnly = false) {
  std::vector<std::string_view> names;
  for (const report::OutputFormat& format : report::OutputFormats()) {
    if (format.Summaries || !summariesOnly) names.push_back(format.Name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The short list reads as a choice, "text or json", for use in the middle of a message; the
    // full one has commas throughout.
    text += i == 0 ? "" : i + 1 == names.size() && summariesOnly ? " or " : ", ";
    text += names[i];
  }
  return text;
}
std::string SummaryFormatNames() { return FormatNames(true); }

// What each option sets.
void SetDataFile(ParseState& state, std::string_view file) {
  if (file.empty()) throw UsageError("--data needs a file name");
  state.Line.DataFile = file;
  state.Line.DataFileGiven = true;
}

// An empty path is refused here, as with "--printer=" and nothing after it.
void SetPrinter(ParseState& state, std::string_view path) {
  if (path.empty()) throw UsageError("--printer needs a path");
  state.Line.PrinterPath = path;
}

void SetSeed(ParseState& state, std::string_view text) { state.Line.Settings.Seed = ParseSeed(text); }

void SetCount(ParseState& state, std::string_view text) {
  // The same parser reads the menu's option number, so unlike ParseDecimal it takes a sign, and
  // hex digits after "$": "$10" is 16.
  const auto count = common::ParseWholeNumber(text);
  if (!count) throw UsageError("--count needs a whole number, not " + Quoted(text));
  state.Line.Settings.Count = *count;
}

void SetValue(ParseState& state, std::string_view text) {
  const auto gp = common::ParseRealNumber(text);
  // The limit itself is already too much; the value must lie below it.
  if (!gp || *gp >= report::ValueTargetLimit) {
    throw UsageError("--value needs a number of gold pieces below " +
                     common::FormatRounded(report::ValueTargetLimit, 0) + ", not " + Quoted(text));
  }
  state.Line.Settings.Value = *gp;
}

void SetBudget(ParseState& state, std::string_view text) {
  const auto gp = common::ParseWholeNumber(text);
  // Both ends of the range are allowed, and the message takes them from the same constants as the
  // test.
  if (!gp || *gp < report::LeastBudgetGp || *gp > report::MostBudgetGp) {
    throw UsageError("--budget needs a whole number of gold pieces from " + std::to_string(report::LeastBudgetGp) +
                     " to " + std::to_string(report::MostBudgetGp) + ", not " + Quoted(text));
  }
  state.Line.Settings.Budget = *gp;
}

void SetTolerance(ParseState& state, std::string_view text) {
  // The range test below is negated as a whole, so that a NaN, which fails both comparisons, would
  // be refused as well.
  const auto percent = common::ParseRealNumber(text);
  // 100 would end the report before its first item.
  if (!percent || !(*percent >= 0 && *percent < 100)) {
    throw UsageError("--tolerance needs a percentage of at least 0 and below 100, not " + Quoted(text));
  }
  state.Line.Settings.TolerancePercent = *percent;
  state.ToleranceGiven = true;
}

void SetSplit(ParseState& state, std::string_view text) {
  const auto shares = common::ParseWholeNumber(text);
  if (!shares || *shares < report::LeastShares || *shares > report::MostShares) {
    throw UsageError("--split needs a number of shares from " + std::to_string(report::LeastShares) + " to " +
                     std::to_string(report::MostShares) + ", not " + Quoted(text));
  }
  // CheckHoardTools reads 0 as no split asked for; the least number of shares keeps that value
  // from being given.
  state.Line.Settings.Shares = *shares;
}

// Options without a value still take the second parameter, unused, because all setters share the
// table's one signature.
void SetGroup(ParseState& state, std::string_view) { state.Line.Settings.Group = true; }

void SetModifier(ParseState& state, std::string_view text) {
  const auto given = common::ParseRealNumber(text);
  // None comes out both when the text is no number and when ModifierPercentOf turns the number
  // down, so one message covers both.
  const auto percent = given ? report::ModifierPercentOf(*given) : std::nullopt;
  if (!percent) {
    throw UsageError("--modifier needs a percentage from " + std::to_string(report::LeastModifierPercent) + " to " +
                     std::to_string(report::MostModifierPercent) + ", not " + Quoted(text));
  }
  state.Line.Settings.ModifierPercent = *percent;
}

void SetNoValues(ParseState& state, std::string_view) { state.Line.Settings.PrintValue = false; }
// A second --only replaces the first list and does not add to it: "--only rings --only swords"
// leaves swords.
void SetOnly(ParseState& state, std::string_view list) { state.Only = ParseCategories("--only", list); }
void SetExclude(ParseState& state, std::string_view list) { state.Exclude = ParseCategories("--exclude", list); }

void SetFormat(ParseState& state, std::string_view name) {
  // An unknown name leaves this pointer null, but the fault thrown below stops the settings from
  // being used. FormatGiven is set after the test, so it stands for a format that was found.
  state.Line.Settings.Format = report::FindOutputFormat(name);
  if (state.Line.Settings.Format == nullptr) {
    throw UsageError("--format is one of " + FormatNames() + ", not " + Quoted(name));
  }
  state.Line.FormatGiven = true;
}

void SetExplain(ParseState& state, std::string_view) { state.Line.Settings.Explain = true; }
void SetCheck(ParseState& state, std::string_view) { state.Check = true; }
void SetOdds(ParseState& state, std::string_view) { state.Odds = true; }
void SetHelp(ParseState& state, std::string_view) { state.Help = true; }
void SetVersion(ParseState& state, std::string_view) { state.Version = true; }

void SetPort(ParseState& state, std::string_view text) {
  // 0 passes as a port, and 65535 is the most that the 16-bit field holds.
  const auto port = ParseDecimal(text, 65535);
  if (!port) throw UsageError("--port needs a port number from 0 to 65535, not " + Quoted(text));
  state.Line.Serve.Port = static_cast<std::uint16_t>(*port);
}

void SetBind(ParseState& state, std::string_view text) {
  // A name other than localhost could resolve anywhere; the Host check needs the address itself.
  const std::string address = text == "localhost" ? "127.0.0.1" : std::string(text);
  // Room for an IPv6 address, the longer of the two kinds. The bytes only show that the text
  // parses; the text itself is what is kept.
  unsigned char bytes[sizeof(in6_addr)];
  if (inet_pton(AF_INET, address.c_str(), bytes) != 1 && inet_pton(AF_INET6, address.c_str(), bytes) != 1) {
    throw UsageError("--bind needs an IP address such as 127.0.0.1 or 0.0.0.0, not " + Quoted(text));
  }
  state.Line.Serve.BindAddress = address;
}

void SetMaxItems(ParseState& state, std::string_view text) {
  const auto count = ParseDecimal(text, 2147483647);
  // ParseDecimal has no lower limit, so 0 is refused here.
  if (!count || *count == 0) {
    throw UsageError("--max-items needs a whole number from 1 to 2147483647, not " + Quoted(text));
  }
  state.Line.Serve.MaxItems = static_cast<std::int64_t>(*count);
}

// clang-format off
constexpr OptionScope Report = OptionScope::Report, Program = OptionScope::Program;
// The order of the rows is the order in the help text. An empty argument column makes the option a
// flag, and the Report scope marks those that RunSettingsOf accepts by name. The setter also
// serves DefaultOf as the key to the option's default.
constexpr std::array OptionTable = {
    // name, short name, argument, scope, help (a second line after "\n"), setter
    Option{"--data",      "",   "FILE",   Program, "read the item tables from FILE",                             SetDataFile},
    Option{"--printer",   "",   "PATH",   Program, "append reports to the printer file PATH",                    SetPrinter},
    Option{"--seed",      "",   "N",      Report,  "seed the dice (0 to 4294967295) for repeatable treasure",    SetSeed},
    Option{"--count",     "",   "N",      Report,  "write a report of N items to standard output and exit",      SetCount},
    Option{"--value",     "",   "GP",     Report,  "write a report worth more than GP gold pieces and exit",     SetValue},
    Option{"--budget",    "",   "GP",     Report,  "write a report worth at most GP gold pieces, and close to\n"
                                                   "it, and exit",                                               SetBudget},
    Option{"--tolerance", "",   "PCT",    Report,  "with --budget: stop once at most PCT per cent of the\n"
                                                   "budget is left",                                             SetTolerance},
    Option{"--split",     "",   "N",      Report,  "deal the report's items into N even shares (2 to 20)",       SetSplit},
    Option{"--group",     "",   "",       Report,  "list alike items once, as \"3 x Potion of Healing\"",        SetGroup},
    Option{"--modifier",  "",   "P",      Report,  "value modifier in per cent, 1 to 1000",                      SetModifier},
    Option{"--no-values", "",   "",       Report,  "item lines without the gold-piece value column",             SetNoValues},
    Option{"--only",      "",   "LIST",   Report,  "switch on only these categories",                            SetOnly},
    Option{"--exclude",   "",   "LIST",   Report,  "switch off these categories",                                SetExclude},
    Option{"--format",    "",   "FORMAT", Report,  "output of a report, and of --check and --odds, which\n"
                                                   "write text or json only",                                    SetFormat},
    Option{"--explain",   "",   "",       Report,  "with a report: every die an item draws and why",             SetExplain},
    Option{"--check",     "",   "",       Program, "check the data file: its tables' summary, then warnings",    SetCheck},
    Option{"--odds",      "",   "",       Program, "print the exact chance of every table and row per item and\n"
                                                   "the expected item value, for the switches and modifier",     SetOdds},
    Option{"--help",      "-h", "",       Program, "show this help",                                             SetHelp},
    Option{"--version",   "",   "",       Program, "show the version",                                           SetVersion},
};

// quorvane serve's own.
constexpr std::array ServeOptionTable = {
    Option{"--port",      "",   "N",       Program, "listen on port N; 0 takes any free port",                   SetPort},
    Option{"--bind",      "",   "ADDRESS", Program, "listen on ADDRESS: 127.0.0.1 is this machine only,\n"
                                                    "0.0.0.0 every network it is on",                           SetBind},
    Option{"--data",      "",   "FILE",    Program, "read the item tables from FILE",                            SetDataFile},
    Option{"--max-items", "",   "N",       Program, "refuse a report of more than N items",                      SetMaxItems},
    Option{"--help",      "-h", "",        Program, "show this help",                                            SetHelp},
};
// clang-format on

// The number of single-character edits between two words.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the usual distance table is enough: after round i, row[j] is the number of edits
  // between the first i characters of a and the first j of b. It starts as row 0, where j
  // characters must be added to nothing.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // The previous round's value one column to the left, which row no longer holds once it is
    // overwritten.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // The cheapest of dropping a character of a, adding one of b, or going on from the diagonal,
      // which is free if the two characters match. Two swapped neighbours therefore count as 2
      // edits.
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
    // Strictly less, so a distance of 3 suggests nothing and the earlier row wins a tie. "--cuont"
    // is 2 edits from "--count" and gets that suggestion.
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

// An option by its name, its short name, or (as getopt_long takes them) any
// abbreviation of a long name that fits that one option alone.
const Option& FindOption(std::span<const Option> table, std::string_view name) {
  // Full names are tried over the whole table first, so that a name which also begins a longer one
  // would still mean itself.
  for (const Option& option : table) {
    if (name == option.Name || (!option.ShortName.empty() && name == option.ShortName)) return option;
  }
  std::vector<const Option*> candidates;
  // A bare "--", as left by "--=x", would begin every long name; it is kept out and ends as an
  // unknown option.
  if (name.starts_with("--") && name.size() > 2) {
    for (const Option& option : table) {
      if (option.Name.starts_with(name)) candidates.push_back(&option);
    }
  }
  // "--exp" fits --explain alone and is taken. "--ex" fits --exclude too, so it falls through to
  // the message that names both.
  if (candidates.size() == 1) return *candidates.front();
  if (candidates.empty()) throw UsageError(UnknownIn(table, name));
  std::string names;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    names += i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ";
    names += candidates[i]->Name;
  }
  throw UsageError("option " + std::string(name) + " is ambiguous: " + names);
}

std::string NeedsAReport(std::string_view option) {
  return std::string(option) + " needs a report (--count, --value or --budget)";
}

// Help, version and serve are settled before the exclusions, so a clash between report options
// does not stop the help from showing.
RunMode ModeOf(const ParseState& state) {
  const report::RunSettings& settings = state.Line.Settings;
  if (state.Help) return RunMode::Help;
  if (state.Version) return RunMode::Version;
  if (state.Serve) return RunMode::Serve;
  if (settings.Count && settings.Value) throw UsageError("--count and --value exclude each other");
  if (settings.Budget && (settings.Count || settings.Value)) {
    // Exactly one of count and value is set here, since the line above has refused both together.
    throw UsageError(std::string("--budget and ") + (settings.Count ? "--count" : "--value") + " exclude each other");
  }
  // Tests whether a number was given, not what it is: "--count 0" still asks for a report.
  const bool report = settings.Count || settings.Value || settings.Budget;
  // Adds up the modes asked for; a sum of 0 leads to the menu below.
  if (int{state.Check} + int{state.Odds} + int{report} > 1) {
    throw UsageError("--check, --odds and a report (--count, --value or --budget) exclude each other");
  }
  if (state.Check) return RunMode::Check;
  if (state.Odds) return RunMode::Odds;
  return report ? RunMode::Report : RunMode::Menu;
}

// --only, then --exclude, whatever order they came in.
void ApplyCategoryLists(ParseState& state) {
  // Without --only the list starts from the settings' own defaults. "--exclude rings --only
  // rings,swords" first leaves rings and swords on, then takes rings away, whichever came first on
  // the line.
  common::CategorySwitches& categories = state.Line.Settings.Categories;
  if (state.Only) categories = *state.Only;
  if (state.Exclude) {
    for (int n = 1; n <= common::CategoryCount; ++n) {
      if ((*state.Exclude)[static_cast<std::size_t>(n)]) categories[static_cast<std::size_t>(n)] = false;
    }
  }
}

// What the hoard tools need: a budget for a tolerance, a report to work on, and
// no --explain with --group.
void CheckHoardTools(const ParseState& state, RunMode mode) {
  // Takes the mode as already chosen, so ModeOf has to run first.
  const report::RunSettings& settings = state.Line.Settings;
  if (state.ToleranceGiven && !settings.Budget) throw UsageError("--tolerance needs --budget");
  if (settings.Shares != 0 && mode != RunMode::Report) throw UsageError(NeedsAReport("--split"));
  if (settings.Group && mode != RunMode::Report) throw UsageError(NeedsAReport("--group"));
  if (settings.Group && settings.Explain) {
    throw UsageError("--group and --explain exclude each other: the items of a grouped line drew dice of their own");
  }
}

void RefuseWithoutCategories(const report::RunSettings& settings) {
  // Slot 0 belongs to no category, as they are numbered from 1, so the test starts after it.
  if (std::none_of(settings.Categories.begin() + 1, settings.Categories.end(), [](bool on) { return on; })) {
    throw UsageError("every category is switched off, so no item can be made");
  }
}

// Every argument as an option of the table. --help and --version win over
// anything else on the line, a faulty argument included: the first fault is
// reported only when neither is there.
void ReadOptions(ParseState& state, std::span<const Option> table, std::span<const std::string> arguments) {
  // Once "--" has been seen, whatever follows is refused as an unexpected argument, since there
  // are no operands to take.
  bool optionsEnded = false;
  std::optional<UsageError> firstFault;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    try {
      if (optionsEnded || argument.empty() || argument[0] != '-') {
        throw UsageError("unexpected argument " + Quoted(argument) + ": quorvane takes options only (see --help)");
      }
      std::string_view name = argument;
      std::optional<std::string_view> attached;
      // Splits at the first equals sign, so "--data=a=b" gives the value "a=b". Short names are
      // not split: "-h=x" is looked up whole and is unknown.
      if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string_view::npos) {
        attached = name.substr(equals + 1);
        name = name.substr(0, equals);
      }
      const Option& option = FindOption(table, name);
      if (option.Argument.empty()) {
        // Attached is set even when nothing follows the sign, so "--group=" is refused too.
        if (attached) throw UsageError(std::string(option.Name) + " takes no value");
        option.Set(state, {});
      } else if (attached) {
        option.Set(state, *attached);
      } else {
        if (i + 1 >= arguments.size()) throw UsageError(std::string(option.Name) + " needs a value");
        // Takes the next argument whatever it looks like: "--data --help" reads a file name, not a
        // call for help. The index moves on before the setter runs, so a refused value is not read
        // again as an option.
        option.Set(state, arguments[++i]);
      }
    } catch (const UsageError& fault) {
      // Reading goes on after a fault, since a --help or --version may still follow; later faults
      // are dropped.
      if (!firstFault) firstFault = fault;
    }
  }
  if (firstFault && !state.Help && !state.Version) throw *firstFault;
}

}  // namespace

std::span<const Option> Options() { return OptionTable; }
std::span<const Option> ServeOptions() { return ServeOptionTable; }

std::string UnknownOptionText(std::string_view name) { return UnknownIn(OptionTable, name); }

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseState state;
  CommandLine& line = state.Line;
  // The word counts only as the first argument; anywhere else it is an unexpected argument. From
  // here the serve table alone applies, so report options are unknown to it.
  if (!arguments.empty() && arguments[0] == ServeCommand) {
    state.Serve = true;
    ReadOptions(state, ServeOptionTable, std::span(arguments).subspan(1));
    line.Mode = ModeOf(state);
    // line is a reference into state, which a plain return would copy; the move hands its contents
    // over.
    return std::move(line);
  }
  ReadOptions(state, OptionTable, arguments);
  ApplyCategoryLists(state);
  line.Mode = ModeOf(state);
  // Leaves before the rules between options, so "--help --tolerance 5" shows the help although no
  // budget is given.
  if (line.Mode == RunMode::Help || line.Mode == RunMode::Version) return std::move(line);
  const report::RunSettings& settings = line.Settings;
  if (line.FormatGiven) {
    if (line.Mode == RunMode::Menu) throw UsageError(NeedsAReport("--format") + ", --check or --odds");
    // The format cannot be null here, because FormatGiven is set only after a successful lookup.
    // Check and odds take just the formats marked for summaries.
    if (line.Mode != RunMode::Report && !settings.Format->Summaries) {
      throw UsageError("--check and --odds write " + SummaryFormatNames() + ", not " + Quoted(settings.Format->Name));
    }
  }
  if (settings.Explain && line.Mode != RunMode::Report) throw UsageError(NeedsAReport("--explain"));
  CheckHoardTools(state, line.Mode);
  // The menu may start with all categories off, since they can be switched on there; a report or
  // odds could not use such settings.
  if (line.Mode == RunMode::Report || line.Mode == RunMode::Odds) RefuseWithoutCategories(settings);
  return std::move(line);
}

// Puts report settings given by bare name, such as "count", through the same setters and rules as
// the command line. Here the first fault is thrown at once, and names must be complete, with no
// abbreviations.
report::RunSettings RunSettingsOf(const std::vector<NamedOption>& options) {
  ParseState state;
  for (const NamedOption& given : options) {
    const std::string name = "--" + given.Name;
    const Option* option = nullptr;
    for (const Option& row : OptionTable) {
      // The scope test keeps out files and modes: "data" or "check" is answered as an unknown
      // report setting.
      if (row.Name == name && row.Scope == OptionScope::Report) option = &row;
    }
    if (option == nullptr) throw UsageError("unknown report setting " + Quoted(given.Name));
    // A flag is switched on by its name with an empty value; "group" with the value "1" is
    // refused.
    if (option->Argument.empty() && !given.Value.empty()) throw UsageError(name + " takes no value");
    option->Set(state, given.Value);
  }
  ApplyCategoryLists(state);
  // No setter reachable from here sets a mode flag, so the mode is Report if a count, value or
  // budget was given and Menu if not.
  if (ModeOf(state) != RunMode::Report) throw UsageError("a report needs a count, a value or a budget");
  CheckHoardTools(state, RunMode::Report);
  RefuseWithoutCategories(state.Line.Settings);
  return state.Line.Settings;
}

namespace {

// Words filled into lines of at most 80 characters, each with its line end.
std::string Wrapped(std::string_view words) {
  constexpr std::size_t Width = 80;
  std::string text, line;
  for (std::size_t start = 0; start < words.size();) {
    // For the last word find gives npos, which min turns into the end of the text; start then
    // moves past the end and the loop stops.
    const std::size_t blank = std::min(words.find(' ', start), words.size());
    const std::string_view word = words.substr(start, blank - start);
    // The 1 is the blank before the word. A word longer than the width is not split; it starts a
    // line of its own and runs over.
    if (!line.empty() && line.size() + 1 + word.size() > Width) {
      text += line + '\n';
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    start = blank + 1;
  }
  // The last line is still waiting in line when the loop ends.
  return text + line + '\n';
}

// What an option stands at when it is not given, from where each default is named; empty for none.
std::string DefaultOf(const Option& option) {
  // Fresh settings supply the defaults, so the help shows what a run without the option really
  // starts from.
  const report::RunSettings defaults;
  // Rows are told apart by setter, so --data gets the same note in both tables.
  if (option.Set == SetDataFile) return std::string(common::DefaultDataFile);
  if (option.Set == SetPrinter) return std::string(common::DefaultPrinterPath);
  if (option.Set == SetModifier) return std::to_string(defaults.ModifierPercent);
  if (option.Set == SetTolerance) {
    std::string percent;
    report::AppendPercent(percent, defaults.TolerancePercent);
    return percent;
  }
  if (option.Set == SetFormat) return std::string(defaults.Format->Name);
  const ServeSettings serve;
  if (option.Set == SetPort) return std::to_string(serve.Port);
  if (option.Set == SetBind) return serve.BindAddress;
  if (option.Set == SetMaxItems) return std::to_string(serve.MaxItems);
  return {};
}

// " (default: X)". The words are read through a pointer the compiler may not
// look through: copied in place they would be split into pieces of machine
// code, which the package's checks then read as a misspelt word.
void AppendDefaultNote(std::string& text, std::string_view byDefault) {
  static constexpr char Words[] = " (default: ";
  // The pointer itself is volatile, not the characters, which forces it to be read at run time.
  const char* volatile words = Words;
  // The array's size counts the closing null character, which must not get into the text.
  text.append(words, sizeof Words - 1);
  text.append(byDefault);
  text.push_back(')');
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
    // Pads to the help column, or to two blanks after a name too long for it. "  --tolerance PCT"
    // has 17 characters and gets 5 blanks.
    names.resize(std::max(HelpColumn, names.size() + 2), ' ');
    text += names;
    for (const char c : option.Help) {
      text += c;
      // Indents a second help line to the same column as the first.
      if (c == '\n') text.append(HelpColumn, ' ');
    }
    if (const std::string byDefault = DefaultOf(option); !byDefault.empty()) AppendDefaultNote(text, byDefault);
    text += '\n';
  }
  return text;
}

}  // namespace

// Option lines, formats and categories are generated from the tables, so a new row shows up by
// itself; the prose between them is kept by hand.
std::string HelpText() {
  std::string text =
      "Usage: quorvane [OPTION]...\n"
      "       quorvane serve [--port N] [--bind ADDRESS] [--data FILE] [--max-items N]\n"
      "Random magic treasure for the referee of a fantasy role-playing game.\n"
      "Run with no option, it shows the menu on an 80x25 terminal.\n\n";
  text += OptionLines(OptionTable);
  // Written by hand because "--" is handled in ReadOptions and has no row in the table.
  text += "  --                  end of the options\n\n";
  text += Wrapped(
      "quorvane serve: a page for the browser and a JSON API, on http://127.0.0.1:8080/ until Ctrl-C; the report "
      "options above, not the files or the modes, are its query parameters by the same names "
      "(http://127.0.0.1:8080/?seed=7&count=5&only=rings).");
  text += OptionLines(ServeOptionTable);
  text += "\nFORMAT is one of " + FormatNames() + ".\n";
  // The same list as in the unknown-category message, here with numbers after the names: "potions
  // (1), scrolls (2)" and so on.
  text += Wrapped("LIST is comma-separated names (in any letter case) or numbers: " +
                  CategoryList([](int n) { return " (" + std::to_string(n) + ")"; }) +
                  ". An option given twice keeps its last value.");
  text += Wrapped(
      "Exit status: 0 on success, 64 for a usage error, 65 for a report that could never end (no item under the "
      "switches is worth anything), 70 for a fault of the program itself, 128+N when ended by signal N (130 for "
      "Ctrl-C), otherwise the number of the run-time error shown.");
  text += "\nThe manual page has the rest (the menu, the data file, the files searched):\n  man quorvane\n";
  text += "Report bugs to: " + std::string{common::BugReportAddress} + "\n";
  text += "quorvane home page: <" + std::string{common::HomePage} + ">\n";
  return text;
}

std::string VersionText() {
  return "quorvane " + std::string{common::ProgramVersion} +
         "\nCopyright (c) 2026 the quorvane developers.\nMIT License (the LICENSE file): free to use, change and "
         "share; there is NO WARRANTY.\n";
}

}  // namespace quorvane::shell
