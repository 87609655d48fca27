// Where the data file is found when no --data names one: the folders in their
// order, each once, and the search through real folders on disk.
#include "tables/data_file.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/settings.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using Folders = std::vector<std::string>;

TEST(DataFolders, FollowTheXdgRulesThenTheInstalledFolder) {
  struct Case {
    tables::DataSearch search;
    Folders folders;
  };
  // clang-format off
  const Case cases[] = {
      // Unset XDG variables: their defaults.
      {{"", "/home/u", "", "/opt/q/share/quorvane"},
       {"/home/u/.local/share/quorvane", "/usr/local/share/quorvane", "/usr/share/quorvane", "/opt/q/share/quorvane"}},
      // XDG_DATA_HOME takes the place of the home folder's default.
      {{"/xdg/home", "/home/u", "/a:/b", "/opt/q"},     {"/xdg/home/quorvane", "/a/quorvane", "/b/quorvane", "/opt/q"}},
      // Relative paths are invalid and ignored; trailing slashes and empty parts too.
      {{"rel", "/home/u/", "rel2::/c//:", "/opt/q/"},   {"/home/u/.local/share/quorvane", "/c/quorvane", "/opt/q"}},
      // The installed folder, when XDG_DATA_DIRS already names it, is searched once.
      {{"", "/h", "/usr/share", "/usr/share/quorvane"}, {"/h/.local/share/quorvane", "/usr/share/quorvane"}},
      // No home: nothing of it; the root folder as a data folder.
      {{"", "", "/", "/usr/local/share/quorvane"},      {"/quorvane", "/usr/local/share/quorvane"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(tables::DataFolders(c.search), c.folders) << c.search.XdgDataHome << "|" << c.search.Home << "|"
                                                        << c.search.XdgDataDirs << "|" << c.search.InstalledFolder;
  }
}

// A folder tree of its own, the current directory inside it while the test runs;
// XDG_DATA_HOME as it was afterwards, however the test ended.
class DataFileSearch : public testing::Fresh {
 protected:
  void SetUp() override {
    testing::Fresh::SetUp();
    if (const char* xdg = std::getenv("XDG_DATA_HOME")) saved_xdg_ = xdg;
    root_ = fs::temp_directory_path() / ("quorvane-lookup-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    for (const char* sub : {"cwd", "home", "dirs1", "dirs2", "installed"}) fs::create_directories(root_ / sub);
    saved_cwd_ = fs::current_path();
    fs::current_path(root_ / "cwd");
    search_ = {"", (root_ / "home").string(), (root_ / "dirs1").string() + ":" + (root_ / "dirs2").string(),
               (root_ / "installed").string()};
  }
  void TearDown() override {
    if (saved_xdg_) {
      ::setenv("XDG_DATA_HOME", saved_xdg_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    fs::current_path(saved_cwd_);
    fs::remove_all(root_);
    testing::Fresh::TearDown();
  }
  std::string Put(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "quorvane.dat") << "x";
    return (folder / "quorvane.dat").string();
  }

  fs::path root_;
  fs::path saved_cwd_;
  std::optional<std::string> saved_xdg_;
  tables::DataSearch search_;
};

TEST_F(DataFileSearch, TakesTheFirstFolderThatHasTheFile) {
  EXPECT_EQ(tables::FindDataFile(search_), std::nullopt);
  const std::string installed = Put(root_ / "installed");
  EXPECT_EQ(tables::FindDataFile(search_), installed);
  const std::string second = Put(root_ / "dirs2" / "quorvane");
  EXPECT_EQ(tables::FindDataFile(search_), second);
  const std::string first = Put(root_ / "dirs1" / "quorvane");
  EXPECT_EQ(tables::FindDataFile(search_), first);
  const std::string home = Put(root_ / "home" / ".local" / "share" / "quorvane");
  EXPECT_EQ(tables::FindDataFile(search_), home);
  // The current directory's file wins, by its bare name as before.
  Put(root_ / "cwd");
  EXPECT_EQ(tables::FindDataFile(search_), "quorvane.dat");
}

TEST_F(DataFileSearch, NoneHasItIsError2WithTheFoldersSearched) {
  const auto end = testing::EndOf([&] { tables::LocateDataFile(search_); });
  EXPECT_EQ(end.Status, 2);
  EXPECT_EQ(end.Message, "Runtime error 2 at quorvane.dat.");
  const std::string r = root_.string();
  EXPECT_EQ(end.Hint, "No quorvane.dat in the current directory, " + r + "/home/.local/share/quorvane, " + r +
                          "/dirs1/quorvane, " + r + "/dirs2/quorvane or " + r +
                          "/installed; --data FILE names the file to read.");
  // The folders come from $HOME and the XDG_* values: shown escaped, never raw.
  search_.Home = "/h\x1b]2;PWNED\a";
  search_.XdgDataDirs = "/d\xff";
  EXPECT_EQ(testing::EndOf([&] { tables::LocateDataFile(search_); }).Hint,
            "No quorvane.dat in the current directory, /h\\e]2;PWNED\\x07/.local/share/quorvane, /d\\xFF/quorvane or " +
                r + "/installed; --data FILE names the file to read.");
}

// A folder that cannot be searched is no reason to stop: the next folder's file is
// taken, as when the folder is missing.
TEST_F(DataFileSearch, FoldersThatCannotBeSearchedAreSkipped) {
  const std::string next = Put(root_ / "dirs2" / "quorvane");
  std::ofstream(root_ / "plain") << "x";
  fs::create_directory_symlink(root_ / "loop", root_ / "loop");
  struct Case {
    const char* What;
    std::string Dirs;  // XDG_DATA_DIRS, with dirs2 last
  };
  const std::vector<Case> cases = {
      {"a name too long",           "/" + std::string(5000, 'a')},
      {"a part too long",                           "/" + std::string(300,                                 'a') + "/b"},
      {"no folder",                (root_ / "plain").string()     },
      {"links that loop",(root_ / "loop").string()  },
  };
  for (const Case& c : cases) {
    search_.XdgDataDirs = c.Dirs + ":" + (root_ / "dirs2").string();
    EXPECT_EQ(tables::FindDataFile(search_), next) << c.What;
  }
  // A home whose folders the user may not search (HOME=/root for another user).
  fs::create_directories(root_ / "locked" / ".local" / "share");
  Put(root_ / "locked" / ".local" / "share" / "quorvane");
  fs::permissions(root_ / "locked", fs::perms::owner_all);
  search_.Home = (root_ / "locked").string();
  search_.XdgDataDirs = (root_ / "dirs2").string();
  if (::geteuid() != 0) {
    EXPECT_EQ(tables::FindDataFile(search_), next);
    return;
  }
  // As root every folder can be searched: the search runs as nobody, in a child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(tables::FindDataFile(search_) == next ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become the user nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the locked home stopped the search";
}

// A quorvane.dat that is there but cannot be looked at is read, and its error
// reported; never skipped for a file further down the search.
TEST_F(DataFileSearch, AFileThatCannotBeLookedAtIsItsError) {
  Put(root_ / "dirs2" / "quorvane");
  fs::create_symlink("quorvane.dat", root_ / "cwd" / "quorvane.dat");  // a link to itself
  EXPECT_EQ(tables::FindDataFile(search_), "quorvane.dat");
  tables::DataFileName.clear();
  const auto end = testing::EndOf([] { tables::LoadItemTables(); });
  EXPECT_EQ(end.Status, ELOOP);
  EXPECT_EQ(end.Message, "Runtime error 40 at quorvane.dat.");
  // The same in a data folder.
  fs::remove(root_ / "cwd" / "quorvane.dat");
  fs::create_directories(root_ / "dirs1" / "quorvane");
  fs::create_symlink("quorvane.dat", root_ / "dirs1" / "quorvane" / "quorvane.dat");
  EXPECT_EQ(tables::FindDataFile(search_), (root_ / "dirs1" / "quorvane" / "quorvane.dat").string());
}

TEST_F(DataFileSearch, LoadingTheDefaultNameReadsTheFileFoundAndKeepsItsPath) {
  fs::create_directories(root_ / "xdg" / "quorvane");
  fs::copy_file(QUORVANE_DATA_FILE, root_ / "xdg" / "quorvane" / "quorvane.dat");
  ::setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
  tables::DataFileName.clear();
  tables::LoadItemTables();
  EXPECT_EQ(tables::DataFileName, (root_ / "xdg" / "quorvane" / "quorvane.dat").string());
  EXPECT_GT(tables::RowCount(1), 1);
  // A name given on the command line is read as it is, never searched for.
  tables::DataFileName = "quorvane.dat";
  const auto end = testing::EndOf([] { tables::LoadItemTables(); });
  EXPECT_EQ(end.Message, "Runtime error 2 at quorvane.dat.");
  EXPECT_EQ(end.Hint, "");
}

}  // namespace
}  // namespace quorvane
