// Codes -8 to -22: powers, bonuses and sizes. Each draws one number; most
// decide by a fresh d100 left in LastRoll, while -10, -16, -18 and -22 draw
// a plain number and leave the row roll where it was.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "refinement_support.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

// Feeds each refinement handler a chosen die result and compares the item it leaves with the
// expected one. PowerCases holds the expected text, value, LastRoll and Charges for a roll.
// RunCase turns that roll into a raw script value and passes it to testing::RunCode, which
// prepares the item, runs the handler and returns an Outcome. Three tests walk this same table
// with a different item on entry: no charges, 93 charges, or a line that is already full. The last
// two use small tables of their own, for the cut at 80 characters and for the size of the dice.
class PowerRefinementsTest : public testing::Fresh {};

// No roll in the table below is 37, so a handler that loses or keeps the row
// roll by mistake shows it.
constexpr int kRowRoll = 37;
// No trailing blank: the handlers insert nothing before their first text.
const std::string kEntry = "Wand of Thing";

// One roll of one code and all that the handler must leave. Codes that choose by ranges have a row
// for the first and the last roll of each range, so a limit moved by one fails a row: for -11 a
// roll of 70 gives 100 and 71 gives 115. A range of a single roll, such as 83 for -11, has one
// row.
struct PowerCase {
  // Negative here. RunCode flips the sign, so -16 reaches RunRefinement as 16.
  int Code;
  int Roll;  // the number as the handler sees it (1 to 100 for a d100)
  // Exactly what the line gains, leading blank included. " +1 (Any)" of -15 brings its own blank,
  // while "(AC. 8)" of -19 has none and must give "Wand of Thing(AC. 8)".
  const char* Text;
  // The base value the handler sets. For -16 it follows the number drawn, five for each: 1 gives 5
  // and 50 gives 250.
  double Value;
  // Equal to Roll where the handler draws a d100, and kRowRoll where it must leave the row roll
  // alone.
  int LastRoll;
  int Charges;  // after the handler, entering with none
};

// The lowest number each code's die gives; its raw result is Roll minus this.
int FirstFace(int code) {
  // The offset must match what the handler adds to its die. For -10 a Roll of 8 has to be scripted
  // as 6, the top result of Roll(7); taking off 1 instead would script 7, which that die cannot
  // give.
  switch (code) {
    case -10: return 2;   // Roll(7) + 2
    // Raw results 0 to 60 become 20 to 80, and the two rows for -22 are those ends.
    case -22: return 20;  // Roll(61) + 20
    default: return 1;
  }
}

// Built on the first call and then shared by reference, so the tests may only read it. A row added
// here is run by three tests at once. Its Text must be the uncut one: kEntry has 13 characters,
// and together they must stay within 80 for the plain test to hold.
const std::vector<PowerCase>& PowerCases() {
  // clang-format off
  static const std::vector<PowerCase> cases = {
      {-8,  1,   "(Werebears)",                                            75,  1,        0 },
      {-8,  5,   "(Werebears)",                                            75,  5,        0 },
      {-8,  6,   "(Wereboars)",                                            75,  6,        0 },
      {-8,  10,  "(Wereboars)",                                            75,  10,       0 },
      {-8,  11,  "(Wererats)",                                             75,  11,       0 },
      {-8,  20,  "(Wererats)",                                             75,  20,       0 },
      {-8,  21,  "(Weretigers)",                                           75,  21,       0 },
      {-8,  25,  "(Weretigers)",                                           75,  25,       0 },
      {-8,  26,  "(Werewolves)",                                           75,  26,       0 },
      {-8,  40,  "(Werewolves)",                                           75,  40,       0 },
      {-8,  41,  "(Lycanthropes)",                                         75,  41,       0 },
      {-8,  98,  "(Lycanthropes)",                                         75,  98,       0 },
      {-8,  99,  "All Shape-Changers",                                     75,  99,       0 },
      {-8,  100, "All Shape-Changers",                                     75,  100,      0 },

      {-9,  1,   "Elemental Command-Air",                                  250, 1,        0 },
      {-9,  25,  "Elemental Command-Air",                                  250, 25,       0 },
      {-9,  26,  "Elemental Command-Earth",                                250, 26,       0 },
      {-9,  50,  "Elemental Command-Earth",                                250, 50,       0 },
      {-9,  51,  "Elemental Command-Water",                                250, 51,       0 },
      {-9,  100, "Elemental Command-Water",                                250, 100,      0 },

      {-10, 2,   "2 Wishes)",                                              250, kRowRoll, 0 },
      {-10, 8,   "8 Wishes)",                                              250, kRowRoll, 0 },

      {-11, 1,   "Protection +1",                                          100, 1,        0 },
      {-11, 70,  "Protection +1",                                          100, 70,       0 },
      {-11, 71,  "Protection +2",                                          115, 71,       0 },
      {-11, 82,  "Protection +2",                                          115, 82,       0 },
      {-11, 83,  "Protection +2 ,5' Radius Protection",                    130, 83,       0 },
      {-11, 84,  "Protection +3",                                          145, 84,       0 },
      {-11, 90,  "Protection +3",                                          145, 90,       0 },
      {-11, 91,  "Protection +3 ,5' Radius Protection",                    160, 91,       0 },
      {-11, 92,  "Protection +6 on ac, +1 on Saving Throws",               200, 92,       0 },
      {-11, 100, "Protection +6 on ac, +1 on Saving Throws",               200, 100,      0 },

      {-12, 1,   "Telekinesis (250 G.P. Maximum)",                         100, 1,        0 },
      {-12, 25,  "Telekinesis (250 G.P. Maximum)",                         100, 25,       0 },
      {-12, 26,  "Telekinesis (500 G.P. Maximum)",                         100, 26,       0 },
      {-12, 50,  "Telekinesis (500 G.P. Maximum)",                         100, 50,       0 },
      {-12, 51,  "Telekinesis (1000 G.P. Maximum)",                        100, 51,       0 },
      {-12, 89,  "Telekinesis (1000 G.P. Maximum)",                        100, 89,       0 },
      {-12, 90,  "Telekinesis (2000 G.P. Maximum)",                        100, 90,       0 },
      {-12, 99,  "Telekinesis (2000 G.P. Maximum)",                        100, 99,       0 },
      {-12, 100, "Telekinesis (4000 G.P. Maximum)",                        100, 100,      0 },

      {-13, 1,   "3 Limited Wishes",                                       150, 1,        0 },
      {-13, 25,  "3 Limited Wishes",                                       150, 25,       0 },
      {-13, 26,  "3 Wishes",                                               150, 26,       0 },
      {-13, 100, "3 Wishes",                                               150, 100,      0 },

      {-14, 1,   "Wizardry (M), Doubles First Level Spells",               500, 1,        0 },
      {-14, 50,  "Wizardry (M), Doubles First Level Spells",               500, 50,       0 },
      {-14, 51,  "Wizardry (M), Doubles Second Level Spells",              500, 51,       0 },
      {-14, 75,  "Wizardry (M), Doubles Second Level Spells",              500, 75,       0 },
      {-14, 76,  "Wizardry (M), Doubles Third Level Spells",               500, 76,       0 },
      {-14, 82,  "Wizardry (M), Doubles Third Level Spells",               500, 82,       0 },
      {-14, 83,  "Wizardry (M), Doubles First and Second Level Spells",    500, 83,       0 },
      {-14, 88,  "Wizardry (M), Doubles First and Second Level Spells",    500, 88,       0 },
      {-14, 89,  "Wizardry (M), Doubles Fourth Level Spells",              500, 89,       0 },
      {-14, 92,  "Wizardry (M), Doubles Fourth Level Spells",              500, 92,       0 },
      {-14, 93,  "Wizardry (M), Doubles Fifth Level Spells",               500, 93,       0 },
      {-14, 95,  "Wizardry (M), Doubles Fifth Level Spells",               500, 95,       0 },
      {-14, 96,  "Wizardry (M), Doubles First Through Third Level Spells", 500, 96,       0 },
      {-14, 99,  "Wizardry (M), Doubles First Through Third Level Spells", 500, 99,       0 },
      {-14, 100, "Wizardry (M), Doubles Fourth and Fifth Level Spells",    500, 100,      0 },

      {-15, 1,   " +1 (Any)",                                              50,  1,        0 },
      {-15, 30,  " +1 (Any)",                                              50,  30,       0 },
      {-15, 31,  " +2 (Any)",                                              75,  31,       0 },
      {-15, 50,  " +2 (Any)",                                              75,  50,       0 },
      {-15, 51,  " +3 (Any)",                                              100, 51,       0 },
      {-15, 65,  " +3 (Any)",                                              100, 65,       0 },
      {-15, 66,  " +4 (Any)",                                              150, 66,       0 },
      {-15, 80,  " +4 (Any)",                                              150, 80,       0 },
      {-15, 81,  " +5 (Any)",                                              200, 81,       0 },
      {-15, 95,  " +5 (Any)",                                              200, 95,       0 },
      {-15, 96,  " +3, Does Damage as Ranseur (Any)",                      250, 96,       0 },
      {-15, 100, " +3, Does Damage as Ranseur (Any)",                      250, 100,      0 },

      {-16, 1,   "",                                                       5,   kRowRoll, 1 },
      {-16, 50,  "",                                                       250, kRowRoll, 50},

      {-17, 1,   "Bag of Holding (250 Lb.)",                               250, 1,        0 },
      {-17, 30,  "Bag of Holding (250 Lb.)",                               250, 30,       0 },
      {-17, 31,  "Bag of Holding (500 Lb.)",                               250, 31,       0 },
      {-17, 70,  "Bag of Holding (500 Lb.)",                               250, 70,       0 },
      {-17, 71,  "Bag of Holding (1000 Lb.)",                              250, 71,       0 },
      {-17, 90,  "Bag of Holding (1000 Lb.)",                              250, 90,       0 },
      {-17, 91,  "Bag of Holding (1500 Lb.)",                              250, 91,       0 },
      {-17, 99,  "Bag of Holding (1500 Lb.)",                              250, 99,       0 },
      {-17, 100, "Bag of Holding (Infinite Lb.)",                          250, 100,      0 },

      {-18, 1,   " 1",                                                     150, kRowRoll, 0 },
      {-18, 10,  " 10",                                                    150, kRowRoll, 0 },

      {-19, 1,   "(AC. 8)",                                                60,  1,        0 },
      {-19, 5,   "(AC. 8)",                                                60,  5,        0 },
      {-19, 6,   "(AC. 7)",                                                90,  6,        0 },
      {-19, 15,  "(AC. 7)",                                                90,  15,       0 },
      {-19, 16,  "(AC. 6)",                                                120, 16,       0 },
      {-19, 35,  "(AC. 6)",                                                120, 35,       0 },
      {-19, 36,  "(AC. 5)",                                                150, 36,       0 },
      {-19, 50,  "(AC. 5)",                                                150, 50,       0 },
      {-19, 51,  "(AC. 4)",                                                180, 51,       0 },
      {-19, 70,  "(AC. 4)",                                                180, 70,       0 },
      {-19, 71,  "(AC. 3)",                                                210, 71,       0 },
      {-19, 85,  "(AC. 3)",                                                210, 85,       0 },
      {-19, 86,  "(AC. 2)",                                                240, 86,       0 },
      {-19, 100, "(AC. 2)",                                                240, 100,      0 },

      {-20, 1,   "(Type 1)",                                               150, 1,        0 },
      {-20, 50,  "(Type 1)",                                               150, 50,       0 },
      {-20, 51,  "(Type 2)",                                               250, 51,       0 },
      {-20, 90,  "(Type 2)",                                               250, 90,       0 },
      {-20, 91,  "(Type 3)",                                               400, 91,       0 },
      {-20, 100, "(Type 3)",                                               400, 100,      0 },

      {-21, 1,   " 1 Person",                                              250, 1,        0 },
      {-21, 20,  " 1 Person",                                              250, 20,       0 },
      {-21, 21,  " 2 Persons",                                             250, 21,       0 },
      {-21, 55,  " 2 Persons",                                             250, 55,       0 },
      {-21, 56,  " 3 Persons",                                             250, 56,       0 },
      {-21, 80,  " 3 Persons",                                             250, 80,       0 },
      {-21, 81,  " 4 Persons",                                             250, 81,       0 },
      {-21, 100, " 4 Persons",                                             250, 100,      0 },

      // The number goes into the text only; Charges stays as it was.
      {-22, 20,  "20 Charges)",                                            200, kRowRoll, 0 },
      {-22, 80,  "80 Charges)",                                            200, kRowRoll, 0 },
  };
  // clang-format on
  return cases;
}

// Runs one row with the line and charges the test wants on entry, while the row roll is kRowRoll
// every time.
testing::Outcome RunCase(const PowerCase& c, const std::string& entry, int charges) {
  // The script has a single result, and RunCode fails the test if it is left unused. The entry is
  // passed on as a view of the string, which must therefore live until RunCode returns, as this
  // parameter does.
  return testing::RunCode(c.Code, {entry, kRowRoll, charges}, {c.Roll - FirstFace(c.Code)});
}

// The plain run of the table: an item with room on its line and no charges. A failure names the
// code and roll, since one loop covers every row.
TEST_F(PowerRefinementsTest, EachRollGivesItsTextValueAndLastRoll) {
  for (const PowerCase& c : PowerCases()) {
    // With zero charges on entry, the 1 and 50 expected from -16 can only have been written by the
    // handler.
    const testing::Outcome out = RunCase(c, kEntry, 0);
    // The whole line is compared, so a handler that rewrites the text already there fails as well
    // as one that adds the wrong text.
    EXPECT_EQ(out.Line, kEntry + c.Text) << "code " << c.Code << ", roll " << c.Roll;
    // RunCode sets ItemValue to -12345 beforehand. A handler that adds to the value, or forgets to
    // set it, cannot reach the expected number.
    EXPECT_DOUBLE_EQ(out.Value, c.Value) << "code " << c.Code << ", roll " << c.Roll;
    // This tells the two kinds of draw apart: -9 with a roll of 25 must leave 25, while -10 with a
    // roll of 8 must leave 37.
    EXPECT_EQ(out.LastRoll, c.LastRoll) << "code " << c.Code << ", roll " << c.Roll;
    EXPECT_EQ(out.Charges, c.Charges) << "code " << c.Code << ", roll " << c.Roll;
    // A second draw would shift the dice of whatever is generated next, even if the text and value
    // came out right.
    EXPECT_EQ(out.Draws, 1u) << "code " << c.Code << ", roll " << c.Roll;
  }
}

// Runs the same table for an item that already has charges. It catches a handler that clears
// Charges or stores its own number there, above all -22, whose number appears in the text as
// charges.
TEST_F(PowerRefinementsTest, ChargesOnEntryAreKeptExceptByCode16) {
  // A wand enters with its charges; only -16 puts its own number in their place.
  for (const PowerCase& c : PowerCases()) {
    // No row expects 93 charges, so keeping the old number and writing a new one cannot be
    // confused.
    const testing::Outcome out = RunCase(c, kEntry, 93);
    // For -16 the drawn number replaces the 93 and is not added to it: a roll of 50 leaves 50, not
    // 143.
    EXPECT_EQ(out.Charges, c.Code == -16 ? c.Charges : 93) << "code " << c.Code << ", roll " << c.Roll;
    // The value must not depend on the charges on entry. A roll of 1 for -16 is still worth 5,
    // from the number drawn and not from the 93.
    EXPECT_DOUBLE_EQ(out.Value, c.Value) << "code " << c.Code << ", roll " << c.Roll;
  }
}

// A line with no room left must not stop the handler early: the draw, the value, LastRoll and
// Charges have to come out as for a short line.
TEST_F(PowerRefinementsTest, FullLineStaysAsItIsButTheItemIsStillValued) {
  std::string full = kEntry;
  // Exactly 80 characters, the most a line may hold, so not one more can be added. The string is
  // filled once and reused, since RunCase does not change it.
  full.resize(80, 'x');
  for (const PowerCase& c : PowerCases()) {
    const testing::Outcome out = RunCase(c, full, 0);
    // Equality also rules out a line that grew past 80 or lost some of its old text to make room.
    EXPECT_EQ(out.Line, full) << "code " << c.Code << ", roll " << c.Roll;
    EXPECT_DOUBLE_EQ(out.Value, c.Value) << "code " << c.Code << ", roll " << c.Roll;
    EXPECT_EQ(out.LastRoll, c.LastRoll) << "code " << c.Code << ", roll " << c.Roll;
    EXPECT_EQ(out.Charges, c.Charges) << "code " << c.Code << ", roll " << c.Roll;
    // The number is drawn even though its text cannot be shown, so a full line does not change the
    // sequence of rolls that follows.
    EXPECT_EQ(out.Draws, 1u) << "code " << c.Code << ", roll " << c.Roll;
  }
}

// Between a line with room and a full one: as much of the new text is kept as fits, cut in
// mid-word if need be, and the value is still the full one.
TEST_F(PowerRefinementsTest, TextPastColumn80IsCutOff) {
  struct CutCase {
    int Code;
    // Length of the line on entry, which leaves 80 minus this for new text. At 77 there is room
    // for 3 characters, so " +1 (Any)" shrinks to " +1".
    std::size_t EntryLength;
    int Roll;
    // What remains of the text after the cut. Its length plus EntryLength is 80 in each row, for
    // instance 30 + 50 or 74 + 6.
    const char* Kept;
    double Value;
  };
  // The cut falls within a word in the first row, between two pieces of the text in the next two,
  // and inside the bracket in the last.
  const std::vector<CutCase> cases = {
      {-14, 30, 96, "Wizardry (M), Doubles First Through Third Level Sp", 500},
      {-15, 77, 1,  " +1",                                                50 }, // " (Any)" lost
      {-15, 53, 96, " +3, Does Damage as Ranseur",                        250}, // " (Any)" lost
      {-15, 74, 31, " +2 (A",                                             75 },
  };
  for (const CutCase& c : cases) {
    std::string entry = kEntry;
    // Pads the 13 characters of kEntry with x up to the wanted length. Each length here is above
    // 13, so nothing of kEntry is lost.
    entry.resize(c.EntryLength, 'x');
    // Taking off 1 is enough because -14 and -15 both draw a d100. A row for -10 or -22 would need
    // FirstFace.
    const testing::Outcome out = testing::RunCode(c.Code, {entry, kRowRoll, 0}, {c.Roll - 1});
    EXPECT_EQ(out.Line, entry + c.Kept) << "code " << c.Code << ", roll " << c.Roll << ", entry length "
                                        << c.EntryLength;
    EXPECT_DOUBLE_EQ(out.Value, c.Value) << "code " << c.Code << ", roll " << c.Roll;
    // LastRoll equals the roll itself for the same reason; a code that draws a plain number would
    // leave kRowRoll here.
    EXPECT_EQ(out.LastRoll, c.Roll) << "code " << c.Code << ", roll " << c.Roll;
  }
}

// Guards against dice that are too large. The table above already scripts the highest result of
// each of these dice, which a smaller die would refuse, so the two tests together fix the size.
TEST_F(PowerRefinementsTest, PlainNumbersComeFromDiceOfTheirSize) {
  // The script refuses a result the die cannot show, so one past the top face throws.
  struct FaceCase {
    int Code;
    // The n of Roll(n). Results run from 0 to n-1, so this number is itself the first one out of
    // range.
    int Faces;
  };
  for (const FaceCase c : {
           FaceCase{-10, 7 },
           FaceCase{-16, 50},
           FaceCase{-18, 10},
           FaceCase{-22, 61}
  }) {
    // For -10 the script holds 7, while Roll(7) ends at 6. If the handler rolled eight faces, 7
    // would be a valid result and nothing would be thrown.
    EXPECT_THROW(testing::RunCode(c.Code, {kEntry, kRowRoll, 0}, {c.Faces}), std::logic_error)
        << "code " << c.Code << ", raw " << c.Faces;
  }
}

}  // namespace
}  // namespace quorvane
