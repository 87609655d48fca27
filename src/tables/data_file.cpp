#include "tables/data_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "common/build_info.hpp"
#include "common/quoting.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"

namespace quorvane::tables {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string{} : std::string{value};
}

// Whether the candidate is there, so that reading it reports whatever is wrong
// with it. A folder on its way that cannot be searched (no permission, a name too
// long, no folder at all, links that loop) is no file there, and the search goes
// on; a quorvane.dat that is there but cannot be looked at (a link that loops)
// is, and its error is reported.
bool Exists(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return true;
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case ENAMETOOLONG: return false;
    case ELOOP: return ::lstat(path.c_str(), &status) == 0;  // the name itself, not its folder
    default: return true;
  }
}

std::string WithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool Absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// base/sub, once in the list; a relative base is ignored, as the XDG rules ask.
void AddFolder(std::vector<std::string>& folders, const std::string& base, std::string_view sub) {
  if (!Absolute(base)) return;
  std::string folder = WithoutTrailingSlashes(base);
  if (!sub.empty()) {
    if (folder == "/") folder.clear();
    folder += '/';
    folder += sub;
  }
  for (const auto& known : folders) {
    if (known == folder) return;
  }
  folders.push_back(std::move(folder));
}

}  // namespace

DataSearch DataSearchOfEnvironment() {
  return {Environment("XDG_DATA_HOME"), Environment("HOME"), Environment("XDG_DATA_DIRS"),
          std::string{common::InstalledDataFolder}};
}

std::vector<std::string> DataFolders(const DataSearch& search) {
  std::vector<std::string> folders;
  if (Absolute(search.XdgDataHome)) {
    AddFolder(folders, search.XdgDataHome, "quorvane");
  } else {
    AddFolder(folders, search.Home, ".local/share/quorvane");
  }
  const std::string dirs = search.XdgDataDirs.empty() ? "/usr/local/share/:/usr/share/" : search.XdgDataDirs;
  for (std::size_t start = 0;;) {
    const std::size_t colon = dirs.find(':', start);
    AddFolder(folders, dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start), "quorvane");
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  AddFolder(folders, search.InstalledFolder, "");
  return folders;
}

std::optional<std::string> FindDataFile(const DataSearch& search) {
  const std::string name{common::DefaultDataFile};
  if (Exists(name)) return name;
  for (const auto& folder : DataFolders(search)) {
    std::string path = folder + '/' + name;
    if (Exists(path)) return path;
  }
  return std::nullopt;
}

std::string LocateDataFile(const DataSearch& search) {
  if (auto found = FindDataFile(search)) return *found;
  const std::string name{common::DefaultDataFile};
  try {
    common::RaiseRuntimeError(ENOENT, name);
  } catch (common::ProgramEnd& end) {
    end.Hint = "No " + name + " in the current directory";
    const auto folders = DataFolders(search);
    for (std::size_t i = 0; i < folders.size(); ++i) {
      end.Hint += i + 1 == folders.size() ? " or " : ", ";
      end.Hint += common::Escaped(folders[i]);  // made of $HOME and the XDG_* values
    }
    end.Hint += "; --data FILE names the file to read.";
    throw;
  }
}

}  // namespace quorvane::tables
