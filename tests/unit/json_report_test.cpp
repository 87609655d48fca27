// The JSON report writes the object of a row whose items are all alike once and
// copies it for the row's later items: the same document as written item by item.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/sinks.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "report/formats.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

const report::OutputFormat& Json() { return *report::FindOutputFormat("json"); }

class JsonReport : public testing::Fresh {};

TEST_F(JsonReport, KeptRowsGiveTheSameDocumentsAsItemByItem) {
  // Two documents of the shipped tables, the modifier and a row changed between
  // them: a kept object must never outlive its document.
  tables::DataFileName = QUORVANE_DATA_FILE;
  tables::LoadItemTables();
  struct Listener final : generation::ItemListener {
    void ItemFinished(const generation::FinishedItem& item) override {
      Json().Item(*out, item, {});
      kept += item.Kept;
    }
    common::TextSink* out = nullptr;
    int kept = 0;
  } listener;
  common::NullSink lines;
  const auto documentsInto = [&](common::TextSink& out) {
    listener.out = &out;
    common::OutFile = &lines;
    generation::SetItemListener(&listener);
    testing::Seed(5);
    for (const double modifier : {1.0, 0.37}) {
      common::ValueModifier = modifier;
      if (modifier != 1.0) tables::ItemTables[1][1].Name = "Potion of Second Thoughts";
      tables::NoteTablesChanged();
      Json().Heading(out, {});
      for (int i = 0; i < 3000; ++i) testing::MakeItem();
      Json().Footer(out, {3000, 0}, {});
    }
    out.Flush();
    tables::LoadItemTables();
  };
  const std::string inPlace = testing::WrittenThroughABufferedStream(documentsInto);
  const int keptInPlace = listener.kept;
  testing::RecordingSink itemByItem;  // no buffer to write in: every item written anew
  documentsInto(itemByItem);
  EXPECT_EQ(inPlace, itemByItem.Text);
  EXPECT_GT(keptInPlace, 3000) << "most items of the shipped tables are of kept rows";
  EXPECT_NE(inPlace.find("Potion of Second Thoughts"), std::string::npos);
}

TEST_F(JsonReport, AKeptObjectServesOnlyTheItemItWasWrittenFor) {
  using generation::FinishedItem;
  const std::vector<FinishedItem> items = {
      {.Text = "Ring",  .ValueGp = 1500, .Category = 3, .Table = 5,  .Row = 2, .Rolls = {}, .Kept = true},
      {.Text = "Ring",  .ValueGp = 1500, .Category = 3, .Table = 5,  .Row = 2, .Rolls = {}, .Kept = true},
      {.Text = "Ring!", .ValueGp = 1500, .Category = 3, .Table = 5,  .Row = 2, .Rolls = {}, .Kept = true},
      {.Text = "Ring",  .ValueGp = 750,  .Category = 3, .Table = 5,  .Row = 2, .Rolls = {}, .Kept = true},
      {.Text = "Odd",   .ValueGp = 1,    .Category = 3, .Table = 99, .Row = 2, .Rolls = {}, .Kept = true},
  };
  const std::string written = testing::WrittenThroughABufferedStream([&](common::TextSink& out) {
    Json().Heading(out, {});
    for (const FinishedItem& item : items) Json().Item(out, item, {});
    Json().Footer(out, {5, 0}, {});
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
