// The run plan: a run's items are the same bytes whether a row's item comes from
// the plan or from the full steps, and what one run plans reaches no other run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/sinks.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "generation/run_plan.hpp"
#include "report/formats.hpp"
#include "report/report.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

// Every code from -1 to -63, each table with three of them, among rows that try
// the edges of a line: a name of 50 characters, an empty name, a value that
// rounds to 0 and is no code, a fraction, the largest value, and enough rows
// for the staffs of table 7 (rows 13 on) and the wands of table 8 (rows 3 on).
std::string EveryCodeFixture() {
  std::string text;
  for (int t = 1; t <= tables::TableCount; ++t) {
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Code " + std::to_string(3 * t - 2), "-" + std::to_string(3 * t - 2)},
        {std::string(50, 'L'),                "2.5"},
        {"Code " + std::to_string(3 * t - 1), "-" + std::to_string(3 * t - 1)},
        {"",                                  "0.07"},
        {"Nearly Nothing",                    "-0.4"},
        {"Code " + std::to_string(3 * t),     "-" + std::to_string(3 * t)},
        {"Hoard",                             "32767"},
        {"Half",                              "0.5"},
        {"Rounded Code",                      "-1.4"},
        {"Debt",                              "-3"},
        {"Gem",                               "12.25"},
        {"Plain",                             "1"},
        {"Staff-Sized " + std::string(30, 'S'), "7.5"},
        {"Last But One",                      "0.004"},
    };
    // clang-format on
    for (std::size_t r = 0; r < rows.size(); ++r) {
      text += testing::Lines({std::to_string(7 * (r + 1)), rows[r].first, rows[r].second});
    }
    text += testing::Lines({"101", "Closing " + std::to_string(t), "4"});
  }
  return text;
}

// The d100s that lead to table t with every category on: a category roll and a sub-table roll.
std::pair<int, int> RollsToTable(int table) {
  const int category = generation::CategoryOfTable(table);
  int categoryRoll = 0, subTableRoll = 0;
  for (int roll = 100; roll >= 1; --roll) {
    if (generation::CategoryOfRoll(roll) == category) categoryRoll = roll;
    if (generation::TableOfSubTableRoll(category, roll) == table) subTableRoll = roll;
  }
  return {categoryRoll, subTableRoll};
}

class RunPlanTest : public testing::Fresh {
 protected:
  // One document of an item for every row roll of every table, in the
  // settings' format: from the plan (as a run makes them) or by the full steps,
  // held in memory or written through a buffered stream (where a format may
  // copy a kept row's bytes straight into the buffer).
  enum class Sink { Memory, Buffered };
  static std::string EveryRowRoll(const report::RunSettings& settings, bool planned, Sink sink = Sink::Memory) {
    if (sink == Sink::Buffered) {
      return testing::WrittenThroughABufferedStream(
          [&](common::TextSink& out) { EveryRowRollInto(out, settings, planned); });
    }
    common::StringSink out;
    EveryRowRollInto(out, settings, planned);
    return out.Text;
  }
  static void EveryRowRollInto(common::TextSink& out, const report::RunSettings& settings, bool planned) {
    report::ApplyRunSettings(settings);
    const generation::RunPlan plan;
    const auto writer = settings.Format->Start(
        out,
        {.PrintValue = settings.PrintValue, .Seed = 1, .Explain = settings.Explain, .Plan = planned ? &plan : nullptr});
    generation::SetItemOutput(writer.get());
    std::vector<generation::RollRecord> rolls;
    if (settings.Explain) generation::RecordRolls(&rolls);
    if (planned) generation::ActivePlan = &plan;
    testing::Seed(1);  // the dice that the handlers draw after the scripted ones
    writer->Heading();
    for (int t = 1; t <= tables::TableCount; ++t) {
      const auto [categoryRoll, subTableRoll] = RollsToTable(t);
      for (int roll = 1; roll <= 100; ++roll) {
        generation::ScriptPercent({categoryRoll, subTableRoll, roll});
        rolls.clear();
        testing::MakeItem();
      }
    }
    EXPECT_EQ(common::ItemCount, tables::TableCount * 100);
    EXPECT_EQ(generation::ScriptedRollsLeft(), 0u);
    writer->Footer({common::ItemCount, common::TotalValue * 100});
    out.Flush();
    generation::ActivePlan = nullptr;
    generation::SetItemOutput(nullptr);
    generation::RecordRolls(nullptr);
  }
};

TEST_F(RunPlanTest, PlannedRowsGiveTheBytesOfTheFullSteps) {
  struct Data {
    const char* Name;
    void (*Load)();
  };
  const auto loadShipped = [] {
    tables::DataFileName = QUORVANE_DATA_FILE;
    tables::LoadItemTables();
  };
  const std::vector<Data> data = {
      {"shipped tables", loadShipped                                  },
      {"every code",     [] { testing::LoadText(EveryCodeFixture()); }}
  };
  for (const Data& tables : data) {
    tables.Load();
    int keptRows = 0;
    for (const bool values : {true, false}) {
      for (const int modifier : {1, 100, 150, 1000}) {
        for (const std::string_view format : {"text", "json", "csv", "markdown"}) {
          // With the draws of every item too, at one modifier.
          for (const bool explain : modifier == 150 ? std::vector{false, true} : std::vector{false}) {
            const report::RunSettings settings{.ModifierPercent = modifier,
                                               .PrintValue = values,
                                               .Format = report::FindOutputFormat(format),
                                               .Explain = explain};
            const std::string what = std::string(tables.Name) + ", modifier " + std::to_string(modifier) +
                                     "%, values " + std::to_string(values) + ", " + std::string(format) +
                                     (explain ? ", explained" : "");
            const std::string planned = EveryRowRoll(settings, true);
            const std::string fullSteps = EveryRowRoll(settings, false);
            ASSERT_EQ(planned, fullSteps) << what;
            ASSERT_EQ(EveryRowRoll(settings, true, Sink::Buffered), fullSteps) << what << ", buffered";
          }
        }
      }
      const generation::RunPlan plan;
      for (int t = 1; t <= tables::TableCount; ++t) {
        for (int r = 1; r <= tables::MaxRows; ++r) keptRows += plan.Row(t, r).Kept;
      }
    }
    EXPECT_GT(keptRows, 100) << tables.Name << ": most rows without a code are kept";
  }
}

// What one run plans is made from that run's tables and settings alone: tables
// loaded again, a row edited in place, other settings, another document. Each
// report is held against the same report made by the full steps, with no plan.
class RunAfterRun : public testing::Fresh {
 protected:
  static std::string Report(const report::RunSettings& settings) {
    common::StringSink out;
    report::PrinterReport(settings, out);
    return out.Text;
  }
  static std::string FullSteps(const report::RunSettings& settings) {
    report::ApplyRunSettings(settings);
    testing::Seed(*settings.Seed);
    std::vector<generation::RollRecord> rolls;
    if (settings.Explain) generation::RecordRolls(&rolls);
    common::StringSink out;
    const auto writer = settings.Format->Start(
        out, {.PrintValue = settings.PrintValue, .Seed = *settings.Seed, .Explain = settings.Explain, .Plan = nullptr});
    generation::SetItemOutput(writer.get());
    writer->Heading();
    while (!report::RunFinished()) {
      rolls.clear();
      testing::MakeItem();
    }
    writer->Footer({common::ItemCount, common::TotalValue * 100});
    generation::SetItemOutput(nullptr);
    generation::RecordRolls(nullptr);
    return out.Text;
  }
  static void ExpectAsByTheFullSteps(const report::RunSettings& settings, const std::string& what) {
    const std::string expected = FullSteps(settings);
    EXPECT_EQ(Report(settings), expected) << what << ", " << settings.Format->Name;
    const std::string buffered = testing::WrittenThroughABufferedStream(
        [&settings](common::TextSink& out) { report::PrinterReport(settings, out); });
    EXPECT_EQ(buffered, expected) << what << ", " << settings.Format->Name << ", buffered";
  }
  static void LoadShipped() {
    tables::DataFileName = QUORVANE_DATA_FILE;
    tables::LoadItemTables();
  }
  static void LoadFixture() { testing::LoadText(EveryCodeFixture()); }
};

TEST_F(RunAfterRun, ASecondRunSeesTablesLoadedAgain) {
  for (const std::string_view format : {"text", "json", "csv", "markdown"}) {
    const report::RunSettings settings{.Count = 2000, .Format = report::FindOutputFormat(format), .Seed = 8};
    for (const auto load : {LoadFixture, LoadShipped, LoadFixture, LoadShipped}) {
      load();
      ExpectAsByTheFullSteps(settings, "tables loaded again");
    }
  }
}

TEST_F(RunAfterRun, ASecondRunSeesARowEditedInPlace) {
  LoadShipped();
  const tables::ItemRow first = tables::ItemTables[1][1], second = tables::ItemTables[1][2];
  for (const std::string_view format : {"text", "json"}) {
    const report::RunSettings settings{.Count = 3000, .Format = report::FindOutputFormat(format), .Seed = 4};
    ExpectAsByTheFullSteps(settings, "as loaded");
    tables::ItemTables[1][1].Name = "Potion of Second Thoughts";
    tables::ItemTables[1][1].Value = 9.5;
    tables::ItemTables[1][2].Threshold = tables::ItemTables[1][1].Threshold;  // row 2 out of reach
    ExpectAsByTheFullSteps(settings, "edited");
    EXPECT_NE(Report(settings).find("Potion of Second Thoughts"), std::string::npos) << format;
    tables::ItemTables[1][1] = first;
    tables::ItemTables[1][2] = second;
    ExpectAsByTheFullSteps(settings, "edited back");
  }
}

TEST_F(RunAfterRun, EveryRunTakesOnlyItsOwnSettings) {
  LoadShipped();
  const auto* json = report::FindOutputFormat("json");
  const auto* text = &report::TextFormat();
  const common::CategorySwitches someOn = {false, true, false, true, false, false, true, false, false};
  // clang-format off
  const std::vector<report::RunSettings> runs = {
      {.Count = 2000, .Format = json, .Seed = 3},
      {.ModifierPercent = 37, .Count = 2000, .Format = json, .Seed = 3},
      {.Categories = someOn, .Count = 2000, .Format = text, .Seed = 3},
      {.PrintValue = false, .Count = 2000, .Format = text, .Seed = 3},
      {.ModifierPercent = 1000, .Count = 2000, .Format = text, .Seed = 3},
      {.Count = 2000, .Format = json, .Explain = true, .Seed = 3},
      {.Count = 2000, .Format = text, .Explain = true, .Seed = 3},
      {.PrintValue = false, .Count = 2000, .Format = report::FindOutputFormat("markdown"), .Explain = true, .Seed = 3},
      {.ModifierPercent = 37, .Count = 2000, .Format = report::FindOutputFormat("csv"), .Explain = true, .Seed = 3},
  };
  // clang-format on
  // Each after every other one: the same bytes as the full steps give.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    for (std::size_t j = 0; j < runs.size(); ++j) {
      Report(runs[j]);
      ExpectAsByTheFullSteps(runs[i], "run " + std::to_string(i) + " after run " + std::to_string(j));
    }
  }
}

}  // namespace
}  // namespace quorvane
