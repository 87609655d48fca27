#include "report/formats.hpp"

#include <array>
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
    std::string& text = Buffer();  // kept, so an item allocates nothing once it has grown
    text.clear();
    if (!First) text.push_back(',');
    First = false;
    text += "{\"text\":";
    common::AppendJsonString(text, item.Text);
    text += ",\"value_gp\":";
    common::AppendRounded(text, item.ValueGp, 0);
    text += ",\"category\":\"";
    text += generation::CategoryName(item.Category);
    text += "\",\"table\":";
    common::AppendWhole(text, item.Table);
    text += ",\"row\":";
    common::AppendWhole(text, item.Row);
    text += '}';
    out.Write(text);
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
