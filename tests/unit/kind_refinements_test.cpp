// Refinement codes -23 to -36: bonuses, added senses, kinds, counts and
// levels, each decided by the handler's own die.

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
// A row reads: refinement code, the entry the handler starts from, the scripted die, the text
// added, the value and the roll left behind. In {-23, in, {D(36)}, " +2", 200, 36} the die
// replaces the entry's 50 by 36. The start of the line is not repeated in the text column. Since
// auto deduces the type, CheckRefinementCases has to stay one name without overloads.
constexpr auto Check = testing::CheckRefinementCases;

// Set-up and tear-down come from Fresh unchanged. The class name is also the suite name that test
// filters match.
class KindRefinementsTest : public testing::Fresh {};

// Bands are tested at their first and last roll, so a limit moved by one fails on the row beside
// it: under -23 a 35 still gives " +1" and a 36 already " +2". The value follows a different rule
// per code: -23 counts 100 per plus, while -35 stays at 125 whatever the plus.
TEST_F(KindRefinementsTest, BonusesAndAddedSensesByTheirOwnD100) {
  // The 50 is the roll that the line arrives with, and the handler's own die must replace it. The
  // row with D(50) cannot tell the two apart, but its neighbours can.
  const testing::Entry in{"Item ", 50, 0};
  // An empty text does not mean that nothing happened: -24 up to 50 and -25 up to 75 add no words,
  // yet value and last roll are set. The 30 in the last -23 row must not matter, as a roll of 100
  // gives the same 500 that 96 gives with 0.
  Check({
      {-23, in,                {D(1)},   " +1",                 100, 1  },
      {-23, in,                {D(35)},  " +1",                 100, 35 },
      {-23, in,                {D(36)},  " +2",                 200, 36 },
      {-23, in,                {D(65)},  " +2",                 200, 65 },
      {-23, in,                {D(66)},  " +3",                 300, 66 },
      {-23, in,                {D(85)},  " +3",                 300, 85 },
      {-23, in,                {D(86)},  " +4",                 400, 86 },
      {-23, in,                {D(95)},  " +4",                 400, 95 },
      {-23, in,                {D(96)},  " +5",                 500, 96 },
      {-23, {"Item ", 50, 30}, {D(100)}, " +5",                 500, 100},
      {-24, in,                {D(1)},   "",                    50,  1  },
      {-24, in,                {D(50)},  "",                    50,  50 },
      {-24, in,                {D(51)},  " With Clairaudience", 100, 51 },
      {-24, in,                {D(75)},  " With Clairaudience", 100, 75 },
      {-24, in,                {D(76)},  " With ESP",           100, 76 },
      {-24, in,                {D(90)},  " With ESP",           100, 90 },
      {-24, in,                {D(91)},  " With Telepathy",     100, 91 },
      {-24, in,                {D(100)}, " With Telepathy",     100, 100},
      {-25, in,                {D(1)},   "",                    250, 1  },
      {-25, in,                {D(75)},  "",                    250, 75 },
      {-25, in,                {D(76)},  " (Reversed)",         500, 76 },
      {-25, in,                {D(100)}, " (Reversed)",         500, 100},
      {-35, in,                {D(1)},   " +1",                 125, 1  },
      {-35, in,                {D(40)},  " +1",                 125, 40 },
      {-35, in,                {D(41)},  " +2",                 125, 41 },
      {-35, in,                {D(70)},  " +2",                 125, 70 },
      {-35, in,                {D(71)},  " +3",                 125, 71 },
      {-35, in,                {D(90)},  " +3",                 125, 90 },
      {-35, in,                {D(91)},  " +4",                 125, 91 },
      {-35, in,                {D(100)}, " +4",                 125, 100},
  });
}

// The bands differ in width and do not all end on round numbers. Under -36 a 24 is still " Anchor"
// at 20 and a 25 is " Bird" at 30; under -33 the rolls 96 to 98 double the value of 100 and 99 and
// 100 triple it.
TEST_F(KindRefinementsTest, KindsByTheirOwnD100) {
  const testing::Entry in{"Item ", 50, 0};
  // The label has 27 characters, a length that LongLinesAreCutAtEightyAndStillValued counts with
  // as well.
  const std::string fig = "Figurine of Wonderous Power";
  // The -27 texts close a bracket that they do not open, so the "(" has to stand in the line
  // already. The -26 and -28 texts start without a blank, while -33 and -36 bring their own; the
  // spacing of a finished line thus depends on the row's text and the handler together.
  Check({
      {-26, in,                {D(1)},   fig + ", Ebony Fly",           40,  1  },
      {-26, in,                {D(15)},  fig + ", Ebony Fly",           40,  15 },
      {-26, in,                {D(16)},  fig + ", Golden Lions (Pair)", 100, 16 },
      {-26, in,                {D(30)},  fig + ", Golden Lions (Pair)", 100, 30 },
      {-26, in,                {D(31)},  fig + ", Ivory Goats (Trio)",  120, 31 },
      {-26, in,                {D(40)},  fig + ", Ivory Goats (Trio)",  120, 40 },
      {-26, in,                {D(41)},  fig + ", Marble Elephant",     150, 41 },
      {-26, in,                {D(55)},  fig + ", Marble Elephant",     150, 55 },
      {-26, in,                {D(56)},  fig + ", Obsidian Steed",      100, 56 },
      {-26, in,                {D(65)},  fig + ", Obsidian Steed",      100, 65 },
      {-26, in,                {D(66)},  fig + ", Onyx Dog",            100, 66 },
      {-26, in,                {D(85)},  fig + ", Onyx Dog",            100, 85 },
      {-26, in,                {D(86)},  fig + ", Serpentine Owl",      70,  86 },
      {-26, in,                {D(100)}, fig + ", Serpentine Owl",      70,  100},
      {-27, in,                {D(1)},   "Hill)",                       25,  1  },
      {-27, in,                {D(30)},  "Hill)",                       25,  30 },
      {-27, in,                {D(31)},  "Stone)",                      25,  31 },
      {-27, in,                {D(50)},  "Stone)",                      25,  50 },
      {-27, in,                {D(51)},  "Frost)",                      25,  51 },
      {-27, in,                {D(70)},  "Frost)",                      25,  70 },
      {-27, in,                {D(71)},  "Fire)",                       25,  71 },
      {-27, in,                {D(85)},  "Fire)",                       25,  85 },
      {-27, in,                {D(86)},  "Cloud)",                      25,  86 },
      {-27, in,                {D(95)},  "Cloud)",                      25,  95 },
      {-27, in,                {D(96)},  "Storm)",                      25,  96 },
      {-27, in,                {D(100)}, "Storm)",                      25,  100},
      {-28, in,                {D(1)},   "Silver (Any)",                150, 1  },
      {-28, in,                {D(40)},  "Silver (Any)",                150, 40 },
      {-28, in,                {D(41)},  "Brass (C,F,T)",               150, 41 },
      {-28, in,                {D(75)},  "Brass (C,F,T)",               150, 75 },
      {-28, in,                {D(76)},  "Bronze (C,F)",                300, 76 },
      {-28, in,                {D(90)},  "Bronze (C,F)",                300, 90 },
      {-28, in,                {D(91)},  "Iron (F)",                    450, 91 },
      {-28, in,                {D(100)}, "Iron (F)",                    450, 100},
      {-33, in,                {D(1)},   " 30' Range",                  100, 1  },
      {-33, in,                {D(75)},  " 30' Range",                  100, 75 },
      {-33, in,                {D(76)},  " 30' Range with Empathy",     150, 76 },
      {-33, in,                {D(95)},  " 30' Range with Empathy",     150, 95 },
      {-33, in,                {D(96)},  " 60' Range",                  200, 96 },
      {-33, in,                {D(98)},  " 60' Range",                  200, 98 },
      {-33, in,                {D(99)},  " 90' Range",                  300, 99 },
      {-33, in,                {D(100)}, " 90' Range",                  300, 100},
      {-36, in,                {D(1)},   " Anchor",                     20,  1  },
      {-36, in,                {D(24)},  " Anchor",                     20,  24 },
      {-36, in,                {D(25)},  " Bird",                       30,  25 },
      {-36, in,                {D(39)},  " Bird",                       30,  39 },
      {-36, in,                {D(40)},  " Fan",                        40,  40 },
      {-36, in,                {D(54)},  " Fan",                        40,  54 },
      {-36, in,                {D(55)},  " Swan Boat",                  50,  55 },
      {-36, in,                {D(69)},  " Swan Boat",                  50,  69 },
      {-36, in,                {D(70)},  " Tree",                       60,  70 },
      {-36, in,                {D(94)},  " Tree",                       60,  94 },
      {-36, in,                {D(95)},  " Whip",                       70,  95 },
      {-36, {"Item ", 50, 30}, {D(100)}, " Whip",                       70,  100},
  });
}

// Values grow by a fixed step: 50 per stone, 10 per facet, 20 per level, so 57 facets make 570 and
// level 7 makes 140. A 100 under -34 is not level 10: it has a wording of its own but is valued as
// the tenth step, 200. The nouns stay plural even for one.
TEST_F(KindRefinementsTest, CountsFacetsAndLevels) {
  const testing::Entry in{"Item ", 50, 0};
  // The ioun stone count leaves the row roll where it is.
  const testing::Entry rowRoll66{"Item ", 66, 0};
  // The -29 rows give bare draws instead of D(...), and the count is the draw plus one: 0 makes 1
  // stone and 9 makes 10 stones, worth 500.
  Check({
      {-29, rowRoll66,         {0},      "1 Ioun Stones",                    50,   66 },
      {-29, rowRoll66,         {4},      "5 Ioun Stones",                    250,  66 },
      {-29, {"Item ", 66, 30}, {9},      "10 Ioun Stones",                   500,  66 },
      {-31, in,                {D(1)},   "Jewel of Flawlessness 1 Facets",   10,   1  },
      {-31, in,                {D(57)},  "Jewel of Flawlessness 57 Facets",  570,  57 },
      {-31, in,                {D(100)}, "Jewel of Flawlessness 100 Facets", 1000, 100},
      {-34, in,                {D(1)},   " Level 1",                         20,   1  },
      {-34, in,                {D(25)},  " Level 1",                         20,   25 },
      {-34, in,                {D(26)},  " Level 2",                         40,   26 },
      {-34, in,                {D(45)},  " Level 2",                         40,   45 },
      {-34, in,                {D(46)},  " Level 3",                         60,   46 },
      {-34, in,                {D(60)},  " Level 3",                         60,   60 },
      {-34, in,                {D(61)},  " Level 4",                         80,   61 },
      {-34, in,                {D(75)},  " Level 4",                         80,   75 },
      {-34, in,                {D(76)},  " Level 5",                         100,  76 },
      {-34, in,                {D(85)},  " Level 5",                         100,  85 },
      {-34, in,                {D(86)},  " Level 6",                         120,  86 },
      {-34, in,                {D(92)},  " Level 6",                         120,  92 },
      {-34, in,                {D(93)},  " Level 7",                         140,  93 },
      {-34, in,                {D(96)},  " Level 7",                         140,  96 },
      {-34, in,                {D(97)},  " Level 8",                         160,  97 },
      {-34, in,                {D(98)},  " Level 8",                         160,  98 },
      {-34, in,                {D(99)},  " Level 9",                         180,  99 },
      {-34, in,                {D(100)}, " Level 2 Spells, Level (1-6)",     200,  100},
  });
}

// Under -30 the value rises by 50 with each instrument, up to 350 on a 20. Under -32 it is 300 for
// each kind, so there only the text shows which band was hit.
TEST_F(KindRefinementsTest, TwentySidedCodesKeepTheirRollInLastRoll) {
  // A twenty-sided die cannot show 77, so a handler that did not store its own roll would be
  // noticed in each row.
  const testing::Entry in{"Item ", 77, 0};
  // Iron has the single roll 18, held in place by the rows for 17 and 19.
  Check({
      {-30, in,                {D(1)},  ", Fochlucan Bandore",    50,  1 },
      {-30, in,                {D(5)},  ", Fochlucan Bandore",    50,  5 },
      {-30, in,                {D(6)},  ", Mac-Fuirmidh Cittern", 100, 6 },
      {-30, in,                {D(9)},  ", Mac-Fuirmidh Cittern", 100, 9 },
      {-30, in,                {D(10)}, ", Doss Lute",            150, 10},
      {-30, in,                {D(12)}, ", Doss Lute",            150, 12},
      {-30, in,                {D(13)}, ", Canaith Mandolin",     200, 13},
      {-30, in,                {D(15)}, ", Canaith Mandolin",     200, 15},
      {-30, in,                {D(16)}, ", Cli Lyre",             250, 16},
      {-30, in,                {D(17)}, ", Cli Lyre",             250, 17},
      {-30, in,                {D(18)}, ", Anstruth Harp",        300, 18},
      {-30, in,                {D(19)}, ", Anstruth Harp",        300, 19},
      {-30, in,                {D(20)}, ", Ollamh Harp",          350, 20},
      {-32, in,                {D(1)},  " Clay (C)",              300, 1 },
      {-32, in,                {D(5)},  " Clay (C)",              300, 5 },
      {-32, in,                {D(6)},  " Flesh (M)",             300, 6 },
      {-32, in,                {D(17)}, " Flesh (M)",             300, 17},
      {-32, in,                {D(18)}, " Iron (M)",              300, 18},
      {-32, in,                {D(19)}, " Stone (M)",             300, 19},
      {-32, {"Item ", 77, 30}, {D(20)}, " Stone (M)",             300, 20},
  });
}

// Text past the eightieth character is dropped, but value and last roll come out as on a short
// line. The text column lists what still fits behind Chars(n): 80 - 70 leaves 10, so " With
// Clairaudience" shrinks to " With Clai". Behind 79 characters ten stones show as "1" and are
// still worth 500, so a value cannot be checked against the text of a cut line.
TEST_F(KindRefinementsTest, LongLinesAreCutAtEightyAndStillValued) {
  // clang-format off
  Check({
      // 40 + 27 of label leave 13 of ", Golden Lions (Pair)".
      {-26, {Chars(40), 50, 0}, {D(16)},  "Figurine of Wonderous Power, Golden Lion", 100,  16 },
      // The label fills the line: the facets are lost from the text, not from the value.
      {-31, {Chars(58), 50, 0}, {D(57)},  "Jewel of Flawlessness ",                   570,  57 },
      {-31, {Chars(80), 50, 0}, {D(100)}, "",                                         1000, 100},
      // The label fills the line: no level digit, the value all the same.
      {-34, {Chars(73), 50, 0}, {D(99)},  " Level ",                                  180,  99 },
      {-33, {Chars(75), 50, 0}, {D(76)},  " 30' ",                                    150,  76 },
      {-29, {Chars(79), 66, 0}, {9},      "1",                                        500,  66 },
      {-24, {Chars(70), 50, 0}, {D(51)},  " With Clai",                               100,  51 },
  });
  // clang-format on
}

}  // namespace
}  // namespace quorvane
