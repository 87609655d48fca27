#include "report/formats.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/cp437.hpp"
#include "common/json.hpp"
#include "common/settings.hpp"
#include "common/writing.hpp"
#include "generation/draw.hpp"
#include "report/hoard.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::report {
namespace {

using generation::FinishedItem;

char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// The sink as the buffer that a format may write into in place, or none.
common::BufferedSink* BufferOf(common::TextSink& out) { return dynamic_cast<common::BufferedSink*>(&out); }

// Short texts, each kept in a piece of a fixed size, to be copied whole and
// then cut at its length: made once from text(i) for every i below Count.
template <std::size_t Count, std::size_t Size>
class Pieces {
 public:
  template <typename Text>
  explicit Pieces(Text text) {
    for (std::size_t i = 0; i < Count; ++i) {
      const std::string piece = text(i);
      std::memcpy(chars_[i], piece.data(), std::min(piece.size(), Size));
      lengths_[i] = static_cast<std::uint8_t>(std::min(piece.size(), Size));
    }
  }
  // Piece i at `at`, which has Size bytes of room; returns its end.
  char* Put(char* at, std::size_t i) const {
    std::memcpy(at, chars_[i], Size);
    return at + lengths_[i];
  }

 private:
  char chars_[Count][Size] = {};
  std::uint8_t lengths_[Count] = {};
};

// A category's name between the pieces of a format around it.
template <std::size_t Size>
Pieces<common::CategoryCount + 1, Size> CategoryPieces(std::string_view before, std::string_view after) {
  return Pieces<common::CategoryCount + 1, Size>([&](std::size_t category) {
    return std::string(before).append(generation::CategoryName(static_cast<int>(category))).append(after);
  });
}

// The most that WriteRollsText writes for n draws: "d", two numbers (each with
// a blank and the three characters that WriteWhole may write past it), a word
// and ", ".
constexpr std::size_t RollsTextRoom(std::size_t n) { return n * (3 + 2 * 14 + 2 + generation::RollForNameMax); }

// So many draws of an item at most are written in place; more (a handler that
// draws until a die shows what it wants may draw many) take the longer way.
constexpr std::size_t MostRollsInPlace = 1000;

// The words of the draws, and the d100s that every item draws (its category,
// its table and its row), each with ", " after it: made before the first report.
const Pieces<generation::RollForCount, generation::RollForNameMax> RollWords([](std::size_t what) {
  return std::string(generation::RollForName(static_cast<generation::RollFor>(what)));
});
constexpr auto FirstPercentFor = generation::RollFor::Category;
constexpr std::size_t PercentWhats = 3;
const Pieces<PercentWhats * 100, 24> PercentDraws([](std::size_t i) {
  const auto what = static_cast<generation::RollFor>(static_cast<std::size_t>(FirstPercentFor) + i / 100);
  return "d100 " + std::to_string(i % 100 + 1) + " " + std::string(generation::RollForName(what)) + ", ";
});

// A draw of another die and its ", ". Apart from WriteRollsText, whose loop then
// needs no registers of its own.
[[gnu::noinline]] char* WriteOtherRoll(char* at, const generation::RollRecord& roll) {
  *at++ = 'd';
  at = common::WriteWhole(at, roll.Die);
  *at++ = ' ';
  at = common::WriteWhole(at, roll.Face);
  *at++ = ' ';
  at = RollWords.Put(at, static_cast<std::size_t>(roll.For));
  return Put(at, ", ");
}

// An item's draws as the text report shows them: "d100 8 category, d100 23 table".
// Each draw is written with ", " after it, and the last one's taken back: a d100
// of the three that every item draws is one copy of a piece made once.
char* WriteRollsText(char* at, std::span<const generation::RollRecord> rolls) {
  if (rolls.empty()) return at;
  for (const generation::RollRecord& roll : rolls) {
    const std::size_t what = static_cast<std::size_t>(roll.For) - static_cast<std::size_t>(FirstPercentFor);
    const auto face = static_cast<std::uint32_t>(roll.Face - 1);
    if (roll.Die == 100 && what < PercentWhats && face < 100) [[likely]] {
      at = PercentDraws.Put(at, what * 100 + face);
    } else {
      at = WriteOtherRoll(at, roll);
    }
  }
  return at - 2;
}

// Which bytes a format writes as something other than themselves: the ones
// given and every byte from 128 on (code page 437, written as UTF-8).
using ByteSet = std::array<bool, 256>;
constexpr ByteSet SpecialBytes(std::string_view special) {
  ByteSet set{};
  for (const char c : special) set[static_cast<std::uint8_t>(c)] = true;
  for (std::size_t byte = 0x80; byte < set.size(); ++byte) set[byte] = true;
  return set;
}

// Whether text holds one of them, every byte looked at, without a branch each.
bool HoldsAny(const ByteSet& set, std::string_view text) {
  bool any = false;
  for (const char c : text) any |= set[static_cast<std::uint8_t>(c)];
  return any;
}

// What a format writes for the item of every kept row of the run's plan, made
// as the run starts by writing each such row's item once: the row's later items
// are those bytes again.
class KeptItems {
 public:
  // write(bytes, item) appends the item's bytes.
  template <typename Write>
  KeptItems(const FormatContext& context, Write write) {
    const generation::RunPlan* plan = context.Plan;
    if (plan == nullptr) return;
    for (int t = 1; t <= tables::TableCount; ++t) {
      for (int r = 1; r <= tables::MaxRows; ++r) {
        const generation::PlannedRow& row = plan->Row(t, r);
        if (!row.Kept) continue;
        const FinishedItem item{plan->FinishedText(row), row.Value * 100, generation::CategoryOfTable(t), t, r, {}};
        const std::size_t at = bytes_.size();
        write(bytes_, item);
        spans_[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)] = {
            static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(bytes_.size() - at)};
        longest_ = std::max(longest_, bytes_.size() - at);
      }
    }
    bytes_.append(Slack, '\0');
  }

  // The bytes of a row, empty when it is not kept; when not empty, at least
  // Slack bytes can be read from them.
  std::string_view Of(int table, int row) const {
    const Span span = spans_[static_cast<std::size_t>(table)][static_cast<std::size_t>(row)];
    return {bytes_.data() + span.At, span.Length};
  }
  static constexpr std::size_t Slack = 128;

  // How much a writer copies for every kept row of the run: shortCopy bytes
  // when no row's bytes are longer, otherwise Slack.
  std::size_t CopyLength(std::size_t shortCopy) const { return longest_ <= shortCopy ? shortCopy : Slack; }

  // Copies a row's bytes at `at` in one copy of Slack bytes (at has that room)
  // and returns their end; none (at itself) when the row is not kept or its
  // bytes are longer than that.
  char* CopyOf(char* at, int table, int row) const {
    const std::string_view bytes = Of(table, row);
    if (bytes.empty() || bytes.size() > Slack) [[unlikely]]
      return at;
    std::memcpy(at, bytes.data(), Slack);
    return at + bytes.size();
  }

  // The bytes of the item's row; empty when its row is not kept, or the item
  // is a line of the hoard tools.
  std::string_view Of(const FinishedItem& item) const {
    if (item.Quantity != 0 || item.Share != 0) return {};
    if (item.Table < 1 || item.Table > tables::TableCount || item.Row < 1 || item.Row > tables::MaxRows) return {};
    return Of(item.Table, item.Row);
  }

 private:
  struct Span {
    std::uint32_t At = 0;
    std::uint32_t Length = 0;
  };
  std::array<std::array<Span, tables::MaxRows + 1>, tables::TableCount + 1> spans_{};
  std::size_t longest_ = 0;
  std::string bytes_;
};

// The texts that a format writes for the values a run's items have shown so
// far, found again by the value's bits: a run shows few values (a couple of
// hundred in a long one), so most texts are copied from here instead of made
// again. Make(out, valueGp) writes a value's text and returns its end, or
// nullptr for a value it leaves to its caller; a text longer than Room is made
// every time. Every entry holds 0 gp's text from the start.
template <std::size_t Room, char* (*Make)(char*, double)>
class ValueTexts {
 public:
  ValueTexts() {
    char text[common::MaxRoundedLength + 64];
    Entry zero{std::bit_cast<std::uint64_t>(0.0), {}};
    zero.Text[Room] = static_cast<char>(Make(text, 0.0) - text);
    std::memcpy(zero.Text, text, static_cast<std::size_t>(zero.Text[Room]));
    entries_.fill(zero);
  }

  // As Make(out, valueGp); out has room for Make's text and at least Room + 1 bytes.
  char* Put(char* out, double valueGp) {
    const auto bits = std::bit_cast<std::uint64_t>(valueGp);
    Entry& entry = entries_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - IndexBits)];
    if (entry.Bits == bits) [[likely]] {
      std::memcpy(out, entry.Text, sizeof entry.Text);
      return out + entry.Text[Room];
    }
    char* const end = Make(out, valueGp);
    if (end != nullptr) {
      if (const auto length = static_cast<std::size_t>(end - out); length <= Room) {
        entry.Bits = bits;
        std::memcpy(entry.Text, out, length);
        entry.Text[Room] = static_cast<char>(length);
      }
    }
    return end;
  }

 private:
  static constexpr int IndexBits = 9;
  struct Entry {
    std::uint64_t Bits;
    char Text[Room + 1];  // the text, then its length
  };
  std::array<Entry, std::size_t{1} << IndexBits> entries_;
};

// The printer report: the heading, an item line for every item (with --explain
// followed by one line of its draws), the empty line and the footer. An item
// line is the text, and with the value column "Gp. Value: " right-justified in
// a field of 69 minus the text's length, so that it ends in column 69 unless
// the text reaches past column 58 and then follows it directly; the value
// takes 7 columns.
class Text final : public FormatWriter {
 public:
  Text(common::TextSink& out, const FormatContext& context, std::string_view indent)
      : out_(out),
        context_(context),
        indent_(indent),
        buffer_(indent.empty() && !context.Explain ? BufferOf(out) : nullptr),
        drawsBuffer_(indent.empty() && context.Explain ? BufferOf(out) : nullptr),
        kept_(buffer_ == nullptr ? context : FormatContext{},
              [&context](std::string& bytes, const FinishedItem& item) {
                char line[LineRoom];
                bytes.append(line, ComposeLine(line, item, context.PrintValue));
              }),
        keptLines_(buffer_ != nullptr || drawsBuffer_ != nullptr ? context : FormatContext{},
                   [&context](std::string& bytes, const FinishedItem& item) {
                     char line[LineRoom];
                     bytes.append(line, ComposeLine(line, item, context.PrintValue));
                     bytes.push_back(common::BufferedSink::LineEnd);
                   }),
        // A line of up to 58 characters with its value column is 77.
        keptCopy_(keptLines_.CopyLength(ShortKeptCopy)) {}

  void Heading() override {
    WriteIndented("Magical Treasure");
    out_.WriteLineEnd();
  }

  void Item(const FinishedItem& item) override {
    if (buffer_ != nullptr && item.Text.size() <= generation::ItemLineLength) [[likely]] {
      // Composed in place in the buffer (the buffer is there only without an
      // indent and without draws).
      char* const line = buffer_->Room(LineRoom + 1);
      const std::size_t length = ComposeLine(line, item, context_.PrintValue, &values_);
      line[length] = common::BufferedSink::LineEnd;
      buffer_->Advance(length + 1);
      return;
    }
    if (drawsBuffer_ != nullptr && item.Text.size() <= generation::ItemLineLength &&
        item.Rolls.size() <= MostRollsInPlace) {
      WriteWithDraws(item);
      return;
    }
    if (!indent_.empty()) out_.Write(indent_);
    if (const std::string_view kept = kept_.Of(item); !kept.empty()) {
      out_.WriteLine(kept);
    } else {
      WriteComposed(item);
    }
    if (context_.Explain) {
      text_.assign(4, ' ');
      AppendRollsText(text_, item.Rolls);
      out_.WriteLine(text_);
    }
  }

  // Into the buffer in one copy of a fixed length, when the sink is a buffer and
  // the line needs nothing of the item (no indent, no draws).
  bool KeptItem(int table, int row) override {
    if (buffer_ == nullptr) return false;
    const std::string_view line = keptLines_.Of(table, row);
    static_assert(KeptItems::Slack <= common::BufferedSink::Capacity);
    // Empty: the row is not kept in the plan this writer was started with.
    if (line.empty() || line.size() > KeptItems::Slack) [[unlikely]]
      return false;
    char* const at = buffer_->Room(KeptItems::Slack);
    // The copy's length is the run's, so the branch goes the same way every time.
    if (keptCopy_ == ShortKeptCopy) [[likely]] {
      std::memcpy(at, line.data(), ShortKeptCopy);
    } else {
      std::memcpy(at, line.data(), KeptItems::Slack);
    }
    buffer_->Advance(line.size());
    return true;
  }

  // With --explain, into the buffer: the kept line in one copy, then its draws.
  bool KeptItemWithRolls(int table, int row, std::span<const generation::RollRecord> rolls) override {
    if (drawsBuffer_ == nullptr || rolls.size() > MostRollsInPlace) [[unlikely]]
      return false;
    const std::string_view line = keptLines_.Of(table, row);
    if (line.empty() || line.size() > KeptItems::Slack) [[unlikely]]
      return false;
    char* const start = drawsBuffer_->Room(KeptItems::Slack + DrawsRoom(rolls.size()));
    std::memcpy(start, line.data(), KeptItems::Slack);
    drawsBuffer_->Advance(static_cast<std::size_t>(WriteDraws(start + line.size(), rolls) - start));
    return true;
  }

  void Footer(const ReportTotals& totals) override {
    out_.WriteLineEnd();
    text_ = "Number of Items: ";
    common::AppendWhole(text_, totals.Count);
    WriteIndented(text_);
    text_ = "Total Gold Piece Value: ";
    common::AppendRounded(text_, totals.TotalGp, 8);
    WriteIndented(text_);
  }

 private:
  // Room for a line: the item text, "Gp. Value: " behind blanks, the value, and
  // what the whole pieces of ComposeLine may write past the end.
  static constexpr std::size_t LineRoom = generation::ItemLineLength + 64 + 11 + common::MaxRoundedLength + 16;

  // Writes the item's line at out (which has LineRoom; the text is at most an
  // item line's 80 characters); returns its length.
  // Text and blanks are written in whole pieces, past what is kept.
  // With fields, the value column is looked up there first.
  // The value column: 7 characters, more for a value that does not fit.
  static char* WriteValueField(char* out, double valueGp) { return common::WriteRoundedField(out, valueGp, 7); }
  using ValueFields = ValueTexts<7, WriteValueField>;

  static std::size_t ComposeLine(char* out, const FinishedItem& item, bool printValue, ValueFields* fields = nullptr) {
    static constexpr char Blanks[65] = "                                                                ";
    static constexpr std::string_view Label = "Gp. Value: ";
    CopyText(out, item.Text);
    char* end = out + item.Text.size();
    if (printValue) {
      const int blanks = 69 - static_cast<int>(item.Text.size()) - static_cast<int>(Label.size());
      std::memcpy(end, Blanks, 64);
      end += std::max(blanks, 0);
      end = Put(end, Label);
      end = fields != nullptr ? fields->Put(end, item.ValueGp) : WriteValueField(end, item.ValueGp);
    }
    return static_cast<std::size_t>(end - out);
  }

  // What KeptItem copies of a kept line when the run's lines are all this short.
  static constexpr std::size_t ShortKeptCopy = 96;
  static_assert(ShortKeptCopy <= KeptItems::Slack);

  // The text of 16 to 80 characters in five copies of 16, the later ones moved
  // back so as to end at its end where it is shorter (they overlap): no branch
  // on its length, which differs from item to item.
  static void CopyText(char* out, std::string_view text) {
    const std::size_t length = text.size();
    if (length < 16 || length > generation::ItemLineLength) [[unlikely]] {
      std::memcpy(out, text.data(), length);
      return;
    }
    const auto last = static_cast<std::ptrdiff_t>(length - 16);
    // min(at, last) by arithmetic: a compiler would make it a branch.
    const auto upTo = [last](std::ptrdiff_t at) {
      const std::ptrdiff_t beyond = last - at;
      return at + (beyond & (beyond >> 63));
    };
    // Five calls, not a loop over a list: the list would be an array on the
    // stack, and so a stack-protector check on every item composed.
    const auto piece = [out, from = text.data()](std::ptrdiff_t at) { std::memcpy(out + at, from + at, 16); };
    piece(0);
    piece(upTo(16));
    piece(upTo(32));
    piece(upTo(48));
    piece(last);
  }

  // The line made anew. Apart from Item, so that a kept row's item has no array
  // on its stack and so no stack-protector check.
  [[gnu::noinline]] void WriteComposed(const FinishedItem& item) {
    if (item.Text.size() <= generation::ItemLineLength) [[likely]] {
      char line[LineRoom];
      out_.WriteLine(std::string_view(line, ComposeLine(line, item, context_.PrintValue)));
    } else {
      // A grouped line ("12 x " before an item's text) may be longer than an item's.
      text_.clear();
      AppendItemLine(text_, item.Text, item.ValueGp, context_.PrintValue);
      out_.WriteLine(text_);
    }
  }

  // The line of an item's draws, in the buffer at `at`, which has DrawsRoom; returns its end.
  static constexpr std::string_view DrawsIndent = "    ";
  static constexpr std::size_t DrawsRoom(std::size_t rolls) { return DrawsIndent.size() + RollsTextRoom(rolls) + 1; }
  static char* WriteDraws(char* at, std::span<const generation::RollRecord> rolls) {
    at = Put(at, DrawsIndent);
    at = WriteRollsText(at, rolls);
    *at++ = common::BufferedSink::LineEnd;
    return at;
  }

  // The item's line and the line of its draws, composed in place in the buffer.
  void WriteWithDraws(const FinishedItem& item) {
    char* const start = drawsBuffer_->Room(LineRoom + 1 + DrawsRoom(item.Rolls.size()));
    char* at = start;
    // A kept row's line is the same every time: copied whole, as without the draws.
    if (const std::string_view kept = keptLines_.Of(item); !kept.empty() && kept.size() <= KeptItems::Slack) {
      static_assert(KeptItems::Slack <= LineRoom + 1);
      std::memcpy(at, kept.data(), KeptItems::Slack);
      at += kept.size();
    } else {
      at += ComposeLine(start, item, context_.PrintValue, &values_);
      *at++ = common::BufferedSink::LineEnd;
    }
    drawsBuffer_->Advance(static_cast<std::size_t>(WriteDraws(at, item.Rolls) - start));
  }

  void WriteIndented(std::string_view text) {
    if (!indent_.empty()) out_.Write(indent_);
    out_.WriteLine(text);
  }

  common::TextSink& out_;
  const FormatContext context_;
  std::string_view indent_;
  common::BufferedSink* buffer_;       // the sink, when lines can be written straight into it
  common::BufferedSink* drawsBuffer_;  // the same with --explain, for the lines of the draws too
  KeptItems kept_;                     // only without the buffer
  KeptItems keptLines_;                // with the buffer's line end; only with the buffer (and --explain)
  std::size_t keptCopy_;               // how much KeptItem copies
  ValueFields values_;                 // for the lines composed in a buffer
  std::string text_;
};

// A JSON report's usual value (see Write), written without a call.
struct UsualJsonValue {
  // The rounded value as WriteRounded writes it, for the usual ones, from 0 to
  // below a million: one or two copies from tables. None (nullptr) for any
  // other value, which WriteItem writes: no call on the usual item's way.
  static char* Write(char* at, double value) {
    if (!(value >= 0 && value < 999999.5)) [[unlikely]]
      return nullptr;
    auto whole = static_cast<std::uint32_t>(value);
    // Halves away from zero, as WriteRounded rounds (exact below 2^52).
    whole += static_cast<std::uint32_t>(value - static_cast<double>(whole) >= 0.5);
    if (whole < 1000) return PutWhole(at, common::SmallWholes[whole]);
    at = PutWhole(at, common::SmallWholes[whole / 1000]);
    std::memcpy(at, ThreeDigits[whole % 1000].data(), 4);
    return at + 3;
  }

  // A small whole number's piece: copied whole, cut at its length.
  static char* PutWhole(char* at, const std::array<char, 4>& whole) {
    std::memcpy(at, whole.data(), whole.size());
    return at + whole[3];
  }

  // 000 to 999, each in four characters.
  static constexpr auto ThreeDigits = [] {
    std::array<std::array<char, 4>, 1000> digits{};
    for (std::size_t n = 0; n < digits.size(); ++n) {
      digits[n] = {static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
                   static_cast<char>('0' + n % 10), '\0'};
    }
    return digits;
  }();
};

// The values that a JSON report's items have shown so far, as WriteRounded
// writes them; none for a value that is not usual.
using JsonValues = ValueTexts<7, UsualJsonValue::Write>;

// One document: {"items":[{...},...],"count":N,"total_gp":X,"seed":S}.
class Json final : public FormatWriter {
 public:
  Json(common::TextSink& out, const FormatContext& context)
      : out_(out),
        context_(context),
        buffer_(BufferOf(out)),
        // With --explain every item has its own draws.
        kept_(context.Explain ? FormatContext{} : context, [](std::string& bytes, const FinishedItem& item) {
          const std::size_t at = bytes.size();
          bytes.resize(at + ItemRoom(item, false));
          bytes.resize(static_cast<std::size_t>(WriteItem(bytes.data() + at, item, false, false) - bytes.data()));
        }) {}

  void Heading() override { out_.Write("{\"items\":["); }

  void Item(const FinishedItem& item) override {
    if (usual_ && WriteUsualItem(item)) [[likely]]
      return;
    WriteAnyItem(item);
  }

  // The kept object and its comma, in the buffer; the first item, which has
  // none, goes to Item (and with --explain no object is kept).
  bool KeptItem(int table, int row) override {
    if (!usual_) return false;
    char* const start = buffer_->Room(KeptItems::Slack);
    const char* end = kept_.CopyOf(start, table, row);
    buffer_->Advance(static_cast<std::size_t>(end - start));
    return end != start;
  }

  void Footer(const ReportTotals& totals) override {
    text_ = "],\"count\":";
    common::AppendWhole(text_, totals.Count);
    text_ += ",\"total_gp\":";
    common::AppendRounded(text_, totals.TotalGp, 0);
    text_ += ",\"seed\":";
    common::AppendWhole(text_, context_.Seed);
    if (context_.Hoard != nullptr) AppendHoard(text_, *context_.Hoard);
    text_ += "}\n";
    out_.Write(text_);
  }

 private:
  // Any item, the first among them. Apart from Item, so that the usual item's
  // way has none of this one's registers to keep.
  [[gnu::noinline]] void WriteAnyItem(const FinishedItem& item) {
    const bool first = first_;
    first_ = false;
    usual_ = buffer_ != nullptr && !context_.Explain;
    const std::size_t room = ItemRoom(item, context_.Explain);
    // In the buffer a kept row's object that KeptItem did not take is made anew.
    if (buffer_ != nullptr && room <= common::BufferedSink::Capacity) [[likely]] {
      char* const start = buffer_->Room(room);
      buffer_->Advance(static_cast<std::size_t>(WriteItem(start, item, first, context_.Explain) - start));
      return;
    }
    if (const std::string_view kept = kept_.Of(item); !kept.empty()) {
      out_.Write(kept.substr(first ? 1 : 0));
      return;
    }
    text_.resize(room);
    const char* end = WriteItem(text_.data(), item, first, context_.Explain);
    out_.Write({text_.data(), static_cast<std::size_t>(end - text_.data())});
  }

  // The most that WriteItem writes.
  static std::size_t ItemRoom(const FinishedItem& item, bool explain) {
    return 1 + common::JsonStringRoom(item.Text.size()) + common::MaxRoundedLength + 128 + HoardRoom +
           (explain ? RollsRoom(item.Rolls.size()) : 0);
  }

  // What the hoard tools add to an item: ,"quantity":N,"share":S.
  static constexpr std::size_t HoardRoom = 48;

  // ,"shares":[{"items":[0,3],"total_gp":X},...] and ,"budget":{...}.
  static void AppendHoard(std::string& text, const HoardFacts& hoard) {
    if (!hoard.Shares.empty()) {
      text += ",\"shares\":[";
      for (std::size_t s = 0; s < hoard.Shares.size(); ++s) {
        text += s == 0 ? "{\"items\":[" : ",{\"items\":[";
        for (std::size_t i = 0; i < hoard.Shares[s].Lines.size(); ++i) {
          if (i != 0) text.push_back(',');
          common::AppendWhole(text, static_cast<std::int64_t>(hoard.Shares[s].Lines[i]));
        }
        text += "],\"total_gp\":";
        common::AppendRounded(text, hoard.Shares[s].TotalGp, 0);
        text.push_back('}');
      }
      text.push_back(']');
    }
    if (hoard.Budget) {
      text += ",\"budget\":{\"budget_gp\":";
      common::AppendWhole(text, hoard.Budget->BudgetGp);
      text += ",\"tolerance_percent\":";
      AppendPercent(text, hoard.Budget->TolerancePercent);
      text += ",\"left_gp\":";
      common::AppendRounded(text, hoard.Budget->LeftGp, 0);
      text += hoard.Budget->WithinTolerance ? ",\"within_tolerance\":true}" : ",\"within_tolerance\":false}";
    }
  }

  // The object of an item as most are, and its comma, in the buffer: a text of
  // at least eight bytes that JSON takes as it is, a row of the tables, no
  // draws and nothing of the hoard tools. Pieces of a fixed size, copied whole
  // and cut, with no call on the way; false, with nothing kept in the buffer,
  // for any other item (WriteItem writes every one).
  bool WriteUsualItem(const FinishedItem& item) {
    // First, so that nothing of the item is kept across the flush it may take.
    char* const start = buffer_->Room(UsualItemRoom);
    const std::size_t n = item.Text.size();
    const auto table = static_cast<std::size_t>(item.Table), row = static_cast<std::size_t>(item.Row);
    if (n > generation::ItemLineLength || table > tables::TableCount || row > tables::MaxRows ||
        (item.Quantity | item.Share) != 0) [[unlikely]]
      return false;
    std::memcpy(start, ",{\"text\":\"\0\0\0\0\0\0", 16);
    char* at = start + 10;
    if (!common::CopyPlainJsonText(at, item.Text)) [[unlikely]]
      return false;
    at += n;
    std::memcpy(at, "\",\"value_gp\":\0\0", 16);
    at = values_.Put(at + 13, item.ValueGp);
    // The row's piece holds its table's category.
    if (at == nullptr || item.Category != tableCategories_[table]) [[unlikely]]
      return false;
    at = tails_.PutRow(at, table, row);
    buffer_->Advance(static_cast<std::size_t>(at - start));
    return true;
  }

  // The comma and "{\"text\":\"", the text, the value's label, the value of
  // at most six digits (written in a piece of eight), the row's piece.
  static constexpr std::size_t UsualItemRoom = 16 + generation::ItemLineLength + 16 + 8 + 64;

  // The members after the value: a category's, up to the table's number.
  static Pieces<common::CategoryCount + 1, 48> Categories() {
    return CategoryPieces<48>(",\"category\":\"", "\",\"table\":");
  }

  // The rest of an object after the value, for every table and row from 0 and
  // the table's category, each in a piece of 64 bytes to be copied whole and
  // cut: ",\"category\":\"rings\",\"table\":5,\"row\":2}".
  class RowPieces {
   public:
    RowPieces() {
      for (std::size_t table = 0; table <= tables::TableCount; ++table) {
        std::string start = ",\"category\":\"";
        start.append(generation::CategoryName(generation::CategoryOfTable(static_cast<int>(table))))
            .append("\",\"table\":");
        common::AppendWhole(start, static_cast<std::int64_t>(table));
        start.append(",\"row\":");
        // The names of the categories are far shorter than the room: never cut.
        start.resize(std::min<std::size_t>(start.size(), sizeof chars_[0] - 8));
        for (std::size_t row = 0; row <= tables::MaxRows; ++row) {
          char* const piece = chars_[table * (tables::MaxRows + 1) + row];
          std::memcpy(piece, start.data(), start.size());
          char* at = common::WriteWhole(piece + start.size(), static_cast<std::int64_t>(row));
          *at++ = '}';
          lengths_[table * (tables::MaxRows + 1) + row] = static_cast<std::uint8_t>(at - piece);
        }
      }
    }
    // The piece of table and row at `at`, which has 64 bytes of room; returns its end.
    char* PutRow(char* at, std::size_t table, std::size_t row) const {
      const std::size_t i = table * (tables::MaxRows + 1) + row;
      std::memcpy(at, chars_[i], sizeof chars_[i]);
      return at + lengths_[i];
    }

   private:
    // Room for the longest, ",\"category\":\"misc-weapons\",\"table\":21,\"row\":50}"
    // (47 characters), with some to spare.
    char chars_[(tables::TableCount + 1) * (tables::MaxRows + 1)][64] = {};
    std::uint8_t lengths_[(tables::TableCount + 1) * (tables::MaxRows + 1)] = {};
  };
  static std::array<int, tables::TableCount + 1> TableCategories() {
    std::array<int, tables::TableCount + 1> categories{};
    for (int t = 0; t <= tables::TableCount; ++t)
      categories[static_cast<std::size_t>(t)] = generation::CategoryOfTable(t);
    return categories;
  }

  // The item's object, after the comma that comes before every item but the
  // first; with explain, its draws too.
  static char* WriteItem(char* at, const FinishedItem& item, bool first, bool explain) {
    *at = ',';
    at += first ? 0 : 1;
    at = Put(at, "{\"text\":");
    at = common::WriteJsonString(at, item.Text);
    at = Put(at, ",\"value_gp\":");
    at = common::WriteRounded(at, item.ValueGp);
    static const auto categories = Categories();
    at = categories.Put(at, static_cast<std::size_t>(item.Category));
    at = common::WriteWhole(at, item.Table);
    at = Put(at, ",\"row\":");
    at = common::WriteWhole(at, item.Row);
    if (item.Quantity != 0) [[unlikely]] {
      at = Put(at, ",\"quantity\":");
      at = common::WriteWhole(at, item.Quantity);
    }
    if (item.Share != 0) [[unlikely]] {
      at = Put(at, ",\"share\":");
      at = common::WriteWhole(at, item.Share);
    }
    if (explain) at = WriteRolls(at, item.Rolls);
    *at++ = '}';
    return at;
  }

  // The most that WriteRolls writes for n draws: each {"die":N,"face":F,"for":"WORD"}
  // and its comma, with two numbers of at most 11 characters and the three more
  // that WriteWhole may write.
  static constexpr std::size_t RollsRoom(std::size_t n) { return 12 + n * (27 + 2 * 14 + generation::RollForNameMax); }

  // ,"rolls":[{"die":N,"face":F,"for":"WORD"},...]
  static char* WriteRolls(char* at, std::span<const generation::RollRecord> rolls) {
    at = Put(at, ",\"rolls\":[");
    for (std::size_t i = 0; i < rolls.size(); ++i) {
      if (i != 0) *at++ = ',';
      at = Put(at, "{\"die\":");
      at = common::WriteWhole(at, static_cast<std::uint32_t>(rolls[i].Die));
      at = Put(at, ",\"face\":");
      at = common::WriteWhole(at, static_cast<std::uint32_t>(rolls[i].Face));
      at = Put(at, ",\"for\":\"");
      at = Put(at, generation::RollForName(rolls[i].For));
      *at++ = '"';
      *at++ = '}';
    }
    *at++ = ']';
    return at;
  }

  common::TextSink& out_;
  const FormatContext context_;
  common::BufferedSink* buffer_;  // the sink, when objects can be written straight into it
  KeptItems kept_;                // each with the comma before it; none with --explain
  const RowPieces tails_;
  const std::array<int, tables::TableCount + 1> tableCategories_ = TableCategories();
  JsonValues values_;
  bool first_ = true;
  bool usual_ = false;  // items after the first, in the buffer and without draws: WriteUsualItem may take them
  std::string text_;
};

// RFC 4180: a header line, one record per item, CR LF after every record; a
// field with a comma, a quote or a line break is quoted, its quotes doubled.
class Csv final : public FormatWriter {
 public:
  Csv(common::TextSink& out, const FormatContext& context)
      : out_(out),
        context_(context),
        buffer_(BufferOf(out)),
        kept_(context.Explain ? FormatContext{} : context, [&context](std::string& bytes, const FinishedItem& item) {
          const std::size_t at = bytes.size();
          bytes.resize(at + RecordRoom(item, false));
          bytes.resize(static_cast<std::size_t>(WriteRecord(bytes.data() + at, item, context) - bytes.data()));
        }) {}

  void Heading() override {
    text_ = context_.PrintValue ? "text,value_gp" : "text";
    text_ += ",category,table,row";
    if (context_.Hoard != nullptr && context_.Hoard->Grouped) text_ += ",quantity";
    if (context_.Hoard != nullptr && !context_.Hoard->Shares.empty()) text_ += ",share";
    if (context_.Explain) text_ += ",rolls";
    text_ += LineEnd;
    out_.Write(text_);
  }

  void Item(const FinishedItem& item) override {
    if (const std::string_view kept = kept_.Of(item); !kept.empty()) {
      out_.Write(kept);
      return;
    }
    const std::size_t room = RecordRoom(item, context_.Explain);
    if (buffer_ != nullptr && room <= common::BufferedSink::Capacity) [[likely]] {
      char* const start = buffer_->Room(room);
      buffer_->Advance(static_cast<std::size_t>(WriteRecord(start, item, context_) - start));
      return;
    }
    text_.resize(room);
    const char* end = WriteRecord(text_.data(), item, context_);
    out_.Write({text_.data(), static_cast<std::size_t>(end - text_.data())});
  }

  bool KeptItem(int table, int row) override {
    if (buffer_ == nullptr) return false;
    char* const start = buffer_->Room(KeptItems::Slack);
    const char* end = kept_.CopyOf(start, table, row);
    buffer_->Advance(static_cast<std::size_t>(end - start));
    return end != start;
  }

  void Footer(const ReportTotals&) override {}

 private:
  static constexpr std::string_view LineEnd = "\r\n";

  // The most that WriteRecord writes: the text's field (a byte takes at most
  // three), the value, the category, four whole numbers and the draws' field.
  static std::size_t RecordRoom(const FinishedItem& item, bool explain) {
    return 2 + 3 * item.Text.size() + common::MaxRoundedLength + 128 +
           (explain ? 3 + RollsTextRoom(item.Rolls.size()) : 0);
  }

  // The item's record and its line end.
  static char* WriteRecord(char* at, const FinishedItem& item, const FormatContext& context) {
    at = WriteField(at, item.Text);
    if (context.PrintValue) {
      *at++ = ',';
      at = common::WriteRounded(at, item.ValueGp);
    }
    static const auto categories = CategoryPieces<24>(",", ",");
    at = categories.Put(at, static_cast<std::size_t>(item.Category));
    at = common::WriteWhole(at, item.Table);
    *at++ = ',';
    at = common::WriteWhole(at, item.Row);
    if (item.Quantity != 0) {
      *at++ = ',';
      at = common::WriteWhole(at, item.Quantity);
    }
    if (item.Share != 0) {
      *at++ = ',';
      at = common::WriteWhole(at, item.Share);
    }
    if (context.Explain) {
      // The draws hold no quote and no line break, and a comma only between
      // two draws: their field is quoted when there are two or more.
      const bool quoted = item.Rolls.size() > 1;
      *at = ',';
      at[1] = '"';
      at += quoted ? 2 : 1;
      at = WriteRollsText(at, item.Rolls);
      *at = '"';
      at += quoted ? 1 : 0;
    }
    return Put(at, LineEnd);
  }

  // A field as it is when it holds none of what follows, quoted when it holds
  // commas and nothing else of it. Looked at eight bytes at a time (the usual
  // tests for a zero byte, on the word made zero where it holds the
  // character), each word copied as it is looked at; the last word is the
  // eight bytes that end the field, over what the one before wrote.
  static char* WriteField(char* at, std::string_view field) {
    const std::size_t n = field.size();
    if (n < 8) [[unlikely]]
      return WriteSpecialField(at, field);
    constexpr std::uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    const auto zeroByte = [](std::uint64_t w) { return (w - Ones) & ~w & Highs; };
    std::uint64_t commas = 0, others = 0;
    const auto take = [&](std::size_t i) {
      std::uint64_t word = 0;
      std::memcpy(&word, field.data() + i, 8);
      commas |= zeroByte(word ^ (',' * Ones));
      // A quote, a line break or another byte below 32, a byte from 128 on.
      others |= (word & Highs) | zeroByte(word ^ ('"' * Ones)) | ((word - 0x20 * Ones) & ~word & Highs);
      std::memcpy(at + i, &word, 8);
    };
    for (std::size_t i = 0; i + 8 <= n; i += 8) take(i);
    if (n % 8 != 0) take(n - 8);
    if (others != 0) [[unlikely]]
      return WriteSpecialField(at, field);
    if (commas == 0) return at + n;
    std::memmove(at + 1, at, n);
    at[0] = '"';
    at[n + 1] = '"';
    return at + n + 2;
  }

  // A field with a byte that is not itself in the record: quoted when it holds
  // a comma, a quote or a line break, and its upper half as UTF-8.
  [[gnu::noinline]] static char* WriteSpecialField(char* at, std::string_view field) {
    const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted) *at++ = '"';
    for (const char c : field) {
      if (c == '"') *at++ = '"';
      at = common::WriteCp437AsUtf8(at, static_cast<std::uint8_t>(c));
    }
    if (quoted) *at++ = '"';
    return at;
  }

  common::TextSink& out_;
  const FormatContext context_;
  common::BufferedSink* buffer_;  // the sink, when records can be written straight into it
  KeptItems kept_;                // none with --explain: every record has its own draws
  std::string text_;
};

// The number that starts every row of a markdown table, "| 12 | ", counted on
// in its digits instead of written anew for every row.
class RowStart {
 public:
  // The most that Next writes: the row's start, in one copy of that length.
  static constexpr std::size_t Room = 32;

  RowStart() { std::memcpy(chars_ + first_ - 2, "| 0 | ", 6); }

  // The next row's start, written at `at` (which has Room); returns its end.
  char* Next(char* at) {
    std::size_t digit = DigitsEnd - 1;
    for (; digit >= first_ && chars_[digit] == '9'; --digit) chars_[digit] = '0';
    if (digit < first_) {
      // One digit more: 99 becomes 100.
      first_ = digit;
      std::memcpy(chars_ + first_ - 2, "| 1", 3);
    } else {
      ++chars_[digit];
    }
    std::memcpy(at, chars_ + first_ - 2, Room);
    return at + (DigitsEnd + 3 - (first_ - 2));
  }

 private:
  // Room for the 19 digits of the largest count before the digits' end.
  static constexpr std::size_t DigitsEnd = 24;
  char chars_[DigitsEnd - 2 + Room] = {};
  std::size_t first_ = DigitsEnd - 1;  // where the number's digits begin
};

// A table: #, Item, Value (gp) right-aligned, then a blank line and the totals
// in bold. A name shows as its literal text: every character that markdown
// reads as markup or HTML is escaped with "\", and a line break in it (a name
// may hold a lone line feed) is "<br>", so that every item is one row.
class Markdown final : public FormatWriter {
 public:
  Markdown(common::TextSink& out, const FormatContext& context)
      : out_(out),
        context_(context),
        buffer_(BufferOf(out)),
        // The row after its number; written into the buffer, with the line end.
        kept_(context.Explain ? FormatContext{} : context,
              [&context, lineEnd = buffer_ != nullptr](std::string& bytes, const FinishedItem& item) {
                const std::size_t at = bytes.size();
                bytes.resize(at + CellsRoom(item, false) + 1);
                char* end = WriteCells(bytes.data() + at, item, context);
                if (lineEnd) *end++ = common::BufferedSink::LineEnd;
                bytes.resize(static_cast<std::size_t>(end - bytes.data()));
              }),
        keptCopy_(kept_.CopyLength(ShortKeptCopy)) {}

  void Heading() override {
    text_ = "| # | Item |";
    const bool split = context_.Hoard != nullptr && !context_.Hoard->Shares.empty();
    if (context_.PrintValue) text_ += " Value (gp) |";
    if (split) text_ += " Share |";
    if (context_.Explain) text_ += " Rolls |";
    out_.WriteLine(text_);
    text_ = "| ---: | --- |";
    if (context_.PrintValue) text_ += " ---: |";
    if (split) text_ += " ---: |";
    if (context_.Explain) text_ += " --- |";
    out_.WriteLine(text_);
  }

  void Item(const FinishedItem& item) override {
    const std::size_t room = RowStart::Room + CellsRoom(item, context_.Explain) + 1;
    if (buffer_ != nullptr && room <= common::BufferedSink::Capacity) [[likely]] {
      char* const start = buffer_->Room(room);
      char* end = WriteCells(rowStart_.Next(start), item, context_, &values_);
      *end++ = common::BufferedSink::LineEnd;
      buffer_->Advance(static_cast<std::size_t>(end - start));
      return;
    }
    // The kept cells in the buffer end with its line end: none of them here.
    const std::string_view kept = buffer_ == nullptr ? kept_.Of(item) : std::string_view{};
    text_.resize(RowStart::Room + (kept.empty() ? CellsRoom(item, context_.Explain) : kept.size()));
    char* end = rowStart_.Next(text_.data());
    end = kept.empty() ? WriteCells(end, item, context_) : Put(end, kept);
    out_.WriteLine({text_.data(), static_cast<std::size_t>(end - text_.data())});
  }

  bool KeptItem(int table, int row) override {
    if (buffer_ == nullptr) return false;
    const std::string_view cells = kept_.Of(table, row);
    // Decided before the row's number is counted: longer cells go to Item.
    if (cells.empty() || cells.size() > KeptItems::Slack) [[unlikely]]
      return false;
    char* const start = buffer_->Room(RowStart::Room + KeptItems::Slack);
    char* const at = rowStart_.Next(start);
    // The copy's length is the run's, so the branch goes the same way every time.
    if (keptCopy_ == ShortKeptCopy) [[likely]] {
      std::memcpy(at, cells.data(), ShortKeptCopy);
    } else {
      std::memcpy(at, cells.data(), KeptItems::Slack);
    }
    buffer_->Advance(static_cast<std::size_t>(at - start) + cells.size());
    return true;
  }

  void Footer(const ReportTotals& totals) override {
    text_ = "**";
    common::AppendWhole(text_, totals.Count);
    text_ += totals.Count == 1 ? " item, total " : " items, total ";
    common::AppendRounded(text_, totals.TotalGp, 0);
    text_ += " gp**";
    out_.WriteLineEnd();
    out_.WriteLine(text_);
    if (context_.Hoard != nullptr) HoardFooter(*context_.Hoard);
  }

 private:
  // The budget's sentence, then a list of the shares by the table's numbers:
  // "- Share 1: items 1, 4; total 1500 gp".
  void HoardFooter(const HoardFacts& hoard) {
    if (hoard.Budget) {
      text_.clear();
      AppendBudgetText(text_, *hoard.Budget);
      out_.WriteLineEnd();
      out_.WriteLine(text_);
    }
    if (!hoard.Shares.empty()) out_.WriteLineEnd();
    for (std::size_t s = 0; s < hoard.Shares.size(); ++s) {
      text_ = "- Share ";
      common::AppendWhole(text_, static_cast<std::int64_t>(s + 1));
      const std::vector<std::size_t>& lines = hoard.Shares[s].Lines;
      text_ += lines.empty() ? ": no items" : lines.size() == 1 ? ": item " : ": items ";
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) text_ += ", ";
        common::AppendWhole(text_, static_cast<std::int64_t>(lines[i] + 1));
      }
      text_ += "; total ";
      common::AppendRounded(text_, hoard.Shares[s].TotalGp, 0);
      text_ += " gp";
      out_.WriteLine(text_);
    }
  }

  // What KeptItem copies of a kept row's cells when the run's are all this short.
  static constexpr std::size_t ShortKeptCopy = 64;
  static_assert(ShortKeptCopy <= KeptItems::Slack);

  // The most that WriteCells writes: a byte of the text takes at most four
  // ("<br>"), then the value, the share and the draws.
  static std::size_t CellsRoom(const FinishedItem& item, bool explain) {
    return 4 * item.Text.size() + 2 + common::MaxRoundedLength + 48 +
           (explain ? 3 + RollsTextRoom(item.Rolls.size()) : 0);
  }

  // " 2500 |"
  static char* WriteValueCell(char* at, double valueGp) {
    *at++ = ' ';
    at = common::WriteRounded(at, valueGp);
    return Put(at, " |");
  }
  using ValueCells = ValueTexts<15, WriteValueCell>;

  // The row after its number: the item, its value, its share and its draws.
  // With cells, the value's cell is looked up there first.
  static char* WriteCells(char* at, const FinishedItem& item, const FormatContext& context,
                          ValueCells* cells = nullptr) {
    at = WriteCell(at, item.Text);
    at = Put(at, " |");
    if (context.PrintValue) at = cells != nullptr ? cells->Put(at, item.ValueGp) : WriteValueCell(at, item.ValueGp);
    if (item.Share != 0) {
      *at++ = ' ';
      at = common::WriteWhole(at, item.Share);
      at = Put(at, " |");
    }
    if (context.Explain) {
      *at++ = ' ';
      at = WriteRollsText(at, item.Rolls);
      at = Put(at, " |");
    }
    return at;
  }

  // The cell's row ends at "|" or a line end; "\" escapes; * _ ` ~ emphasise
  // and quote code; [ ] make links; < > HTML and autolinks; & entities.
  static constexpr std::string_view Markup = "|\\*_`~[]<>&\n\r";
  static constexpr ByteSet Special = SpecialBytes(Markup);

  // Sixteen bytes of a cell; each comparison gives -1 in the bytes where it holds.
  using Bytes = std::uint8_t __attribute__((vector_size(16)));
  using Marks = std::int8_t __attribute__((vector_size(16)));

  // The bytes that may be Markup or from 128 on: more than those (every byte
  // below 32, and ^ { } = and 127 beside them), as ranges that need no look-up.
  static Marks MaybeSpecial(Bytes bytes) {
    const auto signedBytes = std::bit_cast<Marks>(bytes);
    return (signedBytes < 0x20) | (signedBytes > 0x7a) |                           // below 32, from { on, from 128 on
           static_cast<Marks>(static_cast<Bytes>(bytes - 0x5b) < 6) |              // [ \ ] ^ _ `
           static_cast<Marks>(static_cast<Bytes>(bytes - 0x3c) < 3) |              // < = >
           static_cast<Marks>(bytes == 0x26) | static_cast<Marks>(bytes == 0x2a);  // & *
  }

  // The cell copied sixteen bytes at a time, each piece looked at as it is
  // copied (the last piece is the sixteen that end the cell, over what the one
  // before wrote); written again byte by byte when one may need escaping.
  static char* WriteCell(char* at, std::string_view cell) {
    const std::size_t n = cell.size();
    if (n < sizeof(Bytes)) [[unlikely]] {
      if (!HoldsAny(Special, cell)) return Put(at, cell);
      return WriteSpecialCell(at, cell);
    }
    Marks maybe{};
    const auto take = [&](std::size_t i) {
      Bytes bytes;
      std::memcpy(&bytes, cell.data() + i, sizeof bytes);
      maybe |= MaybeSpecial(bytes);
      std::memcpy(at + i, &bytes, sizeof bytes);
    };
    for (std::size_t i = 0; i + sizeof(Bytes) <= n; i += sizeof(Bytes)) take(i);
    if (n % sizeof(Bytes) != 0) take(n - sizeof(Bytes));
    std::uint64_t halves[2];
    std::memcpy(halves, &maybe, sizeof halves);
    if ((halves[0] | halves[1]) != 0) [[unlikely]]
      return WriteSpecialCell(at, cell);
    return at + n;
  }

  [[gnu::noinline]] static char* WriteSpecialCell(char* at, std::string_view cell) {
    for (const char c : cell) {
      if (c == '\n' || c == '\r') {
        at = Put(at, "<br>");
      } else if (Markup.find(c) != std::string_view::npos) {
        *at++ = '\\';
        *at++ = c;
      } else {
        at = common::WriteCp437AsUtf8(at, static_cast<std::uint8_t>(c));
      }
    }
    return at;
  }

  common::TextSink& out_;
  const FormatContext context_;
  common::BufferedSink* buffer_;  // the sink, when rows can be written straight into it
  KeptItems kept_;                // the row after its number (with the line end in the buffer); none with --explain
  std::size_t keptCopy_;          // how much KeptItem copies
  ValueCells values_;             // for the rows composed in the buffer
  RowStart rowStart_;
  std::string text_;
};

template <typename Writer>
std::unique_ptr<FormatWriter> Start(common::TextSink& out, const FormatContext& context) {
  return std::make_unique<Writer>(out, context);
}

std::unique_ptr<FormatWriter> StartPrinterText(common::TextSink& out, const FormatContext& context) {
  return StartText(out, context, "");
}

// clang-format off
constexpr std::array Formats = {
    OutputFormat{.Name = "text",     .Summaries = true,  .Start = StartPrinterText},
    OutputFormat{.Name = "json",     .Summaries = true,  .Start = Start<Json>},
    OutputFormat{.Name = "csv",      .Summaries = false, .Start = Start<Csv>},
    OutputFormat{.Name = "markdown", .Summaries = false, .Start = Start<Markdown>},
};
// clang-format on

}  // namespace

std::span<const OutputFormat> OutputFormats() { return Formats; }

const OutputFormat& TextFormat() { return Formats[0]; }

const OutputFormat* FindOutputFormat(std::string_view name) {
  for (const OutputFormat& format : Formats) {
    if (format.Name == name) return &format;
  }
  return nullptr;
}

std::unique_ptr<FormatWriter> StartText(common::TextSink& out, const FormatContext& context, std::string_view indent) {
  return std::make_unique<Text>(out, context, indent);
}

void AppendItemLine(std::string& out, std::string_view text, double valueGp, bool printValue) {
  out += text;
  if (!printValue) return;
  common::AppendPadded(out, "Gp. Value: ", 69 - static_cast<int>(text.size()));
  common::AppendRounded(out, valueGp, 7);
}

void AppendPercent(std::string& out, double percent) {
  char digits[128];  // a number of at most 100, with at most 63 decimals
  // Fixed, never with an exponent; as few digits as give the number back.
  out.append(digits, std::to_chars(digits, digits + sizeof digits, percent, std::chars_format::fixed).ptr);
}

void AppendBudgetText(std::string& out, const HoardFacts::BudgetFacts& budget) {
  out += "Budget: ";
  common::AppendWhole(out, budget.BudgetGp);
  out += " gp, ";
  common::AppendRounded(out, budget.LeftGp, 0);
  out += budget.WithinTolerance ? " gp left (within " : " gp left (not within ";
  AppendPercent(out, budget.TolerancePercent);
  if (budget.WithinTolerance) {
    out += "%)";
  } else {
    out += "%: ";
    common::AppendWhole(out, MostFruitlessDraws);
    out += " draws in a row did not raise the total)";
  }
}

void AppendRollsText(std::string& out, std::span<const generation::RollRecord> rolls) {
  const std::size_t at = out.size();
  out.resize(at + RollsTextRoom(rolls.size()));
  out.resize(static_cast<std::size_t>(WriteRollsText(out.data() + at, rolls) - out.data()));
}

}  // namespace quorvane::report
