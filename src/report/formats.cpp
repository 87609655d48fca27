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
  std::string bytes_;
};

// The value column of the values that a run's items have shown so far: a run
// takes few values (a couple of hundred in a long one), so most fields are
// found here by the value's bits instead of made again. Every entry holds a
// value and its field from the start (0 gp).
class ValueFields {
 public:
  ValueFields() {
    char field[common::MaxRoundedLength + 16];
    common::WriteRoundedField(field, 0.0, Width);
    Entry zero{std::bit_cast<std::uint64_t>(0.0), {}};
    std::memcpy(zero.Field, field, Width);
    entries_.fill(zero);
  }

  // As WriteRoundedField(out, valueGp, 7); 8 characters are written at out.
  char* Write(char* out, double valueGp) {
    const auto bits = std::bit_cast<std::uint64_t>(valueGp);
    Entry& entry = entries_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - IndexBits)];
    if (entry.Bits == bits) [[likely]] {
      std::memcpy(out, entry.Field, sizeof entry.Field);
      return out + Width;
    }
    char* const end = common::WriteRoundedField(out, valueGp, Width);
    if (end - out == Width) {
      entry.Bits = bits;
      std::memcpy(entry.Field, out, Width);
    }
    return end;
  }

 private:
  static constexpr int Width = 7;
  static constexpr int IndexBits = 9;
  struct Entry {
    std::uint64_t Bits;
    char Field[8];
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
        buffer_(indent.empty() && !context.Explain ? dynamic_cast<common::BufferedSink*>(&out) : nullptr),
        kept_(buffer_ == nullptr ? context : FormatContext{},
              [&context](std::string& bytes, const FinishedItem& item) {
                char line[LineRoom];
                bytes.append(line, ComposeLine(line, item, context.PrintValue));
              }),
        keptLines_(buffer_ != nullptr ? context : FormatContext{},
                   [&context](std::string& bytes, const FinishedItem& item) {
                     char line[LineRoom];
                     bytes.append(line, ComposeLine(line, item, context.PrintValue));
                     bytes.push_back(common::BufferedSink::LineEnd);
                   }) {}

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
    std::memcpy(buffer_->Room(KeptItems::Slack), line.data(), KeptItems::Slack);
    buffer_->Advance(line.size());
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
  static std::size_t ComposeLine(char* out, const FinishedItem& item, bool printValue, ValueFields* fields = nullptr) {
    static constexpr char Blanks[65] = "                                                                ";
    static constexpr std::string_view Label = "Gp. Value: ";
    std::memcpy(out, item.Text.data(), item.Text.size());
    char* end = out + item.Text.size();
    if (printValue) {
      const int blanks = 69 - static_cast<int>(item.Text.size()) - static_cast<int>(Label.size());
      std::memcpy(end, Blanks, 64);
      end += std::max(blanks, 0);
      end = Put(end, Label);
      end = fields != nullptr ? fields->Write(end, item.ValueGp) : common::WriteRoundedField(end, item.ValueGp, 7);
    }
    return static_cast<std::size_t>(end - out);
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

  void WriteIndented(std::string_view text) {
    if (!indent_.empty()) out_.Write(indent_);
    out_.WriteLine(text);
  }

  common::TextSink& out_;
  const FormatContext context_;
  std::string_view indent_;
  common::BufferedSink* buffer_;  // the sink, when lines can be written straight into it
  KeptItems kept_;                // only without the buffer
  KeptItems keptLines_;           // with the buffer's line end; only with the buffer
  ValueFields values_;            // only with the buffer
  std::string text_;
};

// One document: {"items":[{...},...],"count":N,"total_gp":X,"seed":S}.
class Json final : public FormatWriter {
 public:
  Json(common::TextSink& out, const FormatContext& context)
      : out_(out), context_(context), kept_(context, [](std::string& bytes, const FinishedItem& item) {
          // With the comma that comes before every item but the first.
          bytes.push_back(',');
          const std::size_t at = bytes.size();
          bytes.resize(at + ItemRoom(item, false));
          bytes.resize(static_cast<std::size_t>(WriteItem(bytes.data() + at, item, false) - bytes.data()));
        }) {}

  void Heading() override { out_.Write("{\"items\":["); }

  void Item(const FinishedItem& item) override {
    const bool first = first_;
    first_ = false;
    // With --explain every item has its own draws.
    if (const std::string_view kept = context_.Explain ? std::string_view{} : kept_.Of(item); !kept.empty()) {
      out_.Write(kept.substr(first ? 1 : 0));
      return;
    }
    text_.resize(ItemRoom(item, context_.Explain) + 1);
    char* const start = text_.data();
    char* at = start;
    if (!first) *at++ = ',';
    text_.resize(static_cast<std::size_t>(WriteItem(at, item, context_.Explain) - start));
    out_.Write(text_);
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
  static std::size_t ItemRoom(const FinishedItem& item, bool explain) {
    return common::JsonStringRoom(item.Text.size()) + common::MaxRoundedLength + 128 + HoardRoom +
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

  // The item's object; with explain, its draws too.
  static char* WriteItem(char* at, const FinishedItem& item, bool explain) {
    at = Put(at, "{\"text\":");
    at = common::WriteJsonString(at, item.Text);
    at = Put(at, ",\"value_gp\":");
    at = common::WriteRounded(at, item.ValueGp);
    at = Put(at, ",\"category\":\"");
    at = Put(at, generation::CategoryName(item.Category));
    at = Put(at, "\",\"table\":");
    at = std::to_chars(at, at + 12, item.Table).ptr;
    at = Put(at, ",\"row\":");
    at = std::to_chars(at, at + 12, item.Row).ptr;
    if (item.Quantity != 0) [[unlikely]] {
      at = Put(at, ",\"quantity\":");
      at = std::to_chars(at, at + 20, item.Quantity).ptr;
    }
    if (item.Share != 0) [[unlikely]] {
      at = Put(at, ",\"share\":");
      at = std::to_chars(at, at + 12, item.Share).ptr;
    }
    if (explain) at = WriteRolls(at, item.Rolls);
    *at++ = '}';
    return at;
  }

  // The most that WriteRolls writes for n draws: each {"die":N,"face":F,"for":"WORD"}
  // and its comma, with two numbers of at most 11 characters.
  static constexpr std::size_t RollsRoom(std::size_t n) { return 12 + n * (27 + 2 * 11 + generation::RollForNameMax); }

  // ,"rolls":[{"die":N,"face":F,"for":"WORD"},...]
  static char* WriteRolls(char* at, std::span<const generation::RollRecord> rolls) {
    at = Put(at, ",\"rolls\":[");
    for (std::size_t i = 0; i < rolls.size(); ++i) {
      if (i != 0) *at++ = ',';
      at = Put(at, "{\"die\":");
      at = std::to_chars(at, at + 12, static_cast<std::uint32_t>(rolls[i].Die)).ptr;
      at = Put(at, ",\"face\":");
      at = std::to_chars(at, at + 12, static_cast<std::uint32_t>(rolls[i].Face)).ptr;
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
  KeptItems kept_;
  bool first_ = true;
  std::string text_;
};

// RFC 4180: a header line, one record per item, CR LF after every record; a
// field with a comma, a quote or a line break is quoted, its quotes doubled.
class Csv final : public FormatWriter {
 public:
  Csv(common::TextSink& out, const FormatContext& context)
      : out_(out),
        context_(context),
        kept_(context.Explain ? FormatContext{} : context, [&context](std::string& bytes, const FinishedItem& item) {
          std::string rolls;
          AppendRecord(bytes, item, context, rolls);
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
    text_.clear();
    AppendRecord(text_, item, context_, rolls_);
    out_.Write(text_);
  }

  void Footer(const ReportTotals&) override {}

 private:
  static constexpr std::string_view LineEnd = "\r\n";

  // The item's record and its line end.
  static void AppendRecord(std::string& text, const FinishedItem& item, const FormatContext& context,
                           std::string& rolls) {
    AppendField(text, item.Text);
    if (context.PrintValue) {
      text.push_back(',');
      common::AppendRounded(text, item.ValueGp, 0);
    }
    text.push_back(',');
    text += generation::CategoryName(item.Category);
    text.push_back(',');
    common::AppendWhole(text, item.Table);
    text.push_back(',');
    common::AppendWhole(text, item.Row);
    if (item.Quantity != 0) {
      text.push_back(',');
      common::AppendWhole(text, item.Quantity);
    }
    if (item.Share != 0) {
      text.push_back(',');
      common::AppendWhole(text, item.Share);
    }
    if (context.Explain) {
      rolls.clear();
      AppendRollsText(rolls, item.Rolls);
      text.push_back(',');
      AppendField(text, rolls);
    }
    text += LineEnd;
  }

  static void AppendField(std::string& text, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
      common::AppendCp437AsUtf8(text, field);
      return;
    }
    text.push_back('"');
    for (std::size_t quote; (quote = field.find('"')) != std::string_view::npos; field.remove_prefix(quote + 1)) {
      common::AppendCp437AsUtf8(text, field.substr(0, quote + 1));
      text.push_back('"');
    }
    common::AppendCp437AsUtf8(text, field);
    text.push_back('"');
  }

  common::TextSink& out_;
  const FormatContext context_;
  KeptItems kept_;  // none with --explain: every record has its own draws
  std::string text_, rolls_;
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
        kept_(context.Explain ? FormatContext{} : context,
              [&context](std::string& bytes, const FinishedItem& item) { AppendCells(bytes, item, context); }) {}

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
    text_ = "| ";
    common::AppendWhole(text_, ++number_);
    text_ += " | ";
    if (const std::string_view kept = kept_.Of(item); !kept.empty()) {
      text_ += kept;
    } else {
      AppendCells(text_, item, context_);
    }
    out_.WriteLine(text_);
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

  // The row after its number: the item, its value, its share and its draws.
  static void AppendCells(std::string& text, const FinishedItem& item, const FormatContext& context) {
    AppendCell(text, item.Text);
    text += " |";
    if (context.PrintValue) {
      text.push_back(' ');
      common::AppendRounded(text, item.ValueGp, 0);
      text += " |";
    }
    if (item.Share != 0) {
      text.push_back(' ');
      common::AppendWhole(text, item.Share);
      text += " |";
    }
    if (context.Explain) {
      text.push_back(' ');
      AppendRollsText(text, item.Rolls);
      text += " |";
    }
  }

  // The cell's row ends at "|" or a line end; "\" escapes; * _ ` ~ emphasise
  // and quote code; [ ] make links; < > HTML and autolinks; & entities.
  static constexpr std::string_view Markup = "|\\*_`~[]<>&\n\r";

  static void AppendCell(std::string& text, std::string_view cell) {
    for (std::size_t special; (special = cell.find_first_of(Markup)) != std::string_view::npos;
         cell.remove_prefix(special + 1)) {
      common::AppendCp437AsUtf8(text, cell.substr(0, special));
      if (cell[special] == '\n' || cell[special] == '\r') {
        text += "<br>";
      } else {
        text.push_back('\\');
        text.push_back(cell[special]);
      }
    }
    common::AppendCp437AsUtf8(text, cell);
  }

  common::TextSink& out_;
  const FormatContext context_;
  KeptItems kept_;  // the row after its number; none with --explain
  std::int64_t number_ = 0;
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
  for (std::size_t i = 0; i < rolls.size(); ++i) {
    if (i != 0) out += ", ";
    out.push_back('d');
    common::AppendWhole(out, rolls[i].Die);
    out.push_back(' ');
    common::AppendWhole(out, rolls[i].Face);
    out.push_back(' ');
    out += generation::RollForName(rolls[i].For);
  }
}

}  // namespace quorvane::report
