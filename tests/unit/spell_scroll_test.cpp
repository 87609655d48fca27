// Code -7, spell scrolls: the row roll already in LastRoll picks the spell count
// and level range; the handler draws only the level and the caster class (and,
// where divine casters may occur, first the divine-or-arcane roll).

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "refinement_support.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

class SpellScrollTest : public testing::Fresh {};

constexpr int kCode = -7;
const std::string kEntry = "Scroll of Spells";

struct ScrollCase {
  int RowRoll;
  int DivineOrArcane;  // d100 as seen, 0 where the row draws none
  int LevelRaw;        // what the level die returns, before its offset
  int ClassRoll;       // d100 as seen; also LastRoll afterwards
  const char* Text;
  double Value;
};

// Runs code -7 with the draws of c in their order: [divine-or-arcane,] level, class.
testing::Outcome RunCase(const ScrollCase& c, const std::string& entry) {
  if (c.DivineOrArcane == 0) return testing::RunCode(kCode, {entry, c.RowRoll, 0}, {c.LevelRaw, c.ClassRoll - 1});
  return testing::RunCode(kCode, {entry, c.RowRoll, 0}, {c.DivineOrArcane - 1, c.LevelRaw, c.ClassRoll - 1});
}

TEST_F(SpellScrollTest, RowRollChoosesCountAndLevelRangeClassRollTheCaster) {
  // clang-format off
  const std::vector<ScrollCase> cases = {
      // One spell, arcane only.
      {1,   0,   0, 10,  " (Illusionist Level 1)", 1   },
      {10,  0,   3, 11,  " (Magic-User Level 4)",  64  },
      {11,  0,   5, 100, " (Magic-User Level 6)",  216 },
      {12,  0,   3, 57,  " (Magic-User Level 4)",  64  },
      {16,  0,   5, 1,   " (Illusionist Level 6)", 216 },
      // One spell, variant 1: divine 2 to 7, arcane 2 to 9.
      {17,  30,  5, 25,  " (Druid Level 7)",       343 },
      {17,  31,  0, 11,  " (Magic-User Level 2)",  8   },
      {19,  31,  7, 10,  " (Illusionist Level 9)", 729 },
      {19,  1,   0, 26,  " (Cleric Level 2)",      8   },
      // Two spells.
      {20,  0,   3, 57,  " (Magic-User Level 4)",  128 },
      {24,  0,   0, 50,  " (Magic-User Level 1)",  2   },
      {25,  30,  0, 26,  " (Cleric Level 1)",      2   },
      {27,  31,  7, 11,  " (Magic-User Level 8)",  1024},
      // Three spells.
      {28,  0,   2, 11,  " (Magic-User Level 3)",  81  },
      {32,  0,   3, 10,  " (Illusionist Level 4)", 192 },
      {33,  1,   0, 100, " (Cleric Level 2)",      24  },
      {34,  12,  3, 80,  " (Cleric Level 5)",      375 },
      {35,  100, 7, 9,   " (Illusionist Level 9)", 2187},
      // Four spells.
      {36,  0,   5, 11,  " (Magic-User Level 6)",  864 },
      {39,  0,   0, 10,  " (Illusionist Level 1)", 4   },
      {40,  31,  0, 10,  " (Illusionist Level 1)", 4   },
      {42,  30,  5, 25,  " (Druid Level 6)",       864 },
      // Five spells.
      {43,  0,   1, 57,  " (Magic-User Level 2)",  40  },
      {46,  0,   5, 57,  " (Magic-User Level 6)",  1080},
      {47,  31,  7, 50,  " (Magic-User Level 8)",  2560},
      {49,  30,  0, 26,  " (Cleric Level 1)",      5   },
      // Six spells; variant 3: divine 3 to 6, arcane 3 to 8.
      {50,  0,   2, 57,  " (Magic-User Level 3)",  162 },
      {52,  0,   5, 57,  " (Magic-User Level 6)",  1296},
      {53,  30,  3, 1,   " (Druid Level 6)",       1296},
      {53,  1,   0, 25,  " (Druid Level 3)",       162 },
      {54,  31,  0, 100, " (Magic-User Level 3)",  162 },
      {54,  31,  5, 10,  " (Illusionist Level 8)", 3072},
      // Seven spells, arcane only: 1 to 8, then 2 to 9.
      {55,  0,   0, 57,  " (Magic-User Level 1)",  7   },
      {57,  0,   7, 57,  " (Magic-User Level 8)",  3584},
      {58,  0,   0, 57,  " (Magic-User Level 2)",  56  },
      {59,  0,   7, 10,  " (Illusionist Level 9)", 5103},
      // Seven spells, variant 4: divine 4 to 7, arcane 4 to 9; above 60 as 60.
      {60,  31,  5, 11,  " (Magic-User Level 9)",  5103},
      {60,  30,  0, 26,  " (Cleric Level 4)",      448 },
      {60,  1,   3, 25,  " (Druid Level 7)",       2401},
      {60,  100, 0, 10,  " (Illusionist Level 4)", 448 },
      {65,  31,  5, 11,  " (Magic-User Level 9)",  5103},
      {65,  30,  3, 26,  " (Cleric Level 7)",      2401},
      {100, 31,  0, 10,  " (Illusionist Level 4)", 448 },
  };
  // clang-format on
  for (const ScrollCase& c : cases) {
    const testing::Outcome out = RunCase(c, kEntry);
    const std::uint64_t draws = c.DivineOrArcane == 0 ? 2u : 3u;
    EXPECT_EQ(out.Line, kEntry + c.Text) << "code -7, row roll " << c.RowRoll << ", divine-or-arcane "
                                         << c.DivineOrArcane << ", level raw " << c.LevelRaw << ", class "
                                         << c.ClassRoll;
    EXPECT_DOUBLE_EQ(out.Value, c.Value) << "code -7, row roll " << c.RowRoll << ", class " << c.ClassRoll;
    EXPECT_EQ(out.LastRoll, c.ClassRoll) << "code -7, row roll " << c.RowRoll << ", class " << c.ClassRoll;
    EXPECT_EQ(out.Charges, 0) << "code -7, row roll " << c.RowRoll;
    EXPECT_EQ(out.Draws, draws) << "code -7, row roll " << c.RowRoll;
  }
}

TEST_F(SpellScrollTest, LevelDieHasTheFacesOfItsRange) {
  // The script refuses a result the die cannot show, so one past the top face throws.
  struct FaceCase {
    int RowRoll;
    int DivineOrArcane;
    int Faces;
  };
  const std::vector<FaceCase> cases = {
      {10, 0,  4},
      {16, 0,  6},
      {24, 0,  4},
      {32, 0,  4},
      {39, 0,  6},
      {46, 0,  6},
      {52, 0,  6},
      {57, 0,  8},
      {59, 0,  8},
      {17, 30, 6},
      {17, 31, 8},
      {25, 30, 6},
      {25, 31, 8},
      {53, 30, 4},
      {53, 31, 6},
      {60, 30, 4},
      {60, 31, 6},
  };
  for (const FaceCase& c : cases) {
    if (c.DivineOrArcane == 0) {
      EXPECT_THROW(testing::RunCode(kCode, {kEntry, c.RowRoll, 0}, {c.Faces, 0}), std::logic_error)
          << "code -7, row roll " << c.RowRoll << ", level raw " << c.Faces;
    } else {
      EXPECT_THROW(testing::RunCode(kCode, {kEntry, c.RowRoll, 0}, {c.DivineOrArcane - 1, c.Faces, 0}),
                   std::logic_error)
          << "code -7, row roll " << c.RowRoll << ", divine-or-arcane " << c.DivineOrArcane << ", level raw "
          << c.Faces;
    }
  }
}

TEST_F(SpellScrollTest, TextPastColumn80IsCutClosingParenthesisFirst) {
  struct CutCase {
    std::size_t EntryLength;
    ScrollCase Roll;
    const char* Kept;
  };
  const ScrollCase illusionist = {1, 0, 0, 10, "", 1};
  const ScrollCase druid = {17, 30, 5, 25, "", 343};
  const std::vector<CutCase> cases = {
      {58, illusionist, " (Illusionist Level 1)"},
      {59, illusionist, " (Illusionist Level 1" },
      {60, illusionist, " (Illusionist Level "  },
      {80, illusionist, ""                      },
      {64, druid,       " (Druid Level 7)"      },
      {65, druid,       " (Druid Level 7"       },
  };
  for (const CutCase& c : cases) {
    std::string entry = kEntry;
    entry.resize(c.EntryLength, 'x');
    const testing::Outcome out = RunCase(c.Roll, entry);
    EXPECT_EQ(out.Line, entry + c.Kept) << "code -7, row roll " << c.Roll.RowRoll << ", entry length " << c.EntryLength;
    EXPECT_DOUBLE_EQ(out.Value, c.Roll.Value) << "code -7, entry length " << c.EntryLength;
    EXPECT_EQ(out.LastRoll, c.Roll.ClassRoll) << "code -7, entry length " << c.EntryLength;
  }
}

}  // namespace
}  // namespace quorvane
