// The item-table loader over data files held in memory, and the file summary.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/runtime_error.hpp"
#include "tables/check.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using tables::ItemTables;

using testing::FileWith;
using testing::Lines;
using testing::LoadText;
using testing::OneRowTable;

// Loads the contents and hands back the program end that the loader throws. A load that succeeds
// gives status -1, which matches no expected error number, so the caller's check fails with a
// readable message.
common::ProgramEnd LoadError(const std::string& contents) {
  try {
    LoadText(contents);
  } catch (const common::ProgramEnd& end) {
    return end;
  }
  return {-1, "loaded without an error"};
}

class ItemTablesLoad : public testing::Fresh {};

// A row takes three lines: threshold, name, value. The row with threshold 101 closes its table,
// and FileWith fills the remaining tables with one row each.
TEST_F(ItemTablesLoad, ThreeRowExample) {
  LoadText(FileWith(Lines({"31", "First item", "4.0", "61", "Second item", "-1", "101", "Third item", "8.0"})));
  EXPECT_EQ(ItemTables[1][1].Threshold, 31);
  EXPECT_EQ(ItemTables[1][1].Name, "First item");
  EXPECT_EQ(ItemTables[1][1].Value, 4.0);
  EXPECT_EQ(ItemTables[1][2].Threshold, 61);
  EXPECT_EQ(ItemTables[1][2].Name, "Second item");
  // A refinement code is stored in the same field as a base value, with its sign kept.
  EXPECT_EQ(ItemTables[1][2].Value, -1.0);
  EXPECT_EQ(ItemTables[1][3].Threshold, 101);
  EXPECT_EQ(ItemTables[1][3].Name, "Third item");
  EXPECT_EQ(ItemTables[1][3].Value, 8.0);
  EXPECT_EQ(tables::RowCount(1), 3);
  // Rows after the last stay empty.
  EXPECT_EQ(ItemTables[1][4].Threshold, 0);
  EXPECT_EQ(ItemTables[1][4].Name, "");
  // The fillers land in their own tables only if table 1 stopped exactly after its 101 row.
  for (int t = 2; t <= tables::TableCount; ++t) {
    EXPECT_EQ(tables::RowCount(t), 1) << t;
    EXPECT_EQ(ItemTables[t][1].Name, "Filler " + std::to_string(t)) << t;
  }
}

// The second file is shorter on purpose: row 2 of the first load would still be there if loading
// only overwrote the rows it reads.
TEST_F(ItemTablesLoad, ALoadReplacesEarlierTables) {
  LoadText(FileWith(Lines({"31", "Old", "4.0", "101", "Old last", "8.0"})));
  LoadText(FileWith(OneRowTable("New")));
  EXPECT_EQ(tables::RowCount(1), 1);
  EXPECT_EQ(ItemTables[1][1].Name, "New");
  EXPECT_EQ(ItemTables[1][2].Name, "");
}

TEST_F(ItemTablesLoad, NameLinesAreCutAtFiftyAndKeptAsTheyStand) {
  const std::string sixty(60, 'n');
  // Leading spaces and bytes above 127 must come through unchanged, and an empty name is accepted
  // even in the closing row.
  LoadText(FileWith(Lines({"40", sixty, "2.5", "70", "  Indented \x80\xe9 name", "3", "101", "", "0"})));
  EXPECT_EQ(ItemTables[1][1].Name, std::string(50, 'n'));
  EXPECT_EQ(ItemTables[1][1].Value, 2.5);  // the line after the long name is still the value line
  EXPECT_EQ(ItemTables[1][2].Name, "  Indented \x80\xe9 name");
  EXPECT_EQ(ItemTables[1][3].Name, "");
  EXPECT_EQ(ItemTables[1][3].Value, 0.0);  // 0 is a base value, not a code
}

TEST_F(ItemTablesLoad, CommentsAndBlankLinesAroundNumbers) {
  // Blank lines are skipped before a threshold or a value, and what follows a number after a space
  // is ignored. The name is different: it is the very next line after the threshold.
  LoadText(FileWith("\r\n\r\n45 comment after the threshold\r\nFirst\r\n\r\n   \r\n  6.5 gp x100\r\n\r\n\r\n" +
                    Lines({"  $65", "Last", "-1 refinement"})));
  EXPECT_EQ(ItemTables[1][1].Threshold, 45);
  EXPECT_EQ(ItemTables[1][1].Name, "First");
  EXPECT_EQ(ItemTables[1][1].Value, 6.5);
  EXPECT_EQ(ItemTables[1][2].Threshold, 101);  // $65 is hexadecimal 101
  EXPECT_EQ(ItemTables[1][2].Name, "Last");
  EXPECT_EQ(ItemTables[1][2].Value, -1.0);
  EXPECT_EQ(tables::RowCount(1), 2);
}

TEST_F(ItemTablesLoad, ABlankLineAfterTheThresholdIsAnEmptyName) {
  // The name then stands on the value line.
  const auto end = LoadError(FileWith(Lines({"31", "", "First item", "4.0", "101", "Last", "1"})));
  EXPECT_EQ(end.Status, 106);
  EXPECT_EQ(end.Message, "Runtime error 106 at q.dat:3.");

  // A number there is read as the value, and its row has an empty name.
  LoadText(FileWith(Lines({"31", "", "7", "101", "Last", "1"})));
  EXPECT_EQ(ItemTables[1][1].Name, "");
  EXPECT_EQ(ItemTables[1][1].Value, 7.0);
}

TEST_F(ItemTablesLoad, ASingleRowTable) {
  LoadText(FileWith(OneRowTable("Only one")));
  EXPECT_EQ(tables::RowCount(1), 1);
  EXPECT_EQ(ItemTables[1][1].Threshold, 101);
  EXPECT_EQ(ItemTables[1][1].Name, "Only one");
}

// Reading stops once table 21 has its 101 row, so the lines behind it are never parsed as rows.
TEST_F(ItemTablesLoad, TextAfterTableTwentyOneIsIgnored) {
  LoadText(FileWith(OneRowTable()) + "this is not a row\r\n12abc\r\n\x1a junk");
  EXPECT_EQ(ItemTables[21][1].Name, "Filler 21");
}

TEST_F(ItemTablesLoad, FiftyRowsAreTheMost) {
  std::vector<std::string> lines;
  // Gives 49 rows with thresholds 2 to 50, none of which closes the table; the 101 row added next
  // is the fiftieth and still fits.
  for (int r = 1; r < tables::MaxRows; ++r) lines.insert(lines.end(), {std::to_string(r + 1), "Row", "1"});
  lines.insert(lines.end(), {"101", "Row fifty", "2"});
  LoadText(FileWith(Lines(lines)));
  EXPECT_EQ(tables::RowCount(1), 50);
  EXPECT_EQ(ItemTables[1][50].Name, "Row fifty");
  EXPECT_EQ(ItemTables[2][1].Name, "Filler 2");
}

struct BadFileCase {
  const char* what;
  std::string contents;
  const char* message;
};

// Repeats one row count times. With a threshold other than 101 the table stays open, which the
// tests of the row limit need.
std::string Rows(int count, int threshold) {
  std::vector<std::string> lines;
  for (int r = 0; r < count; ++r) lines.insert(lines.end(), {std::to_string(threshold), "Row", "1"});
  return Lines(lines);
}

TEST_F(ItemTablesLoad, BadFilesEndWithError106AtTheLine) {
  const std::string last = Lines({"101", "Last", "1"});
  // clang-format off
  const std::vector<BadFileCase> cases = {
      {"letters after a threshold",
       FileWith(Lines({"3x", "A", "1"}) + last),
       "Runtime error 106 at q.dat:1."},
      {"a name on a value line",
       FileWith(Lines({"31", "A", "Sword of things"}) + last),
       "Runtime error 106 at q.dat:3."},
      {"a bad value after blank lines",
       FileWith(Lines({"31", "A", "", "", "4.0x"}) + last),
       "Runtime error 106 at q.dat:5."},
      {"a bad threshold in a later table",
       OneRowTable() + Lines({"", "1.5", "A", "1"}) + FileWith(last, 20),
       "Runtime error 106 at q.dat:5."},
      {"threshold above 16 bits",
       FileWith(Lines({"40000", "A", "1"}) + last),
       "Runtime error 106 at q.dat:1."},
      {"threshold below 16 bits",
       FileWith(Lines({"\t-40000", "A", "1"}) + last),
       "Runtime error 106 at q.dat:1."},
      {"threshold of 32 bits",
       FileWith(Lines({"65637", "A", "1"}) + last),
       "Runtime error 106 at q.dat:1."},
      {"value 32767.5",
       FileWith(Lines({"31", "A", "32767.5"}) + last),
       "Runtime error 106 at q.dat:3."},
      {"value -32768.5",
       FileWith(Lines({"31", "A", "", "-32768.5"}) + last),
       "Runtime error 106 at q.dat:4."},
      {"value 1e63",
       FileWith(Lines({"31", "A", "1e63"}) + last),
       "Runtime error 106 at q.dat:3."},
      // 51 rows never close the table; the reader stands after row 50.
      {"a table of 51 rows",
       FileWith(Rows(51, 50) + last),
       "Runtime error 106 at q.dat:151."},
      {"a file of five tables",
       FileWith(last, 5),
       "Runtime error 106 at q.dat:16."},
      {"a file ended by Ctrl-Z",
       FileWith(last, 3) + "\x1a" + FileWith(last, 18),
       "Runtime error 106 at q.dat:10."},
      {"an empty file",
       "",
       "Runtime error 106 at q.dat:1."},
  };
  // clang-format on
  for (const auto& c : cases) {
    const auto end = LoadError(c.contents);
    EXPECT_EQ(end.Status, 106) << c.what;
    EXPECT_EQ(end.Message, c.message) << c.what;
  }
}

TEST_F(ItemTablesLoad, EdgesOfTheAcceptedRanges) {
  LoadText(FileWith(Lines({"32767", "A", "32767.4", "-32768", "B", "-32768.4", "101", "C", "-63"})));
  EXPECT_EQ(ItemTables[1][1].Threshold, 32767);
  // The stored value keeps its fraction; it is not replaced by the rounded number.
  EXPECT_EQ(ItemTables[1][1].Value, 32767.4);
  EXPECT_EQ(ItemTables[1][2].Threshold, -32768);
  EXPECT_EQ(ItemTables[1][2].Value, -32768.4);
  EXPECT_EQ(ItemTables[1][3].Value, -63.0);
}

TEST_F(ItemTablesLoad, NothingIsStoredBeyondRowFifty) {
  // Rows 1 to 50 are read; the 51st would land outside the table.
  const auto end = LoadError(FileWith(Rows(50, 50) + Lines({"101", "Fifty-first", "1"})));
  EXPECT_EQ(end.Status, 106);
  // A failed load is not undone: the rows read before the error stay in the table.
  EXPECT_EQ(ItemTables[1][50].Threshold, 50);
  EXPECT_EQ(ItemTables[1][50].Name, "Row");
  // The load ended inside table 1, so the later tables got nothing, not even their fillers.
  for (int t = 2; t <= tables::TableCount; ++t) EXPECT_EQ(ItemTables[t][1].Name, "") << t;
}

// Status 2 is the system's number for a missing file. The message names the file alone, without a
// line, as nothing was read.
TEST_F(ItemTablesLoad, AMissingFileIsError2AtItsName) {
  tables::DataFileName = "/nonexistent-quorvane-dir/quorvane.dat";
  const auto end = testing::EndOf([] { tables::LoadItemTables(); });
  EXPECT_EQ(end.Status, 2);
  EXPECT_EQ(end.Message, "Runtime error 2 at /nonexistent-quorvane-dir/quorvane.dat.");
}

TEST_F(ItemTablesLoad, OtherFailuresKeepTheSystemsNumber) {
  // Not every failure is a missing file: the report gives the system's own number.
  struct Case {
    std::string Name;
    int Error;
  };
  const std::vector<Case> cases = {
      {std::filesystem::temp_directory_path().string(),   EISDIR }, // opens, but cannot be read
      {std::string(QUORVANE_DATA_FILE) + "/quorvane.dat", ENOTDIR}, // cannot be opened
  };
  // The status and the message must carry the same number, and the name stands without a line
  // number even where the file opened and the read failed.
  for (const Case& c : cases) {
    tables::DataFileName = c.Name;
    const auto end = testing::EndOf([] { tables::LoadItemTables(); });
    EXPECT_EQ(end.Status, c.Error) << c.Name;
    EXPECT_EQ(end.Message, "Runtime error " + std::to_string(c.Error) + " at " + c.Name + ".");
  }
}

class ItemTablesSummary : public testing::Fresh {};

TEST_F(ItemTablesSummary, TellsRowsCodesAndUnreachableRows) {
  // Rows 2 and 3 can never be chosen: row 1 already takes every roll below 50.
  // -0.6 rounds to code -1; -0.4 is a base value; -63.4 is code -63.
  LoadText(FileWith(Lines({"50", "A", "-0.6", "40", "B", "-0.4", "50", "C", "-63.4", "101", "D", "-5"})));
  const std::string text = tables::DescribeItemTables();
  // The four rows here and one filler in each of the other 20 tables make 24.
  EXPECT_NE(text.find("21 tables, 24 rows"), std::string::npos) << text;
  EXPECT_NE(text.find("Refinement codes used: 3 of 63: -1, -5, -63\n"), std::string::npos) << text;
  // Neighbouring unused codes are joined into ranges; the fillers carry base values, so they add
  // no codes.
  EXPECT_NE(text.find("Refinement codes not used: -2 to -4, -6 to -62\n"), std::string::npos) << text;
  EXPECT_NE(text.find("table 1 row 2"), std::string::npos) << text;
  EXPECT_NE(text.find("table 1 row 3"), std::string::npos) << text;
  // The space after the number keeps "row 1" from also matching row 10 and above.
  EXPECT_EQ(text.find("table 1 row 1 "), std::string::npos) << text;
  EXPECT_EQ(text.find("table 1 row 4"), std::string::npos) << text;
}

// No roll from 1 to 100 is below 1, so row 1 is never chosen. Row 2 takes every roll, as all are
// below 200, which leaves none for row 3 although it closes the table.
TEST_F(ItemTablesSummary, ALastRowBehindAHighThresholdIsUnreachable) {
  LoadText(FileWith(Lines({"1", "Never", "1", "200", "Always", "1", "101", "Never either", "1"})));
  const std::string text = tables::DescribeItemTables();
  EXPECT_NE(text.find("table 1 row 1 "), std::string::npos) << text;
  EXPECT_EQ(text.find("table 1 row 2"), std::string::npos) << text;
  EXPECT_NE(text.find("table 1 row 3"), std::string::npos) << text;
}

}  // namespace
}  // namespace quorvane
