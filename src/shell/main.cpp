// quorvane: random magic treasure for the referee's table.

#include <cstdio>
#include <string>
#include <vector>

#include "common/runtime_error.hpp"
#include "common/sinks.hpp"
#include "shell/batch.hpp"
#include "shell/options.hpp"
#include "shell/programs.hpp"
#include "shell/settings.hpp"

namespace {

// Exit statuses come from here: 0 once a mode has run, the usage status when the menu has no
// terminal to run on. RunProgram in main is handed this function to call.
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
  // Comes after help and version, which need no settings, and before the modes that do.
  shell::StartFrom(line);
  switch (line.Mode) {
    case RunMode::Check: shell::RunCheck(line); return 0;
    case RunMode::Odds: shell::RunOdds(line); return 0;
    case RunMode::Report: shell::RunBatchReport(line); return 0;
    case RunMode::Serve: shell::StartProgram(shell::ServerProgram, arguments);
    default: break;
  }
  // Menu mode gets this far. Testing for a terminal first lets a run without one end with a hint
  // about report options.
  if (!shell::HaveTerminal()) {
    std::fputs("quorvane: the menu needs a terminal; --count or --value writes a report to standard output\n", stderr);
    return common::UsageStatus;
  }
  shell::StartProgram(shell::MenuProgram, arguments);
}

}  // namespace

int main(int argc, char** argv) { return quorvane::shell::RunProgram(argc, argv, Run, nullptr, stderr); }
