#pragma once
// The batch report's output formats, one entry each: the command line finds a
// format here by name and the help lists them. A format writes one run at a
// time: started with the stream it writes to and what it knows of the run, it
// is handed the heading, every finished item as a value, and the footer.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/sinks.hpp"
#include "generation/item.hpp"
#include "generation/run_plan.hpp"

namespace quorvane::report {

// What a format knows of the run besides its items.
struct FormatContext {
  bool PrintValue = true;  // the value column is on (option 9)
  std::uint32_t Seed = 0;  // the seed the dice started from
  bool Explain = false;    // every item shows the dice it drew (FinishedItem::Rolls)
  // The run's plan: the items of its kept rows are all alike, so a format may
  // write such a row's item once and copy it after. None: every item is written anew.
  const generation::RunPlan* Plan = nullptr;
};

struct ReportTotals {
  std::int32_t Count = 0;
  double TotalGp = 0;  // after the modifier
};

// One run's writing in a format. FinishItem hands it every item.
class FormatWriter : public generation::ItemOutput {
 public:
  virtual ~FormatWriter() = default;
  virtual void Heading() = 0;
  virtual void Footer(const ReportTotals& totals) = 0;
};

struct OutputFormat {
  std::string_view Name;
  // --check and --odds write their summaries in it too.
  bool Summaries = false;
  std::unique_ptr<FormatWriter> (*Start)(common::TextSink& out, const FormatContext& context) = nullptr;
};

// Every format, the printer's text first (the default).
std::span<const OutputFormat> OutputFormats();
const OutputFormat& TextFormat();

// The format of that name, or none.
const OutputFormat* FindOutputFormat(std::string_view name);

// The printer's text with every line after indent: the console report's blank.
std::unique_ptr<FormatWriter> StartText(common::TextSink& out, const FormatContext& context, std::string_view indent);

// An item's draws as the text report shows them: "d100 8 category, d100 23 table".
void AppendRollsText(std::string& out, std::span<const generation::RollRecord> rolls);

}  // namespace quorvane::report
