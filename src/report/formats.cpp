#include "report/formats.hpp"

#include <array>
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

// Kept between items, so that an item allocates nothing once it has grown.
std::string& Buffer() {
  static std::string buffer;
  return buffer;
}

// The printer report is its own output; with --explain each item line is
// followed by one line of its draws.
class Text {
 public:
  static void Item(common::TextSink& out, const generation::FinishedItem& item, const FormatContext& context) {
    if (!context.Explain) return;
    std::string& text = Buffer();
    text.assign(4, ' ');
    AppendRollsText(text, item.Rolls);
    out.Write(text);
    out.WriteLineEnd();
  }
};

// The JSON object of a kept row (FinishedItem::Kept) as its first item was
// written: at Offset in the kept bytes, the item's text, then the object.
// Length 0 until then.
struct KeptObject {
  std::uint32_t Offset = 0;
  std::uint32_t TextLength = 0;
  std::uint32_t Length = 0;
  double ValueGp = 0;
};

// One document: {"items":[{...},...],"count":N,"total_gp":X,"seed":S}.
class Json {
 public:
  static void Heading(common::TextSink& out, const FormatContext&) {
    out.Write("{\"items\":[");
    First = true;
    KeptAt = {};
    KeptObjects.clear();
  }

  static void Item(common::TextSink& out, const generation::FinishedItem& item, const FormatContext& context) {
    const bool explain = context.Explain;
    std::size_t room = common::JsonStringRoom(item.Text.size()) + common::MaxRoundedLength + 128 + HoardRoom;
    if (explain) room += RollsRoom(item.Rolls.size());
    common::BufferedSink* buffered = out.Buffered();
    if (buffered != nullptr && room <= common::BufferedSink::Capacity) {
      // Straight into the report's buffer: no text is made and copied again.
      KeptObject* kept = explain ? nullptr : KeptObjectOf(item);
      if (kept != nullptr && kept->Length != 0) {
        // The items of a kept row are one object: copied as written the first
        // time, as long as the item is still that one.
        const char* text = KeptObjects.data() + kept->Offset;
        if (item.ValueGp == kept->ValueGp && std::string_view(text, kept->TextLength) == item.Text) [[likely]] {
          char* start = buffered->Room(kept->Length + 1);
          char* at = start;
          if (!First) *at++ = ',';
          First = false;
          std::memcpy(at, text + kept->TextLength, kept->Length);
          buffered->Advance(static_cast<std::size_t>(at - start) + kept->Length);
          return;
        }
        kept = nullptr;  // only the first is kept
      }
      char* start = buffered->Room(room);
      const bool comma = !First;
      char* end = WriteItem(start, item, explain);
      if (kept != nullptr)
        Keep(*kept, item, std::string_view(start + comma, static_cast<std::size_t>(end - start) - comma));
      buffered->Advance(static_cast<std::size_t>(end - start));
    } else {
      std::string& text = Buffer();
      text.resize(room);
      text.resize(static_cast<std::size_t>(WriteItem(text.data(), item, explain) - text.data()));
      out.Write(text);
    }
  }

  static void Footer(common::TextSink& out, const ReportTotals& totals, const FormatContext& context) {
    std::string& text = Buffer();
    text = "],\"count\":";
    common::AppendWhole(text, totals.Count);
    text += ",\"total_gp\":";
    common::AppendRounded(text, totals.TotalGp, 0);
    text += ",\"seed\":";
    common::AppendWhole(text, context.Seed);
    if (context.Hoard != nullptr) AppendHoard(text, *context.Hoard);
    text += "}\n";
    out.Write(text);
  }

 private:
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

  static char* Put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }

  // The item's object, and the comma before every one but the first; with
  // explain, its draws too.
  static char* WriteItem(char* at, const generation::FinishedItem& item, bool explain) {
    if (!First) *at++ = ',';
    First = false;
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

  // ,"rolls":[{"die":N,"face":F,"for":"WORD"},...]. Kept out of WriteItem, and
  // its numbers (at least 1) written unsigned, so that the compiler still writes
  // the item's own numbers in place: the item without --explain stays as quick.
  [[gnu::noinline]] static char* WriteRolls(char* at, std::span<const generation::RollRecord> rolls) {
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

  static KeptObject* KeptObjectOf(const generation::FinishedItem& item) {
    if (!item.Kept || item.Table < 1 || item.Table > tables::TableCount || item.Row < 1 || item.Row > tables::MaxRows)
      return nullptr;
    return &KeptAt[static_cast<std::size_t>(item.Table)][static_cast<std::size_t>(item.Row)];
  }

  static void Keep(KeptObject& kept, const generation::FinishedItem& item, std::string_view object) {
    kept.Offset = static_cast<std::uint32_t>(KeptObjects.size());
    kept.TextLength = static_cast<std::uint32_t>(item.Text.size());
    kept.Length = static_cast<std::uint32_t>(object.size());
    kept.ValueGp = item.ValueGp;
    KeptObjects.append(item.Text);
    KeptObjects.append(object);
  }

  static inline bool First = true;
  // Made anew for every document, since the tables or the modifier may change between reports.
  static inline std::array<std::array<KeptObject, tables::MaxRows + 1>, tables::TableCount + 1> KeptAt{};
  static inline std::string KeptObjects;
};

// RFC 4180: a header line, one record per item, CR LF after every record; a
// field with a comma, a quote or a line break is quoted, its quotes doubled.
class Csv {
 public:
  static void Heading(common::TextSink& out, const FormatContext& context) {
    std::string& text = Buffer();
    text = context.PrintValue ? "text,value_gp" : "text";
    text += ",category,table,row";
    if (context.Hoard != nullptr && context.Hoard->Grouped) text += ",quantity";
    if (context.Hoard != nullptr && !context.Hoard->Shares.empty()) text += ",share";
    if (context.Explain) text += ",rolls";
    text += LineEnd;
    out.Write(text);
  }

  static void Item(common::TextSink& out, const generation::FinishedItem& item, const FormatContext& context) {
    std::string& text = Buffer();
    text.clear();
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
      std::string& rolls = RollsBuffer();
      rolls.clear();
      AppendRollsText(rolls, item.Rolls);
      text.push_back(',');
      AppendField(text, rolls);
    }
    text += LineEnd;
    out.Write(text);
  }

 private:
  static constexpr std::string_view LineEnd = "\r\n";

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

  static std::string& RollsBuffer() {
    static std::string buffer;
    return buffer;
  }
};

// A table: #, Item, Value (gp) right-aligned, then a blank line and the totals
// in bold. A name shows as its literal text: every character that markdown
// reads as markup or HTML is escaped with "\", and a line break in it (a name
// may hold a lone line feed) is "<br>", so that every item is one row.
class Markdown {
 public:
  static void Heading(common::TextSink& out, const FormatContext& context) {
    Number = 0;
    std::string& text = Buffer();
    text = "| # | Item |";
    const bool split = context.Hoard != nullptr && !context.Hoard->Shares.empty();
    if (context.PrintValue) text += " Value (gp) |";
    if (split) text += " Share |";
    if (context.Explain) text += " Rolls |";
    out.Write(text);
    out.WriteLineEnd();
    text = "| ---: | --- |";
    if (context.PrintValue) text += " ---: |";
    if (split) text += " ---: |";
    if (context.Explain) text += " --- |";
    out.Write(text);
    out.WriteLineEnd();
  }

  static void Item(common::TextSink& out, const generation::FinishedItem& item, const FormatContext& context) {
    std::string& text = Buffer();
    text = "| ";
    common::AppendWhole(text, ++Number);
    text += " | ";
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
    out.Write(text);
    out.WriteLineEnd();
  }

  static void Footer(common::TextSink& out, const ReportTotals& totals, const FormatContext& context) {
    std::string& text = Buffer();
    text = "**";
    common::AppendWhole(text, totals.Count);
    text += totals.Count == 1 ? " item, total " : " items, total ";
    common::AppendRounded(text, totals.TotalGp, 0);
    text += " gp**";
    out.WriteLineEnd();
    out.Write(text);
    out.WriteLineEnd();
    if (context.Hoard != nullptr) HoardFooter(out, *context.Hoard);
  }

 private:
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

  // The budget's sentence, then a list of the shares by the table's numbers:
  // "- Share 1: items 1, 4; total 1500 gp".
  static void HoardFooter(common::TextSink& out, const HoardFacts& hoard) {
    std::string& text = Buffer();
    if (hoard.Budget) {
      text.clear();
      AppendBudgetText(text, *hoard.Budget);
      out.WriteLineEnd();
      out.Write(text);
      out.WriteLineEnd();
    }
    if (!hoard.Shares.empty()) out.WriteLineEnd();
    for (std::size_t s = 0; s < hoard.Shares.size(); ++s) {
      text = "- Share ";
      common::AppendWhole(text, static_cast<std::int64_t>(s + 1));
      const std::vector<std::size_t>& lines = hoard.Shares[s].Lines;
      text += lines.empty() ? ": no items" : lines.size() == 1 ? ": item " : ": items ";
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) text += ", ";
        common::AppendWhole(text, static_cast<std::int64_t>(lines[i] + 1));
      }
      text += "; total ";
      common::AppendRounded(text, hoard.Shares[s].TotalGp, 0);
      text += " gp";
      out.Write(text);
      out.WriteLineEnd();
    }
  }

  static inline std::int64_t Number = 0;
};

// clang-format off
constexpr std::array Formats = {
    OutputFormat{.Name = "text",     .PrinterLines = true, .Summaries = true, .Item = Text::Item},
    OutputFormat{.Name = "json",     .Summaries = true, .Heading = Json::Heading, .Item = Json::Item,
                 .Footer = Json::Footer},
    OutputFormat{.Name = "csv",      .Heading = Csv::Heading,      .Item = Csv::Item},
    OutputFormat{.Name = "markdown", .Heading = Markdown::Heading, .Item = Markdown::Item, .Footer = Markdown::Footer},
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

FormatListener::FormatListener(const OutputFormat& format, common::TextSink& out, const FormatContext& context)
    : format_(format), out_(out), context_(context) {
  if (context_.Explain) generation::RecordRolls(&rolls_);
}

FormatListener::~FormatListener() { generation::RecordRolls(nullptr); }

void FormatListener::ItemFinished(const generation::FinishedItem& item) {
  format_.Item(out_, item, context_);
  rolls_.clear();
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
