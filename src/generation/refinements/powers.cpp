// Codes -8 to -22: powers, bonuses and sizes, mostly by a d100 kept in LastRoll.

#include "generation/dice.hpp"
#include "generation/item.hpp"
#include "generation/refinements/handlers.hpp"
#include "generation/refinements/rules.hpp"

namespace quorvane::generation::refinements {
namespace {

// Most refinements here throw one die, find the table line that covers the roll and take its text
// and value, while a few throw a count instead. Where every line has the same value, as in this
// table at 75, the roll changes only what the item is called. ValuedByCharges works differently:
// it sets the item's charges and derives the value from them. The definitions at the end tie each
// rule, or pair of functions, to the name used in handlers.hpp.
constexpr Outcome ShapeChangers[] = {
    {5,   "(Werebears)",        75},
    {10,  "(Wereboars)",        75},
    {20,  "(Wererats)",         75},
    {25,  "(Weretigers)",       75},
    {40,  "(Werewolves)",       75},
    {98,  "(Lycanthropes)",     75},
    {100, "All Shape-Changers", 75},
};
constexpr Pick ShapeChangerRule{"", Percent.For(RollFor::Kind), ShapeChangers};

// The texts begin with a hyphen because they join straight onto the rule's words, as in "Elemental
// Command-Air".
constexpr Outcome Elements[] = {
    {25,  "-Air",   250},
    {50,  "-Earth", 250},
    {100, "-Water", 250},
};
constexpr Pick ElementalRule{"Elemental Command", Percent.For(RollFor::Kind), Elements};

// The number of wishes does not alter the value: 0 for each wish and a fixed 250.
constexpr Counted WishRule{"", Between(2, 8).For(RollFor::Count), " Wishes)", 0, 250};

// The lines with a 5' radius take a single roll each, 83 and 91. The spans give a mean of 114.85,
// close to the value of +1, which takes 70 rolls.
constexpr Outcome ProtectionBonuses[] = {
    {70,  "+1",                            100},
    {82,  "+2",                            115},
    {83,  "+2 ,5' Radius Protection",      130},
    {90,  "+3",                            145},
    {91,  "+3 ,5' Radius Protection",      160},
    {100, "+6 on ac, +1 on Saving Throws", 200},
};
constexpr Pick ProtectionRule{"Protection ", Percent.For(RollFor::Bonus), ProtectionBonuses};

constexpr Outcome TelekinesisLimits[] = {
    {25,  "(250 G.P. Maximum)",  100},
    {50,  "(500 G.P. Maximum)",  100},
    {89,  "(1000 G.P. Maximum)", 100},
    {99,  "(2000 G.P. Maximum)", 100},
    {100, "(4000 G.P. Maximum)", 100},
};
constexpr Pick TelekinesisRule{"Telekinesis ", Percent.For(RollFor::Limit), TelekinesisLimits};

// Limited or full wishes are worth the same 150, so the split at 25 affects the text alone.
constexpr Outcome Wishes[] = {
    {25,  "3 Limited Wishes", 150},
    {100, "3 Wishes",         150},
};
constexpr Pick ThreeWishesRule{"", Percent.For(RollFor::Kind), Wishes};

constexpr Outcome DoubledSpells[] = {
    {50,  "Doubles First Level Spells",               500},
    {75,  "Doubles Second Level Spells",              500},
    {82,  "Doubles Third Level Spells",               500},
    {88,  "Doubles First and Second Level Spells",    500},
    {92,  "Doubles Fourth Level Spells",              500},
    {95,  "Doubles Fifth Level Spells",               500},
    {99,  "Doubles First Through Third Level Spells", 500},
    {100, "Doubles Fourth and Fifth Level Spells",    500},
};
constexpr Pick WizardryRule{"Wizardry (M), ", Percent.For(RollFor::Power), DoubledSpells};

// +3 appears twice on purpose of value: a 60 gives the plain one at 100, while 96 to 100 gives the
// one with ranseur damage at 250. The mean over the table is 110.
constexpr Outcome AnyBonuses[] = {
    {30,  " +1",                         50 },
    {50,  " +2",                         75 },
    {65,  " +3",                         100},
    {80,  " +4",                         150},
    {95,  " +5",                         200},
    {100, " +3, Does Damage as Ranseur", 250},
};
// The closing " (Any)" belongs to the rule, so it is written once here and not in each line of the
// table.
constexpr Pick AnyBonusRule{"", Percent.For(RollFor::Bonus), AnyBonuses, " (Any)"};

constexpr Outcome BagCapacities[] = {
    {30,  "(250 Lb.)",      250},
    {70,  "(500 Lb.)",      250},
    {90,  "(1000 Lb.)",     250},
    {99,  "(1500 Lb.)",     250},
    {100, "(Infinite Lb.)", 250},
};
constexpr Pick BagRule{"Bag of Holding ", Percent.For(RollFor::Limit), BagCapacities};

// The number is part of the name only, and the value is 150 whether it is 1 or 10.
constexpr Counted NumberRule{" ", Between(1, 10).For(RollFor::Count), "", 0, 150};

// Grade n gives armour class 10 - n at n x 30.
constexpr Outcome ArmourClasses[] = {
    {5,   "8)", 60 },
    {15,  "7)", 90 },
    {35,  "6)", 120},
    {50,  "5)", 150},
    {70,  "4)", 180},
    {85,  "3)", 210},
    {100, "2)", 240},
};
constexpr Pick ArmourClassRule{"(AC. ", Percent.For(RollFor::Class), ArmourClasses};

// Half the rolls at 150, 40 in 100 at 250 and 10 in 100 at 400 give a mean of 215.
constexpr Outcome Types[] = {
    {50,  "(Type 1)", 150},
    {90,  "(Type 2)", 250},
    {100, "(Type 3)", 400},
};
constexpr Pick TypeRule{"", Percent.For(RollFor::Kind), Types};

constexpr Outcome Persons[] = {
    {20,  " 1 Person",  250},
    {55,  " 2 Persons", 250},
    {80,  " 3 Persons", 250},
    {100, " 4 Persons", 250},
};
constexpr Pick PersonRule{"", Percent.For(RollFor::Count), Persons};

// The number is only text: Charges stays as it was.
constexpr Counted ChargesTextRule{"", Between(20, 80).For(RollFor::Charges), " Charges)", 0, 200};

// The charges are the item's: its charge text shows them, at 500 gp a charge.
constexpr Die ChargeDie = Between(1, 50).For(RollFor::Charges);
// Values are held in hundreds of gold pieces, so 5 stands for the 500 gp named above.
constexpr double ChargePrice = 5;

void RunValuedByCharges() {
  // This replaces any charges the item had. The cast loses nothing, as the die goes no higher than
  // 50.
  Charges = static_cast<std::int16_t>(ThrowDie(ChargeDie));
  // Charges must be set first, since the value is read back from it: 12 charges give 60, which is
  // 6,000 gp.
  ItemValue = Charges * ChargePrice;
}

// The value is a straight multiple of the roll, so the mean roll is enough: 25.5 x 5 = 127.5.
// Sharing ChargeDie and ChargePrice with RunValuedByCharges keeps the two in step.
double MeanOfValuedByCharges(int, int) { return MeanOf(ChargeDie) * ChargePrice; }

}  // namespace

constinit const Refinement ShapeChangerKind = PickRefinement<ShapeChangerRule>();
constinit const Refinement ElementalCommand = PickRefinement<ElementalRule>();
constinit const Refinement WishCount = CountedRefinement<WishRule>();
constinit const Refinement Protection = PickRefinement<ProtectionRule>();
constinit const Refinement TelekinesisLimit = PickRefinement<TelekinesisRule>();
constinit const Refinement ThreeWishes = PickRefinement<ThreeWishesRule>();
constinit const Refinement Wizardry = PickRefinement<WizardryRule>();
constinit const Refinement BonusOfAnyKind = PickRefinement<AnyBonusRule>();
// Given as a pair of functions because the charges have to be written to the item as well as
// priced.
constinit const Refinement ValuedByCharges{RunValuedByCharges, MeanOfValuedByCharges};
constinit const Refinement BagCapacity = PickRefinement<BagRule>();
constinit const Refinement NumberToTen = CountedRefinement<NumberRule>();
constinit const Refinement ArmourClass = PickRefinement<ArmourClassRule>();
constinit const Refinement TypeToThree = PickRefinement<TypeRule>();
constinit const Refinement PersonCount = PickRefinement<PersonRule>();
constinit const Refinement ChargesInText = CountedRefinement<ChargesTextRule>();

}  // namespace quorvane::generation::refinements
