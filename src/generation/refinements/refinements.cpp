#include "generation/refinements/refinements.hpp"

#include "generation/refinements/handlers.hpp"

namespace quorvane::generation {

using namespace refinements;

// By code: entry n handles code -n.
constinit const std::array<const Refinement*, RefinementCodeCount + 1> Refinements{
    nullptr,
    &HumanControl,          // -1
    &AnimalControl,         // -2
    &DragonControl,         // -3
    &GiantControl,          // -4
    &GiantStrength,         // -5
    &UndeadControl,         // -6
    &SpellScroll,           // -7
    &ShapeChangerKind,      // -8
    &ElementalCommand,      // -9
    &WishCount,             // -10
    &Protection,            // -11
    &TelekinesisLimit,      // -12
    &ThreeWishes,           // -13
    &Wizardry,              // -14
    &BonusOfAnyKind,        // -15
    &ValuedByCharges,       // -16
    &BagCapacity,           // -17
    &NumberToTen,           // -18
    &ArmourClass,           // -19
    &TypeToThree,           // -20
    &PersonCount,           // -21
    &ChargesInText,         // -22
    &CostlyBonusToFive,     // -23
    &AddedSense,            // -24
    &Reversed,              // -25
    &FigurineKind,          // -26
    &GiantKind,             // -27
    &MetalWithClasses,      // -28
    &IounStoneCount,        // -29
    &Instrument,            // -30
    &JewelFacets,           // -31
    &MaterialWithClass,     // -32
    &MindReadingRange,      // -33
    &RecallLevel,           // -34
    &FlatBonusToFour,       // -35
    &TokenShape,            // -36
    &ArrowsByRowRoll,       // -37
    &BoltsPlusTwo,          // -38
    &BonusWithDoses,        // -39
    &TrapKind,              // -40
    &MinorPower,            // -41
    &HalvedCharges,         // -42
    &NoCharges,             // -43
    &TypeOneOrTwo,          // -44
    &CallingLevel,          // -45
    &BeadsOfForce,          // -46
    &CountInParenthesis,    // -47
    &DustOfIllusion,        // -48
    &DustOfTracelessness,   // -49
    &GolemMaterial,         // -50
    &GlueByTheOunce,        // -51
    &UsesPerDay,            // -52
    &ArrowsPlusFour,        // -53
    &FlatBonusToFive,       // -54
    &BoltsPlusOne,          // -55
    &BoltsPlusThree,        // -56
    &BulletsOrImpact,       // -57
    &SmallFlatBonusToFour,  // -58
    &JavelinsOrHoming,      // -59
    &BladeSize,             // -60
    &BonusToFour,           // -61
    &BonusToFive,           // -62
    &BonusInTwoRolls,       // -63
};

void RunRefinement(int n) { Refinements[static_cast<std::size_t>(n)]->Run(); }

double RefinementExpectedValue(int n, int lowRoll, int highRoll) {
  return Refinements[static_cast<std::size_t>(n)]->ExpectedValue(lowRoll, highRoll);
}

}  // namespace quorvane::generation
