// quorvane-menu: the menu on the terminal, which quorvane starts in its place
// with its own arguments (shell/programs.hpp). quorvane has read them already;
// they are read again here the same way, so every fault of them is quorvane's to
// report.

#include <cstdio>
#include <string>
#include <vector>

#include "common/runtime_error.hpp"
#include "screen/terminal.hpp"
#include "shell/menu.hpp"
#include "shell/options.hpp"
#include "shell/programs.hpp"
#include "shell/settings.hpp"

namespace {

int Run(const quorvane::shell::CommandLine& line, const std::vector<std::string>&) {
  using namespace quorvane;
  if (line.Mode != shell::RunMode::Menu) {
    std::fputs("quorvane-menu: quorvane runs this program for its menu; run that instead\n", stderr);
    return common::UsageStatus;
  }
  shell::StartFrom(line);
  screen::StartTerminal();
  shell::MainMenuLoop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The end's message on the console, once the terminal is given back.
  return quorvane::shell::RunProgram(argc, argv, Run, quorvane::screen::StopTerminal, stdout);
}
