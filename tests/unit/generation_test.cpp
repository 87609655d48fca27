// One item: the choice of table and row, the name prefix and charges, and the
// finished line with its value column and the run's totals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/sinks.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "generation/refinements/refinements.hpp"
#include "generation/run_plan.hpp"
#include "report/report.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using generation::ChooseRow;
using generation::ChooseTable;
using generation::ScriptedRollsLeft;
using generation::ScriptPercent;
using generation::ScriptRolls;

class GenerationTest : public testing::Fresh {
 protected:
  void SetUp() override {
    testing::Fresh::SetUp();
    testing::UseOneRowTables();
    generation::SetItemOutput(&lines);
  }
  testing::RecordingSink sink;
  testing::PrinterLines lines{sink};
};

// ChooseTable -------------------------------------------------------------

struct DrawCase {
  int CategoryRoll;
  int SubTableRoll;
  int Table;
};

TEST_F(GenerationTest, CategoryAndSubTableBoundariesWithEverySwitchOn) {
  const std::vector<DrawCase> cases = {
      {1,   1,   1 },
      {20,  65,  1 },
      {20,  66,  2 },
      {21,  85,  3 },
      {35,  86,  4 },
      {36,  67,  5 },
      {40,  68,  6 },
      {41,  40,  7 },
      {45,  41,  8 },
      {46,  14,  9 },
      {46,  15,  10},
      {50,  28,  10},
      {50,  29,  11},
      {55,  42,  11},
      {55,  43,  12},
      {60,  56,  12},
      {60,  57,  13},
      {46,  70,  13},
      {46,  71,  14},
      {46,  85,  14},
      {46,  86,  15},
      {60,  100, 15},
      {61,  50,  16},
      {75,  51,  17},
      {76,  95,  18},
      {86,  96,  19},
      {87,  50,  20},
      {100, 51,  21},
  };
  for (const DrawCase& c : cases) {
    ScriptPercent({c.CategoryRoll, c.SubTableRoll});
    ChooseTable();
    EXPECT_EQ(generation::TableNo, c.Table)
        << "category roll " << c.CategoryRoll << ", sub-table roll " << c.SubTableRoll;
    EXPECT_EQ(ScriptedRollsLeft(), 0u) << "category roll " << c.CategoryRoll;
    generation::ClearScript();
  }
}

TEST_F(GenerationTest, SwitchedOffCategoryPassesItsRollsOn) {
  // Rings off: 36 to 45 belong to rods, staves and wands.
  common::IncludeFlags[3] = false;
  for (int r = 36; r <= 45; ++r) {
    ScriptPercent({r, 1});
    ChooseTable();
    EXPECT_EQ(generation::TableNo, 7) << "rings off, category roll " << r;
    EXPECT_EQ(ScriptedRollsLeft(), 0u);
  }
  // Potions off as well: 1 to 35 are scrolls.
  common::IncludeFlags[1] = false;
  for (int r = 1; r <= 35; ++r) {
    ScriptPercent({r, 86});
    ChooseTable();
    EXPECT_EQ(generation::TableNo, 4) << "potions off, category roll " << r;
    EXPECT_EQ(ScriptedRollsLeft(), 0u);
  }
}

TEST_F(GenerationTest, RollsBeyondTheLastSwitchedOnCategoryAreDrawnAgain) {
  testing::OnlyCategories({1});
  // 50 and 99 end no draw; 21 is the first roll above the potions' share.
  ScriptPercent({50, 99, 21, 50, 99, 7, 66});
  ChooseTable();
  EXPECT_EQ(generation::TableNo, 2);
  EXPECT_EQ(ScriptedRollsLeft(), 0u);

  // Miscellaneous weapons off: 87 to 100 are drawn again.
  common::IncludeFlags.fill(true);
  common::IncludeFlags[8] = false;
  ScriptPercent({87, 100, 86, 96});
  ChooseTable();
  EXPECT_EQ(generation::TableNo, 19);
  EXPECT_EQ(ScriptedRollsLeft(), 0u);

  // Only miscellaneous weapons on: every category roll is theirs.
  testing::OnlyCategories({8});
  for (const int r : {1, 20, 46, 86, 100}) {
    ScriptPercent({r, 51});
    ChooseTable();
    EXPECT_EQ(generation::TableNo, 21) << "category roll " << r;
    EXPECT_EQ(ScriptedRollsLeft(), 0u);
  }
}

TEST_F(GenerationTest, SeededDrawsOnlyGiveTablesOfSwitchedOnCategories) {
  testing::Seed(3);
  testing::OnlyCategories({2, 6});
  for (int i = 0; i < 2000; ++i) {
    ChooseTable();
    const int category = generation::CategoryOfTable(generation::TableNo);
    ASSERT_TRUE(category == 2 || category == 6) << "table " << int{generation::TableNo};
  }
}

// ChooseRow ---------------------------------------------------------------

TEST_F(GenerationTest, RowThresholdIsStrict) {
  auto& table = tables::ItemTables[5];
  table[1] = {31, "First", 1.0};
  table[2] = {61, "Second", 1.0};
  table[3] = {101, "Third", 1.0};
  generation::TableNo = 5;
  const std::vector<std::pair<int, int>> cases = {
      {1,   1},
      {30,  1},
      {31,  2},
      {60,  2},
      {61,  3},
      {100, 3}
  };
  for (const auto& [roll, row] : cases) {
    ScriptPercent({roll});
    ChooseRow();
    EXPECT_EQ(generation::RowNo, row) << "row roll " << roll;
    EXPECT_EQ(generation::LastRoll, roll);
  }
  EXPECT_EQ(ScriptedRollsLeft(), 0u);
}

TEST_F(GenerationTest, RowOfEveryRollIsTheFirstRowAboveIt) {
  // Thresholds out of order, one below an earlier one, one equal to an earlier
  // one: the first row whose threshold is above the roll, whatever the order.
  auto& table = tables::ItemTables[9];
  table[1] = {50, "First", 1.0};
  table[2] = {30, "Never", 1.0};
  table[3] = {50, "Never either", 1.0};
  table[4] = {80, "Fourth", 1.0};
  table[5] = {101, "Fifth", 1.0};
  // Under a run's plan, whose lookup is made in one pass over the rows, as outside one.
  const generation::RunPlan plan;
  const generation::PlanScope planned(plan);
  generation::TableNo = 9;
  for (int roll = 1; roll <= 100; ++roll) {
    ScriptPercent({roll});
    ChooseRow();
    EXPECT_EQ(generation::RowNo, roll < 50 ? 1 : roll < 80 ? 4 : 5) << "row roll " << roll;
    EXPECT_EQ(generation::RowNo, generation::RowOfRoll(9, roll)) << "row roll " << roll;
  }
}

TEST_F(GenerationTest, RowRollStaysInLastRollThroughAddNamePrefix) {
  tables::ItemTables[7][1] = {50, "Cancellation", 1.0};
  tables::ItemTables[7][2] = {101, "Power", 1.0};
  ScriptPercent({41, 1, 73});  // table 7, row roll 73
  ScriptRolls({4});            // the charges
  ChooseTable();
  ChooseRow();
  generation::AddNamePrefix();
  EXPECT_EQ(generation::TableNo, 7);
  EXPECT_EQ(generation::RowNo, 2);
  EXPECT_EQ(generation::LastRoll, 73);
  EXPECT_EQ(generation::Charges, 46);
  EXPECT_EQ(ScriptedRollsLeft(), 0u);
}

// AddNamePrefix -----------------------------------------------------------

struct PrefixCase {
  int Table;
  int Row;
  std::optional<int> ChargesRoll;  // the Roll result the prefix draws, if any
  std::string Prefix;
  int Charges;
};

TEST_F(GenerationTest, PrefixesAndChargesOfEveryTable) {
  const std::vector<PrefixCase> cases = {
      {1,  1,  {}, "Potion of ",            0  },
      {2,  1,  {}, "",                      0  },
      {3,  1,  {}, "Scroll of ",            0  },
      {4,  1,  {}, "Scroll of Protection-", 0  },
      {5,  1,  {}, "Ring of ",              0  },
      {6,  3,  {}, "Ring of ",              0  },
      {7,  1,  0,  "Rod of ",               50 },
      {7,  12, 0,  "Rod of ",               50 },
      {7,  12, 9,  "Rod of ",               41 },
      {7,  13, 0,  "Staff ",                25 },
      {7,  13, 5,  "Staff ",                20 },
      {7,  50, 2,  "Staff ",                23 },
      {8,  1,  0,  "",                      100},
      {8,  2,  19, "",                      81 },
      {8,  3,  12, "Wand of ",              88 },
      {8,  40, 19, "Wand of ",              81 },
      {18, 1,  {}, "Sword",                 0  },
      {19, 2,  {}, "Sword",                 0  },
      {9,  1,  {}, "",                      0  },
      {10, 1,  {}, "",                      0  },
      {11, 1,  {}, "",                      0  },
      {12, 1,  {}, "",                      0  },
      {13, 1,  {}, "",                      0  },
      {14, 1,  {}, "",                      0  },
      {15, 1,  {}, "",                      0  },
      {16, 1,  {}, "",                      0  },
      {17, 1,  {}, "",                      0  },
      {20, 1,  {}, "",                      0  },
      {21, 1,  {}, "",                      0  },
  };
  for (const PrefixCase& c : cases) {
    generation::ItemLine.clear();
    generation::Charges = 77;  // left over from an earlier item
    generation::LastRoll = 64;
    generation::TableNo = static_cast<std::uint8_t>(c.Table);
    generation::RowNo = static_cast<std::uint8_t>(c.Row);
    if (c.ChargesRoll) ScriptRolls({*c.ChargesRoll});
    generation::AddNamePrefix();
    EXPECT_EQ(generation::ItemLine, c.Prefix) << "table " << c.Table << " row " << c.Row;
    EXPECT_EQ(generation::Charges, c.Charges) << "table " << c.Table << " row " << c.Row;
    EXPECT_EQ(generation::LastRoll, 64) << "table " << c.Table;
    EXPECT_EQ(ScriptedRollsLeft(), 0u) << "table " << c.Table << " row " << c.Row;
    generation::ClearScript();
  }
}

TEST_F(GenerationTest, ChargesDiceHaveTheirSizes) {
  // The highest result of each die is accepted, the next one is not.
  const std::vector<std::pair<int, int>> items = {
      {7, 12},
      {7, 13},
      {8, 1 }
  };
  const std::vector<int> sizes = {10, 6, 20};
  for (std::size_t i = 0; i < items.size(); ++i) {
    generation::TableNo = static_cast<std::uint8_t>(items[i].first);
    generation::RowNo = static_cast<std::uint8_t>(items[i].second);
    ScriptRolls({sizes[i]});
    EXPECT_THROW(generation::AddNamePrefix(), std::logic_error) << "die of " << sizes[i];
    generation::ClearScript();
  }
}

// FinishItem --------------------------------------------------------------

// The line as written: text, blanks up to column 58, "Gp. Value: " and the field.
std::string ValueLine(const std::string& text, const std::string& field) {
  const int blanks = 58 - static_cast<int>(text.size());
  return text + std::string(blanks > 0 ? static_cast<std::size_t>(blanks) : 0, ' ') + "Gp. Value: " + field + "\n";
}

class FinishItemTest : public GenerationTest {
 protected:
  // Finishes an item of table 2 (no prefix) whose row has this name and value.
  void Finish(const std::string& name, double value) {
    tables::ItemTables[2][1] = {101, name, value};
    generation::TableNo = 2;
    generation::RowNo = 1;
    generation::Charges = 0;
    generation::FinishItem();
  }
};

TEST_F(FinishItemTest, ValueColumnFollowsTheTextLength) {
  struct Case {
    std::size_t PrefixLength;  // what a prefix or handler put in the line before the name
    std::size_t NameLength;
    std::size_t Column;  // where "Gp. Value: " starts
  };
  const std::vector<Case> cases = {
      {0,  0,  59},
      {0,  17, 59},
      {8,  50, 59},
      {9,  50, 60},
      {30, 50, 81},
      {40, 50, 81}
  };
  for (const Case& c : cases) {
    sink.Text.clear();
    generation::ItemLine = std::string(c.PrefixLength, 'p');
    Finish(std::string(c.NameLength, 'n'), 9.0);
    const std::string text = (std::string(c.PrefixLength, 'p') + std::string(c.NameLength, 'n')).substr(0, 80);
    EXPECT_EQ(sink.Text, ValueLine(text, "    900")) << "length " << c.PrefixLength + c.NameLength;
    EXPECT_EQ(sink.Text.find("Gp. Value: ") + 1, c.Column) << "length " << c.PrefixLength + c.NameLength;
    EXPECT_TRUE(generation::ItemLine.empty());
  }
}

TEST_F(FinishItemTest, ValuesAfterTheModifierAndTheTotals) {
  struct Case {
    double RowValue;
    double Modifier;
    std::string Field;
    double Added;  // to TotalValue, hundreds of gold pieces
  };
  const std::vector<Case> cases = {
      {9.0,      1.0,  "    900",  9.0     },
      {9.0,      0.5,  "    450",  4.5     },
      {0.4,      1.0,  "     40",  0.4     }, // rounds to code 0: a base value, not a code
      {0.005,    1.0,  "      1",  0.005   }, // half a gold piece rounds up
      {9.0,      10.0, "   9000",  90.0    },
      {-64.0,    1.0,  "  -6400",  -64.0   }, // below the last code: a value
      {99999.99, 1.0,  "9999999",  99999.99},
      {100000.0, 1.0,  "10000000", 100000.0}, // eight digits push the line out
      {3e7,      0.01, "30000000", 3e5     },
  };
  for (const Case& c : cases) {
    sink.Text.clear();
    common::TotalValue = 1.0;
    common::ItemCount = 5;
    common::ValueModifier = c.Modifier;
    Finish("Gem", c.RowValue);
    EXPECT_EQ(sink.Text, ValueLine("Gem", c.Field)) << "row value " << c.RowValue << " at " << c.Modifier;
    EXPECT_DOUBLE_EQ(common::TotalValue, 1.0 + c.Added) << "row value " << c.RowValue;
    EXPECT_DOUBLE_EQ(generation::ItemValue, c.Added);
    EXPECT_EQ(common::ItemCount, 6);
  }
}

TEST_F(FinishItemTest, RefinementCodesGoToTheirHandlers) {
  // The code is the row value rounded, halves away from zero, in its low 16 bits;
  // the handler's text comes before the value column, its base value is modified.
  struct Case {
    double RowValue;
    std::string Line;
    std::string Field;
  };
  const std::vector<Case> cases = {
      {-0.5,    "Odd ThingHuman Control (Gnomes)",   "    450"}, // code -1, d20 of 6
      {-1.0,    "Odd ThingHuman Control (Gnomes)",   "    450"},
      {65535.0, "Odd ThingHuman Control (Gnomes)",   "    450"}, // low 16 bits: -1
      {-17.0,   "Odd ThingBag of Holding (250 Lb.)", "  12500"}, // d100 of 6
      {-63.4,   "Odd Thing +1",                      "   4500"}, // code -63: d100 of 6, then 6 again
  };
  common::ValueModifier = 0.5;
  for (const Case& c : cases) {
    sink.Text.clear();
    common::TotalValue = 2.0;
    generation::ItemValue = 7.0;  // the previous item's, meaningless now
    ScriptRolls({5, 5});
    Finish("Odd Thing", c.RowValue);
    generation::ClearScript();
    EXPECT_EQ(sink.Text, ValueLine(c.Line, c.Field)) << "row value " << c.RowValue;
  }
}

// Every code has its handler, and the dispatch table lists them by code.
class RefinementTableTest : public testing::Fresh {};

TEST_F(RefinementTableTest, EveryCodeHasItsHandler) {
  EXPECT_EQ(generation::Refinements[0].Handler, nullptr);
  for (int n = 1; n <= generation::RefinementCodeCount; ++n) {
    const generation::Refinement* refinement = generation::Refinements[static_cast<std::size_t>(n)].Handler;
    ASSERT_NE(refinement, nullptr) << "code " << -n;
    EXPECT_NE(refinement->Run, nullptr) << "code " << -n;
    EXPECT_NE(refinement->ExpectedValue, nullptr) << "code " << -n;
    for (int m = 1; m < n; ++m) {
      EXPECT_NE(refinement, generation::Refinements[static_cast<std::size_t>(m)].Handler)
          << "codes " << -m << " and " << -n;
    }
    // A few words for the odds, on one line.
    const std::string_view words = generation::RefinementDescription(n);
    EXPECT_FALSE(words.empty()) << "code " << -n;
    EXPECT_LE(words.size(), 40u) << "code " << -n;
  }
}

// The refusal of endless runs counts every code row as worth something: no
// handler's mean is 0 for any row roll that may reach it.
TEST_F(RefinementTableTest, EveryHandlerIsWorthSomethingForEveryRowRoll) {
  for (int n = 1; n <= generation::RefinementCodeCount; ++n) {
    for (int roll = 1; roll <= 100; ++roll) {
      EXPECT_GT(generation::RefinementExpectedValue(n, roll, roll), 0) << "code " << -n << " roll " << roll;
    }
  }
}

TEST_F(FinishItemTest, ChargesTextIsOneAppendCutAtEightyCharacters) {
  struct Case {
    int Row;  // of table 8: rows 1 and 2 have no prefix
    std::size_t NameLength;
    std::string Expected;
  };
  const std::string n70(70, 'n');
  const std::string n80(80, 'n');
  const std::vector<Case> cases = {
      {3, 4,  "Wand of Fire  88 Charges"},
      {1, 68, std::string(68,             'n') + "  88 Charges"},
      {1, 70,   n70 + "  88 Charg"                          },
      {1, 80,   n80},
  };
  for (const Case& c : cases) {
    sink.Text.clear();
    const std::string name = c.Row == 3 ? "Fire" : std::string(c.NameLength, 'n');
    tables::ItemTables[8][static_cast<std::size_t>(c.Row)] = {101, name, 5.0};
    generation::TableNo = 8;
    generation::RowNo = static_cast<std::uint8_t>(c.Row);
    ScriptRolls({12});
    generation::AddNamePrefix();
    generation::FinishItem();
    EXPECT_EQ(sink.Text, ValueLine(c.Expected, "    500")) << "name of " << c.NameLength;
    EXPECT_EQ(ScriptedRollsLeft(), 0u);
  }
}

TEST_F(FinishItemTest, OnACodedChargedRowTheChargesFollowTheHandlersText) {
  // A wand row (88 charges from the prefix's d20 of 13) whose value is a code: the
  // handler writes first and may change the charges; then comes the charges text.
  struct Case {
    double Code;
    std::vector<std::int32_t> HandlerRolls;
    std::string Expected;
    std::string Field;
  };
  const std::vector<Case> cases = {
      {-17.0, {5}, "Wand of FireBag of Holding (250 Lb.)  88 Charges", "  25000"}, // d100 of 6
      {-42.0, {},  "Wand of Fire  44 Charges",                         "  12500"}, // halved
      {-43.0, {},  "Wand of Fire",                                     "   5000"}, // none
  };
  for (const Case& c : cases) {
    sink.Text.clear();
    tables::ItemTables[8][3] = {101, "Fire", c.Code};
    generation::TableNo = 8;
    generation::RowNo = 3;
    ScriptRolls({12});
    for (const std::int32_t roll : c.HandlerRolls) ScriptRolls({roll});
    generation::AddNamePrefix();
    generation::FinishItem();
    EXPECT_EQ(sink.Text, ValueLine(c.Expected, c.Field)) << "code " << c.Code;
    EXPECT_EQ(ScriptedRollsLeft(), 0u) << "code " << c.Code;
  }
}

TEST_F(FinishItemTest, CountsPastThirtyTwoBits) {
  // A value report on nearly worthless items runs past 2^31 items.
  common::ItemCount = 2147483647;
  Finish("Pebble", 0.001);
  EXPECT_EQ(common::ItemCount, std::int64_t{1} << 31);
}

TEST_F(FinishItemTest, WithoutValuesTheLineIsTheTextAloneAndTotalsGrow) {
  common::PrintValue = false;
  common::ValueModifier = 0.5;
  Finish("Potion of Healing", 9.0);
  Finish(std::string(80, 'x'), 100000.0);
  EXPECT_EQ(sink.Text, "Potion of Healing\n" + std::string(80, 'x') + "\n");
  EXPECT_DOUBLE_EQ(common::TotalValue, 4.5 + 50000.0);
  EXPECT_EQ(common::ItemCount, 2);
  EXPECT_TRUE(generation::ItemLine.empty());
}

TEST_F(FinishItemTest, ValueThatCannotBeRoundedEndsWithError207) {
  for (const double value : {3e9, -3e9, 2147483647.5, -2147483649.0}) {
    const common::ProgramEnd end = testing::EndOf([&] { Finish("Hoard", value); });
    EXPECT_EQ(end.Status, 207) << "row value " << value;
    EXPECT_EQ(end.Message.rfind("Runtime error 207 at ", 0), 0u) << end.Message;
    EXPECT_EQ(end.Message.back(), '.');
    EXPECT_EQ(common::ItemCount, 0);
    EXPECT_EQ(sink.Text, "");
    generation::ItemLine.clear();
  }
  // A value that just rounds within 32 bits (low 16 bits 1, no code) is a base value.
  Finish("Debt", -2147483647.4);
  EXPECT_EQ(sink.Text, ValueLine("Debt", "-214748364740"));
}

TEST_F(FinishItemTest, ABufferedStreamGetsTheSameLinesAsAnyOtherSink) {
  // Lines go whole into a buffered stream's buffer and through Write and
  // WriteLineEnd to any other sink: the same bytes either way, for reports of
  // the shipped tables' items with and without values, at two modifiers.
  tables::DataFileName = QUORVANE_DATA_FILE;
  tables::LoadItemTables();
  for (const bool values : {true, false}) {
    for (const int modifier : {100, 37}) {
      const report::RunSettings settings{.ModifierPercent = modifier, .PrintValue = values, .Count = 3000, .Seed = 11};
      const std::string written = testing::WrittenThroughABufferedStream(
          [&settings](common::TextSink& out) { report::PrinterReport(settings, out); });
      testing::RecordingSink lineByLine;
      report::PrinterReport(settings, lineByLine);
      EXPECT_EQ(written, lineByLine.Text) << values << " " << modifier;
      EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3000 + 5);
    }
  }
}

}  // namespace
}  // namespace quorvane
