#include "generation/item.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <ostream>

#include "common/run_state.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/writing.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/refinements/refinements.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::generation {

ItemText ItemLine;
double ItemValue = 0;
std::int16_t Charges = 0;

namespace {

ItemListener* Listener = nullptr;

// What AddNamePrefix does for a table's rows from FirstRow on: the text it
// appends and, for rods, staves and wands, the charges MostCharges - Roll(Die).
struct NamePrefix {
  int Table;
  int FirstRow;
  std::string_view Text;
  std::int16_t MostCharges = 0;
  std::int32_t Die = 0;  // 0: no charges
};

// The first line stands for every table not listed.
// clang-format off
constexpr std::array<NamePrefix, 12> NamePrefixes = {{
    {0,  1,  ""},
    {1,  1,  "Potion of "},
    {3,  1,  "Scroll of "},
    {4,  1,  "Scroll of Protection-"},
    {5,  1,  "Ring of "},
    {6,  1,  "Ring of "},
    {7,  1,  "Rod of ",               50,  10},
    {7,  13, "Staff ",                25,  6},
    {8,  1,  "",                      100, 20},
    {8,  3,  "Wand of ",              100, 20},
    {18, 1,  "Sword"},
    {19, 1,  "Sword"},
}};
// clang-format on

// The prefixes again, each in a piece of fixed size for AddNamePrefix to copy whole.
using PrefixPiece = char[24];
struct PrefixPieces {
  PrefixPiece Pieces[NamePrefixes.size()];
};
constexpr PrefixPieces PaddedPrefixes = [] {
  PrefixPieces padded{};
  for (std::size_t i = 0; i < NamePrefixes.size(); ++i) {
    static_assert(sizeof(PrefixPiece) <= ItemText::Slack);
    for (std::size_t c = 0; c < NamePrefixes[i].Text.size(); ++c) padded.Pieces[i][c] = NamePrefixes[i].Text[c];
  }
  return padded;
}();

// The mark that AddNamePrefix leaves on an item line that holds its prefix alone.
constexpr std::uint8_t PrefixMark(std::uint8_t line) { return static_cast<std::uint8_t>(line + 1); }

// True when ItemLine holds the prefix of its line of NamePrefixes and nothing else.
bool HoldsPrefixAlone(std::uint8_t line) {
  return ItemLine.MarkLeft() == PrefixMark(line) || std::string_view(ItemLine) == NamePrefixes[line].Text;
}

// The index of the last line for the row's table whose first row it has reached.
constexpr std::uint8_t NamePrefixOf(int table, int row) {
  std::uint8_t found = 0;
  for (std::uint8_t i = 1; i < NamePrefixes.size(); ++i) {
    if (NamePrefixes[i].Table == table && NamePrefixes[i].FirstRow <= row) found = i;
  }
  return found;
}

// The same for every table and row, looked up by AddNamePrefix.
constexpr auto NamePrefixByRow = [] {
  std::array<std::array<std::uint8_t, tables::MaxRows + 1>, tables::TableCount + 1> lines{};
  for (int t = 0; t <= tables::TableCount; ++t) {
    for (int r = 0; r <= tables::MaxRows; ++r)
      lines[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)] = NamePrefixOf(t, r);
  }
  return lines;
}();

// Room for a written line: the item text, "Gp. Value: " behind blanks, the
// value, and what the whole pieces below may write past the end.
constexpr std::size_t LineRoom = ItemLineLength + 64 + 11 + common::MaxRoundedLength + 16;

// Writes the item text and, with PrintValue, its value column at out (which
// has LineRoom); returns the length. "Gp. Value: " is right-justified in a
// field of 69 minus the text's length, so it ends in column 69 unless the text
// reaches past column 58 and then follows it directly; the value takes 7
// columns. Text and blanks are written in whole pieces, past what is kept.
std::size_t ComposeLine(char* out, const ItemText& text, double value) {
  static constexpr char Blanks[65] = "                                                                ";
  static constexpr std::string_view Label = "Gp. Value: ";
  std::memcpy(out, text.data(), ItemLineLength);
  char* end = out + text.size();
  if (common::PrintValue) {
    const int blanks = 69 - static_cast<int>(text.size()) - static_cast<int>(Label.size());
    std::memcpy(end, Blanks, 64);
    end += std::max(blanks, 0);
    std::memcpy(end, Label.data(), Label.size());
    end = common::WriteRoundedField(end + Label.size(), value * 100, 7);
  }
  return static_cast<std::size_t>(end - out);
}

// The line made in a buffer of its own first, for a stream without a buffer. Apart
// from WriteLine, so that the item's every-time path has no array on its stack and
// so no stack-protector check (the package is built with -fstack-protector-strong).
template <typename Compose>
[[gnu::noinline]] void WriteLineThroughCopy(Compose compose) {
  char line[LineRoom];
  common::OutFile->Write(std::string_view(line, compose(line)));
  common::OutFile->WriteLineEnd();
}

// Writes a line and its line end to OutFile; straight into its buffer when it has one.
template <typename Compose>
void WriteLine(std::size_t room, Compose compose) {
  if (common::OutFile->Discards()) return;
  if (common::BufferedSink* out = common::OutFile->Buffered()) {
    char* at = out->Room(room + 1);
    const std::size_t length = compose(at);
    at[length] = common::BufferedSink::LineEnd;
    out->Advance(length + 1);
  } else {
    WriteLineThroughCopy(compose);
  }
}

// The run-time error of a row whose value does not fit, naming the row. Apart from
// CompleteItem, as AppendCharges is: its strings would put a stack-protector check
// on every item.
[[noreturn, gnu::noinline]] void RaiseUnfitValue() {
  common::RaiseRuntimeError(common::InvalidRealError, tables::DataFileName + " table " + std::to_string(TableNo) +
                                                          " row " + std::to_string(RowNo));
}

// What does not change from one item of a row to the next, kept beside the
// routines and made by them: the row's name prefix, its refinement code, its
// text (prefix and name), and for a row without a refinement code or charges
// the whole written line (the text, then the value column) and the modified
// value. Made again when the tables (TablesEdition), the modifier or the
// value switch have changed since.
constexpr std::size_t KeptLineRoom = 104;  // longer lines are made anew each time

struct alignas(64) RowFacts {
  std::uint32_t Made = 0;   // the Generation it was made in; 0: never
  std::uint8_t Prefix = 0;  // its line of NamePrefixes
  std::uint8_t TextLength = 0;
  std::uint8_t LineLength = 0;  // 0: no line kept
  bool Fits = false;            // the value rounds to a 32-bit whole number
  std::int8_t Code = 0;         // the refinement code, 0 for none
  double Value = 0;
  char Line[KeptLineRoom] = {};  // the text, and the value column when LineLength is not 0
};
static_assert(sizeof(RowFacts) == 128);

struct FactsKey {
  std::uint32_t Edition = 0;
  double Modifier = 0;
  bool PrintValue = false;
  bool operator==(const FactsKey&) const = default;
};

FactsKey KeptFor;
std::uint32_t Generation = 0;
std::array<std::array<RowFacts, tables::MaxRows + 1>, tables::TableCount + 1> KeptFacts;

void MakeFacts(RowFacts& facts, int table, int row) {
  const tables::ItemRow& itemRow = tables::ItemTables[static_cast<std::size_t>(table)][static_cast<std::size_t>(row)];
  facts.Prefix = NamePrefixByRow[static_cast<std::size_t>(table)][static_cast<std::size_t>(row)];
  const NamePrefix& prefix = NamePrefixes[facts.Prefix];
  ItemText text;
  text = prefix.Text;
  text.Append(itemRow.Name);
  facts.TextLength = static_cast<std::uint8_t>(text.size());
  std::fill(std::copy(text.data(), text.data() + text.size(), facts.Line), facts.Line + KeptLineRoom, '\0');
  facts.LineLength = 0;
  facts.Fits = common::FitsWhole32(common::RoundHalfAway(itemRow.Value), common::WholeRange::Full);
  facts.Code = static_cast<std::int8_t>(tables::RefinementCodeOf(itemRow));
  if (facts.Fits && facts.Code == 0 && prefix.Die == 0) {
    facts.Value = itemRow.Value;
    facts.Value *= common::ValueModifier;
    char line[LineRoom];
    const std::size_t length = ComposeLine(line, text, facts.Value);
    if (length > 0 && length <= KeptLineRoom) {
      std::fill(std::copy(line, line + length, facts.Line), facts.Line + KeptLineRoom, '\0');
      facts.LineLength = static_cast<std::uint8_t>(length);
    }
  }
  facts.Made = Generation;
}

const RowFacts& FactsOf(int table, int row) {
  const FactsKey key{tables::TablesEdition, common::ValueModifier, common::PrintValue};
  if (!(key == KeptFor) || Generation == 0) [[unlikely]] {
    KeptFor = key;
    ++Generation;
  }
  RowFacts& facts = KeptFacts[static_cast<std::size_t>(table)][static_cast<std::size_t>(row)];
  if (facts.Made != Generation) [[unlikely]]
    MakeFacts(facts, table, row);
  return facts;
}

// Steps 1 to 5 of an item in full: name, refinement, charges and modifier; the
// row's code and its range test are taken from its facts.
// "  N Charges". Apart from CompleteItem, so that the item's every-time path has no
// array on its stack and so no stack-protector check (the package is built with
// -fstack-protector-strong).
[[gnu::noinline]] void AppendCharges() {
  char text[24] = "  ";
  char* end = std::to_chars(text + 2, text + sizeof text, Charges).ptr;
  end = std::copy_n(" Charges", 8, end);
  AppendToItemLine(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void CompleteItem(const RowFacts& facts) {
  const tables::ItemRow& row = tables::ItemTables[TableNo][RowNo];
  if (HoldsPrefixAlone(facts.Prefix)) {
    ItemLine.AssignStart(facts.Line, facts.TextLength);  // the same text, copied whole
  } else {
    AppendToItemLine(row.Name);
  }
  if (!facts.Fits) RaiseUnfitValue();
  if (facts.Code != 0) {
    RunRefinement(-facts.Code);
  } else {
    ItemValue = row.Value;
  }
  if (Charges != 0) AppendCharges();
  ItemValue *= common::ValueModifier;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ItemText& text) { return out << std::string_view(text); }

void SetItemListener(ItemListener* listener) { Listener = listener; }

void ResetGeneration() {
  ItemLine.clear();
  ItemValue = 0;
  Charges = 0;
  LastRoll = 0;
  TableNo = 0;
  RowNo = 0;
  ClearScript();
  RecordRolls(nullptr);
  Listener = nullptr;
}

void AddNamePrefix() {
  // FinishItem reads the row's kept facts next: start fetching them now.
  const char* facts = reinterpret_cast<const char*>(&KeptFacts[TableNo][RowNo]);
  __builtin_prefetch(facts);
  __builtin_prefetch(facts + 64);
  const std::uint8_t line = NamePrefixByRow[TableNo][RowNo];
  const NamePrefix& prefix = NamePrefixes[line];
  Charges = 0;
  const bool startsLine = ItemLine.empty();
  ItemLine.AppendStart(PaddedPrefixes.Pieces[line], prefix.Text.size());
  if (startsLine) ItemLine.Mark(PrefixMark(line));
  if (prefix.Die != 0) Charges = static_cast<std::int16_t>(prefix.MostCharges - Roll(prefix.Die, RollFor::Charges));
}

namespace {

// Apart from FinishItem, as WriteLineThroughCopy is: the item handed over by reference.
[[gnu::noinline]] void TellListener(bool kept) {
  Listener->ItemFinished(
      FinishedItem{ItemLine, ItemValue * 100, CategoryOfTable(TableNo), TableNo, RowNo, RecordedRolls(), kept});
}

}  // namespace

void FinishItem() {
  const RowFacts& facts = FactsOf(TableNo, RowNo);
  const bool kept = facts.LineLength != 0 && Charges == 0 && HoldsPrefixAlone(facts.Prefix);
  if (kept) {
    // The row's line as the steps below make it, kept from the row's first item.
    ItemLine.AssignStart(facts.Line, facts.TextLength);
    ItemValue = facts.Value;
    WriteLine(KeptLineRoom, [&facts](char* out) {
      std::memcpy(out, facts.Line, KeptLineRoom);
      return std::size_t{facts.LineLength};
    });
  } else {
    CompleteItem(facts);
    WriteLine(LineRoom, [](char* out) { return ComposeLine(out, ItemLine, ItemValue); });
  }
  common::TotalValue += ItemValue;
  ++common::ItemCount;
  if (Listener != nullptr) TellListener(kept);
  ItemLine.clear();
}

}  // namespace quorvane::generation
