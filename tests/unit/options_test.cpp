// The command line: option forms, defaults, categories and usage errors.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/build_info.hpp"
#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "shell/options.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using shell::CommandLine;
using shell::ParseCommandLine;
using Args = std::vector<std::string>;

// Builds the nine-slot array that parsed category switches are compared with, turning on only the
// listed indexes. Slots 1 to 8 are the category numbers that --only and --exclude accept. No
// expectation here lists slot 0, and the arrays are compared whole, so a parser that set slot 0
// would fail too. Flags({2, 8}) gives true at 2 and 8 and false elsewhere. The index isn't
// checked, so a listed number must lie in 0 to 8.
std::array<bool, 9> Flags(std::initializer_list<int> on) {
  std::array<bool, 9> flags{};
  for (const int n : on) flags[static_cast<std::size_t>(n)] = true;
  return flags;
}

class CommandLineParse : public testing::Fresh {};

// An empty argument list is a valid line: nothing asks for a report, so the mode is the menu.
// Seed, Count and Value must be empty rather than zero, because a seed of 0 is a value the user
// may give.
TEST_F(CommandLineParse, Defaults) {
  const CommandLine line = ParseCommandLine({});
  EXPECT_FALSE(line.Settings.Seed.has_value());
  EXPECT_EQ(line.DataFile, "quorvane.dat");
  EXPECT_EQ(line.PrinterPath, "Lpt1");
  EXPECT_FALSE(line.Settings.Count.has_value());
  EXPECT_FALSE(line.Settings.Value.has_value());
  EXPECT_EQ(line.Settings.ModifierPercent, 100);
  EXPECT_TRUE(line.Settings.PrintValue);
  EXPECT_EQ(line.Settings.Categories, Flags({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(line.Settings.Format->Name, "text");
  EXPECT_EQ(line.Mode, shell::RunMode::Menu);
}

// Three spellings of one line run through the same expectations. The last also mixes both forms
// and changes the order, so neither form nor position may affect the result.
TEST_F(CommandLineParse, SeparateAndAttachedValues) {
  // clang-format off
  for (const Args& args : {
           Args{"--seed", "42", "--data", "my.dat", "--printer", "/tmp/p", "--count", "7"},
           Args{"--seed=42", "--data=my.dat", "--printer=/tmp/p", "--count=7"},
           Args{"--count", "7", "--printer=/tmp/p", "--seed", "42", "--data=my.dat"}
       }) {
    // clang-format on
    const CommandLine line = ParseCommandLine(args);
    // Comparing the optional directly also covers absence: an empty optional is unequal to 42, so
    // no separate has_value check is needed.
    EXPECT_EQ(line.Settings.Seed, 42u);
    EXPECT_EQ(line.DataFile, "my.dat");
    EXPECT_EQ(line.PrinterPath, "/tmp/p");
    EXPECT_EQ(line.Settings.Count, 7);
    // No option names the mode here; giving --count is what turns the menu into a report.
    EXPECT_EQ(line.Mode, shell::RunMode::Report);
  }
  // A value may itself hold "=".
  EXPECT_EQ(ParseCommandLine({"--data=a=b.dat"}).DataFile, "a=b.dat");
}

// Covers the switches that take no value, the modes they select and the format names.
TEST_F(CommandLineParse, FlagsAndFormats) {
  const CommandLine line = ParseCommandLine({"--no-values", "--check"});
  EXPECT_FALSE(line.Settings.PrintValue);
  EXPECT_EQ(line.Mode, shell::RunMode::Check);
  EXPECT_EQ(ParseCommandLine({"--help"}).Mode, shell::RunMode::Help);
  EXPECT_EQ(ParseCommandLine({"-h"}).Mode, shell::RunMode::Help);
  EXPECT_EQ(ParseCommandLine({"--version"}).Mode, shell::RunMode::Version);
  EXPECT_EQ(ParseCommandLine({"--odds"}).Mode, shell::RunMode::Odds);
  // Each --format here travels with --value or --count, since a format with nothing to print is a
  // usage error, as {"--format", "json"} shows among the usage cases.
  EXPECT_EQ(ParseCommandLine({"--value", "5000", "--format", "json"}).Settings.Format->Name, "json");
  EXPECT_EQ(ParseCommandLine({"--value=5000", "--format=text"}).Settings.Format->Name, "text");
  // The fraction must survive: --value accepts 2500.5, while --count refuses 1.5 and --budget
  // refuses 2500.5.
  EXPECT_DOUBLE_EQ(*ParseCommandLine({"--value", "2500.5"}).Settings.Value, 2500.5);
  for (const char* name : {"csv", "markdown"}) {
    EXPECT_EQ(ParseCommandLine({"--count", "1", "--format", name}).Settings.Format->Name, name);
  }
  EXPECT_FALSE(ParseCommandLine({"--count", "1"}).Settings.Explain);
  EXPECT_TRUE(ParseCommandLine({"--explain", "--count", "1", "--format", "csv"}).Settings.Explain);
}

// A budget selects a report by itself, just as a count or a value does. The first line sets
// nothing else, so it also pins the defaults of the other hoard settings: a tolerance of 5
// percent, no shares and no grouping.
TEST_F(CommandLineParse, HoardTools) {
  CommandLine line = ParseCommandLine({"--budget", "25000"});
  EXPECT_EQ(line.Mode, shell::RunMode::Report);
  EXPECT_EQ(line.Settings.Budget, 25000);
  EXPECT_DOUBLE_EQ(line.Settings.TolerancePercent, 5);
  EXPECT_EQ(line.Settings.Shares, 0);
  EXPECT_FALSE(line.Settings.Group);
  // A budget leaves Count empty instead of filling in a number of items, so code that reads the
  // settings can tell the kinds of report apart.
  EXPECT_FALSE(line.Settings.Count.has_value());
  // These sit on the edges of the accepted ranges: 1 is the smallest budget, 0 the smallest
  // tolerance and 20 the largest split. The usage cases hold the neighbours that are refused: 0,
  // -1 and 21.
  line = ParseCommandLine({"--budget=1", "--tolerance=0", "--split=20", "--group", "--format", "csv"});
  EXPECT_EQ(line.Settings.Budget, 1);
  EXPECT_DOUBLE_EQ(line.Settings.TolerancePercent, 0);
  EXPECT_EQ(line.Settings.Shares, 20);
  EXPECT_TRUE(line.Settings.Group);
  // The upper edges: a budget of 29999999 passes where 30000000 is refused, and a tolerance of
  // 99.5 passes where 100 is refused.
  EXPECT_DOUBLE_EQ(ParseCommandLine({"--budget", "29999999", "--tolerance", "99.5"}).Settings.TolerancePercent, 99.5);
  // --split and --group with the other reports; --explain with --budget and --split.
  line = ParseCommandLine({"--value", "5000", "--split", "2", "--group"});
  EXPECT_EQ(line.Settings.Shares, 2);
  // UsesHoardTools doesn't depend on a budget: --split and --group on a value report are enough.
  // The plain count report below must answer false.
  EXPECT_TRUE(line.Settings.UsesHoardTools());
  EXPECT_TRUE(ParseCommandLine({"--budget", "500", "--split", "3", "--explain"}).Settings.Explain);
  EXPECT_FALSE(ParseCommandLine({"--count", "3"}).Settings.UsesHoardTools());
}

// The seed covers the full range of an unsigned 32-bit number, 0 to 4294967295, with both ends
// accepted.
TEST_F(CommandLineParse, SeedRange) {
  EXPECT_EQ(ParseCommandLine({"--seed", "0"}).Settings.Seed, 0u);
  EXPECT_EQ(ParseCommandLine({"--seed", "4294967295"}).Settings.Seed, 4294967295u);
  // The first text is one past the top of the range, and the last is too long even for a 64-bit
  // integer. An overflow while reading must therefore end as a UsageError, not wrap round or
  // surface as another exception type, which EXPECT_THROW would count as a failure. "12x" shows
  // that a valid start isn't enough: the whole text must be a number.
  for (const char* bad : {"4294967296", "-1", "abc", "12x", "", "99999999999999999999999"}) {
    EXPECT_THROW(ParseCommandLine({"--seed", bad}), shell::UsageError) << bad;
  }
}

// The text is read as a decimal number, rounded to the nearest whole percentage with halves going
// up, and the range of 1 to 1000 is applied to the rounded result. So 0.5 becomes 1 and passes,
// while 0.4 becomes 0 and fails; 1000.4 becomes 1000 and passes, while 1000.5 becomes 1001 and
// fails. Checking the range before rounding would wrongly refuse 0.5 and 1000.4.
TEST_F(CommandLineParse, ModifierRoundsToAWholePercentage) {
  const std::vector<std::pair<const char*, int>> good = {
      {"100",    100 },
      {"0.5",    1   },
      {"1",      1   },
      {"1000.4", 1000},
      {"1000",   1000},
      {"99.5",   100 },
      {"34.4",   34  },
      {"5e2",    500 },
  };
  for (const auto& [text, percent] : good) {
    EXPECT_EQ(ParseCommandLine({"--modifier", text}).Settings.ModifierPercent, percent) << text;
  }
  // Besides the values that round out of range, these are texts that aren't wholly a number. "50%"
  // fails because of its trailing sign, although the setting is a percentage.
  for (const char* bad : {"0.4", "1000.5", "0", "-5", "abc", "50%", ""}) {
    EXPECT_THROW(ParseCommandLine({"--modifier", bad}), shell::UsageError) << bad;
  }
}

// One line and the complete set of switches it must give. As the whole array is compared, a case
// also proves that no other category was changed.
struct CategoryCase {
  Args args;
  std::array<bool, 9> flags;
};

// --only leaves just the listed categories on, and --exclude then takes its own away, whichever
// comes first on the line. With "--only scrolls,rings" and "--exclude 3", categories 2 and 3 are
// chosen and 3 is removed, leaving 2; both orders are listed because applying the options as they
// are read would give different results. Names and numbers may be mixed in one list, and naming a
// category twice, as "rings,3" does, sets it once rather than toggling it.
TEST_F(CommandLineParse, CategoriesByNameAndNumber) {
  // clang-format off
  const std::vector<CategoryCase> cases = {
      {{"--only", "potions"},                         Flags({1})                  },
      {{"--only", "potions,swords"},                  Flags({1, 7})               },
      {{"--only=2,8"},                                Flags({2, 8})               },
      {{"--only", "rods,misc-magic,6"},               Flags({4, 5, 6})            },
      {{"--only", "rings,3"},                         Flags({3})                  },
      {{"--exclude", "rings"},                        Flags({1, 2, 4, 5, 6, 7, 8})},
      {{"--exclude", "armor,misc-weapons,1"},         Flags({2, 3, 4, 5, 7})      },
      {{"--only", "scrolls,rings", "--exclude", "3"}, Flags({2})                  },
      {{"--exclude", "3", "--only", "scrolls,rings"}, Flags({2})                  },
      // The menu allows every category off, so the interactive program does too.
      {{"--exclude", "1,2,3,4,5,6,7,8"},              Flags({})                   },
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).Settings.Categories, c.flags) << ::testing::PrintToString(c.args);
  }
}

// One refused line and a fragment its message must contain. A fragment leaves the wording free
// while still requiring that the message points at the culprit; "categor" fits both "category" and
// "categories".
struct UsageCase {
  Args args;
  const char* mentions;  // a word the message must hold
};

// Each line must be refused with a message that names the problem. Where two options clash, the
// message may name both, so the fragment doesn't say which one came first. For a tolerance without
// a budget the expected word is --budget, the option the user still has to add. Switching off all
// eight categories is an error here because these lines ask for a report; without one, the same
// exclusion is accepted.
TEST_F(CommandLineParse, UsageErrorsSayWhatIsWrong) {
  // clang-format off
  const std::vector<UsageCase> cases = {
      {{"--bogus"},                                                 "--bogus"    },
      {{"-x"},                                                      "-x"         },
      {{"stray"},                                                   "stray"      },
      {{"--seed"},                                                  "--seed"     },
      {{"--data"},                                                  "--data"     },
      {{"--data="},                                                 "--data"     },
      {{"--printer="},                                              "--printer"  },
      {{"--seed", "abc"},                                           "--seed"     },
      {{"--count", "abc"},                                          "--count"    },
      {{"--count", "12abc"},                                        "--count"    },
      {{"--count", "1.5"},                                          "--count"    },
      {{"--value", "lots"},                                         "--value"    },
      {{"--modifier", "x"},                                         "--modifier" },
      {{"--only", "wands"},                                         "wands"      },
      {{"--only", "9"},                                             "9"          },
      {{"--exclude", "potions,"},                                   "--exclude"  },
      {{"--only", ""},                                              "--only"     },
      {{"--count", "3", "--value", "500"},                          "--value"    },
      {{"--value=500", "--count=3"},                                "--count"    },
      {{"--count", "3", "--exclude", "1,2,3,4,5,6,7,8"},            "categor"    },
      {{"--value", "500", "--only", "rings", "--exclude", "rings"}, "categor"    },
      {{"--format", "xml", "--count", "1"},                         "xml"        },
      {{"--no-values=yes"},                                         "--no-values"},
      {{"--check=1"},                                               "--check"    },
      {{"--value", "30000000"},                                     "--value"    },
      {{"--check", "--count", "3"},                                 "--check"    },
      {{"--value", "500", "--odds"},                                "--odds"     },
      {{"--format", "json"},                                        "--format"   },
      {{"--explain"},                                               "--explain"  },
      {{"--explain", "--odds"},                                     "--explain"  },
      {{"--explain=yes", "--count", "1"},                           "--explain"  },
      // --check and --odds take --format too, as text or json only; the menu does not.
      {{"--format=text", "--seed", "3"},                            "--format"   },
      {{"--check", "--format", "csv"},                              "csv"        },
      {{"--format=markdown", "--odds"},                             "markdown"   },
      // The hoard tools: a whole budget of at least 1 gp, a tolerance below 100%
      // (100 would end before the first item), 2 to 20 shares, and a report to work on.
      {{"--budget", "0"},                                           "--budget"   },
      {{"--budget", "-500"},                                        "--budget"   },
      {{"--budget", "2500.5"},                                      "--budget"   },
      {{"--budget", "30000000"},                                    "--budget"   },
      {{"--budget", "lots"},                                        "--budget"   },
      {{"--budget", "500", "--count", "3"},                         "--count"    },
      {{"--value", "500", "--budget", "500"},                       "--value"    },
      {{"--budget", "500", "--odds"},                               "--budget"   },
      {{"--budget", "500", "--tolerance", "100"},                   "--tolerance"},
      {{"--budget", "500", "--tolerance", "-1"},                    "--tolerance"},
      {{"--budget", "500", "--tolerance", "five"},                  "--tolerance"},
      {{"--count", "3", "--tolerance", "5"},                        "--budget"   },
      {{"--count", "3", "--split", "1"},                            "--split"    },
      {{"--count", "3", "--split", "21"},                           "--split"    },
      {{"--count", "3", "--split", "2.5"},                          "--split"    },
      {{"--split", "3"},                                            "--split"    },
      {{"--split", "3", "--check"},                                 "--split"    },
      {{"--group"},                                                 "--group"    },
      {{"--group=yes", "--count", "3"},                             "--group"    },
      {{"--count", "3", "--group", "--explain"},                    "--explain"  },
      {{"--budget", "500", "--only", "rings", "--exclude", "rings"}, "categor"   },
  };
  // clang-format on
  for (const auto& c : cases) {
    // The call has to throw. If it returns, the next statement records a failure and the loop goes
    // on, so one wrongly accepted line doesn't hide the cases after it. Only UsageError is caught;
    // another exception type would leave the loop and fail the test.
    try {
      ParseCommandLine(c.args);
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(c.args);
    } catch (const shell::UsageError& error) {
      const std::string message = error.what();
      EXPECT_FALSE(message.empty()) << ::testing::PrintToString(c.args);
      // The search is case-sensitive. On failure both the arguments and the actual message are
      // printed, since the cases share this one assertion.
      EXPECT_NE(message.find(c.mentions), std::string::npos)
          << ::testing::PrintToString(c.args) << " gave \"" << message << "\"";
    }
  }
}

TEST_F(CommandLineParse, ConventionsUsersKnow) {
  // "--" ends the options; nothing may follow, as quorvane takes no file names.
  EXPECT_EQ(ParseCommandLine({"--count", "3", "--"}).Settings.Count, 3);
  // After "--" the text "--count" is a plain argument, not an option, and plain arguments are
  // refused.
  EXPECT_THROW(ParseCommandLine({"--", "--count", "3"}), shell::UsageError);
  // The last of a repeated option wins.
  EXPECT_EQ(ParseCommandLine({"--count", "3", "--count", "5"}).Settings.Count, 5);
  // The rule of the last value holds across the two forms: the separate "2" replaces the attached
  // "1".
  EXPECT_EQ(ParseCommandLine({"--seed=1", "--seed", "2"}).Settings.Seed, 2u);
  // A second --only replaces the first list instead of adding to it: the result is swords (7)
  // alone, not rings and swords (3 and 7).
  EXPECT_EQ(ParseCommandLine({"--only", "rings", "--only", "swords"}).Settings.Categories, Flags({7}));
  // The replaced value leaves nothing behind, so json has no effect once text follows.
  EXPECT_EQ(ParseCommandLine({"--format", "json", "--format", "text", "--count", "1"}).Settings.Format->Name, "text");
  // Category names in any letter case.
  EXPECT_EQ(ParseCommandLine({"--only", "POTIONS,Misc-Magic"}).Settings.Categories, Flags({1, 5}));
}

// An unknown option close to a real one gets a suggestion, and one that resembles none, such as
// --frobnicate, gets a pointer to --help instead. Swapped letters, an added letter and a missing
// first letter all count as close. --seeds is longer than --seed, so it can't be an abbreviation
// and must reach the suggestion.
TEST_F(CommandLineParse, AMisspeltOptionNamesTheNearestOne) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"--cuont",      "unknown option --cuont; did you mean --count?"        },
      {"--seeds",      "unknown option --seeds; did you mean --seed?"         },
      {"--no-valeus",  "unknown option --no-valeus; did you mean --no-values?"},
 // Not the start of an option's name, so no abbreviation.
      {"--xplain",     "unknown option --xplain; did you mean --explain?"     },
      {"--exlcude",    "unknown option --exlcude; did you mean --exclude?"    },
      {"--frobnicate", "unknown option --frobnicate (see --help)"             },
  };
  for (const auto& [argument, message] : cases) {
    try {
      // The trailing "1" gives the misspelt option something that could be its value. The message
      // must still be about the option, not about a stray argument.
      ParseCommandLine({argument, "1"});
      ADD_FAILURE() << "accepted " << argument;
    } catch (const shell::UsageError& error) {
      // The whole message is compared here, not a fragment, because the suggestion itself is under
      // test.
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

// As getopt_long takes them: the start of a long name stands for the one option it fits.
TEST_F(CommandLineParse, AnAbbreviationThatFitsOneOptionIsThatOption) {
  // Each abbreviation is long enough to fit one option. "--cou" can't be --check, and "--exp"
  // can't be --exclude, though both would match at "--c" and "--ex". Abbreviations accept separate
  // values, attached values as in "--se=7", and no value as in "--no-v".
  const CommandLine line = ParseCommandLine({"--cou", "3", "--se=7", "--no-v", "--form", "json", "--exp"});
  EXPECT_EQ(line.Settings.Count, 3);
  EXPECT_EQ(line.Settings.Seed, 7u);
  EXPECT_FALSE(line.Settings.PrintValue);
  EXPECT_EQ(line.Settings.Format->Name, "json");
  EXPECT_TRUE(line.Settings.Explain);
  // This is the long name cut to one letter, a different route from the short option -h.
  EXPECT_EQ(ParseCommandLine({"--h"}).Mode, shell::RunMode::Help);
  EXPECT_EQ(ParseCommandLine({"--vers"}).Mode, shell::RunMode::Version);
  // One letter more than the ambiguous "--c" is enough to settle on --check.
  EXPECT_EQ(ParseCommandLine({"--ch"}).Mode, shell::RunMode::Check);
  // The whole name is itself, and an abbreviation is told of by the option's whole name.
  EXPECT_EQ(ParseCommandLine({"--odds"}).Mode, shell::RunMode::Odds);
  // Messages are compared whole. Once an abbreviation is resolved, its faults are reported under
  // the full name, so "--cou" without a value speaks of --count. An ambiguous one names both
  // candidates, even when a value is attached as in "--o=rings". "--=3" has an empty name, which
  // is the start of every long name; it must be reported as unknown rather than as ambiguous.
  // "--counts" runs past the real name and so is a misspelling.
  const std::vector<std::pair<Args, const char*>> faults = {
      {{"--cou"},         "--count needs a value"                           },
      {{"--ch=1"},        "--check takes no value"                          },
      {{"--c", "3"},      "option --c is ambiguous: --count or --check"     },
      {{"--ex"},          "option --ex is ambiguous: --exclude or --explain"},
      {{"--o=rings"},     "option --o is ambiguous: --only or --odds"       },
      {{"--v", "5"},      "option --v is ambiguous: --value or --version"   },
      {{"--=3"},          "unknown option -- (see --help)"                  },
      {{"--counts", "3"}, "unknown option --counts; did you mean --count?"  },
  };
  for (const auto& [args, message] : faults) {
    try {
      ParseCommandLine(args);
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(args);
    } catch (const shell::UsageError& error) {
      EXPECT_EQ(std::string(error.what()), message) << ::testing::PrintToString(args);
    }
  }
}

// --help and --version are answered whatever else the line holds.
TEST_F(CommandLineParse, HelpAndVersionWinOverAnyOtherArgument) {
  // The lines hold unknown options, stray arguments, bad values, clashing modes and an ambiguous
  // abbreviation, before or after the request. None of these may raise an error, so the request
  // has to be found before other faults are reported. With --help followed by --version, help is
  // answered.
  const std::vector<std::pair<Args, shell::RunMode>> cases = {
      {{"--help", "--bogus"},                           shell::RunMode::Help   },
      {{"--bogus", "--help"},                           shell::RunMode::Help   },
      {{"stray", "-h"},                                 shell::RunMode::Help   },
      {{"--count", "x", "--version"},                   shell::RunMode::Version},
      {{"--check", "--odds", "--count", "3", "--help"}, shell::RunMode::Help   },
      {{"--version", "--format", "xml", "--c"},         shell::RunMode::Version},
      {{"--help", "--version"},                         shell::RunMode::Help   },
  };
  for (const auto& [args, mode] : cases) {
    EXPECT_EQ(ParseCommandLine(args).Mode, mode) << ::testing::PrintToString(args);
  }
  // After "--" it is an argument, and a value of an option is that option's.
  EXPECT_THROW(ParseCommandLine({"--", "--help"}), shell::UsageError);
  // Here "--help" is consumed as the value of --count and fails as a number. A search for --help
  // that looked at each argument without regard to option values would wrongly show the help.
  EXPECT_THROW(ParseCommandLine({"--count", "--help"}), shell::UsageError);
  // Without them the first fault is the one reported.
  try {
    // The line has three faults: an unknown option, a stray argument and a --count without its
    // value. Only the leftmost may be reported.
    ParseCommandLine({"--bogus", "stray", "--count"});
    ADD_FAILURE() << "accepted";
  } catch (const shell::UsageError& error) {
    EXPECT_EQ(std::string(error.what()), "unknown option --bogus (see --help)");
  }
}

class CommandLineHelp : public testing::Fresh {};

// The expected text is derived from the option table and the default settings, so an option added
// to the table or a changed default must appear in the help without an edit here.
TEST_F(CommandLineHelp, ListsEveryOptionOfTheTable) {
  const std::string help = shell::HelpText();
  for (const shell::Option& option : shell::Options()) {
    // Rebuilds the start of an option's line as the help lays it out: two spaces, the short name
    // and a comma if there is one, the long name, then the argument's placeholder if it takes one.
    // For help this gives "  -h, --help".
    std::string names = "  ";
    if (!option.ShortName.empty()) names += std::string(option.ShortName) + ", ";
    names += std::string(option.Name);
    if (!option.Argument.empty()) names += " " + std::string(option.Argument);
    // The newline in front ties the match to the start of a line, so a mention of the option
    // inside another's description doesn't count. The space after it keeps a name from matching
    // the start of a longer one.
    EXPECT_NE(help.find("\n" + names + " "), std::string::npos) << names;
  }
  EXPECT_NE(help.find("  -h, --help"), std::string::npos);
  EXPECT_NE(help.find("last value"), std::string::npos);
  // A help text that runs on is continued under the help column.
  for (const std::string_view line :
       {"  --odds              print the exact chance of every table and row per item and\n",
        "                      the expected item value, for the switches and modifier\n"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
  // The defaults it names are the ones the program takes.
  const report::RunSettings defaults;
  // The expected defaults come from a default-constructed RunSettings and the shared constants,
  // not from copied literals. The closing bracket and newline require the default to end its line.
  for (const std::string& shown : {"(default: " + std::to_string(defaults.ModifierPercent) + ")\n",
                                   "(default: " + std::string(defaults.Format->Name) + ")\n",
                                   "(default: " + std::string(common::DefaultDataFile) + ")\n",
                                   "(default: " + std::string(common::DefaultPrinterPath) + ")\n"}) {
    EXPECT_NE(help.find(shown), std::string::npos) << shown;
  }
  // Every exit status, then where the rest is and where to report bugs, as GNU tools end it.
  for (const std::string_view status : {"0 on success", "64 for", "65 for", "70 for", "128+N"}) {
    EXPECT_NE(help.find(status), std::string::npos) << status;
  }
  // Built from the same constants as the program's own build information, so a changed address
  // needs no change here.
  const std::string ending = "\n  man quorvane\nReport bugs to: " + std::string(common::BugReportAddress) +
                             "\nquorvane home page: <" + std::string(common::HomePage) + ">\n";
  // This must be an ASSERT: if the help were shorter than the ending, the unsigned subtraction
  // below would wrap to a huge position and substr would throw.
  ASSERT_GE(help.size(), ending.size());
  EXPECT_EQ(help.substr(help.size() - ending.size()), ending);
  // It is read on the terminal the menu needs: 80 columns.
  std::istringstream lines(help);
  // getline drops the newline, so the limit applies to the visible text and a line of exactly 80
  // passes. The size counts bytes, so a character outside ASCII would count more than once.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The data check and the odds come as text or as JSON too; a report in any format.
TEST_F(CommandLineParse, FormatGoesWithAReportTheCheckOrTheOdds) {
  struct Case {
    Args args;
    std::string_view format;
  };
  // The format is accepted before or after the option that selects the mode, and beside a category
  // choice. The refused pairs, such as --check with csv, are among the usage cases.
  const std::vector<Case> cases = {
      {{"--check", "--format", "json"},                   "json"},
      {{"--format=json", "--odds"},                       "json"},
      {{"--odds", "--format", "text", "--only", "rings"}, "text"},
      {{"--count", "2", "--format", "json"},              "json"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).Settings.Format->Name, c.format) << ::testing::PrintToString(c.args);
  }
}

class CommandLineSettings : public testing::Fresh {};

// ApplyStartSettings writes to shell::MenuSettings, which is shared state, so the test reads the
// result there and resets it between its two halves.
TEST_F(CommandLineSettings, StartingSettingsReachTheMenu) {
  report::RunSettings given =
      ParseCommandLine({"--only", "rings,swords", "--no-values", "--modifier", "34", "--seed", "3"}).Settings;
  // Set by hand because the parser refuses --format on a line that opens the menu. Without a
  // format other than text, the check below couldn't show that the format is left out when the
  // settings are carried over.
  given.Format = report::FindOutputFormat("json");
  shell::ApplyStartSettings(given);
  EXPECT_EQ(shell::MenuSettings.Categories, Flags({3, 7}));
  EXPECT_FALSE(shell::MenuSettings.PrintValue);
  EXPECT_EQ(shell::MenuSettings.ModifierPercent, 34);
  EXPECT_EQ(shell::MenuSettings.Format->Name, "text") << "the menu prints its own report";

  // No option leaves the defaults.
  shell::MenuSettings = {};
  // Starts from freshly reset menu settings, so the rings, swords and 34 percent applied above
  // can't be mistaken for what an empty line gives.
  shell::ApplyStartSettings(ParseCommandLine({}).Settings);
  EXPECT_EQ(shell::MenuSettings.Categories, Flags({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(shell::MenuSettings.PrintValue);
  EXPECT_EQ(shell::MenuSettings.ModifierPercent, 100);
}

// A report asked for by other means (a server's query) reads its settings through
// the same options, and only the report's own.
TEST_F(CommandLineSettings, RunSettingsFromNamedOptions) {
  using Named = std::vector<shell::NamedOption>;
  // Names are given without dashes, and a switch such as no-values comes with an empty value. The
  // order of the list mustn't matter: exclude stands before only, yet the result is rings and
  // potions (3 and 1) less rings, leaving 1.
  const report::RunSettings settings = shell::RunSettingsOf({
      {"count",     "7"            },
      {"exclude",   "rings"        },
      {"only",      "rings,potions"},
      {"modifier",  "150"          },
      {"no-values", ""             },
      {"format",    "csv"          },
      {"explain",   ""             },
      {"seed",      "9"            }
  });
  EXPECT_EQ(settings.Count, 7);
  EXPECT_FALSE(settings.Value.has_value());
  EXPECT_EQ(settings.Categories, Flags({1}));
  EXPECT_EQ(settings.ModifierPercent, 150);
  EXPECT_FALSE(settings.PrintValue);
  EXPECT_EQ(settings.Format->Name, "csv");
  EXPECT_TRUE(settings.Explain);
  EXPECT_EQ(settings.Seed, 9u);
  // A value is enough to make a report; no count has to go with it.
  EXPECT_DOUBLE_EQ(*shell::RunSettingsOf({
                                             {"value", "5000"}
  })
                        .Value,
                   5000);

  // The hoard tools are report settings too, so a report asked for by name has them.
  const report::RunSettings hoard = shell::RunSettingsOf({
      {"budget",    "5000"},
      {"tolerance", "2.5" },
      {"split",     "3"   },
      {"group",     ""    }
  });
  EXPECT_EQ(hoard.Budget, 5000);
  EXPECT_DOUBLE_EQ(hoard.TolerancePercent, 2.5);
  EXPECT_EQ(hoard.Shares, 3);
  EXPECT_TRUE(hoard.Group);

  struct Case {
    Named Options;
    std::string Error;
  };
  // Names that don't belong to a report, such as data and check, are refused as unknown settings
  // even though the command line knows them. Faults in accepted names give messages that spell the
  // option with its dashes. A modifier alone is an error here, while on the command line it would
  // open the menu: this function can only yield a report, so it needs a count, a value or a
  // budget.
  const std::vector<Case> cases = {
      {{{"data", "x.dat"}},                              "unknown report setting \"data\""                       },
      {{{"count", "1"}, {"check", ""}},                  "unknown report setting \"check\""                      },
      {{{"modifier", "50"}},                             "a report needs a count, a value or a budget"           },
      {{{"count", "1"}, {"tolerance", "2"}},             "--tolerance needs --budget"                            },
      {{{"count", "1"}, {"value", "5"}},                 "--count and --value exclude each other"                },
      {{{"count", "x"}},                                 "--count needs a whole number, not \"x\""               },
      {{{"count", "1"}, {"explain", "yes"}},             "--explain takes no value"                              },
      {{{"count", "1"}, {"exclude", "1,2,3,4,5,6,7,8"}}, "every category is switched off, so no item can be made"},
  };
  for (const Case& c : cases) {
    try {
      shell::RunSettingsOf(c.Options);
      // The expected error serves as the label of the case, since it tells the cases apart.
      ADD_FAILURE() << "accepted: " << c.Error;
    } catch (const shell::UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.Error);
    }
  }
}

}  // namespace
}  // namespace quorvane
