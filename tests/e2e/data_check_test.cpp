// For the table author: the data check and the odds, as text and as JSON read
// back by a real JSON parser, and the refusal of a report that could never end,
// in batch and at the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "menu_steps.hpp"
#include "tmux_session.hpp"

namespace quorvane::e2e {
namespace {

const std::string kWorthless = std::string(QUORVANE_FIXTURES) + "/worthless.dat";
const std::string kWarnings = std::string(QUORVANE_FIXTURES) + "/warnings.dat";
constexpr std::string_view kRefusal = "no item under these switches is worth anything, so a report would never end";

// Runs a Python 3 script with `file` as its argument and returns what it printed;
// a file that is no JSON document makes json.load fail and the script print nothing.
std::string Python(const std::string& script, const std::filesystem::path& file) {
  return ShellOutput("python3 -c '" + script + "' '" + file.string() + "' 2>&1");
}

// The JSON document that a run wrote, parsed and re-written by Python; `expression`
// picks from it, as in d["errors"][0]["status"].
std::string FromJson(const TempDir& dir, const Finished& run, const std::string& expression) {
  dir.WriteFile("out.json", run.out);
  return Python("import json,sys; d=json.load(open(sys.argv[1])); print(json.dumps(" + expression + "))",
                dir / "out.json");
}

// ---------------------------------------------------------------------------- the refusal

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedRun : public ::testing::TestWithParam<RefusedCase> {};

// Without the refusal each of these streams items until it is killed.
TEST_P(RefusedRun, EndsAtOnceWithStatus65AndOneLine) {
  TempDir dir;
  const Finished run = RunWithoutTerminal(dir, GetParam().args);
  EXPECT_EQ(run.status, 65) << run.out.substr(0, 300);
  EXPECT_EQ(run.err, "quorvane: " + std::string(kRefusal) + "\n");
  EXPECT_EQ(run.out, "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Batch, RefusedRun,
    // Every potion is worth 0 or less: before the refusal this streamed items without end.
    ::testing::Values(
        RefusedCase{"PotionsOnly", {"--data", kWorthless, "--count", "1", "--only", "potions"}},
        // Without scrolls, whose 0.4 gp still lifts a total above 0.
        RefusedCase{"CountOfZero", {"--data", kWorthless, "--count", "0", "--exclude", "scrolls"}},
        RefusedCase{"ValueOfZero", {"--data", kWorthless, "--value", "0", "--exclude", "scrolls"}},
        RefusedCase{"ValueAsJson", {"--data", kWorthless, "--value", "500", "--format", "json", "--only", "potions,rings"}},
        RefusedCase{"LowModifier", {"--data", kWorthless, "--count", "5", "--modifier", "1", "--only", "rings,rods"}},
        // Scrolls are worth nothing in this file, potions are not.
        RefusedCase{"OneWorthlessCategory", {"--data", kWarnings, "--count", "2", "--only", "scrolls"}},
        // A budget's report by the same rule: nothing could ever raise its total.
        RefusedCase{"Budget", {"--data", kWorthless, "--budget", "500", "--exclude", "scrolls"}},
        RefusedCase{"BudgetInShares", {"--data", kWarnings, "--budget", "500", "--only", "scrolls", "--split", "2",
                                       "--format", "json"}}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });
// clang-format on

TEST(Batch, NegativeTargetStillGivesItsEmptyReport) {
  TempDir dir;
  const Finished run = RunWithoutTerminal(dir, {"--data", kWorthless, "--value", "-1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Magical Treasure\n\n\nNumber of Items: 0\nTotal Gold Piece Value:        0\n");
  // One category worth something among those switched on is enough to run.
  const Finished mixed = RunWithoutTerminal(dir, {"--data", kWarnings, "--count", "2", "--only", "potions,scrolls"});
  EXPECT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_NE(mixed.out.find("Number of Items: "), std::string::npos) << mixed.out;
  // At ten times the value the 0.4 gp scroll shows as 4 gp: the run ends on it.
  const Finished lifted =
      RunWithoutTerminal(dir, {"--data", kWorthless, "--count", "1", "--modifier", "1000", "--only", "scrolls"});
  EXPECT_EQ(lifted.status, 0) << lifted.err;
  EXPECT_NE(lifted.out.find("Scroll of Smudged Scroll"), std::string::npos) << lifted.out;
}

// Items that the report shows as 0 gp but that are worth a little still end a run:
// the total adds them unrounded. These were once refused as never ending.
TEST(Batch, ItemsWorthLessThanHalfAGoldPieceEndTheirRun) {
  TempDir dir;
  std::string pebbles;
  for (int t = 0; t < 21; ++t) pebbles += "101\r\nPebble\r\n0.1\r\n";
  dir.WriteFile("pebbles.dat", pebbles);
  const Finished three = RunWithoutTerminal(
      dir, {"--data", (dir / "pebbles.dat").string(), "--seed", "1", "--count", "3", "--modifier", "1"});
  EXPECT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(three.out,
            "Magical Treasure\n\n"
            "Pebble  82 Charges                                        Gp. Value:       0\n"
            "Potion of Pebble                                          Gp. Value:       0\n"
            "Pebble                                                    Gp. Value:       0\n"
            "\nNumber of Items: 3\nTotal Gold Piece Value:        0\n");
  // 0.4 gp scrolls among worthless items, by count and by value.
  for (const std::vector<std::string>& run : {
           std::vector<std::string>{"--count",     "1" },
           std::vector<std::string>{ "--value", "0", "--format", "json"},
           std::vector<std::string>{ "--value", "2",  "--modifier", "1"}
  }) {
    std::vector<std::string> args = {"--data", kWorthless, "--only", "scrolls,rings"};
    args.insert(args.end(), run.begin(), run.end());
    const Finished ended = RunWithoutTerminal(dir, args);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_NE(ended.out.find("Smudged Scroll"), std::string::npos) << ended.out.substr(0, 300);
  }
}

// At the menu: the same words in window 4, a key, then the menu with every setting kept.
TEST(Menu, RefusedRunShowsWhyAndKeepsTheSettings) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start({"--data", kWorthless, "--printer", (s.Dir() / "Lpt1").string(), "--exclude",
                                   "rings,scrolls", "--modifier", "50"}));
  const auto option = [&s](const std::string& entry) {
    ASSERT_TRUE(WaitForOptionPrompt(s));
    ASSERT_TRUE(Answer(s, kOptionPrompt, entry));
  };
  ASSERT_NO_FATAL_FAILURE(option("9"));   // the value column off
  ASSERT_NO_FATAL_FAILURE(option("10"));  // to the console
  ASSERT_TRUE(s.WaitFor("(Console)"));
  const Screen before = s.Capture();
  for (const std::string run : {"12", "13"}) {
    ASSERT_NO_FATAL_FAILURE(option(run));
    s.Type("3");
    s.Press("Enter");
    const std::string message = " N" + std::string(kRefusal.substr(1)) + ".";
    ASSERT_TRUE(s.WaitFor(
        [&message](const Screen& scr) { return RowIs(scr, kPromptRow, message) && RowIs(scr, kPromptRow + 1, kPause); },
        "the refusal in window 4"))
        << run;
    ASSERT_TRUE(s.WaitForCursor(kPromptRow + 1, kInteriorCol + static_cast<int>(kPause.size()))) << run;
    s.Press("Space");
    ASSERT_TRUE(s.WaitFor(
        [&before](const Screen& scr) {
          for (int row = 6; row <= 19; ++row) {
            if (scr.Row(row) != before.Row(row)) return false;
          }
          return RowIs(scr, kPromptRow, kOptionPrompt);
        },
        "the menu as it was"))
        << run;
  }
  const Screen menu = s.Capture();
  EXPECT_TRUE(menu.Contains("< 3>  Include rings as an option?                   (No )")) << menu.Dump();
  EXPECT_TRUE(menu.Contains("< 9>  Print gold piece value?                       (No )")) << menu.Dump();
  EXPECT_TRUE(menu.Contains("(Console)")) << menu.Dump();
  EXPECT_TRUE(menu.Contains("(  50%)")) << menu.Dump();
  EXPECT_FALSE(std::filesystem::exists(s.Dir() / "Lpt1") && !s.Dir().ReadFile("Lpt1").empty());
  ASSERT_NO_FATAL_FAILURE(option("14"));
  EXPECT_EQ(s.WaitForExit(), 0);
}

// ---------------------------------------------------------------------------- the data check

TEST(Check, WarningsAfterTheSummaryTextAndJson) {
  TempDir dir;
  const Finished text = RunWithoutTerminal(dir, {"--data", kWarnings, "--check"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind("Data file: " + kWarnings + "\n21 tables, 23 rows\ntable 1: 3 rows\ntable 2: 1 row\n", 0),
            0u)
      << text.out;
  const std::string warnings =
      "Refinement codes used: 1 of 63: -7\n"
      "Refinement codes not used: -1 to -6, -8 to -63\n"
      "Rows no roll can reach: table 1 row 2\n"
      "\n"
      "Warnings: 4\n" +
      kWarnings +
      ":2: table 1 row 1: the name has 63 characters; it is cut to its first 50, and the value column then joins "
      "the text\n" +
      kWarnings +
      ":4: table 1 row 2 (threshold 40): no roll can reach this row: it is not above the one before (50)\n" +
      kWarnings +
      ":9: table 1 row 3: the value -6.6 is not a whole number but rounds to -7, so the row is refinement code -7\n" +
      kWarnings +
      ":13: category scrolls (tables 3 and 4): every item is worth nothing, so a report of this category alone "
      "would never end\n";
  ASSERT_GE(text.out.size(), warnings.size()) << text.out;
  EXPECT_EQ(text.out.substr(text.out.size() - warnings.size()), warnings);

  const Finished json = RunWithoutTerminal(dir, {"--data", kWarnings, "--check", "--format", "json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(FromJson(dir, json, "[d[\"ok\"], d[\"row_count\"], d[\"tables\"][0], d[\"codes_used_text\"]]"),
            "[true, 23, {\"table\": 1, \"rows\": 3, \"line\": 1}, \"-7\"]\n");
  EXPECT_EQ(FromJson(dir, json, "[w[\"line\"] for w in d[\"warnings\"]]"), "[2, 4, 9, 13]\n");
  EXPECT_EQ(FromJson(dir, json, "d[\"warnings\"][2][\"message\"]"),
            "\"table 1 row 3: the value -6.6 is not a whole number but rounds to -7, so the row is refinement code "
            "-7\"\n");
}

TEST(Check, TheShippedFileHasNoWarnings) {
  TempDir dir;
  const Finished run = RunShipped(dir, {"--check"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Refinement codes used: 63 of 63: -1 to -63\nRefinement codes not used: none\n"
                         "Rows no roll can reach: none\nWarnings: none\n"),
            std::string::npos)
      << run.out;
  const Finished json = RunShipped(dir, {"--check", "--format", "json"});
  EXPECT_EQ(FromJson(dir, json, "[d[\"ok\"], d[\"row_count\"], len(d[\"tables\"]), d[\"warnings\"], d[\"errors\"]]"),
            "[true, 480, 21, [], []]\n");
}

// Paths in the check's JSON are the system's bytes: a UTF-8 name as it is, a byte that is
// no UTF-8 as the text \xHH, and the document stays valid JSON either way.
TEST(Check, JsonPathsAreTheSystemsBytes) {
  TempDir dir;
  std::filesystem::copy_file(QUORVANE_DATA_FILE, dir / "caf\xc3\xa9.dat");
  std::filesystem::copy_file(QUORVANE_DATA_FILE, dir / "caf\xe9.dat");
  const Finished utf8 = RunWithoutTerminal(dir, {"--data", "caf\xc3\xa9.dat", "--check", "--format", "json"});
  EXPECT_EQ(utf8.status, 0) << utf8.err;
  EXPECT_EQ(FromJson(dir, utf8,
                     "[d[\"file\"] == \"caf\\u00e9.dat\", __import__(\"os\").path.samefile(d[\"path\"], "
                     "__import__(\"os\").path.dirname(sys.argv[1]) + \"/caf\\u00e9.dat\")]"),
            "[true, true]\n")
      << utf8.out;
  const Finished latin1 = RunWithoutTerminal(dir, {"--data", "caf\xe9.dat", "--check", "--format", "json"});
  EXPECT_EQ(latin1.status, 0) << latin1.err;
  EXPECT_EQ(FromJson(dir, latin1, "[d[\"file\"], d[\"path\"].endswith(\"/caf\\\\xE9.dat\")]"),
            "[\"caf\\\\xE9.dat\", true]\n")
      << latin1.out;
  const Finished missing = RunWithoutTerminal(dir, {"--data", "caf\xc3\xa9-\xe9.dat", "--check", "--format", "json"});
  EXPECT_EQ(missing.status, 2) << missing.err;
  EXPECT_EQ(FromJson(dir, missing,
                     "[d[\"file\"] == \"caf\\u00e9-\\\\xE9.dat\", d[\"errors\"][0][\"message\"] == "
                     "\"Runtime error 2 at caf\\u00e9-\\\\xE9.dat.\", d[\"errors\"][0][\"location\"]]"),
            "[true, true, \"caf\\u00e9-\\\\xE9.dat\"]\n")
      << missing.out;
}

struct BadFile {
  const char* name;
  std::string content;  // empty: the file is not there; "/": a folder
  int status;
  std::string location;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class CheckError : public ::testing::TestWithParam<BadFile> {};

// The run-time error with its status, as text on standard error or as one JSON document.
TEST_P(CheckError, TextAndJsonGiveTheErrorAndItsStatus) {
  const BadFile& c = GetParam();
  TempDir dir;
  if (c.content == "/") {
    std::filesystem::create_directory(dir / "bad.dat");
  } else if (!c.content.empty()) {
    dir.WriteFile("bad.dat", c.content);
  }
  const std::string message = "Runtime error " + std::to_string(c.status) + " at " + c.location + ".";
  const Finished text = RunWithoutTerminal(dir, {"--data", "bad.dat", "--check"});
  EXPECT_EQ(text.status, c.status);
  EXPECT_EQ(text.err.substr(0, text.err.find('\n')), message) << text.err;
  EXPECT_EQ(text.out, "");

  const Finished json = RunWithoutTerminal(dir, {"--data", "bad.dat", "--check", "--format", "json"});
  EXPECT_EQ(json.status, c.status);
  EXPECT_EQ(json.err, "");
  const std::size_t colon = c.location.rfind(':');
  const std::string line = colon == std::string::npos ? "null" : c.location.substr(colon + 1);
  EXPECT_EQ(FromJson(dir, json,
                     "[d[\"ok\"], d[\"file\"], e[\"status\"], e[\"location\"], e[\"line\"], e[\"message\"], "
                     "type(e[\"detail\"]).__name__] if (e := d[\"errors\"][0]) else 0"),
            "[false, \"bad.dat\", " + std::to_string(c.status) + ", \"" + c.location + "\", " + line + ", \"" +
                message + "\", \"str\"]\n");
}

// A file of `tables` single-row tables.
std::string Tables(int tables) {
  std::string text;
  for (int t = 0; t < tables; ++t) text += "101\r\nThing\r\n1\r\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Check, CheckError,
    ::testing::Values(BadFile{"Missing", "", 2, "bad.dat"}, BadFile{"AFolder", "/", 21, "bad.dat"},
                      BadFile{"LettersAfterValue", "31\r\nFirst item\r\n4.0x\r\n", 106, "bad.dat:3"},
                      BadFile{"LettersInThreshold", Tables(2) + "12abc\r\nFirst item\r\n4.0\r\n", 106, "bad.dat:7"},
                      BadFile{"ThresholdBeyondSixteenBits", "40000\r\nFirst item\r\n4.0\r\n", 106, "bad.dat:1"},
                      BadFile{"ValueBeyondRange", "101\r\nFirst item\r\n32767.5\r\n", 106, "bad.dat:3"},
                      BadFile{"NameOnValueLine", "31\r\n\r\nFirst item\r\n4.0\r\n", 106, "bad.dat:3"},
                      // No closing row within 50 rows: the file ends, and the reader stops at row 51.
                      BadFile{"TableNeverCloses", Tables(20) + "31\r\nFirst item\r\n4.0\r\n", 106, "bad.dat:64"}),
    [](const ::testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------- the odds

TEST(Odds, JsonGivesTheTextsFigures) {
  TempDir dir;
  const std::vector<std::string> args{"--odds", "--modifier", "150", "--only", "potions,swords"};
  const Finished text = RunShipped(dir, args);
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.find("e+"), std::string::npos) << "a number with an exponent";
  std::vector<std::string> json_args = args;
  json_args.insert(json_args.end(), {"--format", "json"});
  const Finished json = RunShipped(dir, json_args);
  EXPECT_EQ(json.status, 0) << json.err;
  const std::string expected = FromJson(dir, json, "\"Expected value per item: %.2f gp\" % d[\"expected_value_gp\"]");
  ASSERT_GT(expected.size(), 3u);
  // The line as the text gives it; appended, as g++ 12 at -O3 warns falsely (-Wrestrict) on "..." + std::string.
  std::string line = "\n";
  line.append(expected, 1, expected.size() - 3);
  line += " (modifier 150%)\n";
  EXPECT_NE(text.out.find(line), std::string::npos) << expected << text.out.substr(text.out.size() - 200);
  EXPECT_EQ(FromJson(dir, json, "[d[\"modifier_percent\"], [t[\"table\"] for t in d[\"tables\"]]]"),
            "[150, [1, 2, 18, 19]]\n");
  // Every row chance adds up to one, and each code row has its words and mean.
  EXPECT_EQ(FromJson(dir, json,
                     "[sum(r[\"numerator\"] / r[\"denominator\"] for t in d[\"tables\"] for r in t[\"rows\"]) > "
                     "0.999999, all((\"code_text\" in r) == (\"code\" in r) == (\"mean_value_gp\" in r) for t in "
                     "d[\"tables\"] for r in t[\"rows\"])]"),
            "[true, true]\n");
}

TEST(Odds, NamesTheCategoriesWorthNothing) {
  TempDir dir;
  const Finished text = RunWithoutTerminal(dir, {"--data", kWarnings, "--odds", "--exclude", "rings"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("\nCategories whose items are all worth nothing: scrolls\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("  row  3    "), std::string::npos);
  EXPECT_NE(text.out.find("Oil of Rounding  [code -7: scroll of spells]"), std::string::npos) << text.out;
  const Finished json =
      RunWithoutTerminal(dir, {"--data", kWorthless, "--odds", "--only", "potions,rings", "--format", "json"});
  EXPECT_EQ(FromJson(dir, json, "[d[\"worthless_categories\"], d[\"any_item_worth_something\"]]"),
            "[[\"potions\", \"rings\"], false]\n");
}

}  // namespace
}  // namespace quorvane::e2e
