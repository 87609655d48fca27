// The shipped data file with the handlers: every refinement row gets its
// particulars, every outcome of the row-roll codes can occur, and the odds'
// expected value is what seeded runs give.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "generation/odds.hpp"
#include "generation/refinements/refinements.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

// The last finished item, as the listener saw it.
std::string FinishedLine;
// Holds ValueGp divided by 100, so an item of 600 gp is kept as 6.
double FinishedValue = 0;

class ShippedDataTest : public testing::Fresh {
 protected:
  // The base set-up runs first, then the data file is named, because LoadItemTables reads
  // DataFileName when it is called. The fixed seed repeats the same rolls on every run, so the
  // tolerances below pass or fail the same way each time.
  void SetUp() override {
    testing::Fresh::SetUp();
    tables::DataFileName = QUORVANE_DATA_FILE;
    tables::LoadItemTables();
    testing::Seed(20261222);
  }
  // Gives the negative refinement code of a row, or 0 for a row with a plain base value. Tables
  // and rows count from 1.
  static int CodeOf(int table, int row) { return tables::RefinementCodeOf(tables::ItemTables[table][row]); }
};

TEST_F(ShippedDataTest, EveryRefinementRowGetsItsParticulars) {
  // Codes that may append nothing: -24 and -25 on low rolls, -42 and -43 never.
  const std::set<int> mayAddNothing = {-24, -25, -42, -43};
  std::set<int> codesSeen;
  // FinishItem reports through this listener, which copies the text and value out so that the loop
  // can check them after the call.
  struct Output final : generation::ItemOutput {
    void Item(const generation::FinishedItem& item) override {
      FinishedLine = item.Text;
      FinishedValue = item.ValueGp / 100;
    }
  } output;
  generation::SetItemOutput(&output);
  for (int i = 0; i < 100000; ++i) {
    // The steps run one by one so that the line can be looked at between the name prefix and
    // FinishItem.
    generation::ChooseTable();
    generation::ChooseRow();
    generation::AddNamePrefix();
    const int table = generation::TableNo, row = generation::RowNo;
    // The prefix and row name, cut to the 80 columns of a line, must be taken before FinishItem
    // adds the particulars; the finished text has to begin with it.
    const std::string entry = (generation::ItemLine + tables::ItemTables[table][row].Name).substr(0, 80);
    generation::FinishItem();
    const std::string& line = FinishedLine;
    const double value = FinishedValue;
    const int code = CodeOf(table, row);
    if (code == 0) continue;
    codesSeen.insert(code);
    EXPECT_GT(value, 0) << "table " << table << " row " << row << ": " << line;
    EXPECT_EQ(line.substr(0, entry.size()), entry) << "table " << table << " row " << row;
    // An entry that already fills 80 columns has no room to grow, so only shorter ones must get
    // longer.
    if (!mayAddNothing.contains(code) && entry.size() < 80) {
      EXPECT_GT(line.size(), entry.size()) << "table " << table << " row " << row << " code " << code;
    }
  }
  // A code that no draw reached would leave the set short, so this also shows that the loop tested
  // every code.
  EXPECT_EQ(codesSeen.size(), 63u);
}

TEST_F(ShippedDataTest, RowRollCodesCanGiveEveryOutcome) {
  // The lowest row roll of each line of the code's row-roll table.
  struct Case {
    int Code;
    std::vector<int> LineStarts;
  };
  // A line runs up to the next start, and the last one up to 100. For code -7, rolls 17 to 19
  // belong to the third line and 60 to 100 to the last.
  const std::vector<Case> cases = {
      {-7,  {1, 11, 17, 20, 25, 28, 33, 36, 40, 43, 47, 50, 53, 55, 58, 60}},
      {-37, {1, 9, 13}                                                     },
      {-57, {1, 28, 32, 35}                                                },
      {-59, {1, 52, 55, 57}                                                },
  };
  for (const Case& c : cases) {
    // Counted so that a code missing from the tables fails instead of passing with nothing
    // checked.
    int rows = 0;
    for (int t = 1; t <= tables::TableCount; ++t) {
      for (int r = 1; r <= tables::RowCount(t); ++r) {
        if (CodeOf(t, r) != c.Code) continue;
        ++rows;
        std::vector<bool> reached(c.LineStarts.size(), false);
        for (int roll = 1; roll <= 100; ++roll) {
          if (generation::RowOfRoll(t, roll) != r) continue;
          // Finds the last line whose start is not above the roll: for code -7, roll 18 passes 11
          // and 17 but not 20, which gives index 2.
          std::size_t line = 0;
          while (line + 1 < c.LineStarts.size() && roll >= c.LineStarts[line + 1]) ++line;
          reached[line] = true;
        }
        for (std::size_t line = 0; line < reached.size(); ++line) {
          EXPECT_TRUE(reached[line]) << "code " << c.Code << " in table " << t << " row " << r
                                     << " never reaches the line from roll " << c.LineStarts[line];
        }
      }
    }
    EXPECT_GT(rows, 0) << "code " << c.Code;
  }
}

TEST_F(ShippedDataTest, SeededMeanValueMatchesTheOdds) {
  constexpr int Items = 300000;
  for (int i = 0; i < Items; ++i) testing::MakeItem();
  // The factor 100 brings the running total to the unit of ExpectedItemValue.
  const double mean = common::TotalValue * 100 / Items;
  EXPECT_NEAR(mean, generation::ExpectedItemValue(), 0.02 * generation::ExpectedItemValue());
}

// Each handler's mean, for the row rolls that reach its row, is what it gives.
TEST_F(ShippedDataTest, HandlerMeansMatchSeededRuns) {
  constexpr int Runs = 40000;
  for (int t = 1; t <= tables::TableCount; ++t) {
    for (int r = 1; r <= tables::RowCount(t); ++r) {
      const int code = CodeOf(t, r);
      if (code == 0) continue;
      // Both start outside 1 to 100, so the first matching roll replaces them.
      int low = 101, high = 0;
      for (int roll = 1; roll <= 100; ++roll) {
        if (generation::RowOfRoll(t, roll) != r) continue;
        low = std::min(low, roll);
        high = std::max(high, roll);
      }
      double sum = 0;
      for (int i = 0; i < Runs; ++i) {
        // The handler works on shared state, so the text and charges of the previous run are
        // cleared before each call. LastRoll then gets an even draw from the row's own rolls: for
        // 41 to 60, a die of 20 gives 0 to 19, added to 41.
        generation::ItemLine.clear();
        generation::Charges = 0;
        generation::LastRoll =
            static_cast<std::int16_t>(low + generation::Roll(high - low + 1, generation::RollFor::Row));
        // Handlers are chosen by the positive number, so code -7 runs as 7.
        generation::RunRefinement(-code);
        sum += generation::ItemValue;
      }
      const double expected = generation::RefinementExpectedValue(-code, low, high);
      EXPECT_NEAR(sum / Runs, expected, 0.03 * expected) << "code " << code << ", row rolls " << low << "-" << high;
    }
  }
}

}  // namespace
}  // namespace quorvane
