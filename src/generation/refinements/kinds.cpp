// Codes -23 to -36: bonuses, kinds and counts.

#include "generation/refinements/handlers.hpp"
#include "generation/refinements/rules.hpp"

namespace quorvane::generation::refinements {
namespace {

// A roll here settles a bonus, kind, power, range or level from a table, or else a number of
// stones or facets. Each table line gives its highest roll, its text and its value, and the rule
// above the refinement adds the die and any opening text. The refinements at the end bind each
// rule at compile time, so a change to a line reaches both the rolled item and its mean. In this
// first table bonus n is worth n x 100, and the spans give a mean of 220.
constexpr Outcome CostlyBonuses[] = {
    {35,  " +1", 100},
    {65,  " +2", 200},
    {85,  " +3", 300},
    {95,  " +4", 400},
    {100, " +5", 500},
};
constexpr Pick CostlyBonusRule{"", Percent.For(RollFor::Bonus), CostlyBonuses};

// Half the rolls are worth 50 and the other half 100, whichever sense is named, so the mean is 75.
constexpr Outcome Senses[] = {
    {50,  "",                    50 },
    {75,  " With Clairaudience", 100},
    {90,  " With ESP",           100},
    {100, " With Telepathy",     100},
};
constexpr Pick SenseRule{"", Percent.For(RollFor::Power), Senses};

// An item that is not reversed is worth half as much: its power without the reversal.
constexpr Outcome Reversals[] = {
    {75,  "",            250},
    {100, " (Reversed)", 500},
};
constexpr Pick ReversedRule{"", Percent.For(RollFor::Kind), Reversals};

// The values do not rise with the roll: 85 is an Onyx Dog at 100 and 86 an owl at 70. The mean is
// 96.
constexpr Outcome Figurines[] = {
    {15,  ", Ebony Fly",           40 },
    {30,  ", Golden Lions (Pair)", 100},
    {40,  ", Ivory Goats (Trio)",  120},
    {55,  ", Marble Elephant",     150},
    {65,  ", Obsidian Steed",      100},
    {85,  ", Onyx Dog",            100},
    {100, ", Serpentine Owl",      70 },
};
constexpr Pick FigurineRule{"Figurine of Wonderous Power", Percent.For(RollFor::Kind), Figurines};

// These texts close a parenthesis that they do not open, so the opening one has to be on the item
// line already.
constexpr Outcome Giants[] = {
    {30,  "Hill)",  25},
    {50,  "Stone)", 25},
    {70,  "Frost)", 25},
    {85,  "Fire)",  25},
    {95,  "Cloud)", 25},
    {100, "Storm)", 25},
};
constexpr Pick GiantRule{"", Percent.For(RollFor::Kind), Giants};

// The spans shrink as the value grows: 75 rolls at 150, 15 at 300 and 10 at 450 give a mean of
// 202.5.
constexpr Outcome Metals[] = {
    {40,  "Silver (Any)",  150},
    {75,  "Brass (C,F,T)", 150},
    {90,  "Bronze (C,F)",  300},
    {100, "Iron (F)",      450},
};
constexpr Pick MetalRule{"", Percent.For(RollFor::Kind), Metals};

// Each stone adds 50, so 7 stones are worth 350 and the mean of 5.5 gives 275.
constexpr Counted IounStoneRule{"", Between(1, 10).For(RollFor::Count), " Ioun Stones", 50};

// Values climb by 50 a line while the spans fall from 5 faces to 1, so the mean is 157.5, well
// below the middle value of 200.
constexpr Outcome Instruments[] = {
    {5,  ", Fochlucan Bandore",    50 },
    {9,  ", Mac-Fuirmidh Cittern", 100},
    {12, ", Doss Lute",            150},
    {15, ", Canaith Mandolin",     200},
    {17, ", Cli Lyre",             250},
    {19, ", Anstruth Harp",        300},
    {20, ", Ollamh Harp",          350},
};
constexpr Pick InstrumentRule{"", D20.For(RollFor::Kind), Instruments};

// The d100 is the count itself and not a way into a table: a roll of 37 means 37 facets, worth
// 370.
constexpr Counted FacetRule{"Jewel of Flawlessness ", Percent.For(RollFor::Count), " Facets", 10};

// A d20 sets only the material, as the value is 300 throughout. Flesh takes 6 to 17, which is 12
// faces of the 20.
constexpr Outcome Materials[] = {
    {5,  " Clay (C)",  300},
    {17, " Flesh (M)", 300},
    {18, " Iron (M)",  300},
    {20, " Stone (M)", 300},
};
constexpr Pick MaterialRule{"", D20.For(RollFor::Kind), Materials};

constexpr Outcome Ranges[] = {
    {75,  " 30' Range",              100},
    {95,  " 30' Range with Empathy", 150},
    {98,  " 60' Range",              200},
    {100, " 90' Range",              300},
};
constexpr Pick RangeRule{"", Percent.For(RollFor::Range), Ranges};

// Level n is worth n x 20, and a roll of 100 leaves that pattern with two spells at 200. The
// rule's opening " Level " goes before this text too, so that line reads " Level 2 Spells, Level
// (1-6)".
constexpr Outcome Levels[] = {
    {25,  "1",                     20 },
    {45,  "2",                     40 },
    {60,  "3",                     60 },
    {75,  "4",                     80 },
    {85,  "5",                     100},
    {92,  "6",                     120},
    {96,  "7",                     140},
    {98,  "8",                     160},
    {99,  "9",                     180},
    {100, "2 Spells, Level (1-6)", 200},
};
constexpr Pick LevelRule{" Level ", Percent.For(RollFor::Level), Levels};

// Unlike CostlyBonuses, the bonus does not change the value here.
constexpr Outcome FlatBonuses[] = {
    {40,  " +1", 125},
    {70,  " +2", 125},
    {90,  " +3", 125},
    {100, " +4", 125},
};
constexpr Pick FlatBonusRule{"", Percent.For(RollFor::Bonus), FlatBonuses};

// The last span is short, 95 to 100, so the dearest shape comes up 6 times in 100, and the mean is
// 42.
constexpr Outcome Shapes[] = {
    {24,  " Anchor",    20},
    {39,  " Bird",      30},
    {54,  " Fan",       40},
    {69,  " Swan Boat", 50},
    {94,  " Tree",      60},
    {100, " Whip",      70},
};
constexpr Pick ShapeRule{"", Percent.For(RollFor::Kind), Shapes};

}  // namespace

constinit const Refinement CostlyBonusToFive = PickRefinement<CostlyBonusRule>();
constinit const Refinement AddedSense = PickRefinement<SenseRule>();
constinit const Refinement Reversed = PickRefinement<ReversedRule>();
constinit const Refinement FigurineKind = PickRefinement<FigurineRule>();
constinit const Refinement GiantKind = PickRefinement<GiantRule>();
constinit const Refinement MetalWithClasses = PickRefinement<MetalRule>();
constinit const Refinement IounStoneCount = CountedRefinement<IounStoneRule>();
constinit const Refinement Instrument = PickRefinement<InstrumentRule>();
constinit const Refinement JewelFacets = CountedRefinement<FacetRule>();
constinit const Refinement MaterialWithClass = PickRefinement<MaterialRule>();
constinit const Refinement MindReadingRange = PickRefinement<RangeRule>();
constinit const Refinement RecallLevel = PickRefinement<LevelRule>();
constinit const Refinement FlatBonusToFour = PickRefinement<FlatBonusRule>();
constinit const Refinement TokenShape = PickRefinement<ShapeRule>();

}  // namespace quorvane::generation::refinements
