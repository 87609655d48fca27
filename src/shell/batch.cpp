/*
 * The three commands load the item tables before reading them and write their results through a
 * buffered sink on standard output. Refusals and load faults travel as a thrown ProgramEnd, which
 * carries the exit status. DataCheckSummary loads nothing itself, so its caller must have loaded
 * the tables.
 */
#include "shell/batch.hpp"

#include <unistd.h>

#include "common/run_state.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/signals.hpp"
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
  common::NoteEndingSignals();
  tables::LoadItemTables();
  report::RunSettings settings = line.Settings;
  // Without --seed, the time of day's; the report names it so that it can be had again.
  settings.Seed = generation::SeedGenerator();
  // Asked before the sink exists, so a refusal prints no part of a report.
  if (report::RunNeverEnds(settings)) {
    throw common::ProgramEnd(common::WorthlessStatus, "quorvane: " + std::string(generation::NothingWorthText));
  }
  common::BufferedSink out(STDOUT_FILENO, "standard output");
  report::PrinterReport(settings, out);
}

void RunCheck(const CommandLine& line) {
  // Opened ahead of the load, because the catch block writes to it too.
  common::BufferedSink out(STDOUT_FILENO, "standard output");
  const bool json = line.Settings.Format->Name == "json";
  try {
    tables::LoadItemTables();
  } catch (common::ProgramEnd& end) {
    if (end.Message.empty()) throw;  // an ending signal, no fault of the file
    if (json) {
      out.Write(tables::CheckErrorJson(end));
      // The JSON has to be out before the program ends here.
      out.Flush();
      common::EndProgram(end.Status);
    }
    throw;  // its detail follows the error line when the program ends
  }
  tables::CheckSummary summary = DataCheckSummary();
  // Only the chosen branch runs, so the summary is moved from once.
  out.Write(json ? tables::CheckJson(std::move(summary)) : tables::CheckText(std::move(summary)));
  out.Flush();
}

tables::CheckSummary DataCheckSummary() {
  tables::CheckSummary summary = tables::SummariseItemTables();
  // Appended after the tables' own warnings, with the below-zero ones last.
  for (tables::CheckWarning& warning : generation::WorthlessCategoryWarnings()) {
    summary.Warnings.push_back(std::move(warning));
  }
  for (tables::CheckWarning& warning : generation::BelowZeroWarnings()) summary.Warnings.push_back(std::move(warning));
  return summary;
}

void RunOdds(const CommandLine& line) {
  tables::LoadItemTables();
  // WorkOutOdds takes no argument, so the settings must be applied first.
  report::ApplyRunSettings(line.Settings);
  common::BufferedSink out(STDOUT_FILENO, "standard output");
  const generation::DrawOdds odds = generation::WorkOutOdds();
  out.Write(line.Settings.Format->Name == "json" ? generation::OddsJson(odds) : generation::OddsText(odds));
  out.Flush();
}

}  // namespace quorvane::shell
