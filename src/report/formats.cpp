#include "report/formats.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "common/json.hpp"
#include "common/writing.hpp"
#include "generation/draw.hpp"

namespace quorvane::report {
namespace {

// One document: {"items":[{...},...],"count":N,"total_gp":X}.
class Json {
 public:
  static void Heading(common::TextSink& out, const FormatContext&) {
    out.Write("{\"items\":[");
    First = true;
  }

  static void Item(common::TextSink& out, const generation::FinishedItem& item, const FormatContext&) {
    const std::size_t room = common::JsonStringRoom(item.Text.size()) + common::MaxRoundedLength + 128;
    common::BufferedSink* buffered = out.Buffered();
    if (buffered != nullptr && room <= common::BufferedSink::Capacity) {
      // Straight into the report's buffer: no text is made and copied again.
      char* start = buffered->Room(room);
      buffered->Advance(static_cast<std::size_t>(WriteItem(start, item) - start));
    } else {
      std::string& text = Buffer();  // kept, so an item allocates nothing once it has grown
      text.resize(room);
      text.resize(static_cast<std::size_t>(WriteItem(text.data(), item) - text.data()));
      out.Write(text);
    }
  }

  static void Footer(common::TextSink& out, const ReportTotals& totals, const FormatContext&) {
    std::string& text = Buffer();
    text = "],\"count\":";
    common::AppendWhole(text, totals.Count);
    text += ",\"total_gp\":";
    common::AppendRounded(text, totals.TotalGp, 0);
    text += "}\n";
    out.Write(text);
  }

 private:
  static char* Put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }

  // The item's object, and the comma before every one but the first.
  static char* WriteItem(char* at, const generation::FinishedItem& item) {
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
    *at++ = '}';
    return at;
  }

  static std::string& Buffer() {
    static std::string buffer;
    return buffer;
  }
  static inline bool First = true;
};

constexpr std::array Formats = {
    OutputFormat{.Name = "text",      .PrinterLines = true  },
    OutputFormat{ .Name = "json", .Heading = Json::Heading, .Item = Json::Item, .Footer = Json::Footer},
};

}  // namespace

std::span<const OutputFormat> OutputFormats() { return Formats; }

const OutputFormat& TextFormat() { return Formats[0]; }

const OutputFormat* FindOutputFormat(std::string_view name) {
  for (const OutputFormat& format : Formats) {
    if (format.Name == name) return &format;
  }
  return nullptr;
}

}  // namespace quorvane::report
