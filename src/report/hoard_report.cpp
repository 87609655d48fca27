#include "report/hoard_report.hpp"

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

// An item as it was drawn, kept until the report is written.
struct DrawnItem {
  std::string Text;
  double ValueGp = 0;
  int Category = 0, Table = 0, Row = 0;
  std::vector<generation::RollRecord> Rolls;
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
      Items.push_back({std::string(item.Text), item.ValueGp, item.Category, item.Table, item.Row, {}});
      if (explain_) Items.back().Rolls = rolls_;
    }
    rolls_.clear();
  }
  bool LastKept() const { return kept_; }

  std::vector<DrawnItem> Items;

 private:
  bool explain_;
  BudgetRule* budget_;
  std::vector<generation::RollRecord> rolls_;
  double totalBefore_ = 0;
  bool kept_ = true;
};

// Draws until the budget's rule ends the report. An item put back leaves the
// run state as it was: not listed, not counted.
void DrawWithinBudget(BudgetRule& rule, Collector& collector) {
  while (!rule.Finished(common::TotalValue * 100) && generation::AnyCategoryOn()) {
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
  while (!RunFinished() && generation::AnyCategoryOn()) {
    common::EndIfSignalled();
    generation::ChooseTable();
    generation::ChooseRow();
    generation::AddNamePrefix();
    generation::FinishItem();
  }
}

// One line of the report: an item, or alike items as one.
struct Line {
  std::size_t First = 0;      // the item whose category, table, row and draws it shows
  std::int64_t Quantity = 0;  // 0: not grouped
  double ValueGp = 0;
  int Share = 0;  // from 1; 0: not split
  std::string Text;
};

std::vector<Line> LinesOf(const std::vector<DrawnItem>& items, const RunSettings& settings,
                          const std::vector<int>& shareOf) {
  std::vector<Line> lines;
  const auto shareNumber = [&](std::size_t item) { return shareOf.empty() ? 0 : shareOf[item] + 1; };
  if (!settings.Group) {
    for (std::size_t i = 0; i < items.size(); ++i)
      lines.push_back({i, 0, items[i].ValueGp, shareNumber(i), items[i].Text});
    return lines;
  }
  std::vector<std::string_view> texts;
  std::vector<double> values;
  for (const DrawnItem& item : items) {
    texts.emplace_back(item.Text);
    values.push_back(item.ValueGp);
  }
  for (const ItemGroup& group : GroupItems(texts, values, shareOf)) {
    const auto quantity = static_cast<std::int64_t>(group.Items.size());
    std::string text;
    if (quantity > 1) {
      common::AppendWhole(text, quantity);
      text += " x ";
    }
    text += items[group.First].Text;
    lines.push_back({group.First, quantity, group.TotalGp, shareNumber(group.First), std::move(text)});
  }
  return lines;
}

// "Share 1: Potion of Healing; 2 x Ring of Warmth; total 2400 gp", one a share.
void WriteShareLines(common::TextSink& out, const HoardFacts& facts, const std::vector<Line>& lines) {
  std::string text;
  for (std::size_t s = 0; s < facts.Shares.size(); ++s) {
    text = "Share ";
    common::AppendWhole(text, static_cast<std::int64_t>(s + 1));
    text += ": ";
    if (facts.Shares[s].Lines.empty()) text += "no items; ";
    for (const std::size_t line : facts.Shares[s].Lines) {
      text += lines[line].Text;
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

    const std::vector<DrawnItem> items = std::move(collector.Items);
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
    const std::vector<Line> lines = LinesOf(items, settings, shareOf);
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

    const auto finished = [&](const Line& line) {
      const DrawnItem& item = items[line.First];
      return generation::FinishedItem{.Text = line.Text,
                                      .ValueGp = line.ValueGp,
                                      .Category = item.Category,
                                      .Table = item.Table,
                                      .Row = item.Row,
                                      .Rolls = item.Rolls,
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
        text.clear();
        AppendItemLine(text, line.Text, line.ValueGp, context.PrintValue);
        out.Write(text);
        out.WriteLineEnd();
        if (context.Explain) format.Item(out, finished(line), context);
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
        WriteShareLines(out, facts, lines);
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
