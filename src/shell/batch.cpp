#include "shell/batch.hpp"

#include <unistd.h>

#include "common/run_state.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/sinks.hpp"
#include "common/writing.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "generation/odds.hpp"
#include "report/formats.hpp"
#include "report/report.hpp"
#include "tables/check.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::shell {

void RunBatchReport(const CommandLine& line) {
  tables::LoadItemTables();
  const std::uint32_t seed = generation::SeedGenerator();
  common::BufferedSink out(STDOUT_FILENO, "standard output");
  WriteBatchReport(line, seed, out);
  out.Flush();
}

bool WriteBatchReport(const CommandLine& line, std::uint32_t seed, common::TextSink& out, std::int32_t itemLimit) {
  common::NullSink discard;
  common::ResetRunState();
  common::CountTarget = line.Count.value_or(0);
  common::ValueTarget = line.Value.value_or(0);
  if (report::RunNeverEnds()) {
    throw common::ProgramEnd(common::WorthlessStatus, "quorvane: " + std::string(generation::NothingWorthText));
  }
  const report::OutputFormat& format = *line.Format;
  const report::FormatContext context{.PrintValue = common::PrintValue, .Seed = seed, .Explain = line.Explain};
  report::FormatListener listener(format, out, context);
  // Taken off however the run ends: the listener and the stream die with this call.
  struct Hooks {
    ~Hooks() {
      generation::SetItemListener(nullptr);
      common::OutFile = nullptr;
    }
  } hooks;
  if (format.Heading != nullptr) format.Heading(out, context);
  common::OutFile = format.PrinterLines ? static_cast<common::TextSink*>(&out) : &discard;
  // The printer's lines need their items only to explain them.
  if (format.Item != nullptr && (!format.PrinterLines || context.Explain)) generation::SetItemListener(&listener);
  const bool limited = report::PrinterReportUpTo(itemLimit);
  generation::SetItemListener(nullptr);
  if (format.Footer != nullptr) format.Footer(out, {common::ItemCount, common::TotalValue * 100}, context);
  return limited;
}

void RunCheck(const CommandLine& line) {
  common::BufferedSink out(STDOUT_FILENO, "standard output");
  const bool json = line.Format->Name == "json";
  try {
    tables::LoadItemTables();
  } catch (common::ProgramEnd& end) {
    if (end.Message.empty()) throw;  // an ending signal, no fault of the file
    if (json) {
      out.Write(tables::CheckErrorJson(end));
      out.Flush();
      common::EndProgram(end.Status);
    }
    throw;  // its detail follows the error line when the program ends
  }
  tables::CheckSummary summary = DataCheckSummary();
  out.Write(json ? tables::CheckJson(std::move(summary)) : tables::CheckText(std::move(summary)));
  out.Flush();
}

tables::CheckSummary DataCheckSummary() {
  tables::CheckSummary summary = tables::SummariseItemTables();
  for (tables::CheckWarning& warning : generation::WorthlessCategoryWarnings()) {
    summary.Warnings.push_back(std::move(warning));
  }
  return summary;
}

void RunOdds(const CommandLine& line) {
  tables::LoadItemTables();
  common::BufferedSink out(STDOUT_FILENO, "standard output");
  out.Write(line.Format->Name == "json" ? generation::DescribeOddsJson() : generation::DescribeOdds());
  out.Flush();
}

}  // namespace quorvane::shell
