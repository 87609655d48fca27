#pragma once
// The command line.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/settings.hpp"

namespace quorvane::shell {

// A command line that cannot be carried out; main prints it and exits 64.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class OutputFormat { Text, Json };

struct CommandLine {
  std::optional<std::uint32_t> Seed;
  std::string DataFile{common::DefaultDataFile};
  std::string PrinterPath{common::DefaultPrinterPath};
  std::optional<std::int32_t> Count;
  std::optional<double> Value;
  std::optional<int> ModifierPercent;  // 1 to 1000
  bool NoValues = false;
  common::CategorySwitches IncludeFlags = common::AllCategoriesOn;
  OutputFormat Format = OutputFormat::Text;
  bool FormatGiven = false;
  bool Check = false;
  bool Odds = false;
  bool Help = false;
  bool Version = false;

  bool Batch() const { return Count.has_value() || Value.has_value(); }
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The starting settings that the command line gives, over the defaults.
void ApplyStartingSettings(const CommandLine& line);

std::string HelpText();
std::string VersionText();

}  // namespace quorvane::shell
