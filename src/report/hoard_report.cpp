#include "report/hoard_report.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/signals.hpp"
#include "common/writing.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "report/report.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::report {
namespace {

// An item as it was drawn, kept until the report is written; its text and its
// draws are in the collector's pools, so that a long report keeps no string an item.
struct DrawnItem {
  std::size_t TextAt = 0, RollsAt = 0;
  double ValueGp = 0;
  std::uint32_t RollCount = 0;
  std::uint8_t TextLength = 0, Category = 0, Table = 0, Row = 0;
};

// Keeps every finished item, or, with a budget, the items that the budget keeps.
class Collector final : public generation::ItemListener {
 public:
  Collector(bool explain, BudgetRule* budget) : explain_(explain), budget_(budget) {
    if (explain_) generation::RecordRolls(&rolls_);
  }
  ~Collector() { generation::RecordRolls(nullptr); }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  // The run's total (in hundreds, as the run state holds it) before the next item.
  void Before(double totalValue) { totalBefore_ = totalValue; }

  void ItemFinished(const generation::FinishedItem& item) override {
    kept_ = budget_ == nullptr || budget_->Keeps(item.ValueGp, totalBefore_ * 100, common::TotalValue * 100);
    if (kept_) {
      // An item line has at most 80 characters, a table at most 50 rows.
      Items.push_back({texts_.size(), keptRolls_.size(), item.ValueGp, static_cast<std::uint32_t>(rolls_.size()),
                       static_cast<std::uint8_t>(item.Text.size()), static_cast<std::uint8_t>(item.Category),
                       static_cast<std::uint8_t>(item.Table), static_cast<std::uint8_t>(item.Row)});
      texts_.append(item.Text);
      keptRolls_.insert(keptRolls_.end(), rolls_.begin(), rolls_.end());
    }
    rolls_.clear();
  }
  bool LastKept() const { return kept_; }

  std::string_view TextOf(const DrawnItem& item) const {
    return std::string_view(texts_).substr(item.TextAt, item.TextLength);
  }
  std::span<const generation::RollRecord> RollsOf(const DrawnItem& item) const {
    return std::span(keptRolls_).subspan(item.RollsAt, item.RollCount);
  }

  std::vector<DrawnItem> Items;

 private:
  bool explain_;
  BudgetRule* budget_;
  std::vector<generation::RollRecord> rolls_;  // the draws of the item being made
  std::string texts_;
  std::vector<generation::RollRecord> keptRolls_;
  double totalBefore_ = 0;
  bool kept_ = true;
};

// Draws until the budget's rule ends the report. An item put back leaves the
// run state as it was: not listed, not counted.
void DrawWithinBudget(BudgetRule& rule, Collector& collector) {
  while (!rule.Finished(common::TotalValue * 100) && generation::AnyCategoryOn() && !ItemLimitReached()) {
    common::EndIfSignalled();
    const auto count = common::ItemCount;
    const double total = common::TotalValue;
    collector.Before(total);
    generation::ChooseTable();
    generation::ChooseRow();
    generation::AddNamePrefix();
    generation::FinishItem();
    if (!collector.LastKept()) {
      common::ItemCount = count;
      common::TotalValue = total;
    }
  }
}

// Draws as every report does, until the run's count or value target is reached.
void DrawToTarget() {
  while (!RunFinished() && generation::AnyCategoryOn() && !ItemLimitReached()) {
    common::EndIfSignalled();
    generation::ChooseTable();
    generation::ChooseRow();
    generation::AddNamePrefix();
    generation::FinishItem();
  }
}

// One line of the report: an item, or alike items as one.
struct Line {
  std::size_t First = 0;      // the item whose text, category, table, row and draws it shows
  std::int64_t Quantity = 0;  // 0: not grouped
  double ValueGp = 0;
  int Share = 0;  // from 1; 0: not split
};

std::vector<Line> LinesOf(const Collector& collector, const RunSettings& settings, const std::vector<int>& shareOf) {
  const std::vector<DrawnItem>& items = collector.Items;
  std::vector<Line> lines;
  const auto shareNumber = [&](std::size_t item) { return shareOf.empty() ? 0 : shareOf[item] + 1; };
  if (!settings.Group) {
    lines.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) lines.push_back({i, 0, items[i].ValueGp, shareNumber(i)});
    return lines;
  }
  std::vector<std::string_view> texts;
  std::vector<double> values;
  for (const DrawnItem& item : items) {
    texts.push_back(collector.TextOf(item));
    values.push_back(item.ValueGp);
  }
  for (const ItemGroup& group : GroupItems(texts, values, shareOf)) {
    lines.push_back(
        {group.First, static_cast<std::int64_t>(group.Items.size()), group.TotalGp, shareNumber(group.First)});
  }
  return lines;
}

// A line's text: "3 x " before the items' own when it stands for more than one.
void AppendLineText(std::string& out, const Collector& collector, const Line& line) {
  if (line.Quantity > 1) {
    common::AppendWhole(out, line.Quantity);
    out += " x ";
  }
  out += collector.TextOf(collector.Items[line.First]);
}

// "Share 1: Potion of Healing; 2 x Ring of Warmth; total 2400 gp", one a share.
void WriteShareLines(common::TextSink& out, const HoardFacts& facts, const Collector& collector,
                     const std::vector<Line>& lines) {
  std::string text;
  for (std::size_t s = 0; s < facts.Shares.size(); ++s) {
    text = "Share ";
    common::AppendWhole(text, static_cast<std::int64_t>(s + 1));
    text += ": ";
    if (facts.Shares[s].Lines.empty()) text += "no items; ";
    for (const std::size_t line : facts.Shares[s].Lines) {
      AppendLineText(text, collector, lines[line]);
      text += "; ";
    }
    text += "total ";
    common::AppendRounded(text, facts.Shares[s].TotalGp, 0);
    text += " gp";
    out.Write(text);
    out.WriteLineEnd();
  }
}

}  // namespace

void HoardReport(const RunSettings& settings, common::TextSink& out) {
  const OutputFormat& format = *settings.Format;
  FormatContext context{.PrintValue = settings.PrintValue,
                        .Seed = settings.Seed.value_or(0),
                        .Explain = settings.Explain && !settings.Group};
  std::optional<BudgetRule> budget;
  if (settings.Budget) budget.emplace(*settings.Budget, settings.TolerancePercent);
  // The items are drawn with their lines thrown away: what is listed is known
  // only once the draw is over.
  common::NullSink discard;
  const RunScope run(settings, discard);
  {
    Collector collector(context.Explain, budget ? &*budget : nullptr);
    {
      const ListenerScope listening(&collector);
      if (budget) {
        DrawWithinBudget(*budget, collector);
      } else {
        DrawToTarget();
      }
    }

    const std::vector<DrawnItem>& items = collector.Items;
    HoardFacts facts;
    facts.Grouped = settings.Group;
    std::vector<int> shareOf;
    std::vector<Share> shares;
    if (settings.Shares != 0) {
      std::vector<double> values;
      for (const DrawnItem& item : items) values.push_back(item.ValueGp);
      shares = DealShares(values, settings.Shares);
      shareOf = ShareOfItems(shares, items.size());
    }
    const std::vector<Line> lines = LinesOf(collector, settings, shareOf);
    for (const Share& share : shares) facts.Shares.push_back({{}, share.TotalGp});
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (lines[l].Share != 0) facts.Shares[static_cast<std::size_t>(lines[l].Share - 1)].Lines.push_back(l);
    }
    const double totalGp = common::TotalValue * 100;
    if (budget) {
      facts.Budget = {budget->BudgetGp(), budget->TolerancePercent(), budget->LeftGp(totalGp),
                      budget->WithinTolerance(totalGp)};
    }
    context.Hoard = &facts;

    std::string lineText;
    const auto finished = [&](const Line& line) {
      const DrawnItem& item = items[line.First];
      lineText.clear();
      AppendLineText(lineText, collector, line);
      return generation::FinishedItem{.Text = lineText,
                                      .ValueGp = line.ValueGp,
                                      .Category = item.Category,
                                      .Table = item.Table,
                                      .Row = item.Row,
                                      .Rolls = collector.RollsOf(item),
                                      .Kept = false,
                                      .Quantity = line.Quantity,
                                      .Share = line.Share};
    };
    if (format.PrinterLines) {
      // The printer report's lines, then what the tools add after its footer.
      out.Write(ReportHeading);
      out.WriteLineEnd();
      out.WriteLineEnd();
      std::string text;
      for (const Line& line : lines) {
        const generation::FinishedItem item = finished(line);
        text.clear();
        AppendItemLine(text, item.Text, line.ValueGp, context.PrintValue);
        out.Write(text);
        out.WriteLineEnd();
        if (context.Explain) format.Item(out, item, context);
      }
      WriteFooter(out, "");
      if (facts.Budget) {
        text.clear();
        AppendBudgetText(text, *facts.Budget);
        out.Write(text);
        out.WriteLineEnd();
      }
      if (!facts.Shares.empty()) {
        out.WriteLineEnd();
        WriteShareLines(out, facts, collector, lines);
      }
    } else {
      if (format.Heading != nullptr) format.Heading(out, context);
      for (const Line& line : lines) format.Item(out, finished(line), context);
      if (format.Footer != nullptr) format.Footer(out, {common::ItemCount, totalGp}, context);
    }
  }
  out.Flush();
}

}  // namespace quorvane::report
