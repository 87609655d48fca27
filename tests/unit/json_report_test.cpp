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

TEST_F(JsonReport, ItemsInTheBufferAreTheObjectsOfItemByItem) {
  // In the buffer most items take a way of their own (a text that needs no
  // escape, a value below a million, pieces for the table and the row); every
  // other item takes the way of a document held in memory. Both give the same
  // objects for items on either side of each of those edges.
  const std::string letters = "The Quick Brown Fox Jumps Over The Lazy Dog, +1, 12 Charges (Magic-User Level 9) xyz";
  std::vector<std::string> texts = {"", "Ring", std::string("Ring\x81"), "Ring\\", "Rin\"g", std::string(85, 'L')};
  for (const std::size_t length : {7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 49, 79, 80}) {
    const std::string text = letters.substr(0, length);
    texts.push_back(text);
    for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      for (const char special : {'"', '\\', '\x1f', '\x7f', '\x80', '\xff'}) {
        std::string odd = text;
        odd[at] = special;
        texts.push_back(odd);
      }
    }
  }
  const std::vector<double> values = {0,     -0.0, 0.49,   0.5,     9.5,       99.5,     999.49,
                                      999.5, 1000, 1000.5, 12345.5, 999999.49, 999999.5, 1e6,
                                      1.5e9, -0.5, -1,     -1000.5, 4.5e15,    -2.5e18,  1e300};
  struct Place {
    int Category, Table, Row;
    std::int64_t Quantity = 0;
    int Share = 0;
  };
  const std::vector<Place> places = {
      {1,  1,  1 },
      {8,  21, 50},
      {6,  17, 9 },
      {3,  0,  0 },
      {3,  22, 1 },
      {3,  1,  51},
      {3,  -1, 2 },
      {3,  5,  2,  12, 0},
      {3, 5,   2,     0, 2},
      {0, 99,99}
  };
  std::vector<generation::FinishedItem> items;
  for (const std::string& text : texts) {
    for (const double value : values) {
      for (const Place& place : places) {
        items.push_back({.Text = text,
                         .ValueGp = value,
                         .Category = place.Category,
                         .Table = place.Table,
                         .Row = place.Row,
                         .Rolls = {},
                         .Quantity = place.Quantity,
                         .Share = place.Share});
      }
    }
  }
  const auto write = [&items](common::TextSink& out) {
    const auto writer = Json().Start(out, {});
    writer->Heading();
    for (const generation::FinishedItem& item : items) writer->Item(item);
    writer->Footer({static_cast<std::int64_t>(items.size()), 0});
    out.Flush();
  };
  common::StringSink memory;
  write(memory);
  const std::string buffered = testing::WrittenThroughABufferedStream(write);
  ASSERT_EQ(buffered.size(), memory.Text.size());
  // The first object that differs, rather than the whole document.
  std::size_t at = 0;
  while (at < buffered.size() && buffered[at] == memory.Text[at]) ++at;
  const std::size_t from = memory.Text.rfind('{', at);
  EXPECT_EQ(at, buffered.size()) << "in memory: " << memory.Text.substr(from, 200)
                                 << "\nin the buffer: " << buffered.substr(from, 200);
  // The document in memory holds what was handed: one plain item written out.
  EXPECT_NE(memory.Text.find(",{\"text\":\"The Quick Brown \",\"value_gp\":1001,\"category\":\"potions\",\"table\":1,"
                             "\"row\":1}"),
            std::string::npos);
}

}  // namespace
}  // namespace quorvane
