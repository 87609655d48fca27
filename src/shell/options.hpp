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
#include "report/run_settings.hpp"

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
  std::int64_t MaxItems = 100000;
};

struct CommandLine {
  RunMode Mode = RunMode::Menu;
  std::string DataFile{common::DefaultDataFile};
  bool DataFileGiven = false;  // --data named it; otherwise the file is looked for
  std::string PrinterPath{common::DefaultPrinterPath};
  // The report's settings; the menu starts with them too. Their seed seeds the
  // dice at start-up in every mode.
  report::RunSettings Settings;
  bool FormatGiven = false;
  ServeSettings Serve;
};

// A command line being read (the options' setters work on it).
struct ParseState;

// What an option is to: a report's settings (RunSettings, which a report asked
// for by other means than the command line takes too: the server's query
// parameters are these), or the program's run (a file, another mode), which no
// request to the server may set.
enum class OptionScope { Report, Program };

// One option: its names, its argument (empty for a switch), its help, and what
// it sets. The table is the only list of options; the help text, the man page's
// and the completion's tests all read it.
struct Option {
  std::string_view Name;       // "--seed"
  std::string_view ShortName;  // "-h", or empty
  std::string_view Argument;   // "N", or empty for a switch
  OptionScope Scope;
  std::string_view Help;  // lines after the first start with "\n"
  void (*Set)(ParseState& state, std::string_view argument);
};

// The options of a run, and those of `quorvane serve` (its first argument).
std::span<const Option> Options();
std::span<const Option> ServeOptions();
inline constexpr std::string_view ServeCommand = "serve";

// The usage error's text for an option that the run's table does not hold.
std::string UnknownOptionText(std::string_view name);

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// A report's settings from options given by name without the dashes and their
// values ({"count", "7"}, {"no-values", ""}), read as the command line reads
// them; only the table's report options are taken, and the settings must ask
// for a report (a count, a value or a budget) that can be made. A UsageError says what is
// wrong.
struct NamedOption {
  std::string Name;
  std::string Value;
};
report::RunSettings RunSettingsOf(const std::vector<NamedOption>& options);

std::string HelpText();
std::string VersionText();

}  // namespace quorvane::shell
