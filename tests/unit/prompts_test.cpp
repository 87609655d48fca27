// Options 11 to 13: the value modifier prompt and the two run prompts, with
// their repeat rules, bad entries and the run state they set.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "generation/dice.hpp"
#include "screen/console.hpp"
#include "screen_picture.hpp"
#include "shell/menu.hpp"
#include "shell/prompts.hpp"
#include "tables/item_tables.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using testing::Framed;
using testing::Interior;
using testing::Padded;

// Window 4's interior rows are 22 and 23, window 2's 6 to 19.
constexpr int PromptRow = 22;

// Fixture for driving a prompt from start to finish without a user. The entries are queued as keys
// first, then the prompt is called and reads them, and afterwards the test looks at the screen,
// the run state and the text caught by printer. Accepts is for prompts that must return; the tests
// of entries that end the program use testing::EndOf instead.
class PromptsTest : public testing::Fresh {
 protected:
  // The base set-up runs first, and the screen must be ready before a prompt writes to it. Tests
  // then change single parts of this state, such as the tables or OutFile.
  void SetUp() override {
    testing::Fresh::SetUp();
    shell::SetUpScreen();  // leaves window 4 active, as the option prompt does
    // Each item is worth 1.0, in hundreds of gold pieces, whichever row is rolled. Counts and
    // totals can then be worked out by hand: three items make 3.0.
    testing::UseOneRowTables(1.0);
    testing::Seed(7);
    common::OutFile = &printer;
  }
  // Queues the entries in order, each followed by its Enter. Nothing is read until a prompt is
  // called.
  void TypeAll(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) keys.Type(entry);
  }
  // Runs a prompt that must return, with every typed key used.
  void Accepts(void (*prompt)(), const std::string& what) {
    // The end of the program reaches the tests as a thrown ProgramEnd. Catching it here turns it
    // into a failure that names the case, and a loop over cases can go on.
    try {
      prompt();
    } catch (const common::ProgramEnd& end) {
      ADD_FAILURE() << what << ": ended with " << end.Status << " " << end.Message;
    }
    // Leftover keys mean that an entry was accepted too early: if "0" were taken in 1001, 0, 7,
    // the 7 would remain and be read by the next case.
    EXPECT_TRUE(keys.Empty()) << what << ": keys left over";
  }
  // Types the entries and returns what the screen showed in window 4's two
  // interior rows when the first key of each entry was asked for.
  std::vector<testing::Picture> PromptRowsAtEachEntry(void (*prompt)(), const std::vector<std::string>& entries) {
    // Keeps a picture of the screen for each key asked for, as the final screen alone cannot show
    // how the earlier prompts looked.
    testing::WatchingKeys watcher(keys);
    screen::SetKeySource(&watcher);
    TypeAll(entries);
    Accepts(prompt, entries.back());
    std::vector<testing::Picture> rows;
    std::size_t key = 0;
    for (const std::string& entry : entries) {
      rows.push_back(testing::Rows(watcher.Seen.at(key), PromptRow, PromptRow + 1));
      // Steps over the entry and its Enter. For 1001, 0, 7 the first keys are numbers 0, 5 and 7.
      key += entry.size() + 1;
    }
    return rows;
  }
  testing::RecordingSink printer;
};

// The value modifier ---------------------------------------------------------

TEST_F(PromptsTest, ModifierEntriesAcceptedOrAskedAgain) {
  struct Case {
    std::vector<std::string> Entries;  // the last one is accepted
    double Modifier;
  };
  // The entry is rounded to a whole percent before the range 1 to 1000 is checked, with halves
  // going up: 33.5 gives 34, 0.5 is accepted as 1, and 1000.5 becomes 1001 and is asked again.
  // Reading stops at a blank or Tab after the number. 2147483647.4 still rounds to a 32-bit
  // integer, so it is merely out of range.
  const std::vector<Case> cases = {
      {{"100"},                     1.0 },
      {{"50"},                      0.5 },
      {{"1000"},                    10.0},
      {{"1"},                       0.01},
      {{"1001", "0", "7"},          0.07},
      {{"33.5"},                    0.34},
      {{"1e3"},                     10.0},
      {{"1000.4"},                  10.0},
      {{"1000.5", "2"},             0.02},
      {{"0.5"},                     0.01},
      {{"0.4", "-0.5", "-20", "3"}, 0.03},
      {{"+250"},                    2.5 },
      {{"25 abc"},                  0.25},
      {{"25\tx"},                   0.25},
      {{"\t40"},                    0.4 },
      {{"   60"},                   0.6 },
      {{"2147483647.4", "5"},       0.05},
  };
  for (const Case& c : cases) {
    // Puts back a known setting, so the result of the case before cannot pass for this one.
    shell::MenuSettings.ModifierPercent = 100;
    TypeAll(c.Entries);
    Accepts(shell::AskValueModifier, c.Entries.front());
    EXPECT_DOUBLE_EQ(shell::MenuSettings.ValueModifier(), c.Modifier) << c.Entries.front();
    // The prompt stands alone on a cleared window 4 with the accepted entry, a Tab
    // echoed as one blank.
    std::string echoed = c.Entries.back();
    std::replace(echoed.begin(), echoed.end(), '\t', ' ');
    EXPECT_EQ(Interior(PromptRow), Padded(" Enter the new magic item value modifier: " + echoed)) << c.Entries.front();
    EXPECT_EQ(Interior(PromptRow + 1), Padded("")) << c.Entries.front();
  }
}

TEST_F(PromptsTest, EveryModifierPromptStandsOnAClearedWindowFour) {
  // Seen while the prompt waits, before Enter scrolls the window.
  const testing::Picture alone = {Framed(" Enter the new magic item value modifier: "), Framed("")};
  // One picture for each entry. The second and third also show that the refused number typed
  // before is gone.
  for (const testing::Picture& seen : PromptRowsAtEachEntry(shell::AskValueModifier, {"1001", "0", "7"})) {
    EXPECT_EQ(seen, alone);
  }
  EXPECT_DOUBLE_EQ(shell::MenuSettings.ValueModifier(), 0.07);
}

// Two refusals come before the accepted entry, so the explanation must survive being asked again
// without being scrolled or written twice.
TEST_F(PromptsTest, ModifierExplanationStaysInWindowTwo) {
  TypeAll({"0", "1001", "200"});
  Accepts(shell::AskValueModifier, "200");
  const std::vector<std::string> explanation = {
      "",
      "      Enter the ammount to modify the G.P. value of an item by, with 100",
      " being normal value, 200 being twice normal value, 50 being only one-half",
      " normal value, etc.  The maximum ammount you may enter is 1000, while the",
      " minimum is 1.",
  };
  // Compares the whole screen, which also catches text that strays into other windows.
  EXPECT_EQ(testing::ScreenText(),
            testing::LaidOut({.Main = explanation, .Prompt = {" Enter the new magic item value modifier: 200"}}));
  EXPECT_EQ(testing::ScreenColours(), testing::LaidOutColours());
  EXPECT_DOUBLE_EQ(shell::MenuSettings.ValueModifier(), 2.0);
}

// Enter alone is neither a zero nor a refusal: the same read goes on to the next line until it
// finds a number.
TEST_F(PromptsTest, EmptyLineLeavesThePromptWaiting) {
  TypeAll({"", "25"});
  Accepts(shell::AskValueModifier, "empty line");
  EXPECT_DOUBLE_EQ(shell::MenuSettings.ValueModifier(), 0.25);
  // Not asked again: the number went on the row under the prompt, and its
  // line end scrolled window 4 (asked again, it would follow the prompt).
  EXPECT_EQ(Interior(PromptRow), Padded("25"));
  EXPECT_EQ(Interior(PromptRow + 1), Padded(""));
}

TEST_F(PromptsTest, BadModifierEntriesEndTheProgram) {
  struct Case {
    std::string Entry;
    int Status;
  };
  // Status 106 means the text could not be read as a number, 207 that the number read does not fit
  // when rounded: 2147483647.5 would become 2147483648, one above the 32-bit maximum. The negative
  // side ends at the same distance from zero.
  const std::vector<Case> cases = {
      {"abc",           106},
      {"1,000",         106},
      {"- 5",           106},
      {"5%",            106},
      {"1e64",          106},
      {"3e9",           207},
      {"2147483647.5",  207},
      {"-2147483647.5", 207},
  };
  for (const Case& c : cases) {
    // A value that none of the entries would give, so the check for 0.5 below shows that a failed
    // entry leaves the setting alone.
    shell::MenuSettings.ModifierPercent = 50;
    keys.Type(c.Entry);
    keys.Type("100");  // never read: the program has ended
    const common::ProgramEnd end = testing::EndOf(shell::AskValueModifier);
    EXPECT_EQ(end.Status, c.Status) << c.Entry;
    if (c.Status == 106) {
      EXPECT_EQ(end.Message, "Runtime error 106 at keyboard.") << c.Entry;
    } else {
      // Only the start of the message is compared; what follows "at" is left open.
      EXPECT_EQ(end.Message.rfind("Runtime error 207 at ", 0), 0u) << c.Entry << ": " << end.Message;
    }
    EXPECT_DOUBLE_EQ(shell::MenuSettings.ValueModifier(), 0.5) << c.Entry;
    // The unread 100 is still queued and would otherwise be the first thing the next case reads.
    keys = screen::ScriptedKeys{};
  }
}

TEST_F(PromptsTest, GoneKeyboardEndsAPromptWithStatusZero) {
  keys.Type("0");  // asked again, and then there are no keys at all
  const common::ProgramEnd end = testing::EndOf(shell::AskValueModifier);
  EXPECT_EQ(end.Status, 0);
  EXPECT_EQ(end.Message, "");
}

// The run prompts ------------------------------------------------------------

TEST_F(PromptsTest, ItemCountSetsTheRunStateAndPrints) {
  struct Case {
    std::vector<std::string> Entries;
    int CountTarget;
    int Items;
  };
  // At least one item is printed, even for 0 or -3, though CountTarget keeps the number as typed.
  // A leading $ marks hexadecimal, so $10 is 16. 40000 is beyond a 16-bit integer and must come
  // through whole.
  const std::vector<Case> cases = {
      {{"3"},              3,     3    },
      {{"0"},              0,     1    },
      {{"-3"},             -3,    1    },
      {{"", "2"},          2,     2    },
      {{"4 items please"}, 4,     4    },
      {{"$10"},            16,    16   },
      {{"40000"},          40000, 40000},
  };
  for (const Case& c : cases) {
    printer.Text.clear();
    // Leftovers of an earlier run. If the total of 5 were not cleared, three items would end at 8
    // instead of 3, and ValueTarget must go back to 0 because this run stops by count.
    common::ItemCount = 99;
    common::TotalValue = 5;
    common::ValueTarget = 1234;
    TypeAll(c.Entries);
    Accepts(shell::AskItemCount, c.Entries.back());
    EXPECT_EQ(common::CountTarget, c.CountTarget) << c.Entries.back();
    EXPECT_EQ(common::ValueTarget, 0) << c.Entries.back();
    EXPECT_EQ(common::ItemCount, c.Items) << c.Entries.back();
    EXPECT_DOUBLE_EQ(common::TotalValue, c.Items * 1.0) << c.Entries.back();
    EXPECT_EQ(printer.Text.rfind("Magical Treasure\n\n", 0), 0u) << c.Entries.back();
    const std::string footer = "\n\nNumber of Items: " + std::to_string(c.Items) + "\n";
    EXPECT_NE(printer.Text.find(footer), std::string::npos) << c.Entries.back();
  }
}

TEST_F(PromptsTest, ItemCountPromptFollowsTheOptionAndLeavesWindowTwo) {
  // Text left at the cursor in window 4 shows that nothing is cleared first.
  screen::WriteText(" 12");
  // Taken before the prompt runs, to compare with afterwards: unlike the modifier prompt, this one
  // must not write an explanation there.
  const std::string window2 = Interior(6);
  keys.Type("1");
  Accepts(shell::AskItemCount, "1");
  EXPECT_EQ(Interior(PromptRow), Padded(" 12 How many items do you want to print out? 1"));
  EXPECT_EQ(Interior(PromptRow + 1), Padded(""));
  EXPECT_EQ(Interior(6), window2);
  EXPECT_EQ(common::ItemCount, 1);
}

TEST_F(PromptsTest, BadItemCountEndsWithError106) {
  // The count is read as an integer, so 12.5 is an error here although the modifier prompt takes
  // 33.5. The last entry has only digits but is too large for 32 bits.
  for (const std::string entry : {"1,000", "12.5", "many", "99999999999"}) {
    keys = screen::ScriptedKeys{};
    keys.Type(entry);
    const common::ProgramEnd end = testing::EndOf(shell::AskItemCount);
    EXPECT_EQ(end.Status, 106) << entry;
    EXPECT_EQ(end.Message, "Runtime error 106 at keyboard.") << entry;
    // The program must end before the report's heading is written.
    EXPECT_EQ(printer.Text, "") << entry;
  }
}

TEST_F(PromptsTest, ValueTargetSetsTheRunStateAndPrints) {
  struct Case {
    std::vector<std::string> Entries;
    double ItemValue;  // hundreds of gold pieces, every item
    double ValueTarget;
    int Items;
  };
  // The report goes on until the total is above the target, not merely equal to it. At 100 gold
  // pieces an item, 500 is met after five and needs a sixth; -1 is already passed by a total of 0,
  // so no item is made. A target must be below 30000000, and from there up it is asked again. The
  // large rows use items of 10,000,000 each.
  const std::vector<Case> cases = {
      {{"500"},                                1.0,      500,         6},
      {{"550.5"},                              1.0,      550.5,       6},
      {{"0"},                                  1.0,      0,           1},
      {{"-1"},                                 1.0,      -1,          0},
      {{"", "250"},                            1.0,      250,         3},
      {{"29999999.99"},                        100000.0, 29999999.99, 3},
      {{"30000000", "3e7", "1e8", "20000000"}, 100000.0, 20000000,    3},
  };
  for (const Case& c : cases) {
    printer.Text.clear();
    testing::UseOneRowTables(c.ItemValue);
    // Stale state again, this time with a CountTarget that must be cleared, as the run stops by
    // value.
    common::ItemCount = 99;
    common::TotalValue = 5;
    common::CountTarget = 12;
    TypeAll(c.Entries);
    Accepts(shell::AskValueTarget, c.Entries.front());
    EXPECT_DOUBLE_EQ(common::ValueTarget, c.ValueTarget) << c.Entries.front();
    EXPECT_EQ(common::CountTarget, 0) << c.Entries.front();
    EXPECT_EQ(common::ItemCount, c.Items) << c.Entries.front();
    const std::string footer = "\n\nNumber of Items: " + std::to_string(c.Items) + "\n";
    EXPECT_NE(printer.Text.find(footer), std::string::npos) << c.Entries.front() << ":\n" << printer.Text;
  }
}

TEST_F(PromptsTest, ValueTargetPromptClearsWindowFourEachTime) {
  // Stands for the option prompt's text, which must be gone when this prompt appears; the count
  // prompt would have kept it.
  screen::WriteText(" Which option? 13");
  const testing::Picture alone = {Framed(" What is the G.P. value of the treasure you want to print out? "),
                                  Framed("")};
  for (const testing::Picture& seen : PromptRowsAtEachEntry(shell::AskValueTarget, {"30000000", "3e7", "-1"})) {
    EXPECT_EQ(seen, alone);
  }
  EXPECT_EQ(Interior(PromptRow), Padded(" What is the G.P. value of the treasure you want to print out? -1"));
  EXPECT_EQ(Interior(PromptRow + 1), Padded(""));
  // The target of -1 gives a report of heading and footer only, short enough to compare in full.
  EXPECT_EQ(printer.Text, "Magical Treasure\n\n\nNumber of Items: 0\nTotal Gold Piece Value:        0\n");
}

TEST_F(PromptsTest, ValueTargetWithThousandsSeparatorEndsWithError106) {
  keys.Type("1,000");
  const common::ProgramEnd end = testing::EndOf(shell::AskValueTarget);
  EXPECT_EQ(end.Status, 106);
  EXPECT_EQ(end.Message, "Runtime error 106 at keyboard.");
  EXPECT_EQ(printer.Text, "");
}

// The same prompt with the report sent to the screen, where it stops for a key twice. Accepts also
// checks that both of those keys were used.
TEST_F(PromptsTest, ConsoleRunFromTheCountPrompt) {
  screen::ConsoleSink console;
  common::OutFile = &console;
  common::ToConsole = true;
  keys.Type("2");
  keys.Key('x');  // the end-of-run pause
  keys.Key('x');  // the last one, after the footer
  Accepts(shell::AskItemCount, "2");
  EXPECT_EQ(common::ItemCount, 2);
  // Only the footer is left in window 2, the items having been cleared after the first pause. Two
  // items at 100 gold pieces make the 200.
  EXPECT_EQ(testing::ScreenText(), testing::LaidOut({
                                       .Main = {"",                                   " Number of Items: 2", " Total Gold Piece Value:      200"},
                                       .Prompt = {" Press any key to continue"}
  }));
  EXPECT_EQ(printer.Text, "");
}

// A run that could never end is refused in window 4, and nothing is printed.
TEST_F(PromptsTest, ARunThatCouldNeverEndIsRefused) {
  testing::UseOneRowTables(-0.4);  // every item worth nothing
  struct Case {
    void (*Prompt)();
    const char* Entry;
  };
  // Both prompts are tried, with a target of zero too, since even that needs an item of some worth
  // before the report can stop.
  for (const Case& c : {
           Case{shell::AskItemCount,   "3"  },
           Case{shell::AskItemCount,   "0"  },
           Case{shell::AskValueTarget, "0"  },
           Case{shell::AskValueTarget, "500"}
  }) {
    printer.Text.clear();
    keys.Type(c.Entry);
    keys.Key('x');  // the key that ends the message
    Accepts(c.Prompt, c.Entry);
    EXPECT_EQ(Interior(PromptRow),
              Padded(" No item under these switches is worth anything, so a report would never end."))
        << c.Entry;
    EXPECT_EQ(Interior(PromptRow + 1), Padded(" Press any key to continue")) << c.Entry;
    EXPECT_EQ(printer.Text, "") << c.Entry;
    EXPECT_EQ(common::ItemCount, 0) << c.Entry;
  }
  // A negative target: the stop rule holds at once, and the empty report is written.
  keys.Type("-1");
  // The total of 0 is already above -1, so no item is needed and the refusal does not apply.
  Accepts(shell::AskValueTarget, "-1");
  EXPECT_EQ(printer.Text, "Magical Treasure\n\n\nNumber of Items: 0\nTotal Gold Piece Value:        0\n");
  // One category worth something among them is enough.
  testing::UseOneRowTables(0);
  // A single row worth 0.01, which is one gold piece, among tables of zeros. The total can now
  // rise, so the report is allowed to start.
  tables::ItemTables[21][1].Value = 0.01;
  printer.Text.clear();
  keys.Type("1");
  Accepts(shell::AskItemCount, "1");
  // Shows that a report was written to its footer; the number of items in it is not checked.
  EXPECT_NE(printer.Text.find("Number of Items: "), std::string::npos) << printer.Text;
}

}  // namespace
}  // namespace quorvane
