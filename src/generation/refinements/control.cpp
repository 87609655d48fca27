// Codes -1 to -6: potions of control and of giant strength, by a d20 (d10 for undead).

#include "generation/refinements/handlers.hpp"
#include "generation/refinements/rules.hpp"

namespace quorvane::generation::refinements {
namespace {

// Each table here is paired with a die and an opening text, and each pair becomes a refinement
// that other files can refer to. When one runs, a single roll finds a line, and that line gives
// the text and the value. The number that opens a line is the highest roll it takes, so its span
// starts just after the line before: here 3 to 5 is Elves/Half-Elves and 6 alone is Gnomes. The
// lines must therefore rise and end at the die's highest face.
constexpr Outcome HumanKinds[] = {
    {2,  "(Dwarves)",                             9.0},
    {5,  "(Elves/Half-Elves)",                    9.0},
    {6,  "(Gnomes)",                              9.0},
    {8,  "(Halflings)",                           9.0},
    {10, "(Half-Orcs)",                           9.0},
    {16, "(Humans)",                              9.0},
    {19, "(Humanoids(Gnolls,Orcs,Goblins,Etc.))", 9.0},
    {20, "(Elves, Half-Elves, and Humans)",       9.0},
};
constexpr Pick HumanRule{"Human Control ", D20.For(RollFor::Kind), HumanKinds};

constexpr Outcome AnimalKinds[] = {
    {4,  "(Mammal/Marsupial)",       4.0},
    {8,  "(Avian)",                  4.0},
    {12, "(Reptile/Amphibian)",      4.0},
    {15, "(Fish)",                   4.0},
    {17, "(Mammal/Marsupial/Avian)", 4.0},
    {19, "(Reptile/Amphibian/Fish)", 4.0},
    {20, "(All Animals)",            4.0},
};
constexpr Pick AnimalRule{"Animal Control ", D20.For(RollFor::Kind), AnimalKinds};

// The two halves of the die price the same five steps, 50 to 90, but with different spans.
// Weighted by span, the lines add up to 1410 over 20 faces, a mean of 70.5.
constexpr Outcome DragonKinds[] = {
    {2,  "(White)",  50.0},
    {4,  "(Black)",  60.0},
    {7,  "(Green)",  70.0},
    {9,  "(Blue)",   80.0},
    {10, "(Red)",    90.0},
    {12, "(Brass)",  50.0},
    {14, "(Copper)", 60.0},
    {15, "(Bronze)", 70.0},
    {16, "(Silver)", 80.0},
    {17, "(Gold)",   90.0},
    {19, "(Evil)",   90.0},
    {20, "(Good)",   90.0},
};
constexpr Pick DragonRule{"Dragon Control ", D20.For(RollFor::Kind), DragonKinds};

constexpr Outcome ControlledGiants[] = {
    {5,  "(Hill Giant)",  10.0},
    {9,  "(Stone Giant)", 20.0},
    {13, "(Frost Giant)", 30.0},
    {17, "(Fire Giant)",  40.0},
    {19, "(Cloud Giant)", 50.0},
    {20, "(Storm Giant)", 14.0}, // below the cloud giant's, as the table has it
};
constexpr Pick GiantControlRule{"Giant Control ", D20.For(RollFor::Kind), ControlledGiants};

// The spans differ from those of ControlledGiants, so the two tables cannot share lines: a 6 is a
// hill giant here and a stone giant there.
constexpr Outcome StrengthGiants[] = {
    {6,  "(Hill Giant)",  9.0 },
    {10, "(Stone Giant)", 10.0},
    {14, "(Frost Giant)", 11.0},
    {17, "(Fire Giant)",  12.0},
    {19, "(Cloud Giant)", 13.0},
    {20, "(Storm Giant)", 14.0},
};
constexpr Pick GiantStrengthRule{"Giant Strength ", D20.For(RollFor::Kind), StrengthGiants};

constexpr Outcome UndeadKinds[] = {
    {1,  "Ghasts",    25.0},
    {2,  "Ghosts",    25.0},
    {3,  "Ghouls",    25.0},
    {4,  "Shadows",   25.0},
    {5,  "Skeletons", 25.0},
    {6,  "Spectres",  25.0},
    {7,  "Wights",    25.0},
    {8,  "Wraiths",   25.0},
    {9,  "Vampires",  25.0},
    {10, "Zombies",   25.0},
};
// The die must stay a d10 while the table ends at 10, since a higher roll would find no line.
constexpr Pick UndeadRule{"Undead Control ", D10.For(RollFor::Kind), UndeadKinds};

}  // namespace

// A const at namespace scope is private to its file by default. The extern declarations in
// handlers.hpp give these names external linkage, so that include must stay.
constinit const Refinement HumanControl = PickRefinement<HumanRule>();
constinit const Refinement AnimalControl = PickRefinement<AnimalRule>();
constinit const Refinement DragonControl = PickRefinement<DragonRule>();
constinit const Refinement GiantControl = PickRefinement<GiantControlRule>();
constinit const Refinement GiantStrength = PickRefinement<GiantStrengthRule>();
constinit const Refinement UndeadControl = PickRefinement<UndeadRule>();

}  // namespace quorvane::generation::refinements
