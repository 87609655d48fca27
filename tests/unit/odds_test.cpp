// The exact odds of the draw: they must agree with what ChooseTable and ChooseRow do.

#include <gtest/gtest.h>

#include <string>

#include "common/settings.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/odds.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using generation::Chance;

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

bool Same(const Chance& a, std::uint64_t numerator, std::uint64_t denominator) {
  return a.Numerator == numerator && a.Denominator == denominator;
}

TEST_F(OddsTest, ChancesFollowTheSwitchesAndThresholds) {
  EXPECT_TRUE(Same(generation::TableChance(1), 13, 100));  // 20% potions, 65% of them table 1
  EXPECT_TRUE(Same(generation::TableChance(19), 11, 2000));
  EXPECT_TRUE(Same(generation::RowChance(1, 1), 39, 1000));
  EXPECT_TRUE(Same(generation::RowChance(1, 3), 13, 250));

  // Rolls of a switched-off category pass on; rolls that reach no category are drawn again.
  common::IncludeFlags[3] = false;
  EXPECT_TRUE(Same(generation::TableChance(5), 0, 1));
  EXPECT_TRUE(Same(generation::TableChance(7), 1, 25));  // rods now have rolls 36-45: 10% x 40%
  common::IncludeFlags.fill(false);
  common::IncludeFlags[1] = true;
  EXPECT_TRUE(Same(generation::TableChance(1), 13, 20));
  EXPECT_TRUE(Same(generation::TableChance(2), 7, 20));
}

TEST_F(OddsTest, ChancesAddUpToOneUnderAnySwitches) {
  for (const unsigned mask : {0xFFu, 0x01u, 0x80u, 0x7Fu, 0x55u, 0x12u}) {
    for (int c = 1; c <= 8; ++c) common::IncludeFlags[static_cast<std::size_t>(c)] = (mask >> (c - 1)) & 1u;
    double tables = 0, rows = 0;
    for (int t = 1; t <= tables::TableCount; ++t) {
      tables += generation::TableChance(t).Value();
      for (int r = 1; r <= tables::RowCount(t); ++r) rows += generation::RowChance(t, r).Value();
    }
    EXPECT_NEAR(tables, 1.0, 1e-12) << "switch mask " << mask;
    EXPECT_NEAR(rows, 1.0, 1e-12) << "switch mask " << mask;
  }
}

// The odds of the seeded draw itself come close to the exact ones.
TEST_F(OddsTest, SeededDrawsMatchTheChances) {
  common::IncludeFlags[2] = false;
  generation::SeedSetting = 11;
  generation::SeedGenerator();
  constexpr int Draws = 200000;
  int fromTable1Row2 = 0, fromTable7 = 0;
  for (int i = 0; i < Draws; ++i) {
    generation::ChooseTable();
    generation::ChooseRow();
    fromTable1Row2 += generation::TableNo == 1 && generation::RowNo == 2;
    fromTable7 += generation::TableNo == 7;
  }
  EXPECT_NEAR(fromTable1Row2 / double(Draws), generation::RowChance(1, 2).Value(), 0.003);
  EXPECT_NEAR(fromTable7 / double(Draws), generation::TableChance(7).Value(), 0.003);
}

TEST_F(OddsTest, ExpectedValueScalesWithTheModifier) {
  // Table 1 alone: 30% at 400 gp, 30% code -1 (900 gp whatever its roll), 40% at 800 gp.
  common::IncludeFlags.fill(false);
  common::IncludeFlags[1] = true;
  const double table1 = 0.65 * (0.3 * 400 + 0.3 * 900 + 0.4 * 800);
  const double table2 = 0.35 * 100;
  common::ValueModifier = 0.5;
  const std::string text = generation::DescribeOdds();
  char expected[64];
  std::snprintf(expected, sizeof expected, "Expected value per item: %.2f gp (modifier 50%%)", (table1 + table2) * 0.5);
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  EXPECT_NE(text.find("Table 1 (potions)"), std::string::npos);
  EXPECT_EQ(text.find("Table 3 "), std::string::npos) << "a switched-off table is listed";
}

}  // namespace
}  // namespace quorvane
