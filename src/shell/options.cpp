#include "shell/options.hpp"

#include <charconv>
#include <string_view>

#include "common/numbers.hpp"
#include "common/settings.hpp"
#include "common/writing.hpp"
#include "generation/draw.hpp"

namespace quorvane::shell {
namespace {

std::uint32_t ParseSeed(const std::string& text) {
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size() || value > 0xFFFFFFFFull) {
    throw UsageError("--seed needs a whole number from 0 to 4294967295, not \"" + text + "\"");
  }
  return static_cast<std::uint32_t>(value);
}

std::array<bool, 9> ParseCategories(const std::string& option, const std::string& list) {
  std::array<bool, 9> named{};
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    bool found = false;
    for (std::size_t n = 1; n <= common::CategoryCount; ++n) {
      if (name == generation::CategoryName(static_cast<int>(n)) || name == std::to_string(n)) {
        named[n] = true;
        found = true;
      }
    }
    if (!found) {
      throw UsageError(option + ": unknown category \"" + name +
                       "\" (potions, scrolls, rings, rods, misc-magic, armor, swords, misc-weapons or 1-8)");
    }
    if (comma == std::string::npos) return named;
    start = comma + 1;
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::optional<std::array<bool, 9>> only, exclude;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> attached;
    if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
      attached = name.substr(equals + 1);
      name.resize(equals);
    }
    const auto value = [&]() -> std::string {
      if (attached) return *attached;
      if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
      return arguments[++i];
    };
    const auto flag = [&] {
      if (attached) throw UsageError(name + " takes no value");
    };
    if (name == "--seed") {
      line.Seed = ParseSeed(value());
    } else if (name == "--data") {
      line.DataFile = value();
      if (line.DataFile.empty()) throw UsageError("--data needs a file name");
    } else if (name == "--printer") {
      line.PrinterPath = value();
      if (line.PrinterPath.empty()) throw UsageError("--printer needs a path");
    } else if (name == "--count") {
      const std::string text = value();
      const auto count = common::ParseWholeNumber(text);
      if (!count) throw UsageError("--count needs a whole number, not \"" + text + "\"");
      line.Count = *count;
    } else if (name == "--value") {
      const std::string text = value();
      const auto gp = common::ParseRealNumber(text);
      if (!gp || *gp >= 30000000.0) {
        throw UsageError("--value needs a number of gold pieces below 30000000, not \"" + text + "\"");
      }
      line.Value = *gp;
    } else if (name == "--modifier") {
      const std::string text = value();
      const auto percent = common::ParseRealNumber(text);
      const double rounded = percent ? common::RoundHalfAway(*percent) : 0;
      if (!percent || rounded < 1 || rounded > 1000) {
        throw UsageError("--modifier needs a percentage from 1 to 1000, not \"" + text + "\"");
      }
      line.ModifierPercent = static_cast<int>(rounded);
    } else if (name == "--no-values") {
      flag();
      line.NoValues = true;
    } else if (name == "--only") {
      only = ParseCategories(name, value());
    } else if (name == "--exclude") {
      exclude = ParseCategories(name, value());
    } else if (name == "--format") {
      const std::string text = value();
      if (text == "text") {
        line.Format = OutputFormat::Text;
      } else if (text == "json") {
        line.Format = OutputFormat::Json;
      } else {
        throw UsageError("--format is text or json, not \"" + text + "\"");
      }
      line.FormatGiven = true;
    } else if (name == "--check") {
      flag();
      line.Check = true;
    } else if (name == "--odds") {
      flag();
      line.Odds = true;
    } else if (name == "--help" || name == "-h") {
      flag();
      line.Help = true;
    } else if (name == "--version") {
      flag();
      line.Version = true;
    } else {
      throw UsageError("unknown option \"" + arguments[i] + "\" (see --help)");
    }
  }
  if (only) line.IncludeFlags = *only;
  if (exclude) {
    for (std::size_t n = 1; n < 9; ++n) {
      if ((*exclude)[n]) line.IncludeFlags[n] = false;
    }
  }
  if (line.Count && line.Value) throw UsageError("--count and --value exclude each other");
  if (line.FormatGiven && !line.Batch()) throw UsageError("--format needs --count or --value");
  if (int(line.Check) + int(line.Odds) + int(line.Batch()) > 1) {
    throw UsageError("--check, --odds and a report (--count or --value) exclude each other");
  }
  if (line.Batch() || line.Odds) {
    bool any = false;
    for (std::size_t n = 1; n < 9; ++n) any = any || line.IncludeFlags[n];
    if (!any) throw UsageError("every category is switched off, so no item can be made");
  }
  return line;
}

void ApplyStartingSettings(const CommandLine& line) {
  for (std::size_t n = 1; n < 9; ++n) common::IncludeFlags[n] = line.IncludeFlags[n];
  if (line.NoValues) common::PrintValue = false;
  if (line.ModifierPercent) common::ValueModifier = *line.ModifierPercent / 100.0;
}

std::string HelpText() {
  return R"(Usage: quorvane [OPTION]...
Random magic treasure for the referee of a fantasy role-playing game.
Run with no option, it shows the menu on an 80x25 terminal.

  --data FILE         read the item tables from FILE (default: quorvane.dat)
  --printer PATH      the printer device; reports are appended to it (default: Lpt1)
  --seed N            seed the dice with N (0 to 4294967295) for repeatable treasure
  --count N           write a report of N items to standard output and exit
  --value GP          write a report worth more than GP gold pieces and exit
  --modifier P        value modifier in per cent, 1 to 1000 (default 100)
  --no-values         item lines without the gold-piece value column
  --only LIST         switch on only these categories
  --exclude LIST      switch off these categories
  --format text|json  output of --count and --value (default text)
  --check             check the data file and print a summary of it
  --odds              print the exact chance of every table and row per item and
                      the expected value of an item, for the switches and modifier
  --help              show this help
  --version           show the version

LIST is comma-separated names or numbers: potions (1), scrolls (2), rings (3),
rods (4), misc-magic (5), armor (6), swords (7), misc-weapons (8).
Exit status: 0 on success, 64 for a usage error, otherwise the number of the
run-time error shown.
)";
}

std::string VersionText() { return "quorvane 0.1.0\n"; }

}  // namespace quorvane::shell
