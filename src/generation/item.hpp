#pragma once
// One item's line and value.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "generation/dice.hpp"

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

// An item as FinishItem leaves it, handed by value to whoever listens.
struct FinishedItem {
  std::string_view Text;  // ItemLine, without the value column
  double ValueGp = 0;     // after the modifier, in gold pieces
  int Category = 0;       // 1 to 8
  int Table = 0;          // 1 to 21
  int Row = 0;            // 1 to 50
  // Every die the item drew, in order, while the dice record (RecordRolls).
  std::span<const RollRecord> Rolls;
};

// Told of every item after FinishItem has counted it and written its line (the
// batch formats listen here).
class ItemListener {
 public:
  virtual void ItemFinished(const FinishedItem& item) = 0;

 protected:
  ~ItemListener() = default;
};
void SetItemListener(ItemListener* listener);

// The item, the draw, the dice script and the listener back to their start (tests).
void ResetGeneration();

}  // namespace quorvane::generation
