// quorvane-serve: `quorvane serve`, which quorvane starts in its place with its
// own arguments (shell/programs.hpp). quorvane has read them already; they are
// read again here the same way, so every fault of them is quorvane's to report.

#include <cstdio>
#include <string>
#include <vector>

#include "common/runtime_error.hpp"
#include "server/serve.hpp"
#include "shell/options.hpp"
#include "shell/programs.hpp"
#include "shell/settings.hpp"

namespace {

int Run(const quorvane::shell::CommandLine& line, const std::vector<std::string>&) {
  using namespace quorvane;
  if (line.Mode != shell::RunMode::Serve) {
    std::fputs("quorvane-serve: quorvane serve runs this program; run that instead\n", stderr);
    return common::UsageStatus;
  }
  shell::StartFrom(line);
  return server::Serve(line);
}

}  // namespace

int main(int argc, char** argv) { return quorvane::shell::RunProgram(argc, argv, Run, nullptr, stderr); }
