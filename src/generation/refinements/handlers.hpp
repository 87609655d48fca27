#pragma once
// The handlers of every refinement code, by group; the dispatch table lists them by code.

#include "generation/refinements/refinements.hpp"

namespace quorvane::generation::refinements {

// Codes -1 to -6: control and giant strength (control.cpp).
extern const Refinement HumanControl, AnimalControl, DragonControl, GiantControl, GiantStrength, UndeadControl;

// Code -7 (spell_scroll.cpp).
extern const Refinement SpellScroll;

// Codes -8 to -22: powers, bonuses and sizes (powers.cpp).
extern const Refinement ShapeChangerKind, ElementalCommand, WishCount, Protection, TelekinesisLimit, ThreeWishes,
    Wizardry, BonusOfAnyKind, ValuedByCharges, BagCapacity, NumberToTen, ArmourClass, TypeToThree, PersonCount,
    ChargesInText;

// Codes -23 to -36: bonuses, kinds and counts (kinds.cpp).
extern const Refinement CostlyBonusToFive, AddedSense, Reversed, FigurineKind, GiantKind, MetalWithClasses,
    IounStoneCount, Instrument, JewelFacets, MaterialWithClass, MindReadingRange, RecallLevel, FlatBonusToFour,
    TokenShape;

// Codes -37 to -50: counted items and kinds (counted.cpp).
extern const Refinement ArrowsByRowRoll, BoltsPlusTwo, BonusWithDoses, TrapKind, MinorPower, HalvedCharges, NoCharges,
    TypeOneOrTwo, CallingLevel, BeadsOfForce, CountInParenthesis, DustOfIllusion, DustOfTracelessness, GolemMaterial;

// Codes -51 to -63: missiles and bonuses (missiles.cpp).
extern const Refinement GlueByTheOunce, UsesPerDay, ArrowsPlusFour, FlatBonusToFive, BoltsPlusOne, BoltsPlusThree,
    BulletsOrImpact, SmallFlatBonusToFour, JavelinsOrHoming, BladeSize, BonusToFour, BonusToFive, BonusInTwoRolls;

}  // namespace quorvane::generation::refinements
