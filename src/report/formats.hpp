#pragma once
// The batch report's output formats, one entry each: the command line finds a
// format here by name and the help lists them. Every item reaches a format as a
// value, after FinishItem has made it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/sinks.hpp"
#include "generation/item.hpp"

namespace quorvane::report {

// What the hoard tools add to a report (--budget, --split, --group).
struct HoardFacts {
  bool Grouped = false;  // lines stand for alike items (FinishedItem::Quantity)
  struct ShareFacts {
    std::vector<std::size_t> Lines;  // the report's lines in the share, from 0
    double TotalGp = 0;
  };
  std::vector<ShareFacts> Shares;  // none unless split
  struct BudgetFacts {
    std::int32_t BudgetGp = 0;
    double TolerancePercent = 0;
    double LeftGp = 0;  // the budget less the footer's total
    bool WithinTolerance = false;
  };
  std::optional<BudgetFacts> Budget;
};

// What a format knows of the run besides its items.
struct FormatContext {
  bool PrintValue = true;             // the value column is on (option 9)
  std::uint32_t Seed = 0;             // the seed the dice started from
  bool Explain = false;               // every item shows the dice it drew (FinishedItem::Rolls)
  const HoardFacts* Hoard = nullptr;  // only in a report with the hoard tools
};

struct ReportTotals {
  std::int64_t Count = 0;
  double TotalGp = 0;  // after the modifier
};

struct OutputFormat {
  std::string_view Name;
  // The printer report's own lines (heading, item lines, footer) are the output,
  // and Item is called only with --explain, after each item line; otherwise
  // only what the entries below write.
  bool PrinterLines = false;
  // --check and --odds write their summaries in it too.
  bool Summaries = false;
  void (*Heading)(common::TextSink& out, const FormatContext& context) = nullptr;
  void (*Item)(common::TextSink& out, const generation::FinishedItem& item, const FormatContext& context) = nullptr;
  void (*Footer)(common::TextSink& out, const ReportTotals& totals, const FormatContext& context) = nullptr;
};

// Every format, the printer's text first (the default).
std::span<const OutputFormat> OutputFormats();
const OutputFormat& TextFormat();

// The format of that name, or none.
const OutputFormat* FindOutputFormat(std::string_view name);

// Hands every finished item to a format, as the batch report does. With
// context.Explain it keeps the record of the dice, which starts empty for each item.
class FormatListener final : public generation::ItemListener {
 public:
  FormatListener(const OutputFormat& format, common::TextSink& out, const FormatContext& context);
  ~FormatListener();
  FormatListener(const FormatListener&) = delete;
  FormatListener& operator=(const FormatListener&) = delete;

  void ItemFinished(const generation::FinishedItem& item) override;

 private:
  const OutputFormat& format_;
  common::TextSink& out_;
  const FormatContext& context_;
  std::vector<generation::RollRecord> rolls_;
};

// An item's draws as the text report shows them: "d100 8 category, d100 23 table".
void AppendRollsText(std::string& out, std::span<const generation::RollRecord> rolls);

// An item line as the printer report writes it, without its line end: the text
// and, with the value column on, "Gp. Value: " ending in column 69 (or right
// after a longer text) and the value in 7 columns.
void AppendItemLine(std::string& out, std::string_view text, double valueGp, bool printValue);

// The words after the footer of a report held within a budget:
// "Budget: 25000 gp, 240 gp left (within 5%)".
void AppendBudgetText(std::string& out, const HoardFacts::BudgetFacts& budget);

// A tolerance as written in reports: "5", "2.5".
void AppendPercent(std::string& out, double percent);

}  // namespace quorvane::report
