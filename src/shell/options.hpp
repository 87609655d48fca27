#pragma once
// The command line: one table of options, walked by the parser and the help.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.hpp"
#include "report/formats.hpp"
#include "shell/settings.hpp"

namespace quorvane::shell {

// A command line that cannot be carried out; main prints it and exits 64.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What the program does, one thing per run.
enum class RunMode { Menu, Report, Check, Odds, Serve, Help, Version };

// `quorvane serve`: where the page and the API listen, and how large a report may be.
struct ServeSettings {
  std::string BindAddress{"127.0.0.1"};
  std::uint16_t Port = 8080;  // 0: a free port that the kernel picks
  std::int32_t MaxItems = 100000;
};

struct CommandLine {
  RunMode Mode = RunMode::Menu;
  std::optional<std::uint32_t> Seed;
  std::string DataFile{common::DefaultDataFile};
  bool DataFileGiven = false;  // --data named it; otherwise the file is looked for
  std::string PrinterPath{common::DefaultPrinterPath};
  std::optional<std::int32_t> Count;
  std::optional<double> Value;
  std::optional<int> ModifierPercent;  // 1 to 1000
  bool NoValues = false;
  common::CategorySwitches IncludeFlags = common::AllCategoriesOn;
  const report::OutputFormat* Format = &report::TextFormat();
  bool FormatGiven = false;
  bool Explain = false;  // every item with the dice it drew
  ServeSettings Serve;
};

// A command line being read (the options' setters work on it).
struct ParseState;

// What an option is to the server's API, whose query parameters are the
// report options: an option that names a file or picks another mode is never
// taken from a request.
enum class OptionUse : std::uint8_t { Report, File, Mode };

// One option: its names, its argument (empty for a switch), its help, and what
// it sets. The table is the only list of options; the help text, the server's
// query parameters, the man page's and the completion's tests all read it.
struct Option {
  std::string_view Name;       // "--seed"
  std::string_view ShortName;  // "-h", or empty
  std::string_view Argument;   // "N", or empty for a switch
  std::string_view Help;       // lines after the first start with "\n"
  void (*Set)(ParseState& state, std::string_view argument);
  OptionUse Use = OptionUse::Report;
};

// The options of a run, and those of `quorvane serve` (its first argument).
std::span<const Option> Options();
std::span<const Option> ServeOptions();
inline constexpr std::string_view ServeCommand = "serve";

// The usage error's text for an option that the table does not hold.
std::string UnknownOptionText(std::string_view name);

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The menu's starting settings that the command line gives.
StartSettings StartSettingsOf(const CommandLine& line);

std::string HelpText();
std::string VersionText();

}  // namespace quorvane::shell
