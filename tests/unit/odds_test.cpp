// The exact odds of the draw: they must agree with what ChooseTable and ChooseRow do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/odds.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using generation::Chance;

// The first number of a row is the roll at which the next row begins: 31 gives this row rolls
// 1-30, and the last row has 101 so that it takes in 100. Values are in hundreds of gp, so 4.0 is
// 400 gp, and the -1 of the second row is a refinement code, not a price.
class OddsTest : public testing::Fresh {
 protected:
  void SetUp() override {
    testing::Fresh::SetUp();
    testing::UseOneRowTables();
    // Table 1 as in the data-file example: rolls 1-30, 31-60 and 61-100.
    tables::ItemTables[1][1] = {31, "First", 4.0};
    tables::ItemTables[1][2] = {61, "Second", -1};
    tables::ItemTables[1][3] = {101, "Third", 8.0};
  }
};

// Numerator and denominator are compared as they are, so a chance has to come in lowest terms:
// 26/200 would not pass for 13/100, and no chance at all has to be 0/1.
bool Same(const Chance& a, std::uint64_t numerator, std::uint64_t denominator) {
  return a.Numerator == numerator && a.Denominator == denominator;
}

// A row's chance is that of its table times its share of the 100 rolls: row 3 of table 1 has 40
// rolls, so 13/100 x 40/100 = 13/250. With category 1 alone switched on, its 20% drops out of the
// sum and table 1 keeps 65%, or 13/20.
TEST_F(OddsTest, ChancesFollowTheSwitchesAndThresholds) {
  EXPECT_TRUE(Same(generation::TableChance(1), 13, 100));  // 20% potions, 65% of them table 1
  EXPECT_TRUE(Same(generation::TableChance(19), 11, 2000));
  EXPECT_TRUE(Same(generation::RowChance(1, 1), 39, 1000));
  EXPECT_TRUE(Same(generation::RowChance(1, 3), 13, 250));

  // Rolls of a switched-off category pass on; rolls that reach no category are drawn again.
  common::IncludeFlags[3] = false;
  EXPECT_TRUE(Same(generation::TableChance(5), 0, 1));
  EXPECT_TRUE(Same(generation::TableChance(7), 1, 25));  // rods now have rolls 36-45: 10% x 40%
  testing::OnlyCategories({1});
  EXPECT_TRUE(Same(generation::TableChance(1), 13, 20));
  EXPECT_TRUE(Same(generation::TableChance(2), 7, 20));
}

TEST_F(OddsTest, ChancesAddUpToOneUnderAnySwitches) {
  for (const unsigned mask : {0xFFu, 0x01u, 0x80u, 0x7Fu, 0x55u, 0x12u}) {
    // Bit c - 1 of the mask switches category c, as the flags are counted from 1: 0x12 leaves on
    // categories 2 and 5 only.
    for (int c = 1; c <= 8; ++c) common::IncludeFlags[static_cast<std::size_t>(c)] = (mask >> (c - 1)) & 1u;
    double tables = 0, rows = 0;
    for (int t = 1; t <= tables::TableCount; ++t) {
      tables += generation::TableChance(t).Value();
      for (int r = 1; r <= tables::RowCount(t); ++r) rows += generation::RowChance(t, r).Value();
    }
    // Each chance is an exact fraction, but the sum is made of doubles, so a tiny rounding error
    // is allowed.
    EXPECT_NEAR(tables, 1.0, 1e-12) << "switch mask " << mask;
    EXPECT_NEAR(rows, 1.0, 1e-12) << "switch mask " << mask;
  }
}

// The odds of the seeded draw itself come close to the exact ones.
TEST_F(OddsTest, SeededDrawsMatchTheChances) {
  // With a category off, the draws also go through the passing on of rolls, which the exact odds
  // have to match.
  common::IncludeFlags[2] = false;
  testing::Seed(11);
  constexpr int Draws = 200000;
  int fromTable1Row2 = 0, fromTable7 = 0;
  for (int i = 0; i < Draws; ++i) {
    // The table has to be chosen first, since the row is drawn from the table that ChooseTable has
    // set.
    generation::ChooseTable();
    generation::ChooseRow();
    fromTable1Row2 += generation::TableNo == 1 && generation::RowNo == 2;
    fromTable7 += generation::TableNo == 7;
  }
  // For 200000 draws the standard error of a share is at most sqrt(0.25 / 200000), about 0.0011,
  // so 0.003 leaves room for chance.
  EXPECT_NEAR(fromTable1Row2 / double(Draws), generation::RowChance(1, 2).Value(), 0.003);
  EXPECT_NEAR(fromTable7 / double(Draws), generation::TableChance(7).Value(), 0.003);
}

// Table 1 gives 0.65 x 710 = 461.5 gp and table 2 gives 0.35 x 100 = 35 gp. The modifier scales
// the sum, and coded rows with it: 496.5 x 0.5 = 248.25 gp.
TEST_F(OddsTest, ExpectedValueScalesWithTheModifier) {
  // Table 1 alone: 30% at 400 gp, 30% code -1 (900 gp whatever its roll), 40% at 800 gp.
  testing::OnlyCategories({1});
  const double table1 = 0.65 * (0.3 * 400 + 0.3 * 900 + 0.4 * 800);
  const double table2 = 0.35 * 100;
  common::ValueModifier = 0.5;
  const std::string text = generation::OddsText(generation::WorkOutOdds());
  char expected[64];
  std::snprintf(expected, sizeof expected, "Expected value per item: %.2f gp (modifier 50%%)", (table1 + table2) * 0.5);
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  EXPECT_NE(text.find("Table 1 (potions)"), std::string::npos);
  EXPECT_EQ(text.find("Table 3 "), std::string::npos) << "a switched-off table is listed";
}

class OddsFiguresTest : public OddsTest {
 protected:
  void SetUp() override {
    // The base set-up fills every table anew, so it has to run before the row of table 2 is
    // replaced.
    OddsTest::SetUp();
    tables::ItemTables[2][1] = {101, "Huge", 32767};
    testing::OnlyCategories({1});
    common::ValueModifier = 0.5;
  }
};

// Row 2 shows a mean, as its value comes from a refinement: 900 gp x 0.5 = 450. The last line adds
// up as 0.65 x (60 + 135 + 160) = 230.75 and 0.35 x 1638350 = 573422.50, together 573653.25.
TEST_F(OddsFiguresTest, RowValuesAtTheModifierAndWhatEachCodeMakes) {
  const std::string text = generation::OddsText(generation::WorkOutOdds());
  const std::string expected =
      "Chance per item of every table and row (switched-on categories only), values in gp at modifier 50%\n"
      "\n"
      "Table 1 (potions)    65.0000%  13/20\n"
      "  row  1    19.5000%  39/200                     200 gp  First\n"
      "  row  2    19.5000%  39/200             mean 450.00 gp  Second  [code -1: human control, by kind]\n"
      "  row  3    26.0000%  13/50                      400 gp  Third\n"
      "\n"
      "Table 2 (potions)    35.0000%  7/20\n"
      "  row  1    35.0000%  7/20                   1638350 gp  Huge\n"
      "\n"
      "Expected value per item: 573653.25 gp (modifier 50%)\n";
  EXPECT_EQ(text, expected);
  common::ValueModifier = 1.0;
  EXPECT_NE(generation::OddsText(generation::WorkOutOdds()).find("3276700 gp  Huge"), std::string::npos)
      << generation::OddsText(generation::WorkOutOdds());
}

// A row with a fixed price has "value_gp" as a whole number, while a coded row has "code",
// "code_text" and "mean_value_gp" with two decimals instead.
TEST_F(OddsFiguresTest, JsonGivesTheSameFigures) {
  const std::string expected =
      R"({"modifier_percent":50,"tables":[)"
      R"({"table":1,"category":"potions","percent":65.0000,"numerator":13,"denominator":20,"rows":[)"
      R"({"row":1,"name":"First","percent":19.5000,"numerator":39,"denominator":200,"value_gp":200},)"
      R"({"row":2,"name":"Second","percent":19.5000,"numerator":39,"denominator":200,"code":-1,)"
      R"("code_text":"human control, by kind","mean_value_gp":450.00},)"
      R"({"row":3,"name":"Third","percent":26.0000,"numerator":13,"denominator":50,"value_gp":400}]},)"
      R"({"table":2,"category":"potions","percent":35.0000,"numerator":7,"denominator":20,"rows":[)"
      R"({"row":1,"name":"Huge","percent":35.0000,"numerator":7,"denominator":20,"value_gp":1638350}]}],)"
      R"("expected_value_gp":573653.25,"worthless_categories":[],"any_item_worth_something":true})"
      "\n";
  EXPECT_EQ(generation::OddsJson(generation::WorkOutOdds()), expected);
}

// -0.4 is a price of -40 gp and not a refinement code. It makes the mean 0.65 x 0.3 x -40 x 0.5 =
// -3.90 gp, which brings the warning as well as the note.
TEST_F(OddsFiguresTest, CategoriesWorthNothingAreNamed) {
  // Potions at 0 and below, scrolls worth something.
  tables::ItemTables[1][1] = {31, "First", 0};
  tables::ItemTables[1][2] = {61, "Second", -0.4};
  tables::ItemTables[1][3] = {101, "Third", 0};
  tables::ItemTables[2][1] = {101, "Nothing", 0};
  EXPECT_FALSE(generation::AnyItemWorthSomething());
  std::string text = generation::OddsText(generation::WorkOutOdds());
  EXPECT_NE(text.find("\nCategories whose items are all worth nothing: potions\n"
                      "No item under these switches is worth anything, so a report would never end.\n"),
            std::string::npos)
      << text;
  // A mean below 0 may keep a report from ending: said, not refused.
  EXPECT_NE(text.find("Expected value per item: -3.90 gp (modifier 50%)\nWarning: the expected value of an item is "
                      "-3.90 gp, below 0, so a report may never end: its total has to rise above 0 (above its target "
                      "in a value report).\n"),
            std::string::npos)
      << text;
  EXPECT_NE(generation::OddsJson(generation::WorkOutOdds())
                .find(R"("worthless_categories":["potions"],"any_item_worth_something":false})"),
            std::string::npos);
  // Scrolls still have their single rows worth something, so the mean rises above 0 and the
  // warning goes, but potions stay listed as worthless.
  common::IncludeFlags[2] = true;
  EXPECT_TRUE(generation::AnyItemWorthSomething());
  text = generation::OddsText(generation::WorkOutOdds());
  EXPECT_NE(text.find("\nCategories whose items are all worth nothing: potions\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("No item"), std::string::npos) << text;
  EXPECT_EQ(text.find("Warning:"), std::string::npos) << text;
}

// Whether any item the switches and the modifier allow is worth more than 0 gp,
// however little.
TEST_F(OddsTest, AnyItemWorthSomethingFollowsValuesSwitchesAndModifier) {
  struct Case {
    const char* What;
    double Value;  // every table's single row
    int Modifier;  // per cent
    unsigned Switches;
    bool Worth;
  };
  const std::vector<Case> cases = {
      {"100 gp",                  1.0,    100, 0xFF, true },
      {"0",                       0.0,    100, 0xFF, false},
      {"negative",                -0.4,   100, 0xFF, false},
      {"-100 gp",                 -1.0e4, 100, 0xFF, false},
 // The report shows these as 0 gp, but the run adds them unrounded, so it ends.
      {"0.4 gp rounds to 0",      0.004,  100, 0xFF, true },
      {"0.5 gp rounds to 1",      0.005,  100, 0xFF, true },
      {"50 gp at 1% is 0.5 gp",   0.5,    1,   0xFF, true },
      {"10 gp at 1% is 0.1 gp",   0.1,    1,   0xFF, true },
      {"the least a file holds",  1e-63,  1,   0xFF, true },
      {"a refinement code",       -7,     1,   0xFF, true },
      {"a code under one switch", -1,     100, 0x80, true },
  };
  for (const Case& c : cases) {
    // Tables, modifier and switches are all set again for each case, so no case depends on the one
    // before.
    testing::UseOneRowTables(c.Value);
    common::ValueModifier = c.Modifier / 100.0;
    for (int n = 1; n <= 8; ++n) common::IncludeFlags[static_cast<std::size_t>(n)] = (c.Switches >> (n - 1)) & 1u;
    EXPECT_EQ(generation::AnyItemWorthSomething(), c.Worth) << c.What;
  }
  // Worth lies only in a switched-off category, or on a row no roll reaches.
  testing::UseOneRowTables(0);
  common::ValueModifier = 1.0;
  // The last case left only category 8 switched on, so the switches have to be restored before one
  // is turned off.
  common::IncludeFlags.fill(true);
  common::IncludeFlags[7] = false;
  tables::ItemTables[18][1] = {101, "Sword", 5};
  EXPECT_FALSE(generation::AnyItemWorthSomething());
  // CategoryWorthSomething looks at the category's tables whether or not it is switched on, unlike
  // AnyItemWorthSomething.
  EXPECT_TRUE(generation::CategoryWorthSomething(7));
  EXPECT_FALSE(generation::CategoryWorthSomething(8));
  // A threshold of 1 leaves the row no roll, as rolls start at 1; a threshold of 2 below gives it
  // roll 1, and that single chance is enough.
  tables::ItemTables[20][1] = {1, "Never", 5};
  tables::ItemTables[20][2] = {101, "Always", 0};
  EXPECT_FALSE(generation::AnyItemWorthSomething());
  tables::ItemTables[20][1] = {2, "Roll 1 only", 5};
  EXPECT_TRUE(generation::AnyItemWorthSomething());
}

}  // namespace
}  // namespace quorvane
