// The batch report in the forms people paste and keep: csv read back by a real
// CSV reader, markdown, the dice of every item with --explain, and the seed
// that makes a JSON report again.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tmux_session.hpp"

namespace quorvane::e2e {
namespace {

// A data file of one row per table. Table 1's name (after "Potion of ") has a
// comma, quotes and code page 437 byte 0x80 (Ç); table 2's a "|" and a "\".
std::string FixtureData(std::string_view first = "Flask, \"Odd\" \x80ura",
                        std::string_view second = "Pipe | Bar \\ Back") {
  std::string data;
  for (int table = 1; table <= 21; ++table) {
    std::string name = "Thing " + std::to_string(table);
    std::string value = "1.0";
    if (table == 1) {
      name = first;
      value = "4.0";
    } else if (table == 2) {
      name = second;
      value = "2.5";
    }
    data += "101\r\n" + name + "\r\n" + value + "\r\n";
  }
  return data;
}

// A report of the fixture's potions. Seed 3 draws table 2 first, then table 1
// three times, with switched-off categories drawn again in between.
Finished FixtureReport(const TempDir& dir, std::vector<std::string> args, const std::string& data = FixtureData()) {
  dir.WriteFile("fixture.dat", data);
  args.insert(args.begin(), {"--data", "fixture.dat", "--only", "potions", "--seed", "3", "--count", "4"});
  return RunWithoutTerminal(dir, args);
}

// What python3's csv module reads from the file: the records as one JSON list.
std::string ReadByPythonCsv(const TempDir& dir, std::string_view file) {
  dir.WriteFile("read_csv.py",
                "import csv, json, sys\n"
                "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                "    rows = list(csv.reader(f, strict=True))\n"
                "print(json.dumps(rows, ensure_ascii=False))\n");
  return ShellOutput("cd '" + dir.Path().string() + "' && python3 read_csv.py '" + std::string(file) + "' 2>&1");
}

struct CsvCase {
  const char* name;
  std::vector<std::string> args;
  std::string records;  // as python3 reads them, as JSON
};

void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

class CsvReport : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvReport, ReadsBackByARealCsvReader) {
  const CsvCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--format", "csv"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Finished run = FixtureReport(dir, args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // RFC 4180: every record, the last included, ends with CR LF, and no line feed stands alone.
  ASSERT_TRUE(run.out.ends_with("\r\n")) << run.out;
  for (std::size_t at = run.out.find('\n'); at != std::string::npos; at = run.out.find('\n', at + 1)) {
    ASSERT_EQ(run.out[at - 1], '\r') << "line feed without carriage return at byte " << at;
  }
  dir.WriteFile("report.csv", run.out);
  EXPECT_EQ(ReadByPythonCsv(dir, "report.csv"), c.records + "\n") << run.out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Formats, CsvReport,
    ::testing::Values(
        CsvCase{"WithValues",
                {},
                R"([["text", "value_gp", "category", "table", "row"], )"
                R"(["Pipe | Bar \\ Back", "250", "potions", "2", "1"], )"
                R"(["Potion of Flask, \"Odd\" Çura", "400", "potions", "1", "1"], )"
                R"(["Potion of Flask, \"Odd\" Çura", "400", "potions", "1", "1"], )"
                R"(["Potion of Flask, \"Odd\" Çura", "400", "potions", "1", "1"]])"},
        CsvCase{"NoValues",
                {"--no-values"},
                R"([["text", "category", "table", "row"], )"
                R"(["Pipe | Bar \\ Back", "potions", "2", "1"], )"
                R"(["Potion of Flask, \"Odd\" Çura", "potions", "1", "1"], )"
                R"(["Potion of Flask, \"Odd\" Çura", "potions", "1", "1"], )"
                R"(["Potion of Flask, \"Odd\" Çura", "potions", "1", "1"]])"},
        CsvCase{
            "Explained",
            {"--explain", "--modifier", "50"},
            R"([["text", "value_gp", "category", "table", "row", "rolls"], )"
            R"(["Pipe | Bar \\ Back", "125", "potions", "2", "1", )"
            R"("d100 56 category, d100 8 category, d100 71 table, d100 84 row"], )"
            R"(["Potion of Flask, \"Odd\" Çura", "200", "potions", "1", "1", )"
            R"("d100 30 category, d100 13 category, d100 52 table, d100 57 row"], )"
            R"(["Potion of Flask, \"Odd\" Çura", "200", "potions", "1", "1", )"
            R"("d100 90 category, d100 44 category, d100 90 category, d100 2 category, d100 13 table, d100 5 row"], )"
            R"(["Potion of Flask, \"Odd\" Çura", "200", "potions", "1", "1", )"
            R"("d100 21 category, d100 25 category, d100 6 category, d100 10 table, d100 45 row"]])"}),
    [](const ::testing::TestParamInfo<CsvCase>& param) { return std::string(param.param.name); });
// clang-format on

// A name may hold a line feed alone; its field is quoted, so a csv reader still
// finds one record for each item.
TEST(Formats, CsvQuotesALineFeedInAName) {
  TempDir dir;
  const Finished run = FixtureReport(dir, {"--format", "csv", "--count", "2"}, FixtureData("One\nTwo", "Three\nFour"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "text,value_gp,category,table,row\r\n"
            "\"Three\nFour\",250,potions,2,1\r\n"
            "\"Potion of One\nTwo\",400,potions,1,1\r\n");
  dir.WriteFile("report.csv", run.out);
  EXPECT_EQ(ReadByPythonCsv(dir, "report.csv"), R"([["text", "value_gp", "category", "table", "row"], )"
                                                R"(["Three\nFour", "250", "potions", "2", "1"], )"
                                                R"(["Potion of One\nTwo", "400", "potions", "1", "1"]])"
                                                "\n");
}

// In markdown too every item is one row, whatever its name holds, and a name shows as its
// literal text: what a renderer would take for emphasis, code, a link, HTML or an entity
// is escaped, and its line feed is a line break within the cell.
TEST(Formats, MarkdownKeepsEachItemOnOneRowAndItsNameLiteral) {
  TempDir dir;
  const Finished run = FixtureReport(dir, {"--format", "markdown", "--count", "2"},
                                     FixtureData("*b* _i_ `c` ~s~", "[l](u) <b>x</b> &amp; A\nB"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "| # | Item | Value (gp) |\n"
            "| ---: | --- | ---: |\n"
            "| 1 | \\[l\\](u) \\<b\\>x\\</b\\> \\&amp; A<br>B | 250 |\n"
            "| 2 | Potion of \\*b\\* \\_i\\_ \\`c\\` \\~s\\~ | 400 |\n"
            "\n"
            "**2 items, total 650 gp**\n");
}

// Code page 437 beyond Latin-1 in every format: table 1's name has Greek letters,
// a sharp s and the f with hook (two bytes each in UTF-8), table 2's box and block
// characters (three bytes each), here in UTF-8 written out by hand.
TEST(Formats, CodePage437BeyondLatin1IsUtf8InEveryFormat) {
  constexpr std::string_view kGreek = "\xce\xb1\xc3\x9f\xce\x93\xcf\x80 \xc6\x92";  // αßΓπ ƒ
  constexpr std::string_view kBoxes =
      "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x96\x91\xe2\x96\x92\xe2\x96\x93\xe2\x96\x88";  // ╔═╗ ░▒▓█
  const std::string greek(kGreek), boxes(kBoxes);
  const std::string data = FixtureData("\xe0\xe1\xe2\xe3 \x9f", "\xc9\xcd\xbb \xb0\xb1\xb2\xdb");
  const struct {
    const char* format;
    std::string report;
  } cases[] = {
      {"json",     "{\"items\":[{\"text\":\"" + boxes +
                   "\",\"value_gp\":250,\"category\":\"potions\",\"table\":2,\"row\":1},"
                   "{\"text\":\"Potion of " +
                   greek +
                   "\",\"value_gp\":400,\"category\":\"potions\",\"table\":1,\"row\":1}],"
                   "\"count\":2,\"total_gp\":650,\"seed\":3}\n"             },
      {"csv",      "text,value_gp,category,table,row\r\n" + boxes + ",250,potions,2,1\r\nPotion of " + greek +
                  ",400,potions,1,1\r\n"                                     },
      {"markdown", "| # | Item | Value (gp) |\n| ---: | --- | ---: |\n| 1 | " + boxes + " | 250 |\n| 2 | Potion of " +
                       greek + " | 400 |\n\n**2 items, total 650 gp**\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const Finished run = FixtureReport(dir, {"--format", c.format, "--count", "2"}, data);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.report) << c.format;
  }
}

// A value target below nothing is met before the first item: every format says
// so with its heading and its totals of nothing.
TEST(Formats, AReportOfNoItemsInEveryFormat) {
  const struct {
    const char* format;
    const char* report;
  } cases[] = {
      {"text",     "Magical Treasure\n\n\nNumber of Items: 0\nTotal Gold Piece Value:        0\n" },
      {"json",     "{\"items\":[],\"count\":0,\"total_gp\":0,\"seed\":1}\n"                       },
      {"csv",      "text,value_gp,category,table,row\r\n"                                         },
      {"markdown", "| # | Item | Value (gp) |\n| ---: | --- | ---: |\n\n**0 items, total 0 gp**\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const Finished run = RunShipped(dir, {"--seed", "1", "--value", "-5", "--format", c.format});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.report) << c.format;
  }
}

struct MarkdownCase {
  const char* name;
  std::vector<std::string> args;
  std::string document;
};

void PrintTo(const MarkdownCase& c, std::ostream* os) { *os << c.name; }

class MarkdownReport : public ::testing::TestWithParam<MarkdownCase> {};

TEST_P(MarkdownReport, IsExactlyTheTable) {
  const MarkdownCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--format", "markdown"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Finished run = FixtureReport(dir, args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, c.document);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Formats, MarkdownReport,
                         ::testing::Values(
                             MarkdownCase{"WithValues",
                                          {},
                                          "| # | Item | Value (gp) |\n"
                                          "| ---: | --- | ---: |\n"
                                          "| 1 | Pipe \\| Bar \\\\ Back | 250 |\n"
                                          "| 2 | Potion of Flask, \"Odd\" Çura | 400 |\n"
                                          "| 3 | Potion of Flask, \"Odd\" Çura | 400 |\n"
                                          "| 4 | Potion of Flask, \"Odd\" Çura | 400 |\n"
                                          "\n"
                                          "**4 items, total 1450 gp**\n"},
                             MarkdownCase{"NoValuesKeepsTheTotal",
                                          {"--no-values", "--count", "1"},
                                          "| # | Item |\n"
                                          "| ---: | --- |\n"
                                          "| 1 | Pipe \\| Bar \\\\ Back |\n"
                                          "\n"
                                          "**1 item, total 250 gp**\n"},
                             MarkdownCase{"Explained",
                                          {"--explain", "--count", "2"},
                                          "| # | Item | Value (gp) | Rolls |\n"
                                          "| ---: | --- | ---: | --- |\n"
                                          "| 1 | Pipe \\| Bar \\\\ Back | 250 | d100 56 category, d100 8 "
                                          "category, d100 71 table, d100 84 row |\n"
                                          "| 2 | Potion of Flask, \"Odd\" Çura | 400 | d100 30 category, "
                                          "d100 13 category, d100 52 table, d100 57 row |\n"
                                          "\n"
                                          "**2 items, total 650 gp**\n"}),
                         [](const ::testing::TestParamInfo<MarkdownCase>& param) {
                           return std::string(param.param.name);
                         });
// clang-format on

// The "rolls" of every item of a JSON report, in order, as one text.
std::vector<std::string> RollsOfItems(const std::string& json) {
  std::vector<std::string> rolls;
  const std::string marker = "\"rolls\":[";
  for (std::size_t at = json.find(marker); at != std::string::npos; at = json.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    rolls.push_back(json.substr(start, json.find(']', start) - start));
  }
  return rolls;
}

std::string Draw(int die, int face, std::string_view word) {
  return "{\"die\":" + std::to_string(die) + ",\"face\":" + std::to_string(face) + ",\"for\":\"" + std::string(word) +
         "\"}";
}

struct RollsCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::vector<std::string>> items;  // each item's draws
};

void PrintTo(const RollsCase& c, std::ostream* os) { *os << c.name; }

class ExplainedJson : public ::testing::TestWithParam<RollsCase> {};

TEST_P(ExplainedJson, ListsEveryDrawOfEveryItem) {
  const RollsCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--format", "json", "--explain"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Finished run = RunShipped(dir, args);
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> want;
  for (const auto& item : c.items) {
    std::string draws;
    for (const auto& draw : item) draws += (draws.empty() ? "" : ",") + draw;
    want.push_back(draws);
  }
  EXPECT_EQ(RollsOfItems(run.out), want) << run.out;

  // The rest of the document is the report without --explain.
  std::string plain = run.out;
  for (std::size_t at; (at = plain.find(",\"rolls\":[")) != std::string::npos;) {
    plain.erase(at, plain.find(']', at) + 1 - at);
  }
  args.erase(args.begin() + 2);
  EXPECT_EQ(plain, RunShipped(dir, args).out);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Formats, ExplainedJson,
    ::testing::Values(
        RollsCase{"EveryCategoryOn",
                  {"--seed", "7", "--count", "1"},
                  {{Draw(100, 8, "category"), Draw(100, 23, "table"), Draw(100, 78, "row")}}},
        // Rings are off, so a d100 of 36 to 40 is drawn again, and so is one of 46 or more.
        RollsCase{"RejectedCategoryDrawsChargesAndASpellScroll",
                  {"--seed", "2", "--count", "3", "--only", "scrolls,rods"},
                  {{Draw(100, 44, "category"), Draw(100, 19, "table"), Draw(100, 3, "row"), Draw(10, 10, "charges")},
                   {Draw(100, 55, "category"), Draw(100, 95, "category"), Draw(100, 44, "category"),
                    Draw(100, 49, "table"), Draw(100, 43, "row"), Draw(20, 7, "charges")},
                   {Draw(100, 34, "category"), Draw(100, 16, "table"), Draw(100, 21, "row"), Draw(4, 3, "level"),
                    Draw(100, 62, "class")}}},
        // A divine scroll: a d100 of 30 or less for the group, the level, then the class.
        RollsCase{"DivineScroll",
                  {"--seed", "1", "--count", "3", "--only", "scrolls,rods"},
                  {{Draw(100, 42, "category"), Draw(100, 100, "table"), Draw(100, 73, "row"), Draw(20, 19, "charges")},
                   {Draw(100, 1, "category"), Draw(100, 13, "table"), Draw(100, 31, "row"), Draw(4, 4, "level"),
                    Draw(100, 15, "class")},
                   {Draw(100, 24, "category"), Draw(100, 10, "table"), Draw(100, 40, "row"), Draw(100, 19, "class"),
                    Draw(6, 3, "level"), Draw(100, 35, "class")}}},
        RollsCase{"CountedAndLevelledRefinements",
                  {"--seed", "2", "--count", "1", "--only", "misc-magic,misc-weapons"},
                  {{Draw(100, 44, "category"), Draw(100, 19, "table"), Draw(100, 3, "row"), Draw(100, 94, "level")}}}),
    [](const ::testing::TestParamInfo<RollsCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(Formats, ExplainedTextAddsOneLineOfDrawsAfterEachItem) {
  TempDir dir;
  const Finished plain = RunShipped(dir, {"--seed", "7", "--count", "3"});
  const Finished explained = RunShipped(dir, {"--seed", "7", "--count", "3", "--explain"});
  ASSERT_EQ(explained.status, 0) << explained.err;
  EXPECT_EQ(explained.out,
            "Magical Treasure\n"
            "\n"
            "Potion of Polymorph Self                                  Gp. Value:     200\n"
            "    d100 8 category, d100 23 table, d100 78 row\n"
            "Scroll of Warding                                         Gp. Value:     700\n"
            "    d100 32 category, d100 44 table, d100 98 row\n"
            "Studded Leather +2                                        Gp. Value:    3000\n"
            "    d100 73 category, d100 46 table, d100 98 row\n"
            "\n"
            "Number of Items: 3\n"
            "Total Gold Piece Value:     3900\n");
  // Without the lines of draws it is the report as it was.
  std::string without;
  std::size_t start = 0;
  for (std::size_t end; (end = explained.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string_view line = std::string_view(explained.out).substr(start, end + 1 - start);
    if (!line.starts_with("    ")) without += line;
  }
  EXPECT_EQ(without, plain.out);
}

// The seed of a JSON report, given or drawn from the clock, makes the same document again.
TEST(Formats, TheSeedInJsonMakesTheSameReportAgain) {
  TempDir dir;
  const Finished drawn = RunShipped(dir, {"--count", "5", "--format", "json"});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const std::string marker = ",\"seed\":";
  const std::size_t at = drawn.out.rfind(marker);
  ASSERT_NE(at, std::string::npos) << drawn.out;
  const std::string seed = drawn.out.substr(at + marker.size(), drawn.out.size() - at - marker.size() - 2);
  ASSERT_TRUE(drawn.out.ends_with(marker + seed + "}\n")) << drawn.out;
  ASSERT_FALSE(seed.empty());
  ASSERT_EQ(seed.find_first_not_of("0123456789"), std::string::npos) << seed;
  EXPECT_NE(drawn.out.find("],\"count\":5,\"total_gp\":"), std::string::npos) << drawn.out;

  const Finished again = RunShipped(dir, {"--seed", seed, "--count", "5", "--format", "json"});
  EXPECT_EQ(again.out, drawn.out);
  for (const char* given : {"0", "4294967295"}) {
    const Finished run = RunShipped(dir, {"--seed", given, "--count", "1", "--format", "json"});
    EXPECT_TRUE(run.out.ends_with(",\"seed\":" + std::string(given) + "}\n")) << run.out;
  }
  // The other reports stay without it.
  for (const char* format : {"text", "csv", "markdown"}) {
    const Finished run = RunShipped(dir, {"--seed", "4294967295", "--count", "3", "--format", format});
    EXPECT_EQ(run.out.find("4294967295"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("seed"), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace quorvane::e2e
