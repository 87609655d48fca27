// quorvane: random magic treasure for the referee's table.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/descriptors.hpp"
#include "common/quoting.hpp"
#include "common/runtime_error.hpp"
#include "common/signals.hpp"
#include "common/sinks.hpp"
#include "generation/dice.hpp"
#include "screen/terminal.hpp"
#include "shell/batch.hpp"
#include "shell/menu.hpp"
#include "shell/options.hpp"
#include "shell/server_program.hpp"
#include "shell/settings.hpp"
#include "tables/item_tables.hpp"

namespace {

int Run(const quorvane::shell::CommandLine& line, const std::vector<std::string>& arguments) {
  using namespace quorvane;
  using shell::RunMode;
  if (line.Mode == RunMode::Help) {
    common::WriteStandardOutput(shell::HelpText());
    return 0;
  }
  if (line.Mode == RunMode::Version) {
    common::WriteStandardOutput(shell::VersionText());
    return 0;
  }
  // Empty: loading looks for the default file in the current and the data folders.
  tables::DataFileName = line.DataFileGiven ? line.DataFile : std::string{};
  shell::PrinterPath = line.PrinterPath;
  generation::SeedSetting = line.Settings.Seed;
  shell::StartingSettings = line.Settings;
  switch (line.Mode) {
    case RunMode::Check: shell::RunCheck(line); return 0;
    case RunMode::Odds: shell::RunOdds(line); return 0;
    case RunMode::Report: shell::RunBatchReport(line); return 0;
    case RunMode::Serve: shell::StartServerProgram(arguments);
    default: break;
  }
  if (!screen::HaveTerminal()) {
    std::fputs("quorvane: the menu needs a terminal; --count or --value writes a report to standard output\n", stderr);
    return common::UsageStatus;
  }
  screen::StartTerminal();
  shell::MainMenuLoop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvane;
  common::OpenClosedStandardDescriptors();
  shell::RunMode mode = shell::RunMode::Menu;
  common::IgnoreWriteFaultSignals();
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const shell::CommandLine line = shell::ParseCommandLine(arguments);
    mode = line.Mode;
    return Run(line, arguments);
  } catch (const shell::UsageError& error) {
    // It shows the arguments as given: escaped, so that none acts on the terminal.
    std::fprintf(stderr, "quorvane: %s\n", common::Escaped(error.what()).c_str());
    return common::UsageStatus;
  } catch (const common::ProgramEnd& end) {
    screen::StopTerminal();
    shell::ResetDevices();
    // On the console after the terminal is restored, so it stays readable.
    std::FILE* const to = mode == shell::RunMode::Menu ? stdout : stderr;
    if (!end.Message.empty()) std::fprintf(to, "%s\n", end.Message.c_str());
    if (!end.Hint.empty()) std::fprintf(to, "%s\n", end.Hint.c_str());
    if (mode == shell::RunMode::Check && !end.Detail.empty()) std::fprintf(to, "%s\n", end.Detail.c_str());
    return end.Status;
  } catch (const std::exception& error) {
    // A fault of the program itself: the terminal is still given back.
    screen::StopTerminal();
    std::fprintf(stderr, "quorvane: internal error: %s\n", error.what());
    return common::InternalStatus;
  }
}
