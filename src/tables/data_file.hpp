#pragma once
// Finding the data file when the command line names none: the current directory
// first, then the XDG data folders, then the folder the program was installed with.

#include <optional>
#include <string>
#include <vector>

namespace quorvane::tables {

// What the search depends on: the environment's values (empty when unset) and
// the installed data folder.
struct DataSearch {
  std::string XdgDataHome;
  std::string Home;
  std::string XdgDataDirs;
  std::string InstalledFolder;
};

// The values of this process's environment and build.
DataSearch DataSearchOfEnvironment();

// The folders searched after the current directory, in order, each once:
// $XDG_DATA_HOME/quorvane (default ~/.local/share/quorvane), each folder of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share) + /quorvane, then the
// installed folder. Relative XDG folders are ignored, as the XDG rules ask.
std::vector<std::string> DataFolders(const DataSearch& search);

// "quorvane.dat" when the current directory has one, else the path of the
// first folder's; nothing when none has it.
std::optional<std::string> FindDataFile(const DataSearch& search);

// FindDataFile, or the program ends with "Runtime error 2 at quorvane.dat."
// and a hint line naming the folders searched.
std::string LocateDataFile(const DataSearch& search);

}  // namespace quorvane::tables
