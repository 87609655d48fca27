// Refinement codes -51 to -63: missiles by count, items whose bonus follows
// the row roll, and bonuses at one value or at rising values.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "generation/dice.hpp"
#include "generation/item.hpp"
#include "generation/refinements/refinements.hpp"
#include "refinement_support.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using testing::Chars;
using testing::D;
using Case = testing::RefinementCase;
// Each case row gives the refinement code, the state before it (item text, row roll and a third
// number), the scripted dice, the text that must be appended, the value and the last roll. A bare
// script number is a raw result counted from 0, while D(n) stands for the face n, so {0} gives the
// lowest count and D(1) a 1.
constexpr auto Check = testing::CheckRefinementCases;

class MissileRefinementsTest : public testing::Fresh {};

// The count is the raw result plus a fixed minimum, and the value is the count times a price each:
// raw 29 for -55 makes 29 + 6 = 35 bolts, and 35 x 1.2 = 42. After 70 characters of item text,
// "Bolt +1, 35" would end at 81, so the last digit is cut at the limit of 80, while the value and
// the last roll keep the full 35.
TEST_F(MissileRefinementsTest, CountsAtRealValuesStoredInLastRollOrNot) {
  const testing::Entry in{"Item ", 66, 0};
  // Glue leaves the row roll; the missiles store their count.
  Check({
      {-51, in,                 {0},  "Soverign Glue, 1 oz.",  7.5,  66},
      {-51, {"Item ", 66, 30},  {9},  "Soverign Glue, 10 oz.", 75,   66},
      {-53, in,                 {0},  "Arrow +4, 2",           16,   2 },
      {-53, in,                 {6},  "Arrow +4, 8",           64,   8 },
      {-55, in,                 {0},  "Bolt +1, 6",            7.2,  6 },
      {-55, in,                 {29}, "Bolt +1, 35",           42,   35},
      {-55, {Chars(70), 66, 0}, {29}, "Bolt +1, 3",            42,   35},
      {-56, in,                 {0},  "Bolt +3, 3",            13.5, 3 },
      {-56, {"Item ", 66, 30},  {8},  "Bolt +3, 11",           49.5, 11},
  });
}

// The kind has to be picked before the count overwrites the row roll. With row roll 35 and raw 3,
// -57 makes " of Impact" and leaves 4 as the last roll; if the 4 were stored first, it would pick
// " +1". The rows stand on both sides of each limit: 27/28, 31/32 and 34/35 for -57, and 51/52,
// 54/55 and 56/57 for -59.
TEST_F(MissileRefinementsTest, RowRollPicksTheKindAndTheCountGoesToLastRoll) {
  // Raw count results: -57 Roll(15) + 5, Roll(9) + 3, Roll(7) + 2, Roll(4) + 1;
  // -59 Roll(10) + 3, Roll(7) + 2, Roll(4) + 1, Roll(2) + 1.
  Check({
      {-57, {"Bullet", 1, 0},    {0},  " +1, 5",        6,    5 },
      {-57, {"Bullet", 27, 0},   {14}, " +1, 19",       22.8, 19},
      {-57, {"Bullet", 28, 0},   {8},  " +2, 11",       33,   11},
      {-57, {"Bullet", 31, 0},   {0},  " +2, 3",        9,    3 },
      {-57, {"Bullet", 32, 0},   {6},  " +3, 8",        36,   8 },
      {-57, {"Bullet", 34, 0},   {0},  " +3, 2",        9,    2 },
      {-57, {"Bullet", 35, 30},  {3},  " of Impact, 4", 30,   4 },
      {-57, {"Bullet", 100, 0},  {0},  " of Impact, 1", 7.5,  1 },
      {-57, {Chars(70), 35, 0},  {3},  " of Impact",    30,   4 },
      {-59, {"Javelin", 1, 0},   {0},  " +1, 3",        15,   3 },
      {-59, {"Javelin", 51, 0},  {9},  " +1, 12",       60,   12},
      {-59, {"Javelin", 52, 0},  {0},  " +2, 2",        25,   2 },
      {-59, {"Javelin", 54, 0},  {6},  " +2, 8",        100,  8 },
      {-59, {"Javelin", 55, 0},  {0},  " +3, 1",        30,   1 },
      {-59, {"Javelin", 56, 0},  {3},  " +3, 4",        120,  4 },
      {-59, {"Javelin", 57, 30}, {1},  " of Homing, 2", 90,   2 },
      {-59, {"Javelin", 100, 0}, {0},  " of Homing, 1", 45,   1 },
  });
}

// Each band is tested at its first and last face, so a limit moved by one fails. -54 and -58 keep
// one value for every bonus; the others rise, as -61 does by 10 for each plus, and -60 by 15, 20
// or 30 for each plus according to size.
TEST_F(MissileRefinementsTest, UsesBonusesAndSizesByTheirOwnRoll) {
  // None of the scripted dice shows 77, so a code that used the row roll instead of its own would
  // leave 77 as the last roll. It would also pick a wrong bonus: D(1) for -62 must give " +1",
  // while 77 lies in the " +4" band.
  const testing::Entry in{"Item ", 77, 0};
  Check({
      {-52, in,                 {D(1)},   " 2 Times/Day (M)",    20,  1  },
      {-52, in,                 {D(3)},   " 2 Times/Day (M)",    20,  3  },
      {-52, in,                 {D(4)},   " 3 Times/Day (M)",    30,  4  },
      {-52, in,                 {D(6)},   " 3 Times/Day (M)",    30,  6  },
      {-52, in,                 {D(7)},   " 4 Times/Day (M)",    40,  7  },
      {-52, in,                 {D(10)},  " 4 Times/Day (M)",    40,  10 },
      {-52, in,                 {D(11)},  " 5 Times/Day (M)",    50,  11 },
      {-52, in,                 {D(14)},  " 5 Times/Day (M)",    50,  14 },
      {-52, in,                 {D(15)},  " 6 Times/Day (M)",    60,  15 },
      {-52, in,                 {D(19)},  " 6 Times/Day (M)",    60,  19 },
      {-52, in,                 {D(20)},  " 7 Times/Day (M)",    70,  20 },
      {-54, in,                 {D(1)},   " +1",                 450, 1  },
      {-54, in,                 {D(5)},   " +1",                 450, 5  },
      {-54, in,                 {D(6)},   " +2",                 450, 6  },
      {-54, in,                 {D(10)},  " +2",                 450, 10 },
      {-54, in,                 {D(11)},  " +3",                 450, 11 },
      {-54, in,                 {D(15)},  " +3",                 450, 15 },
      {-54, in,                 {D(16)},  " +4",                 450, 16 },
      {-54, in,                 {D(19)},  " +4",                 450, 19 },
      {-54, in,                 {D(20)},  " +5",                 450, 20 },
      {-58, in,                 {D(1)},   " +1",                 25,  1  },
      {-58, in,                 {D(35)},  " +1",                 25,  35 },
      {-58, in,                 {D(36)},  " +2",                 25,  36 },
      {-58, in,                 {D(65)},  " +2",                 25,  65 },
      {-58, in,                 {D(66)},  " +3",                 25,  66 },
      {-58, in,                 {D(90)},  " +3",                 25,  90 },
      {-58, in,                 {D(91)},  " +4",                 25,  91 },
      {-58, in,                 {D(100)}, " +4",                 25,  100},
      {-60, in,                 {D(1)},   " Knife-Sized, +1",    15,  1  },
      {-60, in,                 {D(20)},  " Knife-Sized, +1",    15,  20 },
      {-60, in,                 {D(21)},  " Knife-Sized, +2",    30,  21 },
      {-60, in,                 {D(35)},  " Knife-Sized, +2",    30,  35 },
      {-60, in,                 {D(36)},  " Dagger-Sized, +1",   20,  36 },
      {-60, in,                 {D(50)},  " Dagger-Sized, +1",   20,  50 },
      {-60, in,                 {D(51)},  " Dagger-Sized, +2",   40,  51 },
      {-60, in,                 {D(70)},  " Dagger-Sized, +2",   40,  70 },
      {-60, in,                 {D(71)},  " Scimitar-Sized, +2", 60,  71 },
      {-60, in,                 {D(90)},  " Scimitar-Sized, +2", 60,  90 },
      {-60, in,                 {D(91)},  " Scimitar-Sized, +3", 90,  91 },
      {-60, {"Item ", 77, 30},  {D(100)}, " Scimitar-Sized, +3", 90,  100},
      {-60, {Chars(75), 77, 0}, {D(91)},  " Scim",               90,  91 },
      {-61, in,                 {D(1)},   " +1",                 10,  1  },
      {-61, in,                 {D(40)},  " +1",                 10,  40 },
      {-61, in,                 {D(41)},  " +2",                 20,  41 },
      {-61, in,                 {D(70)},  " +2",                 20,  70 },
      {-61, in,                 {D(71)},  " +3",                 30,  71 },
      {-61, in,                 {D(90)},  " +3",                 30,  90 },
      {-61, in,                 {D(91)},  " +4",                 40,  91 },
      {-61, in,                 {D(100)}, " +4",                 40,  100},
      {-62, in,                 {D(1)},   " +1",                 15,  1  },
      {-62, in,                 {D(25)},  " +1",                 15,  25 },
      {-62, in,                 {D(26)},  " +2",                 30,  26 },
      {-62, in,                 {D(45)},  " +2",                 30,  45 },
      {-62, in,                 {D(46)},  " +3",                 45,  46 },
      {-62, in,                 {D(65)},  " +3",                 45,  65 },
      {-62, in,                 {D(66)},  " +4",                 60,  66 },
      {-62, in,                 {D(85)},  " +4",                 60,  85 },
      {-62, in,                 {D(86)},  " +5",                 75,  86 },
      {-62, in,                 {D(100)}, " +5",                 75,  100},
      {-62, {Chars(79), 77, 0}, {D(100)}, " ",                   75,  100},
  });
}

// A first roll of 27 or more settles on " +2" and stays the last roll. Otherwise the second roll
// alone picks the bonus: 1-50 for " +1", 51-75 for " +3", 76-90 for " +4" and 91-100 for " +5".
// The value is 60 plus 30 for each plus, so " +4" gives 180.
TEST_F(MissileRefinementsTest, SecondD100OnlyBelowTwentySevenAndItDecides) {
  const testing::Entry in{"Sword", 77, 0};
  Check({
      {-63, in,                 {D(27)},        " +2", 120, 27 },
      {-63, {"Sword", 77, 30},  {D(100)},       " +2", 120, 100},
      {-63, in,                 {D(1), D(1)},   " +1", 90,  1  },
      {-63, in,                 {D(26), D(50)}, " +1", 90,  50 },
      {-63, in,                 {D(26), D(51)}, " +3", 150, 51 },
      {-63, in,                 {D(1), D(75)},  " +3", 150, 75 },
      {-63, in,                 {D(26), D(76)}, " +4", 180, 76 },
      {-63, in,                 {D(26), D(90)}, " +4", 180, 90 },
      {-63, in,                 {D(26), D(91)}, " +5", 210, 91 },
      {-63, {"Sword", 77, 30},  {D(1), D(100)}, " +5", 210, 100},
      {-63, {Chars(78), 77, 0}, {D(26), D(91)}, " +",  210, 91 },
  });
}

TEST_F(MissileRefinementsTest, TwoRollBonusComesOutInItsProportions) {
  testing::Seed(5);
  // The rolls must come from the seeded generator here, not from a script, and the exact count
  // checked at the end needs RollsDrawn to start from 0.
  generation::ClearScript();
  constexpr int runs = 200000;
  const std::map<std::string, double> valueOf = {
      {" +1", 90 },
      {" +2", 120},
      {" +3", 150},
      {" +4", 180},
      {" +5", 210}
  };
  std::map<std::string, int> seen;
  for (int i = 0; i < runs; ++i) {
    // RunRefinement appends to the item text, so the text is set afresh for each item; otherwise
    // substr(5) would return the bonuses of all items so far.
    generation::ItemLine = "Sword";
    generation::RunRefinement(63);
    const std::string bonus = generation::ItemLine.substr(5);
    ++seen[bonus];
    const auto known = valueOf.find(bonus);
    ASSERT_NE(known, valueOf.end()) << "run " << i << " appended \"" << bonus << "\"";
    // The value is not reset between runs, so this also checks that the refinement replaces it and
    // does not add to it.
    ASSERT_DOUBLE_EQ(generation::ItemValue, known->second) << "run " << i << " bonus" << bonus;
  }
  // 26 of 100 first rolls lead to a second, so the shares are 0.26 x 0.50 = 0.13, 0.26 x 0.25 =
  // 0.065, 0.26 x 0.15 = 0.039 and 0.26 x 0.10 = 0.026; the other 0.74 are " +2".
  const std::map<std::string, double> share = {
      {" +1", 0.13 },
      {" +2", 0.74 },
      {" +3", 0.065},
      {" +4", 0.039},
      {" +5", 0.026}
  };
  for (const auto& [bonus, expected] : share) {
    // The standard error is largest for " +2", sqrt(0.74 x 0.26 / 200000) or about 0.001, so the
    // tolerance is about three of them.
    EXPECT_NEAR(static_cast<double>(seen[bonus]) / runs, expected, 0.003) << "bonus" << bonus;
  }
  // One d100 per item, and a second one for every item that is not " +2".
  EXPECT_EQ(generation::RollsDrawn(), static_cast<std::uint64_t>(2 * runs - seen[" +2"]));
}

}  // namespace
}  // namespace quorvane
