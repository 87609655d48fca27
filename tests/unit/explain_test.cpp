// The record of the dice behind --explain: every draw in order with what it
// decided, rejected draws included, nothing missed and nothing changed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "common/sinks.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "generation/refinements/refinements.hpp"
#include "report/formats.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using generation::RollFor;
using generation::RollRecord;

class ExplainTest : public testing::Fresh {
 protected:
  void SetUp() override {
    testing::Fresh::SetUp();
    generation::SetItemOutput(&lines);
    generation::RecordRolls(&rolls);
  }
  testing::RecordingSink sink;
  testing::PrinterLines lines{sink};
  std::vector<RollRecord> rolls;
};

struct ScriptedItem {
  const char* Name;
  std::vector<int> On;           // the categories switched on
  std::vector<int> Percents;     // the d100s, in order
  std::vector<int> Rolls;        // raw results of the other dice, after them
  std::vector<RollRecord> Want;  // the record of the item
  std::string Text;              // the draws as the text report shows them
};

TEST_F(ExplainTest, ScriptedItemsAreRecordedInDrawOrderWithTheirWords) {
  testing::UseOneRowTables();
  const std::vector<ScriptedItem> cases = {
      {"every draw taken",
       {1, 2, 3, 4, 5, 6, 7, 8},
       {8, 23, 78},
       {},
       {{100, 8, RollFor::Category}, {100, 23, RollFor::Table}, {100, 78, RollFor::Row}},
       "d100 8 category, d100 23 table, d100 78 row"                                                       },
      {"switched-off categories drawn again",
       {1},
       {50, 100, 21, 20, 66, 1},
       {},
       {{100, 50, RollFor::Category},
        {100, 100, RollFor::Category},
        {100, 21, RollFor::Category},
        {100, 20, RollFor::Category},
        {100, 66, RollFor::Table},
        {100, 1, RollFor::Row}},
       "d100 50 category, d100 100 category, d100 21 category, d100 20 category, d100 66 table, d100 1 row"},
      {"a rod's charges",
       {4},
       {99, 45, 40, 12},
       {9},
       {{100, 99, RollFor::Category},
        {100, 45, RollFor::Category},
        {100, 40, RollFor::Table},
        {100, 12, RollFor::Row},
        {10, 10, RollFor::Charges}},
       "d100 99 category, d100 45 category, d100 40 table, d100 12 row, d10 10 charges"                    },
      {"a wand's charges",
       {4},
       {41, 41, 100},
       {0},
       {{100, 41, RollFor::Category}, {100, 41, RollFor::Table}, {100, 100, RollFor::Row}, {20, 1, RollFor::Charges}},
       "d100 41 category, d100 41 table, d100 100 row, d20 1 charges"                                      },
  };
  for (const ScriptedItem& c : cases) {
    SCOPED_TRACE(c.Name);
    generation::ClearScript();
    rolls.clear();
    testing::OnlyCategories(c.On);
    for (const int p : c.Percents) generation::ScriptPercent({p});
    for (const int r : c.Rolls) generation::ScriptRolls({r});
    testing::MakeItem();
    EXPECT_EQ(generation::ScriptedRollsLeft(), 0u);
    EXPECT_EQ(rolls, c.Want);
    std::string text;
    report::AppendRollsText(text, rolls);
    EXPECT_EQ(text, c.Text);
  }
}

// Every face of the d100s that every item draws, and of other dice, as the
// reports show it, alone and after another draw.
TEST(RollsText, EveryFaceOfEveryDieIsShownWithItsWord) {
  std::vector<RollRecord> draws;
  for (const RollFor what : {RollFor::Category, RollFor::Table, RollFor::Row, RollFor::Class}) {
    for (int face = 1; face <= 100; ++face) draws.push_back({100, face, what});
  }
  for (const int die : {2, 6, 10, 20, 99, 101, 1000, 123456}) draws.push_back({die, die, RollFor::Charges});
  for (const RollFor what : {RollFor::Unnamed, RollFor::Size}) draws.push_back({100, 7, what});
  for (const RollRecord& draw : draws) {
    const std::string shown = "d" + std::to_string(draw.Die) + " " + std::to_string(draw.Face) + " " +
                              std::string(generation::RollForName(draw.For));
    std::string text;
    report::AppendRollsText(text, std::vector{draw});
    ASSERT_EQ(text, shown);
    text.clear();
    report::AppendRollsText(text, std::vector{
                                      RollRecord{6, 4, RollFor::Level},
                                      draw, draw
    });
    ASSERT_EQ(text, "d6 4 level, " + shown + ", " + shown);
  }
  std::string none = "x";
  report::AppendRollsText(none, {});
  EXPECT_EQ(none, "x");
}

// Every die of every handler names what it decides and shows a face of the die,
// for every row roll a handler may look at.
TEST_F(ExplainTest, EveryDieOfEveryRefinementIsNamed) {
  testing::Seed(5);
  for (int code = 1; code <= generation::RefinementCodeCount; ++code) {
    for (int rowRoll = 1; rowRoll <= 100; ++rowRoll) {
      rolls.clear();
      generation::ItemLine.clear();
      generation::Charges = 41;
      generation::LastRoll = static_cast<std::int16_t>(rowRoll);
      generation::ClearScript();
      generation::RunRefinement(code);
      ASSERT_EQ(rolls.size(), generation::RollsDrawn()) << "code -" << code << ", row roll " << rowRoll;
      for (const RollRecord& roll : rolls) {
        ASSERT_NE(roll.For, RollFor::Unnamed) << "code -" << code << ", row roll " << rowRoll;
        ASSERT_FALSE(generation::RollForName(roll.For).empty());
        ASSERT_GE(roll.Face, 1) << "code -" << code;
        ASSERT_LE(roll.Face, roll.Die) << "code -" << code;
      }
    }
  }
}

class ShippedDataExplainTest : public ExplainTest {
 protected:
  void SetUp() override {
    ExplainTest::SetUp();
    tables::DataFileName = QUORVANE_DATA_FILE;
    tables::LoadItemTables();
  }
};

// Each item's record holds exactly the numbers the dice handed out for it, and
// recording changes none of them.
TEST_F(ShippedDataExplainTest, EachItemRecordsEveryDrawAndRecordingChangesNothing) {
  struct Run {
    std::vector<int> On;
    std::uint32_t Seed;
  };
  for (const Run& run : {
           Run{{1, 2, 3, 4, 5, 6, 7, 8}, 11},
           Run{{3},                      12},
           Run{{2, 4},                   13}
  }) {
    testing::OnlyCategories(run.On);

    generation::RecordRolls(nullptr);
    testing::Seed(run.Seed);
    sink.Text.clear();
    for (int i = 0; i < 2000; ++i) testing::MakeItem();
    const std::string unrecorded = sink.Text;

    generation::RecordRolls(&rolls);
    testing::Seed(run.Seed);
    sink.Text.clear();
    std::uint64_t before = generation::RollsDrawn();
    std::size_t rejected = 0;
    for (int i = 0; i < 2000; ++i) {
      rolls.clear();
      testing::MakeItem();
      const std::uint64_t after = generation::RollsDrawn();
      ASSERT_EQ(rolls.size(), after - before) << "item " << i + 1 << ", seed " << run.Seed;
      ASSERT_GE(rolls.size(), 3u);
      before = after;
      std::size_t categories = 0;
      while (categories < rolls.size() && rolls[categories].For == RollFor::Category) ++categories;
      ASSERT_GE(categories, 1u);
      ASSERT_EQ(rolls[categories].For, RollFor::Table);
      ASSERT_EQ(rolls[categories + 1].For, RollFor::Row);
      rejected += categories - 1;
    }
    EXPECT_EQ(sink.Text, unrecorded) << "seed " << run.Seed;
    if (run.On.size() < 8) {
      EXPECT_GT(rejected, 0u) << "seed " << run.Seed;
    }
  }
}

// The listener gets the record with the item; the record starts empty when nothing records.
TEST_F(ShippedDataExplainTest, FinishedItemCarriesItsRolls) {
  struct Output final : generation::ItemOutput {
    void Item(const generation::FinishedItem& item) override { seen.assign(item.Rolls.begin(), item.Rolls.end()); }
    std::vector<RollRecord> seen;
  } listener;
  generation::SetItemOutput(&listener);
  testing::Seed(3);
  testing::MakeItem();
  EXPECT_FALSE(listener.seen.empty());
  EXPECT_EQ(listener.seen, rolls);

  generation::RecordRolls(nullptr);
  testing::MakeItem();
  EXPECT_TRUE(listener.seen.empty());
}

// A JSON item with its draws is written in place into a buffered stream and
// through Write to any other sink: the same bytes, for a short record, a record
// of the largest numbers and one too long for the stream's buffer.
TEST(ExplainJson, ABufferedStreamGetsTheSameItemsAsAnyOtherSink) {
  const std::vector<RollRecord> shortRecord = {
      {100, 8,  RollFor::Category},
      {100, 23, RollFor::Table   },
      {100, 78, RollFor::Row     }
  };
  const std::vector<RollRecord> largest = {
      {2147483647, 2147483647, RollFor::Category}
  };
  const std::vector<RollRecord> longRecord(2000, RollRecord{100, 100, RollFor::Category});
  const report::OutputFormat& json = *report::FindOutputFormat("json");
  const report::FormatContext context{.Seed = 9, .Explain = true};
  const auto documentInto = [&](common::TextSink& out) {
    const auto writer = json.Start(out, context);
    writer->Heading();
    for (const std::vector<RollRecord>* record : {&shortRecord, &largest, &longRecord, &shortRecord}) {
      writer->Item(generation::FinishedItem{"Ring of \"Fire\"", 1500, 3, 5, 2, *record});
    }
    writer->Footer({4, 6000});
    out.Flush();
  };
  const std::string written = testing::WrittenThroughABufferedStream(documentInto);
  testing::RecordingSink sink;
  documentInto(sink);
  EXPECT_EQ(written, sink.Text);
  // Stops here when short: the messages below cut out its last 300 characters.
  ASSERT_GT(written.size(), common::BufferedSink::Capacity);
  const std::string firstItem =
      "{\"text\":\"Ring of \\\"Fire\\\"\",\"value_gp\":1500,\"category\":\"rings\",\"table\":5,\"row\":2,"
      "\"rolls\":[{\"die\":100,\"face\":8,\"for\":\"category\"},{\"die\":100,\"face\":23,\"for\":\"table\"},"
      "{\"die\":100,\"face\":78,\"for\":\"row\"}]}";
  EXPECT_TRUE(written.starts_with("{\"items\":[" + firstItem + ",")) << written.substr(0, 300);
  EXPECT_NE(written.find("{\"die\":2147483647,\"face\":2147483647,\"for\":\"category\"}"), std::string::npos);
  EXPECT_TRUE(written.ends_with("," + firstItem + "],\"count\":4,\"total_gp\":6000,\"seed\":9}\n"))
      << written.substr(written.size() - 300);
}

}  // namespace
}  // namespace quorvane
