#include "shell/server_program.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>

#include "common/build_info.hpp"
#include "common/quoting.hpp"
#include "common/runtime_error.hpp"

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

std::string InFolder(const std::string& folder) {
  return (folder == "/" ? "" : folder) + '/' + std::string{common::ServerProgramName};
}

}  // namespace

std::vector<std::string> ServerProgramPlaces() {
  const std::string folder = ProgramFolder();
  return {InFolder(folder), InFolder(Joined(folder, common::InstalledServerFolder))};
}

void StartServerProgram(const std::vector<std::string>& arguments) {
  const std::vector<std::string> places = ServerProgramPlaces();
  std::vector<std::string> given = arguments;
  std::vector<char*> argv{nullptr};
  for (std::string& argument : given) argv.push_back(argument.data());
  argv.push_back(nullptr);
  for (const std::string& place : places) {
    std::string program = place;
    argv.front() = program.data();
    ::execv(program.c_str(), argv.data());
    // Only a program that is not there is looked for further; one that is there
    // and cannot be run is reported.
    if (errno != ENOENT) common::RaiseRuntimeError(common::SystemErrorNumber(), place);
  }
  try {
    common::RaiseRuntimeError(ENOENT, common::ServerProgramName);
  } catch (common::ProgramEnd& end) {
    const std::string name{common::ServerProgramName};
    end.Hint = "No " + name + " in ";
    for (std::size_t i = 0; i < places.size(); ++i) {
      if (i > 0) end.Hint += i + 1 == places.size() ? " or " : ", ";
      end.Hint += common::Escaped(places[i].substr(0, places[i].rfind('/')));
    }
    end.Hint += ": quorvane serve runs it, and it is installed with quorvane.";
    throw;
  }
}

}  // namespace quorvane::shell
