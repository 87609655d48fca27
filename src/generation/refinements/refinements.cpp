/*
 * Maps a refinement code to the handler that finishes an item and to a short description. A table
 * row's code -n becomes the positive index n, so code -7 is looked up as 7 and reaches
 * SpellScroll. Position alone ties a code to its handler: the numbers beside the entries are not
 * checked, and an entry inserted in the middle would shift those after it. Because the table is
 * constinit, it is ready before any dynamic initialization runs. The lookups index it directly, so
 * callers must keep n in range.
 */
#include "generation/refinements/refinements.hpp"

#include "generation/refinements/handlers.hpp"

namespace quorvane::generation {

using namespace refinements;

// By code: entry n handles code -n; its words say what the code makes, for the odds.
// clang-format off
constinit const std::array<RefinementEntry, RefinementCodeCount + 1> Refinements{{
    {nullptr,                ""},
    {&HumanControl,          "human control, by kind"},                 // -1
    {&AnimalControl,         "animal control, by kind"},                // -2
    {&DragonControl,         "dragon control, by colour"},              // -3
    {&GiantControl,          "giant control, by giant"},                // -4
    {&GiantStrength,         "giant strength, by giant"},               // -5
    {&UndeadControl,         "undead control, by kind"},                // -6
    {&SpellScroll,           "scroll of spells"},                       // -7
    {&ShapeChangerKind,      "shape-changer kind"},                     // -8
    {&ElementalCommand,      "elemental command, by element"},          // -9
    {&WishCount,             "number of wishes"},                       // -10
    {&Protection,            "protection bonus"},                       // -11
    {&TelekinesisLimit,      "telekinesis limit"},                      // -12
    {&ThreeWishes,           "three wishes, limited or full"},          // -13
    {&Wizardry,              "wizardry, doubled spell levels"},         // -14
    {&BonusOfAnyKind,        "bonus +1 to +5 (any)"},                   // -15
    {&ValuedByCharges,       "charges, valued by them"},                // -16
    {&BagCapacity,           "bag of holding, by capacity"},            // -17
    {&NumberToTen,           "number, 1 to 10"},                        // -18
    {&ArmourClass,           "armour class"},                           // -19
    {&TypeToThree,           "type 1 to 3"},                            // -20
    {&PersonCount,           "persons carried"},                        // -21
    {&ChargesInText,         "charges in the text"},                    // -22
    {&CostlyBonusToFive,     "bonus +1 to +5"},                         // -23
    {&AddedSense,            "added sense"},                            // -24
    {&Reversed,              "possibly reversed"},                      // -25
    {&FigurineKind,          "figurine kind"},                          // -26
    {&GiantKind,             "giant kind"},                             // -27
    {&MetalWithClasses,      "metal, with classes"},                    // -28
    {&IounStoneCount,        "number of ioun stones"},                  // -29
    {&Instrument,            "bards' instrument"},                      // -30
    {&JewelFacets,           "number of facets"},                       // -31
    {&MaterialWithClass,     "golem material, with class"},             // -32
    {&MindReadingRange,      "mind-reading range"},                     // -33
    {&RecallLevel,           "recall level"},                           // -34
    {&FlatBonusToFour,       "bonus +1 to +4, one price"},              // -35
    {&TokenShape,            "token shape"},                            // -36
    {&ArrowsByRowRoll,       "arrows +1 to +3 by the row roll, a count"},  // -37
    {&BoltsPlusTwo,          "bolts +2, a count"},                      // -38
    {&BonusWithDoses,        "bonus and doses"},                        // -39
    {&TrapKind,              "trap kind"},                              // -40
    {&MinorPower,            "minor power"},                            // -41
    {&HalvedCharges,         "halved charges"},                         // -42
    {&NoCharges,             "no charges"},                             // -43
    {&TypeOneOrTwo,          "type 1 or 2"},                            // -44
    {&CallingLevel,          "calling level"},                          // -45
    {&BeadsOfForce,          "beads of force, a count"},                // -46
    {&CountInParenthesis,    "a count, in parentheses"},                // -47
    {&DustOfIllusion,        "dust of illusion, pinches"},              // -48
    {&DustOfTracelessness,   "dust of tracelessness, pinches"},         // -49
    {&GolemMaterial,         "golem material"},                         // -50
    {&GlueByTheOunce,        "glue by the ounce"},                      // -51
    {&UsesPerDay,            "uses per day"},                           // -52
    {&ArrowsPlusFour,        "arrows +4, a count"},                     // -53
    {&FlatBonusToFive,       "bonus +1 to +5, one price"},              // -54
    {&BoltsPlusOne,          "bolts +1, a count"},                      // -55
    {&BoltsPlusThree,        "bolts +3, a count"},                      // -56
    {&BulletsOrImpact,       "bullets, or of impact, by the row roll"},  // -57
    {&SmallFlatBonusToFour,  "bonus +1 to +4, small price"},            // -58
    {&JavelinsOrHoming,      "javelins, or of homing, by the row roll"},  // -59
    {&BladeSize,             "blade size and bonus"},                   // -60
    {&BonusToFour,           "bonus +1 to +4"},                         // -61
    {&BonusToFive,           "bonus +1 to +5"},                         // -62
    {&BonusInTwoRolls,       "bonus in two rolls"},                     // -63
}};
// clang-format on

void RunRefinement(int n) { Refinements[static_cast<std::size_t>(n)].Handler->Run(); }

// Asks the handler for a mean instead of running it, so n must be 1 to 63: entry 0 has no handler
// to call. The result is in hundreds of gold pieces, like the base value. For code -7 and row
// rolls 11 to 16, the scroll holds one spell of level 1 to 6 priced at the level cubed, so the
// mean is (1 + 8 + 27 + 64 + 125 + 216) / 6 = 73.5.
double RefinementExpectedValue(int n, int lowRoll, int highRoll) {
  // The range goes through unchanged, and each handler treats it in its own way. One built on
  // MeanOverRowRolls cuts it to 1..100, so 95..120 averages 95 to 100, and gives 0 when nothing is
  // left. One built from a Pick or Counted rule ignores it and gives the same mean for every
  // range.
  return Refinements[static_cast<std::size_t>(n)].Handler->ExpectedValue(lowRoll, highRoll);
}

// Needs no handler, so 0 is a valid n here and gives the empty text. The view points at a string
// literal in the table, so it stays valid for the whole program and the caller may keep it without
// copying.
std::string_view RefinementDescription(int n) { return Refinements[static_cast<std::size_t>(n)].Description; }

}  // namespace quorvane::generation
