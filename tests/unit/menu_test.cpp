// The main menu: option conversion, the menu lines and the option loop with
// scripted keys.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/settings.hpp"
#include "expected_menu.hpp"
#include "generation/item.hpp"
#include "screen/console.hpp"
#include "screen_picture.hpp"
#include "shell/menu.hpp"
#include "shell/settings.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

struct ConvertCase {
  const char* text;
  // Empty means that the text is no number, which keeps a refused text apart from a converted 0.
  std::optional<std::int16_t> expected;
};

class MenuConvertOption : public testing::Fresh {};

// Blanks may lead but not follow, a sign stands directly before the digits or the "$", and
// hexadecimal digits count only behind a "$", in either case. The limits are those of 16 signed
// bits: -32768 converts and 32768 does not.
TEST_F(MenuConvertOption, Forms) {
  const std::vector<ConvertCase> cases = {
      {"14",         14          },
      {" 14",        14          },
      {"   14",      14          },
      {"014",        14          },
      {"+14",        14          },
      {"$E",         14          },
      {"$e",         14          },
      {"$0e",        14          },
      {"-3",         -3          },
      {" -3",        -3          },
      {"-$E",        -14         },
      {"32767",      32767       },
      {"-32768",     -32768      },
      {"12 ",        std::nullopt},
      {"1 4",        std::nullopt},
      {"",           std::nullopt},
      {"   ",        std::nullopt},
      {"5         ", std::nullopt},
      {"+",          std::nullopt},
      {"$",          std::nullopt},
      {"- 3",        std::nullopt},
      {"14x",        std::nullopt},
      {"1.0",        std::nullopt},
      {"E",          std::nullopt},
      {"32768",      std::nullopt}, // Beyond 16 bits is no number, so 65539 cannot act as option 3.
      {"65539",      std::nullopt},
      {"70000",      std::nullopt},
      {"2147483648", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::ConvertOptionText(c.text), c.expected) << "text \"" << c.text << "\"";
  }
}

using expected::DefaultMenu;
using expected::MenuWith;

// The whole screen with `menu` in the main window and `prompt` in the prompt window.
testing::Picture MenuScreen(const expected::MenuLines& menu, std::vector<std::string> prompt = {}) {
  // The title is left at its default, so a picture from here matches only a screen without a seed.
  // An empty prompt list stands for an empty prompt window.
  return testing::LaidOut({.Main = testing::MenuRows(menu), .Prompt = std::move(prompt)});
}

// The screen with the title row as start-up writes it, before the seed drawn from
// the clock is added at its right end.
testing::Picture WithoutTheSeed(testing::Picture picture) {
  // The title row is overwritten, not compared, so tests that go through here say nothing about
  // it; TheSeedStandsAtTheRightEndOfTheTitleLine checks it with known seeds.
  picture[1] = testing::Framed(testing::TitleLine);
  return picture;
}

class MainMenu : public testing::Fresh {
 protected:
  // The printer path is set after Fresh::SetUp, so nothing done there can replace it, and before a
  // test can open the printer.
  void SetUp() override {
    Fresh::SetUp();
    // Process number and test name together keep tests that run at the same time out of each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() / ("quorvane-menu-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process numbers come round again, so a directory left by an aborted run could still be here
    // with an old printer file in it.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    printer_ = (dir_ / "Lpt1").string();
    shell::PrinterPath = printer_;
    shell::SetUpScreen();
  }
  void TearDown() override {
    Fresh::TearDown();  // closes the printer first
    std::filesystem::remove_all(dir_);
  }
  // Read in binary, so that CR LF line ends can be compared as written. A file that cannot be
  // opened gives "", the same as an empty one.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs the option loop until the script runs dry or option 14 ends it.
  void RunLoop() {
    // Both ways out, option 14 and a script without further keys, give status 0 and no message. A
    // test that must tell them apart looks at keys.Empty().
    const auto end = testing::EndOf([] { shell::RunOptionLoop(); });
    EXPECT_EQ(end.Status, 0);
    EXPECT_EQ(end.Message, "");
  }

  std::string printer_;

 private:
  // Private, so out of reach for the tests, which are classes derived from this one; they get the
  // directory as the parent path of printer_.
  std::filesystem::path dir_;
};

TEST_F(MainMenu, ShowsTheDefaultSettings) {
  shell::ShowMenu();
  // The last line has no line end, so nothing scrolled; the prompt window is active and empty.
  EXPECT_EQ(testing::ScreenText(), MenuScreen(DefaultMenu()));
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
  EXPECT_EQ(screen::CursorColumn(), 2);
  EXPECT_EQ(screen::CursorRow(), 22);
}

TEST_F(MainMenu, ShowsEverySwitchOff) {
  shell::MenuSettings.Categories.fill(false);
  shell::MenuSettings.PrintValue = false;
  common::ToConsole = true;
  shell::ShowMenu();
  expected::MenuLines menu = MenuWith(10, "Console)");
  for (int line = 1; line <= 9; ++line) menu = MenuWith(menu, line, "No )");
  EXPECT_EQ(testing::ScreenText(), MenuScreen(menu));
}

TEST_F(MainMenu, ShowsOneSwitchAtItsLine) {
  for (int n = 1; n <= 8; ++n) {
    // Without the refill the switches of earlier turns would stay off and more than one line would
    // read "No )".
    shell::MenuSettings.Categories.fill(true);
    shell::MenuSettings.Categories[static_cast<std::size_t>(n)] = false;
    shell::ShowMenu();
    EXPECT_EQ(testing::ScreenText(), MenuScreen(MenuWith(n, "No )"))) << "switch " << n;
  }
}

// The number is set to the right in four places: 7 gets three blanks in front, 1000 gets none.
TEST_F(MainMenu, TheModifierInAFieldOfFour) {
  const std::vector<std::pair<int, const char*>> cases = {
      {100,  " 100%)"},
      {34,   "  34%)"},
      {1000, "1000%)"},
      {1,    "   1%)"},
      {7,    "   7%)"},
      {250,  " 250%)"},
  };
  for (const auto& [modifier, text] : cases) {
    shell::MenuSettings.ModifierPercent = modifier;
    shell::ShowMenu();
    EXPECT_EQ(testing::ScreenText(), MenuScreen(MenuWith(11, text))) << modifier;
  }
}

TEST_F(MainMenu, AsksForTheOptionInWindowFour) {
  RunLoop();  // the keyboard is gone at once
  EXPECT_EQ(testing::ScreenText(), MenuScreen(DefaultMenu(), {" Which option? "}));
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
  // The prompt has 15 characters and starts in column 2, so the cursor waits in column 17.
  EXPECT_EQ(screen::CursorColumn(), 17);
  EXPECT_EQ(screen::CursorRow(), 22);
}

TEST_F(MainMenu, ThreeTwiceSwitchesRingsOffAndOn) {
  keys.Type("3");
  RunLoop();
  EXPECT_FALSE(shell::MenuSettings.Categories[3]);
  // The prompt window cleared for the next option.
  EXPECT_EQ(testing::ScreenText(), MenuScreen(MenuWith(3, "No )"), {" Which option? "}));
  // The settings outlast a run of the loop, so this second "3" finds rings off and switches them
  // on.
  keys.Type("3");
  RunLoop();
  EXPECT_TRUE(shell::MenuSettings.Categories[3]);
  EXPECT_EQ(testing::ScreenText(), MenuScreen(DefaultMenu(), {" Which option? "}));
}

TEST_F(MainMenu, OptionsOneToNineSwitchTheirSetting) {
  for (int n = 1; n <= 9; ++n) keys.Type(std::to_string(n));
  RunLoop();
  for (int n = 1; n <= 8; ++n) EXPECT_FALSE(shell::MenuSettings.Categories[static_cast<std::size_t>(n)]) << n;
  EXPECT_FALSE(shell::MenuSettings.PrintValue);
  expected::MenuLines menu = DefaultMenu();
  for (int line = 1; line <= 9; ++line) menu = MenuWith(menu, line, "No )");
  EXPECT_EQ(testing::ScreenText(), MenuScreen(menu, {" Which option? "}));
}

TEST_F(MainMenu, TenTwiceSwitchesToTheConsoleAndBackToThePrinter) {
  {
    std::ofstream earlier(printer_, std::ios::binary);
    earlier << "earlier report\r\n";
  }
  keys.Type("10");
  RunLoop();
  EXPECT_TRUE(common::ToConsole);
  ASSERT_NE(common::OutFile, nullptr);
  // The console device writes at the cursor, which still stands behind the prompt.
  common::OutFile->Write("on screen");
  EXPECT_EQ(testing::ScreenText(), MenuScreen(MenuWith(10, "Console)"), {" Which option? on screen"}));

  keys.Type("10");
  RunLoop();
  EXPECT_FALSE(common::ToConsole);
  EXPECT_EQ(testing::ScreenText(), MenuScreen(DefaultMenu(), {" Which option? "}));
  ASSERT_NE(common::OutFile, nullptr);
  common::OutFile->Write("more");
  common::OutFile->WriteLineEnd();
  // Appended, written at once, with CR LF line ends.
  EXPECT_EQ(Contents(printer_), "earlier report\r\nmore\r\n");

  // Console and back within one run: the printer must again be appended to, with "more" kept.
  keys.Type("10");
  keys.Type("10");
  RunLoop();
  ASSERT_NE(common::OutFile, nullptr);
  common::OutFile->Write("again");
  EXPECT_EQ(Contents(printer_), "earlier report\r\nmore\r\nagain");
}

TEST_F(MainMenu, SetDefaultsOpensThePrinterForAppending) {
  {
    std::ofstream earlier(printer_, std::ios::binary);
    earlier << "kept";
  }
  // Everything is moved away from its default first, so that a setting SetDefaults forgot would
  // show.
  shell::MenuSettings.Categories.fill(false);
  shell::MenuSettings.PrintValue = false;
  shell::MenuSettings.ModifierPercent = 300;
  common::ToConsole = true;
  generation::ItemLine = "left over";
  shell::SetDefaults();
  for (int n = 1; n <= 8; ++n) EXPECT_TRUE(shell::MenuSettings.Categories[static_cast<std::size_t>(n)]) << n;
  EXPECT_TRUE(shell::MenuSettings.PrintValue);
  EXPECT_EQ(shell::MenuSettings.ValueModifier(), 1.0);
  EXPECT_FALSE(common::ToConsole);
  EXPECT_EQ(generation::ItemLine, "");
  ASSERT_NE(common::OutFile, nullptr);
  common::OutFile->Write("+new");
  EXPECT_EQ(Contents(printer_), "kept+new");
}

TEST_F(MainMenu, APrinterThatCannotBeOpenedIsARuntimeError) {
  // A directory cannot be written as a file: the system's number, at the path.
  shell::PrinterPath = std::filesystem::path(printer_).parent_path().string();
  common::ToConsole = true;
  // ToConsole is true beforehand, so the switch leads to the printer and has to open it.
  const auto end = testing::EndOf([] { shell::ToggleDevice(); });
  EXPECT_EQ(end.Status, EISDIR);
  EXPECT_EQ(end.Message, "Runtime error " + std::to_string(EISDIR) + " at " + shell::PrinterPath + ".");

  shell::PrinterPath = "/nonexistent-quorvane-dir/Lpt1";
  // Set again, so that this call heads for the printer whatever the failed one left behind.
  common::ToConsole = true;
  const auto missing = testing::EndOf([] { shell::ToggleDevice(); });
  // 2 is ENOENT: the directory in the path does not exist, so the file cannot be created.
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Message, "Runtime error 2 at /nonexistent-quorvane-dir/Lpt1.");
}

TEST_F(MainMenu, OnlyTheTextFourteenEnds) {
  // Each of these converts (or fails to) and the menu comes back; the "3" after it
  // shows that the loop went on.
  for (const char* text : {" 14", "014", "+14", "$E", "$e", "-3", "0", "15", "12 ", "", "   ", "abc", "65539", "70000",
                           "2147483648", "5         7", "14        x"}) {
    // The "3" of the previous turn left rings off; without the refill this turn's "3" would switch
    // them on.
    shell::MenuSettings.Categories.fill(true);
    keys.Type(text);
    keys.Type("3");
    RunLoop();
    // This catches 65539 as well: cut to 16 bits it would be 3, and the "3" after it would switch
    // rings back on.
    EXPECT_FALSE(shell::MenuSettings.Categories[3]) << "\"" << text << "\"";
    // "5         7" is cut to a 5 and nine blanks, which must not act as option 5.
    EXPECT_TRUE(shell::MenuSettings.Categories[5]) << "\"" << text << "\"";
    // Had the text ended the loop, the "3" would still be waiting.
    EXPECT_TRUE(keys.Empty()) << "\"" << text << "\"";
    EXPECT_EQ(testing::ScreenText(), MenuScreen(MenuWith(3, "No )"), {" Which option? "})) << text;
  }
}

TEST_F(MainMenu, FourteenEndsWithStatus0AndKeepsTheScreen) {
  keys.Type("9");
  keys.Type("14");
  keys.Type("3");
  RunLoop();
  EXPECT_FALSE(keys.Empty());  // "3" was never read
  EXPECT_TRUE(shell::MenuSettings.Categories[3]);
  EXPECT_FALSE(shell::MenuSettings.PrintValue);
  EXPECT_EQ(testing::ScreenText(), MenuScreen(MenuWith(9, "No )"), {" Which option? 14"}));
}

TEST_F(MainMenu, OnlyTheFirstTenCharactersCount) {
  keys.Type("14        ");    // ten characters, not "14"
  keys.Type("3         77");  // cut to "3" and nine blanks: no number
  keys.Type("7");
  RunLoop();
  EXPECT_TRUE(shell::MenuSettings.Categories[3]);
  EXPECT_FALSE(shell::MenuSettings.Categories[7]);
  EXPECT_TRUE(keys.Empty());
  EXPECT_EQ(shell::OptionText, "7");

  // Thirteen digits leave the first ten, and 1234567890 is beyond 16 bits, so no option acts.
  keys.Type("1234567890123");
  RunLoop();
  EXPECT_EQ(shell::OptionText, "1234567890");
}

TEST_F(MainMenu, StartUpLoadsTheTablesThenShowsTheMenu) {
  const std::string data = (std::filesystem::path(printer_).parent_path() / "q.dat").string();
  {
    std::ofstream file(data, std::ios::binary);
    // Numbering the names by table lets "Item 21" in the last table show that the file was read
    // through to its end, in order.
    for (int t = 1; t <= 21; ++t) file << "101\r\nItem " << t << "\r\n1.0\r\n";
  }
  tables::DataFileName = data;
  // SetUp has drawn the frames already; after the reset they can only come from MainMenuLoop.
  screen::ResetConsole();
  keys.Type("14");
  keys.Type("3");
  const auto end = testing::EndOf([] { shell::MainMenuLoop(); });
  EXPECT_EQ(end.Status, 0);
  EXPECT_EQ(end.Message, "");
  EXPECT_FALSE(keys.Empty());  // ended by "14", not by the keyboard
  EXPECT_EQ(tables::ItemTables[21][1].Name, "Item 21");
  EXPECT_EQ(WithoutTheSeed(testing::ScreenText()), MenuScreen(DefaultMenu(), {" Which option? 14"}));
  EXPECT_FALSE(common::ToConsole);
  // Nothing was printed, so the file exists because start-up opened the printer.
  EXPECT_TRUE(std::filesystem::exists(printer_));
}

TEST_F(MainMenu, AMissingDataFileEndsBeforeTheMenu) {
  tables::DataFileName = "/nonexistent-quorvane-dir/quorvane.dat";
  screen::ResetConsole();
  keys.Type("14");
  const auto end = testing::EndOf([] { shell::MainMenuLoop(); });
  EXPECT_EQ(end.Status, 2);
  EXPECT_EQ(end.Message, "Runtime error 2 at /nonexistent-quorvane-dir/quorvane.dat.");
  EXPECT_EQ(WithoutTheSeed(testing::ScreenText()), testing::LaidOut({}));  // the frames are drawn, the menu is not
  // The "14" is unread, so the program ended before it asked for an option.
  EXPECT_FALSE(keys.Empty());
}

TEST_F(MainMenu, TheSeedStandsAtTheRightEndOfTheTitleLine) {
  // The row inside the frame is 78 wide and the title takes 57, so the longest seed text, 16 with
  // its closing blank, leaves 5 blanks between them.
  const std::string title = " Quorvane - random magic treasure for the referee's table";
  for (const auto& [seed, text] : std::vector<std::pair<std::uint32_t, std::string>>{
           {0,          "Seed 0 "         },
           {7,          "Seed 7 "         },
           {4294967295, "Seed 4294967295 "},
  }) {
    // Each seed gets a newly drawn screen, so no digits of the one before can remain.
    screen::ResetConsole();
    shell::SetUpScreen();
    shell::ShowSeed(seed);
    // In the title's cyan, the frame kept; the prompt window is active again, empty,
    // with the cursor at its top-left cell.
    EXPECT_EQ(testing::ScreenText(),
              testing::LaidOut({.Title = {title + std::string(78 - title.size() - text.size(), ' ') + text}}))
        << seed;
    EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours()) << seed;
    EXPECT_EQ(screen::CursorColumn(), 2);
    EXPECT_EQ(screen::CursorRow(), 22);
  }
  // The menu below the title with the seed.
  RunLoop();
  // The title still carries the last seed, so only the rows from 5 down are compared with the
  // menu's picture.
  EXPECT_EQ(testing::Rows(testing::ScreenText(), 5, 25),
            testing::Rows(MenuScreen(DefaultMenu(), {" Which option? "}), 5, 25));
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
}

}  // namespace
}  // namespace quorvane
