// quorvane-serve: `quorvane serve`, which quorvane starts with its own arguments
// (shell/server_program.hpp). quorvane has read them already; they are read again
// here the same way, so every fault of them is quorvane's to report.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/descriptors.hpp"
#include "common/quoting.hpp"
#include "common/runtime_error.hpp"
#include "common/signals.hpp"
#include "server/serve.hpp"
#include "shell/options.hpp"
#include "tables/item_tables.hpp"

int main(int argc, char** argv) {
  using namespace quorvane;
  common::OpenClosedStandardDescriptors();
  common::IgnoreWriteFaultSignals();
  try {
    const shell::CommandLine line = shell::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.Mode != shell::RunMode::Serve) {
      std::fputs("quorvane-serve: quorvane serve runs this program; run that instead\n", stderr);
      return common::UsageStatus;
    }
    // Empty: loading looks for the default file in the current and the data folders.
    tables::DataFileName = line.DataFileGiven ? line.DataFile : std::string{};
    return server::Serve(line);
  } catch (const shell::UsageError& error) {
    std::fprintf(stderr, "quorvane: %s\n", common::Escaped(error.what()).c_str());
    return common::UsageStatus;
  } catch (const common::ProgramEnd& end) {
    if (!end.Message.empty()) std::fprintf(stderr, "%s\n", end.Message.c_str());
    if (!end.Hint.empty()) std::fprintf(stderr, "%s\n", end.Hint.c_str());
    return end.Status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quorvane: internal error: %s\n", error.what());
    return common::InternalStatus;
  }
}
