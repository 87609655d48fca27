// Where the data file is found when no --data names one: the folders in their
// order, each once, and the search through real folders on disk.
#include "tables/data_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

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
