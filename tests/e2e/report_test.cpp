// Report runs as a referee starts them from the menu: a console run a page at a time, a
// printer run into the device file, the value modifier, and a bad number at the prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu_steps.hpp"
#include "tmux_session.hpp"

namespace quorvane::e2e {
namespace {

constexpr int kReportBottom = 19;
constexpr std::string_view kModifierPrompt = " Enter the new magic item value modifier: ";
constexpr std::string_view kConsoleLine = " <10>  Change device to print to.                    (Console)";

::testing::AssertionResult RowsBlank(const Screen& s, int from, int to) {
  for (int row = from; row <= to; ++row) {
    if (!RowIs(s, row, "")) {
      return ::testing::AssertionFailure() << "row " << row << " is not blank\n" << s.Dump();
    }
  }
  return ::testing::AssertionSuccess();
}

// Waits until the printer file holds `reports_before` bytes and then one whole report.
::testing::AssertionResult WaitForPrinterReport(TmuxSession& s, std::size_t reports_before) {
  return s.WaitFor(
      [&s, reports_before](const Screen&) {
        const std::string file = s.Dir().ReadFile("Lpt1");
        return file.size() > reports_before &&
               ParseReport(std::string_view(file).substr(reports_before), "\r\n", nullptr);
      },
      "a whole report in the printer file");
}

std::string TotalLine(long long total) {
  std::string number = std::to_string(total);
  if (number.size() < 8) number.insert(0, 8 - number.size(), ' ');
  return "Total Gold Piece Value: " + number;
}

TEST(Report, ConsoleRunOfTwelvePausesAfterElevenAndAtTheEnd) {
  TmuxSession s;
  // The batch run of the same seed tells which items the console must show.
  Report expected;
  ASSERT_TRUE(ParseReport(BatchReport(s.Dir(), {"--seed", "7", "--count", "12"}), "\r\n", &expected));
  ASSERT_EQ(expected.items.size(), 12u);
  for (const auto& item : expected.items) {
    // With its leading blank a longer line would wrap and scroll window 2.
    ASSERT_LT(item.size() + 1, static_cast<std::size_t>(kInteriorWidth)) << item;
  }

  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {"--seed", "7"})));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "10"));
  ASSERT_TRUE(
      s.WaitFor([](const Screen& scr) { return RowIs(scr, 15, kConsoleLine); }, "the menu showing the console"));
  ASSERT_TRUE(AskForItems(s, 12));

  // First page: heading, empty line, items 1 to 11, the 14th row left empty.
  ASSERT_TRUE(WaitForPause(
      s, [&](const Screen& scr) { return RowIs(scr, 18, " " + expected.items[10]); },
      "the first page with item 11 on row 18"));
  Screen page = s.Capture();
  EXPECT_TRUE(RowIs(page, kReportTop, " Magical Treasure")) << page.Dump();
  EXPECT_TRUE(RowsBlank(page, 7, 7));
  for (int i = 0; i < 11; ++i) {
    EXPECT_TRUE(RowIs(page, 8 + i, " " + expected.items[static_cast<std::size_t>(i)])) << "item " << i + 1 << "\n"
                                                                                       << page.Dump();
  }
  EXPECT_TRUE(RowsBlank(page, kReportBottom, kReportBottom));
  EXPECT_TRUE(RowsBlank(page, kPromptRow + 1, kPromptRow + 1)) << "window 4 not cleared";

  // Second page: item 12 at the top of the cleared window, then the end-of-run pause.
  s.Press("Space");
  ASSERT_TRUE(WaitForPause(
      s, [&](const Screen& scr) { return RowIs(scr, kReportTop, " " + expected.items[11]); },
      "item 12 at the top of window 2"));
  page = s.Capture();
  EXPECT_TRUE(RowsBlank(page, kReportTop + 1, kReportBottom));
  EXPECT_EQ(s.ExitStatus(), std::nullopt);

  // Footer on a page of its own, then the last pause.
  s.Press("Space");
  ASSERT_TRUE(WaitForPause(
      s, [](const Screen& scr) { return RowIs(scr, 7, " Number of Items: 12"); }, "the footer"));
  page = s.Capture();
  EXPECT_TRUE(RowsBlank(page, kReportTop, kReportTop));
  EXPECT_TRUE(RowIs(page, 8, " " + TotalLine(expected.total))) << page.Dump();
  EXPECT_TRUE(RowsBlank(page, 9, kReportBottom));

  s.Press("Space");
  ASSERT_TRUE(WaitForMenu(s));
  page = s.Capture();
  EXPECT_TRUE(RowIs(page, 15, kConsoleLine)) << page.Dump();
  EXPECT_TRUE(RowIs(page, kReportTop, " < 1>  Include potions as a possibility?             (Yes)")) << page.Dump();
  EXPECT_EQ(s.ExitStatus(), std::nullopt);
}

TEST(Report, PrinterFileHoldsExactlyTheReportAndLaterRunsAppend) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {"--seed", "3"})));

  ASSERT_TRUE(AskForItems(s, 5));
  ASSERT_TRUE(WaitForPrinterReport(s, 0));
  ASSERT_TRUE(WaitForMenu(s));
  const std::string first = s.Dir().ReadFile("Lpt1");
  Report report;
  ASSERT_TRUE(ParseReport(first, "\r\n", &report));
  ASSERT_EQ(report.items.size(), 5u);
  long long sum = 0;
  for (const auto& item : report.items) {
    const std::size_t label = item.rfind("Gp. Value: ");
    ASSERT_NE(label, std::string::npos) << item;
    std::string text = item.substr(0, label);
    text.erase(text.find_last_not_of(' ') + 1);
    // Short texts are padded so the label fills columns 59-69; longer ones push it right.
    EXPECT_EQ(label, std::max<std::size_t>(58, text.size())) << item;
    const auto value = ValueColumn(item);
    ASSERT_TRUE(value) << item;
    if (std::to_string(*value).size() <= 7) {
      EXPECT_EQ(item.size(), label + 11 + 7) << item;
    }
    sum += *value;
  }
  EXPECT_EQ(report.total, sum) << first;

  ASSERT_TRUE(AskForItems(s, 5));
  ASSERT_TRUE(WaitForPrinterReport(s, first.size()));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "14"));
  ASSERT_EQ(s.WaitForExit(), 0);

  const std::string both = s.Dir().ReadFile("Lpt1");
  EXPECT_TRUE(both.starts_with(first)) << both;
  Report second;
  ASSERT_TRUE(ParseReport(std::string_view(both).substr(first.size()), "\r\n", &second));
  EXPECT_EQ(second.items.size(), 5u);
}

TEST(Report, SameSeedGivesSameItemsOnPrinterAndInBatch) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {"--seed", "7"})));
  ASSERT_TRUE(AskForItems(s, 20));
  ASSERT_TRUE(WaitForPrinterReport(s, 0));
  ASSERT_TRUE(WaitForMenu(s));

  const std::string printed = s.Dir().ReadFile("Lpt1");
  EXPECT_EQ(BatchReport(s.Dir(), {"--seed", "7", "--count", "20"}), printed);
}

TEST(Report, ModifierIsAskedUntilValidAndShownAsPercentage) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {"--seed", "5"})));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "11"));

  const std::vector<std::string> explanation{
      "      Enter the ammount to modify the G.P. value of an item by, with 100",
      " being normal value, 200 being twice normal value, 50 being only one-half",
      " normal value, etc.  The maximum ammount you may enter is 1000, while the",
      " minimum is 1.",
  };
  auto explained = [&explanation](const Screen& scr) {
    if (!RowIs(scr, kReportTop, "")) return false;
    for (std::size_t i = 0; i < explanation.size(); ++i) {
      if (!RowIs(scr, 7 + static_cast<int>(i), explanation[i])) return false;
    }
    return true;
  };
  ASSERT_TRUE(s.WaitFor([&](const Screen& scr) { return explained(scr) && RowIs(scr, kPromptRow, kModifierPrompt); },
                        "the explanation in window 2 and the modifier prompt"));

  // Out of range: window 4 is cleared and asked again, the explanation stays.
  ASSERT_TRUE(Answer(s, kModifierPrompt, "1001"));
  ASSERT_TRUE(s.WaitFor(
      [&](const Screen& scr) {
        return explained(scr) && RowIs(scr, kPromptRow, kModifierPrompt) && RowIs(scr, kPromptRow + 1, "");
      },
      "the modifier asked again"));

  ASSERT_TRUE(Answer(s, kModifierPrompt, "50"));
  ASSERT_TRUE(WaitForMenu(s));
  const Screen menu = s.Capture();
  EXPECT_TRUE(RowIs(menu, 16, " <11>  Change magic item value modifier.             (  50%)")) << menu.Dump();

  // The run after it is valued at half, as the batch run with the same modifier.
  ASSERT_TRUE(AskForItems(s, 3));
  ASSERT_TRUE(WaitForPrinterReport(s, 0));
  EXPECT_EQ(s.Dir().ReadFile("Lpt1"), BatchReport(s.Dir(), {"--seed", "5", "--modifier", "50", "--count", "3"}));
}

TEST(Report, LettersForTheCountEndWithRuntimeError106) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {})));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "12"));
  ASSERT_TRUE(Answer(s, kCountPrompt, "abc"));

  EXPECT_EQ(s.WaitForExit(), 106);
  const Screen screen = s.Capture();
  EXPECT_TRUE(screen.Contains("Runtime error 106 at keyboard.")) << screen.Dump();
  EXPECT_EQ(s.Dir().ReadFile("Lpt1").find("Magical Treasure"), std::string::npos) << "a report was started";
}

// Every key press ends a pause, keys that arrive as escape sequences included, and each
// ends one pause only: after each press the next page is up, not a later one. A press is
// what one key sends: Alt and a key, a mouse report, Escape and a key typed with it.
TEST(Report, AnyKeyEndsAPauseAndOnlyOne) {
  constexpr int kCount = 120;
  TmuxSession s;
  Report expected;
  ASSERT_TRUE(ParseReport(BatchReport(s.Dir(), {"--seed", "7", "--count", std::to_string(kCount)}), "\r\n", &expected));
  ASSERT_EQ(expected.items.size(), static_cast<std::size_t>(kCount));
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {"--seed", "7"})));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "10"));
  ASSERT_TRUE(AskForItems(s, kCount));
  ASSERT_TRUE(WaitForPause(
      s, [&](const Screen& scr) { return RowIs(scr, 18, " " + expected.items[10]); }, "the first page"));

  struct Press {
    const char* key;
    bool literal;          // typed as text in one write rather than a tmux key name
    std::size_t next_top;  // the item at the top of the next page; kCount: the footer page
  };
  const std::vector<Press> presses{
      {"Escape",        false, 11    },
      {"Up",            false, 24    },
      {"\x1b[99;9~",    true,  37    }, // a sequence no terminal type knows
      {"F5",            false, 50    },
      {"M-x",           false, 63    }, // Alt and x: Escape and x
      {"\x1b"
       "3",      true,  76    }, // Escape and a key typed with it
      {"\x1b[M !!",     true,  89    }, // a mouse click as the oldest reports give it
      {"\x1b[<0;10;5M", true,  102   }, // and as the extended ones do
      {"\x1b\x1b[A",    true,  115   }, // Alt and a cursor key
      {"C-a",           false, kCount},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(std::string("key ") + (p.literal ? "(sequence)" : p.key));
    const auto pressed = std::chrono::steady_clock::now();
    if (p.literal) {
      s.Type(p.key);
    } else {
      s.Press(p.key);
    }
    if (p.next_top < expected.items.size()) {
      ASSERT_TRUE(WaitForPause(
          s, [&](const Screen& scr) { return RowIs(scr, kReportTop, " " + expected.items[p.next_top]); },
          "the next page"));
    } else {
      ASSERT_TRUE(WaitForPause(
          s, [](const Screen& scr) { return RowIs(scr, 7, " Number of Items: " + std::to_string(kCount)); },
          "the footer"));
    }
    // Escape alone ends the pause at once, not after the terminal library's delay of a
    // second for the rest of a sequence.
    if (std::string_view(p.key) == "Escape") {
      EXPECT_LT(std::chrono::steady_clock::now() - pressed, 500ms);
    }
  }
  s.Press("Tab");
  ASSERT_TRUE(WaitForMenu(s));
  EXPECT_EQ(s.ExitStatus(), std::nullopt);
}

// A Tab ends a typed number like a blank (it is echoed as one): "25", Tab and more
// text set 25 per cent.
TEST(Report, TabAtTheModifierPromptEndsTheNumber) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {})));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "11"));
  ASSERT_TRUE(s.WaitFor(kModifierPrompt));
  s.Type("25\tx");
  ASSERT_TRUE(s.WaitFor([](const Screen& scr) { return RowIs(scr, kPromptRow, std::string(kModifierPrompt) + "25 x"); },
                        "the Tab echoed as one blank"));
  s.Press("Enter");
  ASSERT_TRUE(WaitForMenu(s));
  const Screen menu = s.Capture();
  EXPECT_TRUE(RowIs(menu, 16, " <11>  Change magic item value modifier.             (  25%)")) << menu.Dump();
}

}  // namespace
}  // namespace quorvane::e2e
