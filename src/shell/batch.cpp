#include "shell/batch.hpp"

#include <unistd.h>

#include <csignal>
#include <vector>

#include "common/run_state.hpp"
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
namespace {

// Hands every finished item to the format. With --explain it keeps the record
// of the dice, which starts empty for each item.
class FormatListener final : public generation::ItemListener {
 public:
  FormatListener(const report::OutputFormat& format, common::TextSink& out, const report::FormatContext& context)
      : format_(format), out_(out), context_(context) {
    if (context_.Explain) generation::RecordRolls(&rolls_);
  }
  ~FormatListener() { generation::RecordRolls(nullptr); }
  FormatListener(const FormatListener&) = delete;
  FormatListener& operator=(const FormatListener&) = delete;

  void ItemFinished(const generation::FinishedItem& item) override {
    format_.Item(out_, item, context_);
    rolls_.clear();
  }

 private:
  const report::OutputFormat& format_;
  common::TextSink& out_;
  const report::FormatContext& context_;
  std::vector<generation::RollRecord> rolls_;
};

}  // namespace

void RunBatchReport(const CommandLine& line) {
  // A closed pipe is a write error to report, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  tables::LoadItemTables();
  const std::uint32_t seed = generation::SeedGenerator();
  common::BufferedSink out(STDOUT_FILENO, "standard output");
  common::NullSink discard;
  common::ResetRunState();
  common::CountTarget = line.Count.value_or(0);
  common::ValueTarget = line.Value.value_or(0);
  const report::OutputFormat& format = *line.Format;
  const report::FormatContext context{.PrintValue = common::PrintValue, .Seed = seed, .Explain = line.Explain};
  FormatListener listener(format, out, context);
  if (format.Heading != nullptr) format.Heading(out, context);
  common::OutFile = format.PrinterLines ? static_cast<common::TextSink*>(&out) : &discard;
  // The printer's lines need their items only to explain them.
  if (format.Item != nullptr && (!format.PrinterLines || context.Explain)) generation::SetItemListener(&listener);
  report::PrinterReport();
  generation::SetItemListener(nullptr);
  if (format.Footer != nullptr) format.Footer(out, {common::ItemCount, common::TotalValue * 100}, context);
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
