#include "shell/programs.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

#include <exception>

#include "common/build_info.hpp"
#include "common/descriptors.hpp"
#include "common/quoting.hpp"
#include "common/runtime_error.hpp"
#include "common/signals.hpp"
#include "shell/settings.hpp"

namespace quorvane::shell {
namespace {

constexpr std::string_view OwnPath = "/proc/self/exe";

// The running program's folder, with every link resolved by the kernel.
std::string ProgramFolder() {
  std::string path(PATH_MAX, '\0');
  const ssize_t length = ::readlink(OwnPath.data(), path.data(), path.size());
  if (length < 0) common::RaiseRuntimeError(common::SystemErrorNumber(), OwnPath);
  if (static_cast<std::size_t>(length) >= path.size() || length == 0 || path.front() != '/') {
    common::RaiseRuntimeError(ENAMETOOLONG, OwnPath);
  }
  path.resize(static_cast<std::size_t>(length));
  path.resize(path.rfind('/'));
  return path;
}

// folder/relative, each ".." taking the folder's last part off: the folder has no
// links in it, so that is where the kernel would go.
std::string Joined(std::string folder, std::string_view relative) {
  while (!relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string_view part = relative.substr(0, slash);
    relative = slash == std::string_view::npos ? std::string_view{} : relative.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      const std::size_t last = folder.rfind('/');
      folder.resize(last == std::string::npos ? 0 : last);
    } else {
      folder += '/';
      folder += part;
    }
  }
  return folder.empty() ? "/" : folder;
}

std::string InFolder(const std::string& folder, std::string_view name) {
  return (folder == "/" ? "" : folder) + '/' + std::string{name};
}

}  // namespace

std::vector<std::string> ProgramPlaces(std::string_view name) {
  const std::string folder = ProgramFolder();
  return {InFolder(folder, name), InFolder(Joined(folder, common::InstalledProgramsFolder), name)};
}

void StartProgram(const HelperProgram& program, const std::vector<std::string>& arguments) {
  const std::vector<std::string> places = ProgramPlaces(program.Name);
  std::vector<std::string> given = arguments;
  std::vector<char*> argv{nullptr};
  for (std::string& argument : given) argv.push_back(argument.data());
  argv.push_back(nullptr);
  for (const std::string& place : places) {
    std::string path = place;
    argv.front() = path.data();
    ::execv(path.c_str(), argv.data());
    // Only a program that is not there is looked for further; one that is there
    // and cannot be run is reported.
    if (errno != ENOENT) common::RaiseRuntimeError(common::SystemErrorNumber(), place);
  }
  try {
    common::RaiseRuntimeError(ENOENT, program.Name);
  } catch (common::ProgramEnd& end) {
    end.Hint = "No " + std::string{program.Name} + " in ";
    for (std::size_t i = 0; i < places.size(); ++i) {
      if (i > 0) end.Hint += i + 1 == places.size() ? " or " : ", ";
      end.Hint += common::Escaped(places[i].substr(0, places[i].rfind('/')));
    }
    end.Hint += ": " + std::string{program.Use} + " runs it, and it is installed with quorvane.";
    throw;
  }
}

bool HaveTerminal() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

int RunProgram(int argc, char** argv, ProgramRun run, void (*restore)(), std::FILE* messages) {
  common::OpenClosedStandardDescriptors();
  RunMode mode = RunMode::Menu;
  common::IgnoreWriteFaultSignals();
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine line = ParseCommandLine(arguments);
    mode = line.Mode;
    return run(line, arguments);
  } catch (const UsageError& error) {
    // It shows the arguments as given: escaped, so that none acts on the terminal.
    std::fprintf(stderr, "quorvane: %s\n", common::Escaped(error.what()).c_str());
    return common::UsageStatus;
  } catch (const common::ProgramEnd& end) {
    if (restore != nullptr) restore();
    ResetDevices();
    // After the terminal is restored, so it stays readable.
    if (!end.Message.empty()) std::fprintf(messages, "%s\n", end.Message.c_str());
    if (!end.Hint.empty()) std::fprintf(messages, "%s\n", end.Hint.c_str());
    if (mode == RunMode::Check && !end.Detail.empty()) std::fprintf(messages, "%s\n", end.Detail.c_str());
    return end.Status;
  } catch (const std::exception& error) {
    // A fault of the program itself: the terminal is still given back.
    if (restore != nullptr) restore();
    std::fprintf(stderr, "quorvane: internal error: %s\n", error.what());
    return common::InternalStatus;
  }
}

}  // namespace quorvane::shell
