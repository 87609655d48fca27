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
  std::optional<std::int16_t> expected;
};

class MenuConvertOption : public testing::Fresh {};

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

using testing::Interior;
using testing::Padded;

const std::vector<std::string> DefaultMenu = {
    " < 1>  Include potions as a possibility?             (Yes)",
    " < 2>  Include scrolls as an option?                 (Yes)",
    " < 3>  Include rings as an option?                   (Yes)",
    " < 4>  Include rods, staves & wands as an option?    (Yes)",
    " < 5>  Include miscellaneous magic as an option?     (Yes)",
    " < 6>  Include armor & shields as an option?         (Yes)",
    " < 7>  Include swords as an option?                  (Yes)",
    " < 8>  Include miscellaneous weapons as an option?   (Yes)",
    " < 9>  Print gold piece value?                       (Yes)",
    " <10>  Change device to print to.                    (Printer)",
    " <11>  Change magic item value modifier.             ( 100%)",
    " <12>  Print out a specified number of magic items.",
    " <13>  Print treasure up to a maximum G.P. value.",
    " <14>  Exit.",
};

// The menu as window 2 shows it, lines 1 to 14.
std::vector<std::string> MenuOnScreen() {
  std::vector<std::string> lines;
  for (int y = 6; y <= 19; ++y) lines.push_back(Interior(y));
  return lines;
}

std::vector<std::string> PaddedMenu(std::vector<std::string> lines) {
  for (auto& line : lines) line = Padded(line);
  return lines;
}

class MainMenu : public testing::Fresh {
 protected:
  void SetUp() override {
    Fresh::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("quorvane-menu-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs the option loop until the script runs dry or option 14 ends it.
  void RunLoop() {
    const auto end = testing::EndOf([] { shell::RunOptionLoop(); });
    EXPECT_EQ(end.Status, 0);
    EXPECT_EQ(end.Message, "");
  }

  std::string printer_;

 private:
  std::filesystem::path dir_;
};

TEST_F(MainMenu, ShowsTheDefaultSettings) {
  shell::ShowMenu();
  EXPECT_EQ(MenuOnScreen(), PaddedMenu(DefaultMenu));
  EXPECT_EQ(screen::CellAt(2, 6).TextColour, 2);
  // The last line has no line end, so nothing scrolled; window 4 is active and empty.
  EXPECT_EQ(screen::CellAt(1, 5).Char, 0xC9);
  EXPECT_EQ(screen::CellAt(80, 20).Char, 0xBC);
  EXPECT_EQ(Interior(22), Padded(""));
  EXPECT_EQ(screen::CursorColumn(), 2);
  EXPECT_EQ(screen::CursorRow(), 22);
}

TEST_F(MainMenu, ShowsEverySwitchOff) {
  shell::MenuSettings.Categories.fill(false);
  shell::MenuSettings.PrintValue = false;
  common::ToConsole = true;
  shell::ShowMenu();
  auto expected = DefaultMenu;
  for (int i = 0; i < 9; ++i) expected[static_cast<std::size_t>(i)].replace(54, 4, "No )");
  expected[9].replace(54, 8, "Console)");
  EXPECT_EQ(MenuOnScreen(), PaddedMenu(expected));
}

TEST_F(MainMenu, ShowsOneSwitchAtItsLine) {
  for (int n = 1; n <= 8; ++n) {
    shell::MenuSettings.Categories.fill(true);
    shell::MenuSettings.Categories[static_cast<std::size_t>(n)] = false;
    shell::ShowMenu();
    for (int i = 1; i <= 8; ++i) {
      EXPECT_EQ(Interior(5 + i).substr(54, 4), i == n ? "No )" : "Yes)") << "switch " << n << " line " << i;
    }
  }
}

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
    EXPECT_EQ(Interior(16), Padded(std::string(" <11>  Change magic item value modifier.             (") + text))
        << modifier;
  }
}

TEST_F(MainMenu, AsksForTheOptionInWindowFour) {
  RunLoop();  // the keyboard is gone at once
  EXPECT_EQ(MenuOnScreen(), PaddedMenu(DefaultMenu));
  EXPECT_EQ(Interior(22), Padded(" Which option? "));
  EXPECT_EQ(screen::CellAt(2, 22).TextColour, 5);
  EXPECT_EQ(screen::CursorColumn(), 17);
  EXPECT_EQ(screen::CursorRow(), 22);
}

TEST_F(MainMenu, ThreeTwiceSwitchesRingsOffAndOn) {
  keys.Type("3");
  RunLoop();
  EXPECT_FALSE(shell::MenuSettings.Categories[3]);
  EXPECT_EQ(Interior(8), Padded(" < 3>  Include rings as an option?                   (No )"));
  EXPECT_EQ(Interior(22), Padded(" Which option? "));  // window 4 cleared for the next option
  keys.Type("3");
  RunLoop();
  EXPECT_TRUE(shell::MenuSettings.Categories[3]);
  EXPECT_EQ(MenuOnScreen(), PaddedMenu(DefaultMenu));
}

TEST_F(MainMenu, OptionsOneToNineSwitchTheirSetting) {
  for (int n = 1; n <= 9; ++n) keys.Type(std::to_string(n));
  RunLoop();
  for (int n = 1; n <= 8; ++n) EXPECT_FALSE(shell::MenuSettings.Categories[static_cast<std::size_t>(n)]) << n;
  EXPECT_FALSE(shell::MenuSettings.PrintValue);
  EXPECT_EQ(Interior(14), Padded(" < 9>  Print gold piece value?                       (No )"));
}

TEST_F(MainMenu, TenTwiceSwitchesToTheConsoleAndBackToThePrinter) {
  {
    std::ofstream earlier(printer_, std::ios::binary);
    earlier << "earlier report\r\n";
  }
  keys.Type("10");
  RunLoop();
  EXPECT_TRUE(common::ToConsole);
  EXPECT_EQ(Interior(15), Padded(" <10>  Change device to print to.                    (Console)"));
  ASSERT_NE(common::OutFile, nullptr);
  common::OutFile->Write("on screen");
  EXPECT_EQ(Interior(22).substr(0, 24), " Which option? on screen");

  keys.Type("10");
  RunLoop();
  EXPECT_FALSE(common::ToConsole);
  EXPECT_EQ(Interior(15), Padded(" <10>  Change device to print to.                    (Printer)"));
  ASSERT_NE(common::OutFile, nullptr);
  common::OutFile->Write("more");
  common::OutFile->WriteLineEnd();
  // Appended, written at once, with CR LF line ends.
  EXPECT_EQ(Contents(printer_), "earlier report\r\nmore\r\n");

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
  const auto end = testing::EndOf([] { shell::ToggleDevice(); });
  EXPECT_EQ(end.Status, EISDIR);
  EXPECT_EQ(end.Message, "Runtime error " + std::to_string(EISDIR) + " at " + shell::PrinterPath + ".");

  shell::PrinterPath = "/nonexistent-quorvane-dir/Lpt1";
  common::ToConsole = true;
  const auto missing = testing::EndOf([] { shell::ToggleDevice(); });
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Message, "Runtime error 2 at /nonexistent-quorvane-dir/Lpt1.");
}

TEST_F(MainMenu, OnlyTheTextFourteenEnds) {
  // Each of these converts (or fails to) and the menu comes back; the "3" after it
  // shows that the loop went on.
  for (const char* text : {" 14", "014", "+14", "$E", "$e", "-3", "0", "15", "12 ", "", "   ", "abc", "65539", "70000",
                           "2147483648", "5         7", "14        x"}) {
    shell::MenuSettings.Categories.fill(true);
    keys.Type(text);
    keys.Type("3");
    RunLoop();
    EXPECT_FALSE(shell::MenuSettings.Categories[3]) << "\"" << text << "\"";
    EXPECT_TRUE(shell::MenuSettings.Categories[5]) << "\"" << text << "\"";
    EXPECT_TRUE(keys.Empty()) << "\"" << text << "\"";
    EXPECT_EQ(MenuOnScreen()[2], Padded(" < 3>  Include rings as an option?                   (No )")) << text;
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
  EXPECT_EQ(Interior(22), Padded(" Which option? 14"));
  EXPECT_EQ(Interior(14), Padded(" < 9>  Print gold piece value?                       (No )"));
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

  keys.Type("1234567890123");
  RunLoop();
  EXPECT_EQ(shell::OptionText, "1234567890");
}

TEST_F(MainMenu, StartUpLoadsTheTablesThenShowsTheMenu) {
  const std::string data = (std::filesystem::path(printer_).parent_path() / "q.dat").string();
  {
    std::ofstream file(data, std::ios::binary);
    for (int t = 1; t <= 21; ++t) file << "101\r\nItem " << t << "\r\n1.0\r\n";
  }
  tables::DataFileName = data;
  screen::ResetConsole();
  keys.Type("14");
  keys.Type("3");
  const auto end = testing::EndOf([] { shell::MainMenuLoop(); });
  EXPECT_EQ(end.Status, 0);
  EXPECT_EQ(end.Message, "");
  EXPECT_FALSE(keys.Empty());  // ended by "14", not by the keyboard
  EXPECT_EQ(tables::ItemTables[21][1].Name, "Item 21");
  EXPECT_EQ(MenuOnScreen(), PaddedMenu(DefaultMenu));
  EXPECT_EQ(Interior(22), Padded(" Which option? 14"));
  EXPECT_FALSE(common::ToConsole);
  EXPECT_TRUE(std::filesystem::exists(printer_));
}

TEST_F(MainMenu, AMissingDataFileEndsBeforeTheMenu) {
  tables::DataFileName = "/nonexistent-quorvane-dir/quorvane.dat";
  screen::ResetConsole();
  keys.Type("14");
  const auto end = testing::EndOf([] { shell::MainMenuLoop(); });
  EXPECT_EQ(end.Status, 2);
  EXPECT_EQ(end.Message, "Runtime error 2 at /nonexistent-quorvane-dir/quorvane.dat.");
  EXPECT_EQ(screen::CellAt(1, 5).Char, 0xC9);  // the frames are drawn
  for (int y = 6; y <= 19; ++y) EXPECT_EQ(Interior(y), Padded("")) << y;
  EXPECT_FALSE(keys.Empty());
}

TEST_F(MainMenu, TheSeedStandsAtTheRightEndOfTheTitleLine) {
  const std::string title = " Quorvane - random magic treasure for the referee's table";
  for (const auto& [seed, text] : std::vector<std::pair<std::uint32_t, std::string>>{
           {0,          "Seed 0 "         },
           {7,          "Seed 7 "         },
           {4294967295, "Seed 4294967295 "},
  }) {
    screen::ResetConsole();
    shell::SetUpScreen();
    shell::ShowSeed(seed);
    EXPECT_EQ(Interior(2), title + std::string(78 - title.size() - text.size(), ' ') + text) << seed;
    EXPECT_EQ(Interior(3), Padded(""));
    EXPECT_EQ(screen::CellAt(78 - static_cast<int>(text.size()) + 2, 2).TextColour, 3) << seed;
    EXPECT_EQ(screen::CellAt(80, 2).Char, 0xBA);  // the frame stays
    // Window 4 is active again, empty, with the cursor at its top-left cell.
    EXPECT_EQ(Interior(22), Padded(""));
    EXPECT_EQ(screen::CursorColumn(), 2);
    EXPECT_EQ(screen::CursorRow(), 22);
  }
  RunLoop();
  EXPECT_EQ(Interior(22), Padded(" Which option? "));
  EXPECT_EQ(screen::CellAt(2, 22).TextColour, 5);
}

}  // namespace
}  // namespace quorvane
