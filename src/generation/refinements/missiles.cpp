// Codes -51 to -63: missiles and bonuses.

#include "generation/dice.hpp"
#include "generation/item.hpp"
#include "generation/refinements/handlers.hpp"
#include "generation/refinements/rules.hpp"

namespace quorvane::generation::refinements {
namespace {

// A refinement here picks a line from a table, counts pieces at a value each, or lets the row roll
// already made choose which count to throw. One more is built by hand, as it may need a second
// d100. Where a count is marked Kept(), LastRoll holds that count afterwards and no longer the
// roll before it. Values may be fractions: 3 ounces of this glue are worth 22.5.
constexpr Counted GlueRule{"Soverign Glue, ", Between(1, 10).For(RollFor::Count), " oz.", 7.5};

// Uses n at n x 10.
constexpr Outcome Uses[] = {
    {3,  " 2 Times/Day (M)", 20},
    {6,  " 3 Times/Day (M)", 30},
    {10, " 4 Times/Day (M)", 40},
    {14, " 5 Times/Day (M)", 50},
    {19, " 6 Times/Day (M)", 60},
    {20, " 7 Times/Day (M)", 70},
};
constexpr Pick UsesRule{"", D20.For(RollFor::Times), Uses};

// With 2 to 8 arrows at 8 each, the value runs from 16 to 64 with a mean of 40.
constexpr Counted ArrowsPlusFourRule{"Arrow +4, ", Between(2, 8).Kept().For(RollFor::Count), "", 8};

constexpr Outcome FlatBonusesToFive[] = {
    {5,  " +1", 450},
    {10, " +2", 450},
    {15, " +3", 450},
    {19, " +4", 450},
    {20, " +5", 450},
};
constexpr Pick FlatBonusToFiveRule{"", D20.For(RollFor::Bonus), FlatBonusesToFive};

// A low value for each bolt is offset by a large count: the mean is 20.5 x 1.2 = 24.6, against 7 x
// 4.5 = 31.5 for the +3 bolts below.
constexpr Counted BoltsPlusOneRule{"Bolt +1, ", Between(6, 35).Kept().For(RollFor::Count), "", 1.2};
constexpr Counted BoltsPlusThreeRule{"Bolt +3, ", Between(3, 11).Kept().For(RollFor::Count), "", 4.5};

// By the row roll; LastRoll then holds the count.
constexpr RowRollCount Bullets[] = {
    {27,  " +1, ",        Between(5, 19).Kept().For(RollFor::Count), 1.2},
    {31,  " +2, ",        Between(3, 11).Kept().For(RollFor::Count), 3  },
    {34,  " +3, ",        Between(2, 8).Kept().For(RollFor::Count),  4.5},
    {100, " of Impact, ", Between(1, 4).Kept().For(RollFor::Count),  7.5},
};

constexpr Outcome SmallFlatBonuses[] = {
    {35,  " +1", 25},
    {65,  " +2", 25},
    {90,  " +3", 25},
    {100, " +4", 25},
};
constexpr Pick SmallFlatBonusRule{"", Percent.For(RollFor::Bonus), SmallFlatBonuses};

// The opening number is compared with the row roll, so no extra die is thrown for the kind. A row
// roll of 53 gives +2 javelins, and a count of 4 makes them worth 50. These limits depend on where
// the row lies in its table and must move with it.
constexpr RowRollCount Javelins[] = {
    {51,  " +1, ",        Between(3, 12).Kept().For(RollFor::Count), 5   },
    {54,  " +2, ",        Between(2, 8).Kept().For(RollFor::Count),  12.5},
    {56,  " +3, ",        Between(1, 4).Kept().For(RollFor::Count),  30  },
    {100, " of Homing, ", Between(1, 2).Kept().For(RollFor::Count),  45  },
};

// The value is the bonus times a price set by the size: 15 for a knife, 20 for a dagger and 30 for
// a scimitar.
constexpr Outcome BladeSizes[] = {
    {20,  " Knife-Sized, +1",    15},
    {35,  " Knife-Sized, +2",    30},
    {50,  " Dagger-Sized, +1",   20},
    {70,  " Dagger-Sized, +2",   40},
    {90,  " Scimitar-Sized, +2", 60},
    {100, " Scimitar-Sized, +3", 90},
};
constexpr Pick BladeRule{"", Percent.For(RollFor::Size), BladeSizes};

constexpr Outcome BonusesToFour[] = {
    {40,  " +1", 10},
    {70,  " +2", 20},
    {90,  " +3", 30},
    {100, " +4", 40},
};
constexpr Pick BonusToFourRule{"", Percent.For(RollFor::Bonus), BonusesToFour};

// Bonus n is worth n x 15, and the spans give a mean of 42.
constexpr Outcome BonusesToFive[] = {
    {25,  " +1", 15},
    {45,  " +2", 30},
    {65,  " +3", 45},
    {85,  " +4", 60},
    {100, " +5", 75},
};
constexpr Pick BonusToFiveRule{"", Percent.For(RollFor::Bonus), BonusesToFive};

// A first d100 of 27 or more gives +2; below it a second d100 decides.
constexpr int PlusTwoLowest = 27;
// Only the text and the value of this line are used; the 100 is not compared with a roll, as
// PlusTwoLowest makes the choice.
constexpr Outcome PlusTwo{100, " +2", 120};
// There is no +2 here because the first roll has already dealt with it. The value still follows 60
// + 30 for each plus, with +2 at 120 filling the gap.
constexpr Outcome OtherBonuses[] = {
    {50,  " +1", 90 },
    {75,  " +3", 150},
    {90,  " +4", 180},
    {100, " +5", 210},
};
constexpr Pick OtherBonusRule{"", Percent.For(RollFor::Bonus), OtherBonuses};
// The rule is used by RunPick directly and not through PickRefinement, so the cover of 1 to 100 is
// checked here.
static_assert(CoversRolls(std::span<const Outcome>(OtherBonuses), 1, 100));

void RunBonusInTwoRolls() {
  RollPercent(RollFor::Bonus);
  // The test must come before RunPick, which throws a new d100. A first roll of 26 followed by 95
  // gives +5, a chance of 0.26 x 0.10, or 2.6 in 100.
  if (LastRoll >= PlusTwoLowest) {
    AppendToItemLine(PlusTwo.Text);
    ItemValue = PlusTwo.Value;
  } else {
    RunPick(OtherBonusRule);
  }
}

double MeanOfBonusInTwoRolls(int, int) {
  // Counting from 101 includes both ends: 27 to 100 is 74 rolls, a share of 0.74.
  constexpr double plusTwoShare = (101 - PlusTwoLowest) / 100.0;
  // Each branch is weighted by its share: 0.74 x 120 + 0.26 x 130.5 = 122.73. A change to the
  // branches in RunBonusInTwoRolls must be made here as well.
  return plusTwoShare * PlusTwo.Value + (1 - plusTwoShare) * MeanOfPick(OtherBonusRule);
}

}  // namespace

constinit const Refinement GlueByTheOunce = CountedRefinement<GlueRule>();
constinit const Refinement UsesPerDay = PickRefinement<UsesRule>();
constinit const Refinement ArrowsPlusFour = CountedRefinement<ArrowsPlusFourRule>();
constinit const Refinement FlatBonusToFive = PickRefinement<FlatBonusToFiveRule>();
constinit const Refinement BoltsPlusOne = CountedRefinement<BoltsPlusOneRule>();
constinit const Refinement BoltsPlusThree = CountedRefinement<BoltsPlusThreeRule>();
constinit const Refinement BulletsOrImpact = RowRollCountRefinement<Bullets>();
constinit const Refinement SmallFlatBonusToFour = PickRefinement<SmallFlatBonusRule>();
constinit const Refinement JavelinsOrHoming = RowRollCountRefinement<Javelins>();
constinit const Refinement BladeSize = PickRefinement<BladeRule>();
constinit const Refinement BonusToFour = PickRefinement<BonusToFourRule>();
constinit const Refinement BonusToFive = PickRefinement<BonusToFiveRule>();
constinit const Refinement BonusInTwoRolls{RunBonusInTwoRolls, MeanOfBonusInTwoRolls};

}  // namespace quorvane::generation::refinements
