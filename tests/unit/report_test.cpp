// Report runs: the stop rule, the printer report's text, and the console run's
// pages and pauses in window 2.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/signals.hpp"
#include "generation/dice.hpp"
#include "generation/item.hpp"
#include "report/formats.hpp"
#include "report/report.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"
#include "screen_picture.hpp"
#include "shell/menu.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using generation::ScriptPercent;

// Rows of table 1: rolls 1-49 give a worthless item, 50-100 one of 100 gold pieces.
constexpr int Dud = 1;
constexpr int Thing = 50;

class ReportTest : public testing::Fresh {
 protected:
  void SetUp() override {
    testing::Fresh::SetUp();
    testing::UseOneRowTables();
    tables::ItemTables[1][1] = {50, "Dud", 0.0};
    tables::ItemTables[1][2] = {101, "Thing", 1.0};
  }
  // The next item is a potion of table 1 with this row roll.
  static void ScriptPotion(int rowRoll) { ScriptPercent({1, 1, rowRoll}); }
  static void ScriptPotions(int count, int rowRoll = Thing) {
    for (int i = 0; i < count; ++i) ScriptPotion(rowRoll);
  }
  void CountRun(int count) {
    settings.Count = count;
    settings.Value.reset();
  }
  void ValueRun(double target) {
    settings.Count.reset();
    settings.Value = target;
  }
  report::RunSettings settings;
};

// The stop rule ------------------------------------------------------------

TEST_F(ReportTest, RunFinishedNeedsTheCountAndATotalAboveTheTarget) {
  struct Case {
    int ItemCount, CountTarget;
    double TotalValue, ValueTarget;
    bool Finished;
  };
  const std::vector<Case> cases = {
      {0,     0,     0,     0,    false},
      {1,     0,     0,     0,    false},
      {1,     0,     0.01,  0,    true },
      {0,     -5,    0.01,  0,    true },
      {2,     3,     5,     0,    false},
      {3,     3,     5,     0,    true },
      {3,     3,     0,     0,    false},
      {0,     0,     10,    1000, false},
      {0,     0,     10.01, 1000, true },
      {0,     0,     0,     -1,   true },
      {40000, 40000, 1,     0,    true },
      {39999, 40000, 1,     0,    false},
  };
  for (const Case& c : cases) {
    common::ItemCount = c.ItemCount;
    common::CountTarget = c.CountTarget;
    common::TotalValue = c.TotalValue;
    common::ValueTarget = c.ValueTarget;
    EXPECT_EQ(report::RunFinished(), c.Finished)
        << c.ItemCount << " of " << c.CountTarget << " items, total " << c.TotalValue << " for " << c.ValueTarget;
  }
}

class PrinterReportTest : public ReportTest {
 protected:
  void SetUp() override { ReportTest::SetUp(); }
  void Print() { report::PrinterReport(settings, sink); }
  testing::RecordingSink sink;
};

TEST_F(PrinterReportTest, StopRuleDecidesHowManyItemsAreWritten) {
  struct Case {
    const char* Name;
    int CountTarget;
    double ValueTarget;
    std::vector<int> RowRolls;  // exactly the items the run must make
  };
  const std::vector<Case> cases = {
      {"count 3",                  3,  0,      {Thing, Thing, Thing} },
      {"count 0",                  0,  0,      {Thing}               },
      {"count 0, worthless first", 0,  0,      {Dud, Dud, Thing}     },
      {"negative count",           -5, 0,      {Thing}               },
      {"count 2, worthless items", 2,  0,      {Dud, Dud, Dud, Thing}},
      {"target 0",                 0,  0,      {Dud, Thing}          },
      {"target reached exactly",   0,  100,    {Thing, Thing}        },
      {"target passed",            0,  150,    {Thing, Thing}        },
      {"fraction of a gold piece", 0,  199.99, {Thing, Thing}        },
      {"negative target",          0,  -1,     {}                    },
  };
  for (const Case& c : cases) {
    sink.Text.clear();
    settings.Count = c.CountTarget;
    settings.Value = c.ValueTarget;
    for (const int roll : c.RowRolls) ScriptPotion(roll);
    Print();
    EXPECT_EQ(common::ItemCount, static_cast<int>(c.RowRolls.size())) << c.Name;
    EXPECT_EQ(generation::ScriptedRollsLeft(), 0u) << c.Name;
    const std::string footer = "\nNumber of Items: " + std::to_string(c.RowRolls.size()) + "\n";
    EXPECT_NE(sink.Text.find(footer), std::string::npos) << c.Name << ":\n" << sink.Text;
    generation::ClearScript();
  }
}

TEST_F(PrinterReportTest, NegativeTargetGivesHeadingAndFooterOnly) {
  ValueRun(-1);
  Print();
  EXPECT_EQ(sink.Text, "Magical Treasure\n\n\nNumber of Items: 0\nTotal Gold Piece Value:        0\n");
}

// A run writes into the stream it is handed, in the settings' format, from the
// settings' seed; the device stream is left as it was.
TEST_F(PrinterReportTest, ARunWritesIntoTheStreamItIsGiven) {
  common::OutFile = &sink;
  settings.Count = 3;
  settings.Seed = 7;
  settings.Format = report::FindOutputFormat("json");
  std::vector<std::string> reports;
  for (int i = 0; i < 2; ++i) {
    common::StringSink memory;
    report::PrinterReport(settings, memory);
    reports.push_back(memory.Text);
  }
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_EQ(reports[0].rfind("{\"items\":[{\"text\":\"Potion of Thing\"", 0), 0u) << reports[0];
  EXPECT_TRUE(reports[0].ends_with(",\"count\":3,\"total_gp\":300,\"seed\":7}\n")) << reports[0];
  EXPECT_EQ(sink.Text, "");
  EXPECT_EQ(common::OutFile, &sink);
}

TEST_F(PrinterReportTest, EveryCategoryOffGivesAReportOfNoItems) {
  settings.Categories.fill(false);
  CountRun(5);
  Print();
  EXPECT_EQ(sink.Text, "Magical Treasure\n\n\nNumber of Items: 0\nTotal Gold Piece Value:        0\n");
}

// Signals during a run: a run reads no key, so it looks for them before each item.

// Passes a run's text on to a sink and notes a signal once the run has written a
// given number of items (after the heading's two lines), as a handler would
// while the run goes on.
class SignalAfter final : public common::TextSink {
 public:
  SignalAfter(common::TextSink& out, int items, int signal) : out_(out), lineEnds_(2 + items), signal_(signal) {}
  void Write(std::string_view text) override { out_.Write(text); }
  void WriteLineEnd() override {
    out_.WriteLineEnd();
    if (--lineEnds_ == 0) common::NoteSignal(signal_);
  }

 private:
  common::TextSink& out_;
  int lineEnds_;
  int signal_;
};

TEST_F(PrinterReportTest, AnEndingSignalEndsTheRunBeforeTheNextItem) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sink.Text.clear();
    CountRun(10);
    ScriptPotions(3);
    SignalAfter signalling(sink, 3, signal);
    const common::ProgramEnd end = testing::EndOf([&] { report::PrinterReport(settings, signalling); });
    EXPECT_EQ(end.Status, 128 + signal);
    EXPECT_EQ(common::ItemCount, 3);
    EXPECT_EQ(sink.Text.find("Number of Items"), std::string::npos) << sink.Text;
    common::PendingEndSignal = 0;
    generation::ClearScript();
  }
}

int Suspensions = 0;

TEST_F(PrinterReportTest, AStopSuspendsOnceAndTheRunGoesOnToTheSameReport) {
  CountRun(5);
  ScriptPotions(5);
  Print();
  const std::string uninterrupted = sink.Text;

  sink.Text.clear();
  ScriptPotions(5);
  Suspensions = 0;
  common::SetSuspendHook([] { ++Suspensions; });
  SignalAfter signalling(sink, 2, SIGTSTP);
  report::PrinterReport(settings, signalling);
  EXPECT_EQ(Suspensions, 1);
  EXPECT_EQ(sink.Text, uninterrupted);
}

class PendingSignal : public testing::Fresh {};

TEST_F(PendingSignal, AnEndingSignalIsNeverLostToAStop) {
  struct Case {
    std::vector<int> Arrivals;
    int Pending;
  };
  const std::vector<Case> cases = {
      {{SIGTSTP},          SIGTSTP},
      {{SIGTSTP, SIGINT},  SIGINT },
      {{SIGTERM, SIGTSTP}, SIGTERM},
      {{SIGHUP, SIGINT},   SIGINT },
  };
  for (const Case& c : cases) {
    common::PendingEndSignal = 0;
    for (const int signal : c.Arrivals) common::NoteSignal(signal);
    EXPECT_EQ(common::PendingEndSignal, c.Pending);
  }
  // A stop with an ending signal behind it: the hook runs, then the program ends.
  common::PendingEndSignal = 0;
  common::NoteSignal(SIGTSTP);
  Suspensions = 0;
  common::SetSuspendHook([] {
    ++Suspensions;
    common::NoteSignal(SIGHUP);  // the terminal went away while stopped
  });
  const common::ProgramEnd end = testing::EndOf(common::EndIfSignalled);
  EXPECT_EQ(Suspensions, 1);
  EXPECT_EQ(end.Status, 128 + SIGHUP);
}

TEST_F(PrinterReportTest, ReportTextForAScriptedRun) {
  tables::ItemTables[1][1] = {101, "Healing", 4.0};
  tables::ItemTables[8][1] = {10, "Staff of Striking", 6.0};
  tables::ItemTables[8][2] = {20, "Staff of Power", 7.0};
  tables::ItemTables[8][3] = {101, "Fire", 0.5};
  ScriptPercent({12, 40, 57, 41, 41, 50});  // a potion; then table 8, row 3
  generation::ScriptRolls({12});            // 88 charges
  CountRun(2);
  Print();
  EXPECT_EQ(sink.Text,
            "Magical Treasure\n"
            "\n"
            "Potion of Healing                                         Gp. Value:     400\n"
            "Wand of Fire  88 Charges                                  Gp. Value:      50\n"
            "\n"
            "Number of Items: 2\n"
            "Total Gold Piece Value:      450\n");
  EXPECT_EQ(generation::ScriptedRollsLeft(), 0u);
}

TEST_F(PrinterReportTest, LongRunCountsPastSixteenBitsAndTotalsWidenTheField) {
  // Items of 10,000 gold pieces: 40,000 of them total 400,000,000, nine digits.
  for (int t = 1; t <= tables::TableCount; ++t) tables::ItemTables[t][1] = {101, "Hoard", 100.0};
  tables::ItemTables[1][2] = {};
  settings.PrintValue = false;
  testing::Seed(11);
  CountRun(40000);
  Print();
  EXPECT_EQ(common::ItemCount, 40000);
  const std::string tail = "\n\nNumber of Items: 40000\nTotal Gold Piece Value: 400000000\n";
  ASSERT_GE(sink.Text.size(), tail.size());
  EXPECT_EQ(sink.Text.substr(sink.Text.size() - tail.size()), tail);
}

TEST_F(PrinterReportTest, LinesComposedInAnOutputBufferAreTheLinesHeldInMemory) {
  // Rods, staves and wands draw their charges, so every item's line is composed
  // anew; into a buffer the value column is found among the values shown before:
  // a hundred values (some that share a place there), fractions, ones that
  // overflow the column, with texts of every length. The potions' lines are
  // kept whole and copied, one of them longer than a name from a data file
  // makes it.
  testing::OnlyCategories({1, 4});
  settings.Categories = common::IncludeFlags;
  tables::ItemTables[1][1] = {101, std::string(79, 'p'), 3.0};
  for (const int t : {7, 8}) {
    for (int r = 1; r <= 50; ++r) {
      const double value = r % 7 == 0 ? 0.005 * r : r % 11 == 0 ? 1e6 * r : 1.2345 * r + t;
      tables::ItemTables[t][r] = {static_cast<std::int16_t>(2 * r + 1), std::string(static_cast<std::size_t>(r), 'x'),
                                  value};
    }
  }
  settings.Seed = 5;
  CountRun(5000);
  Print();
  const std::string buffered =
      testing::WrittenThroughABufferedStream([this](common::TextSink& out) { report::PrinterReport(settings, out); });
  EXPECT_EQ(buffered, sink.Text);
  for (const std::string_view column :
       {"Gp. Value:       4\n", "Gp. Value: 1100000000\n", "Gp. Value:    1441\n", "pppGp. Value:     300\n"}) {
    EXPECT_NE(sink.Text.find(column), std::string::npos) << column;
  }
}

// The console run ----------------------------------------------------------

// One key press of a console run: when it came and what the screen showed.
struct Press {
  std::int64_t ItemCount;
  std::vector<std::string> Window2;  // the 14 interior rows, 78 characters each
  std::string Prompt;                // window 4's first interior row
};

using testing::Interior;
using testing::Padded;

// Presses a key whenever asked, up to a limit; after that the keyboard is gone.
class RecordingKeys final : public screen::KeySource {
 public:
  explicit RecordingKeys(std::size_t limit) : limit_(limit) {}
  int NextKey() override {
    if (Presses.size() == limit_) return screen::KeyboardGone;
    Press press{common::ItemCount, {}, Interior(22)};
    for (int row = 6; row <= 19; ++row) press.Window2.push_back(Interior(row));
    Presses.push_back(std::move(press));
    return 'x';
  }
  std::vector<Press> Presses;

 private:
  std::size_t limit_;
};

class ConsoleReportTest : public ReportTest {
 protected:
  // The whole screen at the end of a run: the footer on the cleared main window and
  // the last pause in the prompt window.
  static testing::Picture Footer(int items, const std::string& total) {
    return testing::LaidOut({
        .Main = {"",                                   " Number of Items: " + std::to_string(items), " Total Gold Piece Value: " + total},
        .Prompt = {" Press any key to continue"}
    });
  }
  void SetUp() override {
    ReportTest::SetUp();
    shell::SetUpScreen();
    common::ToConsole = true;
  }
  // Runs the report with keys for exactly the pauses expected (asking for
  // more fails the test); returns the item counts at the key presses.
  std::vector<int> Run(std::size_t presses) {
    recorder = std::make_unique<RecordingKeys>(presses);
    screen::SetKeySource(recorder.get());
    try {
      report::ConsoleReport(settings, sink);
    } catch (const common::ProgramEnd& end) {
      ADD_FAILURE() << "the run asked for more than " << presses << " key presses (ended with " << end.Status << ")";
    }
    std::vector<int> counts;
    for (const Press& press : recorder->Presses) counts.push_back(press.ItemCount);
    return counts;
  }
  const Press& PressNo(std::size_t n) { return recorder->Presses.at(n - 1); }

  screen::ConsoleSink sink;
  std::unique_ptr<RecordingKeys> recorder;
};

const std::string PotionLine = Padded(" Potion of Thing" + std::string(43, ' ') + "Gp. Value:     100");
const std::string PressAnyKey = Padded(" Press any key to continue");

// Between two pauses a console run reads no key either.
TEST_F(ConsoleReportTest, AnEndingSignalEndsTheRunBetweenPauses) {
  CountRun(10);
  ScriptPotions(3);
  SignalAfter signalling(sink, 3, SIGTERM);
  const common::ProgramEnd end = testing::EndOf([&] { report::ConsoleReport(settings, signalling); });
  EXPECT_EQ(end.Status, 128 + SIGTERM);
  EXPECT_EQ(common::ItemCount, 3);
  EXPECT_TRUE(keys.Empty());
}

TEST_F(ConsoleReportTest, CountRunsPauseAfterFullPagesOnly) {
  struct Case {
    int Count;
    std::vector<int> Pauses;  // item counts at the key presses, the last two ending the run
  };
  const std::vector<Case> cases = {
      {1,  {1, 1}              },
      {11, {11, 11}            },
      {12, {11, 12, 12}        },
      {24, {11, 24, 24}        },
      {25, {11, 24, 25, 25}    },
      {37, {11, 24, 37, 37}    },
      {38, {11, 24, 37, 38, 38}},
  };
  for (const Case& c : cases) {
    common::ItemCount = 0;
    common::TotalValue = 0;
    CountRun(c.Count);
    ScriptPotions(c.Count);
    EXPECT_EQ(Run(c.Pauses.size()), c.Pauses) << c.Count << " items";
    EXPECT_EQ(common::ItemCount, c.Count);
    EXPECT_EQ(generation::ScriptedRollsLeft(), 0u) << c.Count << " items";
    generation::ClearScript();
  }
}

TEST_F(ConsoleReportTest, TwelveItemsShowTwoPagesAndTheFooter) {
  CountRun(12);
  ScriptPotions(12);
  ASSERT_EQ(Run(3), (std::vector<int>{11, 12, 12}));

  // The first page: heading, empty line, items 1 to 11, an empty last row.
  const Press& page1 = PressNo(1);
  EXPECT_EQ(page1.Window2[0], Padded(" Magical Treasure"));
  EXPECT_EQ(page1.Window2[1], Padded(""));
  for (std::size_t i = 2; i <= 12; ++i) EXPECT_EQ(page1.Window2[i], PotionLine) << "window row " << i + 1;
  EXPECT_EQ(page1.Window2[13], Padded(""));
  EXPECT_EQ(page1.Prompt, PressAnyKey);

  // Item 12 at the top of the cleared window, then the end-of-run pause.
  const Press& page2 = PressNo(2);
  EXPECT_EQ(page2.Window2[0], PotionLine);
  for (std::size_t i = 1; i < 14; ++i) EXPECT_EQ(page2.Window2[i], Padded("")) << "window row " << i + 1;
  EXPECT_EQ(page2.Prompt, PressAnyKey);

  // The footer on a cleared window, the last pause in window 4.
  const Press& last = PressNo(3);
  EXPECT_EQ(last.Window2[0], Padded(""));
  EXPECT_EQ(last.Window2[1], Padded(" Number of Items: 12"));
  EXPECT_EQ(last.Window2[2], Padded(" Total Gold Piece Value:     1200"));
  EXPECT_EQ(last.Prompt, PressAnyKey);
  EXPECT_EQ(testing::ScreenText(), Footer(12, "    1200"));
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
}

TEST_F(ConsoleReportTest, ValueRunsPauseWhileTheTotalIsAtMostTheTarget) {
  struct Case {
    double Target;
    int Items;
    std::vector<int> Pauses;
  };
  const std::vector<Case> cases = {
      {1050,    11, {11, 11}        },
      {1100,    12, {11, 12, 12}    },
      {1099.99, 11, {11, 11}        },
      {2399.99, 24, {11, 24, 24}    },
      {2400,    25, {11, 24, 25, 25}},
  };
  for (const Case& c : cases) {
    common::ItemCount = 0;
    common::TotalValue = 0;
    ValueRun(c.Target);
    ScriptPotions(c.Items);
    EXPECT_EQ(Run(c.Pauses.size()), c.Pauses) << "target " << c.Target;
    EXPECT_EQ(common::ItemCount, c.Items) << "target " << c.Target;
    EXPECT_EQ(generation::ScriptedRollsLeft(), 0u) << "target " << c.Target;
    generation::ClearScript();
  }
}

TEST_F(ConsoleReportTest, CountRunPastItsCountMakesNoPagePause) {
  // A count of 5 whose items are worthless until the 25th: the count is
  // reached, so the pages after items 11 and 24 go by without a pause.
  CountRun(5);
  ScriptPotions(24, Dud);
  ScriptPotions(1, Thing);
  EXPECT_EQ(Run(2), (std::vector<int>{25, 25}));
  EXPECT_EQ(common::ItemCount, 25);
  EXPECT_EQ(testing::ScreenText(), Footer(25, "     100"));
}

TEST_F(ConsoleReportTest, RunWithoutItemsStillEndsWithBothPauses) {
  settings.Categories.fill(false);
  CountRun(3);
  EXPECT_EQ(Run(2), (std::vector<int>{0, 0}));
  EXPECT_EQ(PressNo(1).Window2[0], Padded(" Magical Treasure"));
  EXPECT_EQ(testing::ScreenText(), Footer(0, "       0"));
}

TEST_F(ConsoleReportTest, KeyboardGoneAtAPauseEndsWithStatusZero) {
  CountRun(12);
  ScriptPotions(12);
  recorder = std::make_unique<RecordingKeys>(0);
  screen::SetKeySource(recorder.get());
  const common::ProgramEnd end = testing::EndOf([this] { report::ConsoleReport(settings, sink); });
  EXPECT_EQ(end.Status, 0);
  EXPECT_EQ(end.Message, "");
  EXPECT_EQ(common::ItemCount, 11);
}

}  // namespace
}  // namespace quorvane
