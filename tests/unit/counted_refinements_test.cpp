// Refinement codes -37 to -50: counted items, doses, kinds and levels, and the
// two codes that halve or remove a device's charges.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "refinement_support.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using testing::Chars;
using testing::D;
using Case = testing::RefinementCase;
// Hands tables of cases for these codes to one shared checker. A row holds the code, the entry
// (line, row roll, charges), the scripted raw dice, the text expected after the entry's line, the
// value and the roll left behind; the charge cases add the charges left. The tests are grouped by
// where the choice comes from: the row roll already in the entry, a die the handler draws and
// stores itself, or no die at all.
constexpr auto Check = testing::CheckRefinementCases;
using testing::AsEntered;

class CountedRefinementsTest : public testing::Fresh {};

// Row rolls up to 8 give +1, 9 to 12 give +2 and 13 upwards +3, and the row roll stays as it was.
// Each arrow is worth 1.2, 3 or 4.5 by bonus: a raw 22 makes 24 arrows, and 24 times 1.2 is 28.8.
// In the last row only two columns are left, so the count never reaches the line, yet the value
// still uses all 17.
TEST_F(CountedRefinementsTest, RowRollPicksTheBonusAndOnlyTheCountIsDrawn) {
  // Raw count results: Roll(23) + 2, Roll(15) + 2, Roll(11) + 2 by bonus.
  Check({
      {-37, {"Arrow", 1, 0},   {22}, " +1, 24", 28.8, 1  },
      {-37, {"Arrow", 8, 0},   {15}, " +1, 17", 20.4, 8  },
      {-37, {"Arrow", 8, 30},  {0},  " +1, 2",  2.4,  8  },
      {-37, {"Arrow", 9, 0},   {0},  " +2, 2",  6,    9  },
      {-37, {"Arrow", 12, 0},  {14}, " +2, 16", 48,   12 },
      {-37, {"Arrow", 13, 0},  {10}, " +3, 12", 54,   13 },
      {-37, {"Arrow", 100, 0}, {0},  " +3, 2",  9,    100},
      {-37, {Chars(78), 8, 0}, {15}, " +",      20.4, 8  },
  });
}

// The value is the count times a price, except for -47, which is 200 whatever its number. For -49
// a raw 11 makes 24 pinches at 2 each, 48. Only -46 stores its count as the last roll: a raw 3
// gives 8 beads, worth 80, and leaves 8. In the last row the name ends exactly at column 80, so
// the comma and the count are lost but not the value.
TEST_F(CountedRefinementsTest, CountsLeaveTheRowRollUnlessTheyStoreTheCount) {
  // No count here goes above 24, so a row roll of 66 can't be mistaken for a count stored by
  // accident.
  const testing::Entry in{"Item ", 66, 0};
  Check({
      {-38, in,                 {0},  "Bolt +2, 2",                        6,   66},
      {-38, {"Item ", 66, 30},  {18}, "Bolt +2, 20",                       60,  66},
      {-46, in,                 {0},  "Beads of Force, 5",                 50,  5 },
      {-46, in,                 {3},  "Beads of Force, 8",                 80,  8 },
      {-47, in,                 {0},  "1)",                                200, 66},
      {-47, in,                 {3},  "4)",                                200, 66},
      {-48, in,                 {0},  "Dust of Illusion, 11 Pinches",      11,  66},
      {-48, in,                 {9},  "Dust of Illusion, 20 Pinches",      20,  66},
      {-49, in,                 {0},  "Dust of Tracelessness, 13 Pinches", 26,  66},
      {-49, in,                 {11}, "Dust of Tracelessness, 24 Pinches", 48,  66},
      {-49, {Chars(59), 66, 0}, {11}, "Dust of Tracelessness",             48,  66},
  });
}

// The script is used in order, so the d20 result must stand first. Were the draws swapped, the raw
// 19 of a rolled 20 would go to the three-way dose roll, which can't show it.
TEST_F(CountedRefinementsTest, BonusRollComesBeforeTheDosesAndOnlyDosesSetTheValue) {
  // {d20 bonus roll, Roll(3) for 3 to 5 doses}
  const testing::Entry in{"Oil ", 66, 0};
  // The rows take both ends of each bonus band: 1 to 2, 3 to 5, 6 to 11, 12 to 16, 17 to 19, and
  // 20 alone. Doses are 3 plus the raw result, at 10 each, so +6 with 3 doses is worth 30, no more
  // than +1 with 3. The last roll is the bonus die and not the doses.
  Check({
      {-39, in,               {D(1), 0},  "(+1, 3 Doses)", 30, 1 },
      {-39, in,               {D(2), 1},  "(+1, 4 Doses)", 40, 2 },
      {-39, in,               {D(3), 2},  "(+2, 5 Doses)", 50, 3 },
      {-39, in,               {D(5), 0},  "(+2, 3 Doses)", 30, 5 },
      {-39, in,               {D(6), 1},  "(+3, 4 Doses)", 40, 6 },
      {-39, in,               {D(11), 2}, "(+3, 5 Doses)", 50, 11},
      {-39, in,               {D(12), 0}, "(+4, 3 Doses)", 30, 12},
      {-39, in,               {D(16), 1}, "(+4, 4 Doses)", 40, 16},
      {-39, in,               {D(17), 2}, "(+5, 5 Doses)", 50, 17},
      {-39, in,               {D(19), 0}, "(+5, 3 Doses)", 30, 19},
      {-39, {"Oil ", 66, 30}, {D(20), 0}, "(+6, 3 Doses)", 30, 20},
  });
}

// The die drawn here replaces the row roll of 50, and each band is tested at its edges. Codes -40
// and -41 have one value for all kinds; for -44, -45 and -50 the value goes with the kind, so -50
// gives 32 at 30 and 35 at 31. After 71 characters nine columns remain, enough for " (Feather".
TEST_F(CountedRefinementsTest, KindsAndLevelsByTheirOwnD100) {
  const testing::Entry in{"Item ", 50, 0};
  Check({
      {-40, in,                 {D(1)},   " (Mechanical)",      100, 1  },
      {-40, in,                 {D(50)},  " (Mechanical)",      100, 50 },
      {-40, in,                 {D(51)},  " (Magical)",         100, 51 },
      {-40, in,                 {D(80)},  " (Magical)",         100, 80 },
      {-40, in,                 {D(81)},  " (Any Trap)",        100, 81 },
      {-40, in,                 {D(100)}, " (Any Trap)",        100, 100},
      {-41, in,                 {D(1)},   " (Free Action)",     30,  1  },
      {-41, in,                 {D(10)},  " (Free Action)",     30,  10 },
      {-41, in,                 {D(11)},  " (Feather Falling)", 30,  11 },
      {-41, in,                 {D(20)},  " (Feather Falling)", 30,  20 },
      {-41, in,                 {D(21)},  " (Invisibility)",    30,  21 },
      {-41, in,                 {D(35)},  " (Invisibility)",    30,  35 },
      {-41, in,                 {D(36)},  " (Jumping)",         30,  36 },
      {-41, in,                 {D(50)},  " (Jumping)",         30,  50 },
      {-41, in,                 {D(51)},  " (Swimming)",        30,  51 },
      {-41, in,                 {D(60)},  " (Swimming)",        30,  60 },
      {-41, in,                 {D(61)},  " (Warmth)",          30,  61 },
      {-41, in,                 {D(80)},  " (Warmth)",          30,  80 },
      {-41, in,                 {D(81)},  " (Water Walking)",   30,  81 },
      {-41, {"Item ", 50, 30},  {D(100)}, " (Water Walking)",   30,  100},
      {-41, {Chars(71), 50, 0}, {D(11)},  " (Feather",          30,  11 },
      {-44, in,                 {D(1)},   " Type 1",            100, 1  },
      {-44, in,                 {D(50)},  " Type 1",            100, 50 },
      {-44, in,                 {D(51)},  " Type 2",            150, 51 },
      {-44, in,                 {D(100)}, " Type 2",            150, 100},
      {-45, in,                 {D(1)},   " 5th Level",         50,  1  },
      {-45, in,                 {D(30)},  " 5th Level",         50,  30 },
      {-45, in,                 {D(31)},  " 6th Level",         60,  31 },
      {-45, in,                 {D(55)},  " 6th Level",         60,  55 },
      {-45, in,                 {D(56)},  " 7th Level",         70,  56 },
      {-45, in,                 {D(75)},  " 7th Level",         70,  75 },
      {-45, in,                 {D(76)},  " 8th Level",         80,  76 },
      {-45, in,                 {D(90)},  " 8th Level",         80,  90 },
      {-45, in,                 {D(91)},  " 9th Level",         90,  91 },
      {-45, in,                 {D(100)}, " 9th Level",         90,  100},
      {-50, in,                 {D(1)},   " Flesh",             32,  1  },
      {-50, in,                 {D(30)},  " Flesh",             32,  30 },
      {-50, in,                 {D(31)},  " Clay",              35,  31 },
      {-50, in,                 {D(55)},  " Clay",              35,  55 },
      {-50, in,                 {D(56)},  " Stone",             40,  56 },
      {-50, in,                 {D(75)},  " Stone",             40,  75 },
      {-50, in,                 {D(76)},  " Iron",              50,  76 },
      {-50, in,                 {D(85)},  " Iron",              50,  85 },
      {-50, in,                 {D(86)},  " Flesh, Clay, Wood", 60,  86 },
      {-50, in,                 {D(95)},  " Flesh, Clay, Wood", 60,  95 },
      {-50, in,                 {D(96)},  " Any",               125, 96 },
      {-50, in,                 {D(100)}, " Any",               125, 100},
  });
}

// Halving rounds an odd number up: 41 becomes 21, 25 becomes 13, and a single charge stays 1
// instead of vanishing, while 0 stays 0. The empty scripts go with codes that draw nothing, so the
// row roll is left as entered. A full line makes no difference, as 81 charges still become 41.
TEST_F(CountedRefinementsTest, ChargesHalvedWithHalvesUpOrRemovedWithoutRollOrText) {
  Check({
      {-42, {"Wand of Wonder", 50, 41},   {}, "", 125, 50, 21},
      {-42, {"Wand of Wonder", 50, 25},   {}, "", 125, 50, 13},
      {-42, {"Wand of Wonder", 50, 50},   {}, "", 125, 50, 25},
      {-42, {"Wand of Wonder", 50, 100},  {}, "", 125, 50, 50},
      {-42, {"Wand of Wonder", 50, 1},    {}, "", 125, 50, 1 },
      {-42, {"Wand of Wonder", 50, 0},    {}, "", 125, 50, 0 },
      {-42, {Chars(80), 73, 81},          {}, "", 125, 73, 41},
      {-43, {"Rod of Rulership", 50, 30}, {}, "", 50,  50, 0 },
      {-43, {"Rod of Rulership", 88, 0},  {}, "", 50,  88, 0 },
  });
}

}  // namespace
}  // namespace quorvane
