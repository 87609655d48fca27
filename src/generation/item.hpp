#pragma once
// One item's line and value.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "generation/dice.hpp"

namespace quorvane::generation {

inline constexpr std::size_t ItemLineLength = 80;

// The text of an item line: at most 80 characters, kept in place, so that the
// appends of an item are plain copies. It reads like a string; a longer text
// is cut at 80 characters, as every append to the line is.
class ItemText {
 public:
  ItemText() = default;
  ItemText& operator=(std::string_view text) {
    size_ = 0;
    Append(text);
    return *this;
  }
  // Appends text, keeping the first 80 characters of the result.
  void Append(std::string_view text) {
    const std::size_t taken = std::min(text.size(), ItemLineLength - size_);
    // An empty view may have no characters at all to copy from.
    if (taken != 0) std::memcpy(chars_ + size_, text.data(), taken);
    size_ += taken;
  }
  // Whole-piece copies: the first length characters of text, from which 80
  // (Assign) or Slack (Append) characters may be read; the pieces may reach past
  // the 80 characters into room kept for them.
  static constexpr std::size_t Slack = 32;
  void AssignStart(const char* text, std::size_t length) {
    std::memcpy(chars_, text, ItemLineLength);
    size_ = std::min(length, ItemLineLength);
  }
  template <std::size_t N>
  void AppendStart(const char (&text)[N], std::size_t length) {
    static_assert(N <= Slack);
    std::memcpy(chars_ + size_, text, N);
    size_ += std::min(length, ItemLineLength - size_);
  }
  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return chars_; }
  std::string substr(std::size_t from, std::size_t count = std::string::npos) const {
    return std::string(std::string_view(*this).substr(from, count));
  }
  operator std::string_view() const { return {chars_, size_}; }
  operator std::string() const { return std::string(chars_, size_); }

  friend bool operator==(const ItemText& text, std::string_view other) { return std::string_view(text) == other; }
  friend std::string operator+(const ItemText& text, std::string_view more) { return std::string(text).append(more); }
  friend std::ostream& operator<<(std::ostream& out, const ItemText& text);

 private:
  char chars_[ItemLineLength + Slack] = {};
  std::size_t size_ = 0;
};

extern ItemText ItemLine;     // at most 80 characters
extern double ItemValue;      // hundreds of gold pieces
extern std::int16_t Charges;  // 0: no charges text

// Appends text to ItemLine, keeping the first 80 characters of the result.
inline void AppendToItemLine(std::string_view text) { ItemLine.Append(text); }
// The table's prefix, and the charges of rods, staves and wands.
void AddNamePrefix();
// Name, refinement, charges text and modifier; counts the item, hands it to
// the run's output and empties ItemLine.
void FinishItem();

// An item as FinishItem leaves it, handed by value to the run's output.
struct FinishedItem {
  std::string_view Text;  // ItemLine, without the value column
  double ValueGp = 0;     // after the modifier, in gold pieces
  int Category = 0;       // 1 to 8
  int Table = 0;          // 1 to 21
  int Row = 0;            // 1 to 50
  // Every die the item drew, in order, while the dice record (RecordRolls).
  std::span<const RollRecord> Rolls;
  // Set only by a report with the hoard tools: the alike items a grouped line
  // stands for (--group; 0 otherwise) and its share from 1 (--split; 0 otherwise).
  std::int64_t Quantity = 0;
  int Share = 0;
};

// Where FinishItem hands every item: the run's format.
class ItemOutput {
 public:
  virtual void Item(const FinishedItem& item) = 0;
  // The item of a kept row of the run's plan, counted already. An output that
  // writes such a row's item as the same bytes every time may copy them here
  // and return true, sparing the item's hand-over; false: the item goes to Item.
  virtual bool KeptItem(int table, int row) {
    static_cast<void>(table);
    static_cast<void>(row);
    return false;
  }
  // The same while the dice keep their record (--explain), with the draws that
  // made the item: a kept row's item is its bytes and then its draws.
  virtual bool KeptItemWithRolls(int table, int row, std::span<const RollRecord> rolls) {
    static_cast<void>(table);
    static_cast<void>(row);
    static_cast<void>(rolls);
    return false;
  }

 protected:
  ~ItemOutput() = default;
};
// The output of the run in progress; none outside a run (items are only counted).
void SetItemOutput(ItemOutput* output);

// What a row's item is, found by taking its steps with dry dice (the run plan
// keeps it): the text after the prefix and the name, and, when the steps drew
// no die (no code and no charges), the finished item, which every item of the
// row then is. Changes no state.
struct RowTrial {
  ItemText Named;
  std::size_t PrefixLength = 0;
  bool Drawless = false;
  ItemText Finished;
  double Value = 0;  // after the modifier, hundreds of gold pieces
};
RowTrial TryRowSteps(int table, int row);

// The item, the draw, the dice script and the output back to their start (tests).
void ResetGeneration();

}  // namespace quorvane::generation
