// quorvane: random magic treasure for the referee's table.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/runtime_error.hpp"
#include "generation/dice.hpp"
#include "screen/terminal.hpp"
#include "shell/batch.hpp"
#include "shell/menu.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"
#include "tables/item_tables.hpp"

namespace {

int Run(const quorvane::shell::CommandLine& line, bool& interactive) {
  using namespace quorvane;
  if (line.Help) {
    std::fputs(shell::HelpText().c_str(), stdout);
    return 0;
  }
  if (line.Version) {
    std::fputs(shell::VersionText().c_str(), stdout);
    return 0;
  }
  tables::DataFileName = line.DataFile;
  shell::PrinterPath = line.PrinterPath;
  generation::SeedSetting = line.Seed;
  if (line.Check) {
    shell::RunCheck();
    return 0;
  }
  if (line.Odds) {
    shell::ApplyStartingSettings(line);
    shell::RunOdds();
    return 0;
  }
  if (line.Batch()) {
    shell::ApplyStartingSettings(line);
    shell::RunBatchReport(line);
    return 0;
  }
  if (!screen::HaveTerminal()) {
    std::fputs("quorvane: the menu needs a terminal; --count or --value writes a report to standard output\n", stderr);
    return common::UsageStatus;
  }
  interactive = true;
  screen::StartTerminal();
  shell::StartingSettings = [line] { shell::ApplyStartingSettings(line); };
  shell::MainMenuLoop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvane;
  bool interactive = false;
  try {
    const shell::CommandLine line = shell::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    return Run(line, interactive);
  } catch (const shell::UsageError& error) {
    std::fprintf(stderr, "quorvane: %s\n", error.what());
    return common::UsageStatus;
  } catch (const common::ProgramEnd& end) {
    screen::StopTerminal();
    shell::ResetDevices();
    if (!end.Message.empty()) {
      // On the console after the terminal is restored, so it stays readable.
      std::fprintf(interactive ? stdout : stderr, "%s\n", end.Message.c_str());
    }
    if (!end.Hint.empty()) std::fprintf(interactive ? stdout : stderr, "%s\n", end.Hint.c_str());
    return end.Status;
  } catch (const std::exception& error) {
    // A fault of the program itself: the terminal is still given back.
    screen::StopTerminal();
    std::fprintf(stderr, "quorvane: internal error: %s\n", error.what());
    return common::InternalStatus;
  }
}
