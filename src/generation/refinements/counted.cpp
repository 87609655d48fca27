// Codes -37 to -50: counted items and kinds.

#include <cmath>

#include "generation/dice.hpp"
#include "generation/item.hpp"
#include "generation/refinements/handlers.hpp"
#include "generation/refinements/rules.hpp"

namespace quorvane::generation::refinements {
namespace {

// By the row roll; LastRoll keeps it.
constexpr RowRollCount QuiverArrows[] = {
    {8,   " +1, ", Between(2, 24).For(RollFor::Count), 1.2},
    {12,  " +2, ", Between(2, 16).For(RollFor::Count), 3  },
    {100, " +3, ", Between(2, 12).For(RollFor::Count), 4.5},
};

// The last number is the value of one bolt: 7 bolts are worth 21, and the mean count of 11 gives
// 33.
constexpr Counted BoltsPlusTwoRule{"Bolt +2, ", Between(2, 20).For(RollFor::Count), "", 3};

// The bonus roll comes first, then the doses, which alone set the value.
constexpr Outcome DoseBonuses[] = {
    {2,  "(+1, ", 0},
    {5,  "(+2, ", 0},
    {11, "(+3, ", 0},
    {16, "(+4, ", 0},
    {19, "(+5, ", 0},
    {20, "(+6, ", 0},
};
// The die has a name of its own because both the compile-time check and the throw use it, so the
// two cannot drift apart.
constexpr Die DoseBonusDie = D20.For(RollFor::Bonus);
// This table is read directly by RunBonusWithDoses and not through a Pick, so its cover is checked
// here. A gap, or an end below 20, stops the build.
static_assert(CoversRolls(std::span<const Outcome>(DoseBonuses), DoseBonusDie.Lowest, DoseBonusDie.Highest()));
constexpr Counted DosesRule{"", Between(3, 5).For(RollFor::Count), " Doses)", 10};

// The item line grows from left to right, so the bonus must be written before the doses. A 9 on
// the d20 writes "(+3, " and a count of 4 completes it as "(+3, 4 Doses)", worth 4 x 10 = 40. The
// zeros in DoseBonuses are not read here.
void RunBonusWithDoses() {
  const Outcome& bonus = LineOfRoll(std::span<const Outcome>(DoseBonuses), ThrowDie(DoseBonusDie));
  AppendToItemLine(bonus.Text);
  RunCounted(DosesRule);
}

// The bonus has no part in the mean: 3 to 5 doses average 4, so the result is 40. The two
// arguments are ignored because nothing here depends on them.
double MeanOfBonusWithDoses(int, int) { return MeanOfCounted(DosesRule); }

constexpr Outcome Traps[] = {
    {50,  " (Mechanical)", 100},
    {80,  " (Magical)",    100},
    {100, " (Any Trap)",   100},
};
constexpr Pick TrapRule{"", Percent.For(RollFor::Kind), Traps};

// The power changes the text alone, as every line is worth 30.
constexpr Outcome Powers[] = {
    {10,  " (Free Action)",     30},
    {20,  " (Feather Falling)", 30},
    {35,  " (Invisibility)",    30},
    {50,  " (Jumping)",         30},
    {60,  " (Swimming)",        30},
    {80,  " (Warmth)",          30},
    {100, " (Water Walking)",   30},
};
constexpr Pick PowerRule{"", Percent.For(RollFor::Power), Powers};

// Half the charges, an exact half rounded up: 41 become 21.
void RunHalvedCharges() {
  // Adding 0.5 before the floor is what rounds a half up; 40 becomes 20.5 and then 20, and 0 stays
  // 0. The charges must already be on the item when this runs, as the result is worked out from
  // them.
  Charges = static_cast<std::int16_t>(std::floor(Charges / 2.0 + 0.5));
  ItemValue = 125;
}

void RunNoCharges() {
  Charges = 0;
  ItemValue = 50;
}

// The value is fixed whatever the charges, so this must be kept equal to the 125 set in
// RunHalvedCharges, or the odds and the rolled items would disagree.
double MeanOfHalvedCharges(int, int) { return 125; }
// Must match the 50 set in RunNoCharges.
double MeanOfNoCharges(int, int) { return 50; }

constexpr Outcome Types[] = {
    {50,  " Type 1", 100},
    {100, " Type 2", 150},
};
constexpr Pick TypeRule{"", Percent.For(RollFor::Kind), Types};

// Level n at n x 10.
constexpr Outcome CallingLevels[] = {
    {30,  " 5th Level", 50},
    {55,  " 6th Level", 60},
    {75,  " 7th Level", 70},
    {90,  " 8th Level", 80},
    {100, " 9th Level", 90},
};
constexpr Pick CallingRule{"", Percent.For(RollFor::Level), CallingLevels};

// Kept() leaves the number of beads in LastRoll, unlike the other counts in this file.
constexpr Counted BeadsRule{"Beads of Force, ", Between(5, 8).Kept().For(RollFor::Count), "", 10};
// The value of each piece is 0 and the fixed value is 200, so a count of 1 is worth as much as a
// count of 4.
constexpr Counted ParenthesisRule{"", Between(1, 4).For(RollFor::Count), ")", 0, 200};
constexpr Counted IllusionRule{"Dust of Illusion, ", Between(11, 20).For(RollFor::Count), " Pinches", 1};
constexpr Counted TracelessnessRule{"Dust of Tracelessness, ", Between(13, 24).For(RollFor::Count), " Pinches", 2};

// The rare last line weighs heavily: 5 rolls in 100 at 125 add 6.25 to a mean of 43.6.
constexpr Outcome GolemMaterials[] = {
    {30,  " Flesh",             32 },
    {55,  " Clay",              35 },
    {75,  " Stone",             40 },
    {85,  " Iron",              50 },
    {95,  " Flesh, Clay, Wood", 60 },
    {100, " Any",               125},
};
constexpr Pick GolemRule{"", Percent.For(RollFor::Kind), GolemMaterials};

}  // namespace

constinit const Refinement ArrowsByRowRoll = RowRollCountRefinement<QuiverArrows>();
constinit const Refinement BoltsPlusTwo = CountedRefinement<BoltsPlusTwoRule>();
// Built from its two functions by hand, because it joins a table and a count. The run function and
// the mean function must describe the same rolls.
constinit const Refinement BonusWithDoses{RunBonusWithDoses, MeanOfBonusWithDoses};
constinit const Refinement TrapKind = PickRefinement<TrapRule>();
constinit const Refinement MinorPower = PickRefinement<PowerRule>();
constinit const Refinement HalvedCharges{RunHalvedCharges, MeanOfHalvedCharges};
constinit const Refinement NoCharges{RunNoCharges, MeanOfNoCharges};
constinit const Refinement TypeOneOrTwo = PickRefinement<TypeRule>();
constinit const Refinement CallingLevel = PickRefinement<CallingRule>();
constinit const Refinement BeadsOfForce = CountedRefinement<BeadsRule>();
constinit const Refinement CountInParenthesis = CountedRefinement<ParenthesisRule>();
constinit const Refinement DustOfIllusion = CountedRefinement<IllusionRule>();
constinit const Refinement DustOfTracelessness = CountedRefinement<TracelessnessRule>();
constinit const Refinement GolemMaterial = PickRefinement<GolemRule>();

}  // namespace quorvane::generation::refinements
