// The data check: its summary, each warning at its line, and the same as JSON.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/runtime_error.hpp"
#include "shell/batch.hpp"
#include "tables/check.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using testing::FileWith;
using testing::Lines;
using testing::OneRowTables;

// The whole check as --check gives it: the tables' own warnings and the categories'.
tables::CheckSummary Check(const std::string& contents) {
  testing::LoadText(contents);
  return shell::DataCheckSummary();
}

// The warnings' lines as the text shows them, in order.
std::vector<std::string> WarningLines(const std::string& contents) {
  const std::string text = tables::CheckText(Check(contents));
  std::vector<std::string> lines;
  for (std::size_t at = text.find("\nq.dat:"); at != std::string::npos; at = text.find("\nq.dat:", at + 1)) {
    lines.push_back(text.substr(at + 1, text.find('\n', at + 1) - at - 1));
  }
  return lines;
}

class DataCheckTest : public testing::Fresh {
 protected:
  void SetUp() override {
    testing::Fresh::SetUp();
    tables::DataFileName = "q.dat";
  }
};

const std::string Long60(60, 'x');
const std::string Long50(50, 'y');

TEST_F(DataCheckTest, EachWarningAtItsLine) {
  struct Case {
    const char* What;
    std::vector<std::string> FirstTable;
    std::vector<std::string> Warnings;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"a clean table",
       {"31", "A", "4.0", "61", "B", "-7", "101", "C", "-0.4"},
       {}},
      {"a name of 50 characters is kept whole",
       {"101", Long50, "1"},
       {}},
      {"a name of 60 characters is cut",
       {"101", Long60, "1"},
       {"q.dat:2: table 1 row 1: the name has 60 characters; it is cut to its first 50, and the value column then "
        "joins the text"}},
      {"a threshold below the one before",
       {"50", "A", "1", "40", "B", "1", "101", "C", "1"},
       {"q.dat:4: table 1 row 2 (threshold 40): no roll can reach this row: it is not above the one before (50)"}},
      {"a threshold equal to the one before",
       {"50", "A", "1", "50", "B", "1", "101", "C", "1"},
       {"q.dat:4: table 1 row 2 (threshold 50): no roll can reach this row: it is not above the one before (50)"}},
      {"a threshold above the one before but not above an earlier one",
       {"50", "A", "1", "40", "B", "1", "45", "C", "1", "101", "D", "1"},
       {"q.dat:4: table 1 row 2 (threshold 40): no roll can reach this row: it is not above the one before (50)",
        "q.dat:7: table 1 row 3 (threshold 45): no roll can reach this row: it is not above an earlier one (50)"}},
      {"a first row below every roll",
       {"1", "A", "1", "101", "B", "1"},
       {"q.dat:1: table 1 row 1 (threshold 1): no roll can reach this row: no row roll (1 to 100) is below it"}},
      {"a closing row behind a threshold past 100",
       {"200", "A", "1", "101", "B", "1"},
       {"q.dat:4: table 1 row 2 (threshold 101): no roll can reach this row: it is not above the one before (200)"}},
      {"values that round to a code",
       {"20", "A", "-6.6", "40", "B", "-0.5", "60", "C", "\r\n-63.4", "101", "D", "-7.0"},
       {"q.dat:3: table 1 row 1: the value -6.6 is not a whole number but rounds to -7, so the row is refinement "
        "code -7",
        "q.dat:6: table 1 row 2: the value -0.5 is not a whole number but rounds to -1, so the row is refinement "
        "code -1",
        // A blank line before the value: the warning is at the value's own line.
        "q.dat:10: table 1 row 3: the value -63.4 is not a whole number but rounds to -63, so the row is "
        "refinement code -63"}},
      // -63.5 is a plain value too, of -6350 gp: it drags the mean of an item below 0.
      {"values near a code that are no code",
       {"40", "A", "-0.4", "60", "B", "-63.5", "101", "C", "0.4"},
       {"q.dat:3: the expected value of an item is -78.00 gp, below 0, so a report may never end: its total has to "
        "rise above 0 (above its target in a value report)"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(WarningLines(FileWith(Lines(c.FirstTable))), c.Warnings) << c.What;
  }
}

TEST_F(DataCheckTest, CategoriesWhoseItemsAreAllWorthNothing) {
  struct Case {
    const char* What;
    std::vector<std::string> PotionTables;  // tables 1 and 2
    bool Worthless;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"every value 0",                    {"101", "A", "0", "101", "B", "0"},                       true },
      {"negative values",                  {"50", "A", "-0.4", "101", "B", "-100", "101", "C", "0"}, true },
      // 0.4 gp shows as 0 in the report, but the total adds it unrounded: a run ends.
      {"values below half a gold piece",   {"101", "A", "0.004", "101", "B", "0.0049"},              false},
      {"half a gold piece rounds to 1",    {"101", "A", "0", "101", "B", "0.005"},                   false},
      {"a refinement code",                {"101", "A", "0", "101", "B", "-7"},                      false},
      {"a value on a row no roll reaches", {"1", "A", "5", "101", "B", "0", "101", "C", "0"},        true },
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::vector<std::string> lines = WarningLines(Lines(c.PotionTables) + OneRowTables(3, tables::TableCount));
    const std::string expected =
        "q.dat:1: category potions (tables 1 and 2): every item is worth nothing, so a report of this category "
        "alone would never end";
    const bool warned = std::find(lines.begin(), lines.end(), expected) != lines.end();
    EXPECT_EQ(warned, c.Worthless) << c.What << ": " << ::testing::PrintToString(lines);
  }
}

TEST_F(DataCheckTest, CodeRangesAreCompact) {
  EXPECT_EQ(tables::CodeRanges({}), "none");
  EXPECT_EQ(tables::CodeRanges({-7}), "-7");
  EXPECT_EQ(tables::CodeRanges({-1, -2}), "-1, -2");
  EXPECT_EQ(tables::CodeRanges({-1, -2, -3, -5, -7, -8, -9, -10, -63}), "-1 to -3, -5, -7 to -10, -63");
}

// One small file with a warning of each kind, checked whole; the potions are
// worth something through their code -7, the scrolls are not.
const std::string WarnedFile = Lines({"50", Long60, "-6.6", "40", "B", "1", "101", "C", "1"}) +
                               Lines({"101", "Nothing", "0"}) + Lines({"101", "Nothing", "0"}) +
                               Lines({"101", "Nothing", "0"});

std::string ExpectedTextHead(const std::string& path) {
  return "Data file: " + path + "\n21 tables, 23 rows\ntable 1: 3 rows\n";
}

TEST_F(DataCheckTest, TextSummaryAndWarnings) {
  const tables::CheckSummary summary = Check(WarnedFile + OneRowTables(5, tables::TableCount));
  const std::string text = tables::CheckText(summary);
  const std::string head = ExpectedTextHead(summary.Path);
  EXPECT_EQ(text.substr(0, head.size()), head) << text;
  const std::string tail =
      "table 21: 1 row\n"
      "Refinement codes used: 1 of 63: -7\n"
      "Refinement codes not used: -1 to -6, -8 to -63\n"
      "Rows no roll can reach: table 1 row 2\n"
      "\n"
      "Warnings: 4\n"
      "q.dat:2: table 1 row 1: the name has 60 characters; it is cut to its first 50, and the value column then "
      "joins the text\n"
      "q.dat:3: table 1 row 1: the value -6.6 is not a whole number but rounds to -7, so the row is refinement code "
      "-7\n"
      "q.dat:4: table 1 row 2 (threshold 40): no roll can reach this row: it is not above the one before (50)\n"
      "q.dat:13: category scrolls (tables 3 and 4): every item is worth nothing, so a report of this category alone "
      "would never end\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  // Without warnings the summary says so; the tables' own summary is the same text.
  const std::string clean = tables::CheckText(Check(FileWith(Lines({"101", "A", "1"}))));
  EXPECT_EQ(clean, tables::DescribeItemTables());
  EXPECT_NE(clean.find("Rows no roll can reach: none\nWarnings: none\n"), std::string::npos) << clean;
}

TEST_F(DataCheckTest, JsonSummaryAndWarnings) {
  // Potions are worth nothing: table 1's only reachable row is a code, but the
  // code sits on a row no roll reaches.
  const std::string file = Lines({"1", "Never", "-7", "101", "Nothing", "0"}) + Lines({"101", "Nothing", "0"});
  tables::CheckSummary summary = Check(file + OneRowTables(3, tables::TableCount));
  summary.Path = "/data/q.dat";  // as if loaded there
  std::string expected = R"({"file":"q.dat","path":"/data/q.dat","ok":true,"table_count":21,"row_count":22,"tables":[)";
  expected += R"({"table":1,"rows":2,"line":1},{"table":2,"rows":1,"line":7})";
  for (int t = 3; t <= tables::TableCount; ++t) {
    expected += ",{\"table\":" + std::to_string(t) + ",\"rows\":1,\"line\":" + std::to_string(10 + 3 * (t - 3)) + "}";
  }
  expected += R"(],"codes_used":[-7],"codes_used_text":"-7","codes_not_used":[)";
  for (int n = 1; n <= 63; ++n) {
    if (n != 7) expected += (n == 1 ? "" : ",") + std::to_string(-n);
  }
  expected += R"(],"unreachable_rows":[{"table":1,"row":1,"line":1,"threshold":1}],"errors":[],"warnings":[)";
  expected += R"({"line":1,"message":"table 1 row 1 (threshold 1): no roll can reach this row: )"
              R"(no row roll (1 to 100) is below it"},)";
  expected += R"({"line":1,"message":"category potions (tables 1 and 2): every item is worth nothing, )"
              R"(so a report of this category alone would never end"}]})";
  expected += "\n";
  EXPECT_EQ(tables::CheckJson(summary), expected);
}

// Warnings are found row by row and the categories' last, so their lines come
// unordered: a long name (line 5) before its own row's threshold (line 4), a
// worthless category (line 1) after both. Text and JSON list them by line.
TEST_F(DataCheckTest, WarningsInLineOrderInTextAndJson) {
  const tables::CheckSummary summary = Check(Lines({"50", "A", "0", "40", Long60, "0", "101", "C", "0"}) +
                                             Lines({"101", "Nothing", "0"}) + OneRowTables(3, tables::TableCount));
  const std::vector<std::string> expected = {
      "q.dat:1: category potions (tables 1 and 2): every item is worth nothing, so a report of this category alone "
      "would never end",
      "q.dat:4: table 1 row 2 (threshold 40): no roll can reach this row: it is not above the one before (50)",
      "q.dat:5: table 1 row 2: the name has 60 characters; it is cut to its first 50, and the value column then "
      "joins the text",
  };
  const std::string text = tables::CheckText(summary);
  EXPECT_EQ(text.substr(text.find("\nWarnings: ")),
            "\nWarnings: 3\n" + expected[0] + "\n" + expected[1] + "\n" + expected[2] + "\n");
  // The JSON's warnings as "q.dat:LINE: MESSAGE", in the order the document has them.
  const std::string json = tables::CheckJson(summary);
  std::vector<std::string> listed;
  for (std::size_t at = json.find("{\"line\":", json.find("\"warnings\":[")); at != std::string::npos;
       at = json.find("{\"line\":", at + 1)) {
    const std::size_t comma = json.find(',', at);
    const std::size_t message = json.find("\"message\":\"", comma) + 11;
    listed.push_back("q.dat:" + json.substr(at + 8, comma - at - 8) + ": " +
                     json.substr(message, json.find('"', message) - message));
  }
  EXPECT_EQ(listed, expected) << json;
}

TEST_F(DataCheckTest, JsonOfAFileThatDoesNotLoad) {
  tables::DataFileName = "bad.dat";
  common::ProgramEnd end = testing::EndOf([] { common::RaiseRuntimeError(106, "bad.dat:12"); });
  end.Detail = "bad.dat:12: a value must be a number such as 4.0 or -7; found \"4,5\"";
  const std::string badJson = tables::CheckErrorJson(end);
  EXPECT_EQ(badJson.substr(badJson.find(",\"ok\"")),
            R"(,"ok":false,"errors":[{"status":106,"location":"bad.dat:12","line":12,)"
            R"("message":"Runtime error 106 at bad.dat:12.",)"
            R"("detail":"bad.dat:12: a value must be a number such as 4.0 or -7; found \"4,5\""}],"warnings":[]})"
            "\n");
  // A file that is not there has no line; its hint, when it has one, comes along.
  tables::DataFileName = "missing.dat";
  end = testing::EndOf([] { common::RaiseRuntimeError(2, "missing.dat"); });
  end.Hint = "no such file";
  const std::string json = tables::CheckErrorJson(end);
  EXPECT_NE(json.find(R"("status":2,"location":"missing.dat","line":null,"message":"Runtime error 2 at missing.dat.")"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("hint":"no such file")"), std::string::npos) << json;
}

}  // namespace
}  // namespace quorvane
