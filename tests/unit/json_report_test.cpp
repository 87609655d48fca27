// The JSON report writes the object of a kept row (a row whose items are all
// alike) once, as the run starts, and copies it for the row's items: the same
// documents as written item by item without a plan.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/sinks.hpp"
#include "generation/item.hpp"
#include "report/formats.hpp"
#include "report/report.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

const report::OutputFormat& Json() { return *report::FindOutputFormat("json"); }

class JsonReport : public testing::Fresh {};

TEST_F(JsonReport, KeptRowsGiveTheSameDocumentsAsItemByItem) {
  // Two documents of the shipped tables, the modifier and a row changed between them.
  tables::DataFileName = QUORVANE_DATA_FILE;
  const auto documents = [](const auto& writeDocument) {
    tables::LoadItemTables();
    std::string text;
    for (const int modifier : {100, 37}) {
      if (modifier != 100) tables::ItemTables[1][1].Name = "Potion of Second Thoughts";
      const report::RunSettings settings{.ModifierPercent = modifier, .Count = 3000, .Format = &Json(), .Seed = 5};
      common::StringSink out;
      writeDocument(settings, out);
      text += out.Text;
    }
    return text;
  };
  const std::string planned = documents(
      [](const report::RunSettings& settings, common::TextSink& out) { report::PrinterReport(settings, out); });
  const std::string itemByItem = documents([](const report::RunSettings& settings, common::TextSink& out) {
    report::ApplyRunSettings(settings);
    testing::Seed(*settings.Seed);
    const auto writer = Json().Start(out, {.Seed = *settings.Seed});  // no plan: nothing kept
    generation::SetItemOutput(writer.get());
    writer->Heading();
    for (int i = 0; i < *settings.Count; ++i) testing::MakeItem();
    writer->Footer({common::ItemCount, common::TotalValue * 100});
    generation::SetItemOutput(nullptr);
  });
  EXPECT_EQ(planned, itemByItem);
  EXPECT_NE(planned.find("Potion of Second Thoughts"), std::string::npos);
}

TEST_F(JsonReport, ItemsAreWrittenAsTheyAreHanded) {
  using generation::FinishedItem;
  const std::vector<FinishedItem> items = {
      {.Text = "Ring",  .ValueGp = 1500, .Category = 3, .Table = 5,  .Row = 2, .Rolls = {}},
      {.Text = "Ring",  .ValueGp = 1500, .Category = 3, .Table = 5,  .Row = 2, .Rolls = {}},
      {.Text = "Ring!", .ValueGp = 1500, .Category = 3, .Table = 5,  .Row = 2, .Rolls = {}},
      {.Text = "Ring",  .ValueGp = 750,  .Category = 3, .Table = 5,  .Row = 2, .Rolls = {}},
      {.Text = "Odd",   .ValueGp = 1,    .Category = 3, .Table = 99, .Row = 2, .Rolls = {}},
  };
  const std::string written = testing::WrittenThroughABufferedStream([&](common::TextSink& out) {
    const auto writer = Json().Start(out, {});
    writer->Heading();
    for (const FinishedItem& item : items) writer->Item(item);
    writer->Footer({5, 0});
  });
  const auto object = [](std::string_view text, std::string_view value, std::string_view table) {
    return "{\"text\":\"" + std::string(text) + "\",\"value_gp\":" + std::string(value) +
           ",\"category\":\"rings\",\"table\":" + std::string(table) + ",\"row\":2}";
  };
  EXPECT_EQ(written, "{\"items\":[" + object("Ring", "1500", "5") + "," + object("Ring", "1500", "5") + "," +
                         object("Ring!", "1500", "5") + "," + object("Ring", "750", "5") + "," +
                         object("Odd", "1", "99") + "],\"count\":5,\"total_gp\":0,\"seed\":0}\n");
}

}  // namespace
}  // namespace quorvane
