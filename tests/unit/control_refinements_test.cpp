// Codes -1 to -6: a label, a sub-type chosen by one d20 (d10 for undead
// control), and the base value of that sub-type.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "refinement_support.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

// Drives the handlers of the six codes with scripted dice and compares the finished line, the
// value, the stored roll, the charges and the number of draws. One table of cases serves two
// tests: with a short entry the handler's text must follow it in full, and with an 80-character
// entry nothing may be added while the value and the roll are still set. The other tests cover
// what that table can't show: charges that aren't zero, text cut partway, and the size of the die.
// Scripted results count from 0, so the tests pass the wanted roll less one.
class ControlRefinementsTest : public testing::Fresh {};

// Above 20, so a handler that forgets to store its own die shows it.
constexpr int kRowRoll = 57;

// Most rows sit on the first or last roll of a sub-type's band, so a limit shifted by one changes
// an expected text. For code -4, roll 5 is the last hill giant and roll 6 the first stone giant.
// When a band moves, move both of its edge rows.
struct ControlCase {
  int Code;
  int Roll;          // the die as the handler sees it, 1 to 20 (1 to 10 for -6)
  const char* Text;  // what follows "Potion of "
  // Depends on the sub-type only for codes -3, -4 and -5. Codes -1, -2 and -6 give 9, 4 and 25
  // whatever the roll, so for them only the text shows that the right sub-type was chosen.
  double Value;
};

// The vector is a function-local static, built on the first call and kept until the program ends,
// so the returned reference stays valid in the loops of both tests that walk it.
const std::vector<ControlCase>& ControlCases() {
  static const std::vector<ControlCase> cases = {
      {-1, 1,  "Human Control (Dwarves)",                             9.0 },
      {-1, 2,  "Human Control (Dwarves)",                             9.0 },
      {-1, 3,  "Human Control (Elves/Half-Elves)",                    9.0 },
      {-1, 4,  "Human Control (Elves/Half-Elves)",                    9.0 },
      {-1, 5,  "Human Control (Elves/Half-Elves)",                    9.0 },
      {-1, 6,  "Human Control (Gnomes)",                              9.0 },
      {-1, 7,  "Human Control (Halflings)",                           9.0 },
      {-1, 8,  "Human Control (Halflings)",                           9.0 },
      {-1, 9,  "Human Control (Half-Orcs)",                           9.0 },
      {-1, 10, "Human Control (Half-Orcs)",                           9.0 },
      {-1, 11, "Human Control (Humans)",                              9.0 },
      {-1, 16, "Human Control (Humans)",                              9.0 },
      {-1, 17, "Human Control (Humanoids(Gnolls,Orcs,Goblins,Etc.))", 9.0 },
      {-1, 19, "Human Control (Humanoids(Gnolls,Orcs,Goblins,Etc.))", 9.0 },
      {-1, 20, "Human Control (Elves, Half-Elves, and Humans)",       9.0 },

      {-2, 1,  "Animal Control (Mammal/Marsupial)",                   4.0 },
      {-2, 4,  "Animal Control (Mammal/Marsupial)",                   4.0 },
      {-2, 5,  "Animal Control (Avian)",                              4.0 },
      {-2, 8,  "Animal Control (Avian)",                              4.0 },
      {-2, 9,  "Animal Control (Reptile/Amphibian)",                  4.0 },
      {-2, 12, "Animal Control (Reptile/Amphibian)",                  4.0 },
      {-2, 13, "Animal Control (Fish)",                               4.0 },
      {-2, 15, "Animal Control (Fish)",                               4.0 },
      {-2, 16, "Animal Control (Mammal/Marsupial/Avian)",             4.0 },
      {-2, 17, "Animal Control (Mammal/Marsupial/Avian)",             4.0 },
      {-2, 18, "Animal Control (Reptile/Amphibian/Fish)",             4.0 },
      {-2, 19, "Animal Control (Reptile/Amphibian/Fish)",             4.0 },
      {-2, 20, "Animal Control (All Animals)",                        4.0 },

      {-3, 1,  "Dragon Control (White)",                              50.0},
      {-3, 2,  "Dragon Control (White)",                              50.0},
      {-3, 3,  "Dragon Control (Black)",                              60.0},
      {-3, 4,  "Dragon Control (Black)",                              60.0},
      {-3, 5,  "Dragon Control (Green)",                              70.0},
      {-3, 7,  "Dragon Control (Green)",                              70.0},
      {-3, 8,  "Dragon Control (Blue)",                               80.0},
      {-3, 9,  "Dragon Control (Blue)",                               80.0},
      {-3, 10, "Dragon Control (Red)",                                90.0},
      {-3, 11, "Dragon Control (Brass)",                              50.0},
      {-3, 12, "Dragon Control (Brass)",                              50.0},
      {-3, 13, "Dragon Control (Copper)",                             60.0},
      {-3, 14, "Dragon Control (Copper)",                             60.0},
      {-3, 15, "Dragon Control (Bronze)",                             70.0},
      {-3, 16, "Dragon Control (Silver)",                             80.0},
      {-3, 17, "Dragon Control (Gold)",                               90.0},
      {-3, 18, "Dragon Control (Evil)",                               90.0},
      {-3, 19, "Dragon Control (Evil)",                               90.0},
      {-3, 20, "Dragon Control (Good)",                               90.0},

      {-4, 1,  "Giant Control (Hill Giant)",                          10.0},
      {-4, 5,  "Giant Control (Hill Giant)",                          10.0},
      {-4, 6,  "Giant Control (Stone Giant)",                         20.0},
      {-4, 9,  "Giant Control (Stone Giant)",                         20.0},
      {-4, 10, "Giant Control (Frost Giant)",                         30.0},
      {-4, 13, "Giant Control (Frost Giant)",                         30.0},
      {-4, 14, "Giant Control (Fire Giant)",                          40.0},
      {-4, 17, "Giant Control (Fire Giant)",                          40.0},
      {-4, 18, "Giant Control (Cloud Giant)",                         50.0},
      {-4, 19, "Giant Control (Cloud Giant)",                         50.0},
      {-4, 20, "Giant Control (Storm Giant)",                         14.0}, // below the cloud giant

      {-5, 1,  "Giant Strength (Hill Giant)",                         9.0 },
      {-5, 6,  "Giant Strength (Hill Giant)",                         9.0 }, // -4 has moved on to stone here
      {-5, 7,  "Giant Strength (Stone Giant)",                        10.0},
      {-5, 10, "Giant Strength (Stone Giant)",                        10.0},
      {-5, 11, "Giant Strength (Frost Giant)",                        11.0},
      {-5, 14, "Giant Strength (Frost Giant)",                        11.0},
      {-5, 15, "Giant Strength (Fire Giant)",                         12.0},
      {-5, 17, "Giant Strength (Fire Giant)",                         12.0},
      {-5, 18, "Giant Strength (Cloud Giant)",                        13.0},
      {-5, 19, "Giant Strength (Cloud Giant)",                        13.0},
      {-5, 20, "Giant Strength (Storm Giant)",                        14.0},

      {-6, 1,  "Undead Control Ghasts",                               25.0}, // No parentheses round the undead.
      {-6, 2,  "Undead Control Ghosts",                               25.0},
      {-6, 3,  "Undead Control Ghouls",                               25.0},
      {-6, 4,  "Undead Control Shadows",                              25.0},
      {-6, 5,  "Undead Control Skeletons",                            25.0},
      {-6, 6,  "Undead Control Spectres",                             25.0},
      {-6, 7,  "Undead Control Wights",                               25.0},
      {-6, 8,  "Undead Control Wraiths",                              25.0},
      {-6, 9,  "Undead Control Vampires",                             25.0},
      {-6, 10, "Undead Control Zombies",                              25.0},
  };
  return cases;
}

// An item line of exactly n characters.
std::string LineOf(std::size_t n) {
  std::string line = "Potion of ";
  // Pads with x up to n, or cuts when n is below the 10 characters of the prefix. LineOf(75) is
  // the prefix and 65 x's; the tests here ask for 52 to 80.
  line.resize(n, 'x');
  return line;
}

TEST_F(ControlRefinementsTest, EachRollGivesItsSubTypeAndValue) {
  for (const ControlCase& c : ControlCases()) {
    // The entry is the line so far, the row's roll and the charges. Code -3 with roll 10 scripts a
    // raw 9 and must give "Potion of Dragon Control (Red)" worth 90.
    const testing::Outcome out = testing::RunCode(c.Code, {"Potion of ", kRowRoll, 0}, {c.Roll - 1});
    EXPECT_EQ(out.Line, std::string("Potion of ") + c.Text) << "code " << c.Code << ", roll " << c.Roll;
    EXPECT_DOUBLE_EQ(out.Value, c.Value) << "code " << c.Code << ", roll " << c.Roll;
    // The handler's own die must replace the 57 that came in with the entry.
    EXPECT_EQ(out.LastRoll, c.Roll) << "code " << c.Code << ", roll " << c.Roll;
    EXPECT_EQ(out.Charges, 0) << "code " << c.Code << ", roll " << c.Roll;
    // Exactly one draw, also for the combined results: roll 20 of code -2 gives all animals at
    // once, without rolling again for each kind.
    EXPECT_EQ(out.Draws, 1u) << "code " << c.Code << ", roll " << c.Roll;
  }
}

// The table's entries have no charges, so a handler that cleared them would still pass there; 44
// shows it. A raw 0 is valid on the d20 and the d10 alike, so one script does for all six codes.
TEST_F(ControlRefinementsTest, ChargesAreLeftAlone) {
  for (int code = -1; code >= -6; --code) {
    const testing::Outcome out = testing::RunCode(code, {"Rod of ", kRowRoll, 44}, {0});
    EXPECT_EQ(out.Charges, 44) << "code " << code << ", roll 1";
  }
}

// A handler that returned early on finding no room would leave the value and the roll unset. Every
// case is run again, so this holds for each sub-type in the table.
TEST_F(ControlRefinementsTest, FullLineStaysAsItIsButTheItemIsStillValued) {
  const std::string full = LineOf(80);
  for (const ControlCase& c : ControlCases()) {
    const testing::Outcome out = testing::RunCode(c.Code, {full, kRowRoll, 0}, {c.Roll - 1});
    EXPECT_EQ(out.Line, full) << "code " << c.Code << ", roll " << c.Roll;
    EXPECT_DOUBLE_EQ(out.Value, c.Value) << "code " << c.Code << ", roll " << c.Roll;
    EXPECT_EQ(out.LastRoll, c.Roll) << "code " << c.Code << ", roll " << c.Roll;
    EXPECT_EQ(out.Draws, 1u) << "code " << c.Code << ", roll " << c.Roll;
  }
}

TEST_F(ControlRefinementsTest, TextPastColumn80IsCutOff) {
  struct CutCase {
    int Code;
    std::size_t EntryLength;
    int Roll;
    // Its length is 80 less EntryLength, so a new row must keep that sum. An entry of 63 leaves 17
    // columns, which hold "Giant Control (St".
    const char* Kept;  // what of the handler's text survives
    double Value;
  };
  const std::vector<CutCase> cases = {
      {-1, 75, 1,  "Human",                        9.0 }, // label in part, no sub-type
      {-6, 70, 10, "Undead Con",                   25.0}, // label in part, no sub-type
      {-3, 66, 10, "Dragon Control",               90.0}, // label but its blank
      {-4, 63, 20, "Giant Control (St",            14.0}, // label whole, sub-type in part
      {-5, 52, 18, "Giant Strength (Cloud Giant)", 13.0}, // exactly 80
  };
  for (const CutCase& c : cases) {
    const std::string entry = LineOf(c.EntryLength);
    const testing::Outcome out = testing::RunCode(c.Code, {entry, kRowRoll, 0}, {c.Roll - 1});
    EXPECT_EQ(out.Line, entry + c.Kept) << "code " << c.Code << ", roll " << c.Roll << ", entry length "
                                        << c.EntryLength;
    // The value follows the roll and not the text that survived: the storm giant cut to "(St" is
    // still worth 14.
    EXPECT_DOUBLE_EQ(out.Value, c.Value) << "code " << c.Code << ", roll " << c.Roll;
    EXPECT_EQ(out.LastRoll, c.Roll) << "code " << c.Code << ", roll " << c.Roll;
  }
}

// This catches a die with too many faces, which would accept the extra result and not throw. A die
// with too few is caught by the table, whose top rolls, 20 and for -6 10, it would refuse.
TEST_F(ControlRefinementsTest, DieHasTwentyFacesOrTenForUndead) {
  // The script refuses a result the die cannot show, so one past the top face throws.
  for (int code = -1; code >= -6; --code) {
    // Raw results run from 0 to faces - 1, so the number of faces is itself the first one refused:
    // 20 for the d20 and 10 for the d10.
    const int faces = code == -6 ? 10 : 20;
    EXPECT_THROW(testing::RunCode(code, {"Potion of ", kRowRoll, 0}, {faces}), std::logic_error) << "code " << code;
  }
}

}  // namespace
}  // namespace quorvane
