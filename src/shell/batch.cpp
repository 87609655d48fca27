#include "shell/batch.hpp"

#include <unistd.h>

#include <csignal>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/sinks.hpp"
#include "common/writing.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "generation/odds.hpp"
#include "report/report.hpp"
#include "screen/cp437.hpp"
#include "tables/check.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::shell {
namespace {

common::BufferedSink* Json = nullptr;
bool FirstItem = true;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A JSON string of 8-bit text: bytes 128-255 as their code page 437 characters.
void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char raw : text) {
    const auto byte = static_cast<unsigned char>(raw);
    if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(raw);
    } else if (byte < 0x20) {
      out += "\\u00";
      out.push_back(Hex[byte >> 4]);
      out.push_back(Hex[byte & 0x0F]);
    } else if (byte >= 0x80) {
      AppendUtf8(out, screen::Cp437ToUnicode[byte]);
    } else {
      out.push_back(raw);
    }
  }
  out.push_back('"');
}

void WriteJsonItem() {
  std::string item = FirstItem ? "" : ",";
  FirstItem = false;
  item += "{\"text\":";
  AppendJsonString(item, generation::ItemLine);
  item += ",\"value_gp\":";
  item += common::FormatRounded(generation::ItemValue * 100, 0);
  item += ",\"category\":\"";
  item += generation::CategoryName(generation::CategoryOfTable(generation::TableNo));
  item += "\",\"table\":";
  common::AppendWhole(item, generation::TableNo);
  item += ",\"row\":";
  common::AppendWhole(item, generation::RowNo);
  item += "}";
  Json->Write(item);
}

}  // namespace

void RunBatchReport(const CommandLine& line) {
  // A closed pipe is a write error to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  tables::LoadItemTables();
  generation::SeedGenerator();
  common::BufferedSink out(STDOUT_FILENO, "standard output");
  common::NullSink discard;
  common::ItemCount = 0;
  common::TotalValue = 0;
  common::CountTarget = line.Count.value_or(0);
  common::ValueTarget = line.Value.value_or(0);
  if (line.Format == OutputFormat::Text) {
    common::OutFile = &out;
    report::PrinterReport();
  } else {
    Json = &out;
    FirstItem = true;
    common::OutFile = &discard;
    generation::SetItemListener(WriteJsonItem);
    out.Write("{\"items\":[");
    report::PrinterReport();
    generation::SetItemListener(nullptr);
    std::string tail = "],\"count\":";
    common::AppendWhole(tail, common::ItemCount);
    tail += ",\"total_gp\":";
    tail += common::FormatRounded(common::TotalValue * 100, 0);
    tail += "}\n";
    out.Write(tail);
    Json = nullptr;
  }
  common::OutFile = nullptr;
  out.Flush();
}

namespace {

void LoadAndPrint(std::string (*describe)()) {
  std::signal(SIGPIPE, SIG_IGN);
  tables::LoadItemTables();
  common::BufferedSink out(STDOUT_FILENO, "standard output");
  out.Write(describe());
  out.Flush();
}

}  // namespace

void RunCheck() { LoadAndPrint(tables::DescribeItemTables); }

void RunOdds() { LoadAndPrint(generation::DescribeOdds); }

}  // namespace quorvane::shell
