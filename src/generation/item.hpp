#pragma once
// One item's line and value.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::generation {

inline constexpr std::size_t ItemLineLength = 80;

extern std::string ItemLine;  // at most 80 characters
extern double ItemValue;      // hundreds of gold pieces
extern std::int16_t Charges;  // 0: no charges text

// Appends text to ItemLine, keeping the first 80 characters of the result.
void AppendToItemLine(std::string_view text);
// The table's prefix, and the charges of rods, staves and wands.
void AddNamePrefix();
// Name, refinement, charges text and modifier; writes the line to OutFile,
// counts the item and empties ItemLine.
void FinishItem();

// Called by FinishItem after an item is counted, before ItemLine is emptied
// (the JSON report listens here).
using ItemListener = void (*)();
void SetItemListener(ItemListener listener);

// The item, the draw, the dice script and the listener back to their start (tests).
void ResetGeneration();

}  // namespace quorvane::generation
