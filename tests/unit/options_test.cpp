// The command line: option forms, defaults, categories and usage errors.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "common/settings.hpp"
#include "shell/options.hpp"
#include "test_support.hpp"

namespace quorvane {
namespace {

using shell::CommandLine;
using shell::ParseCommandLine;
using Args = std::vector<std::string>;

std::array<bool, 9> Flags(std::initializer_list<int> on) {
  std::array<bool, 9> flags{};
  for (const int n : on) flags[static_cast<std::size_t>(n)] = true;
  return flags;
}

class CommandLineParse : public testing::Fresh {};

TEST_F(CommandLineParse, Defaults) {
  const CommandLine line = ParseCommandLine({});
  EXPECT_FALSE(line.Seed.has_value());
  EXPECT_EQ(line.DataFile, "quorvane.dat");
  EXPECT_EQ(line.PrinterPath, "Lpt1");
  EXPECT_FALSE(line.Count.has_value());
  EXPECT_FALSE(line.Value.has_value());
  EXPECT_FALSE(line.ModifierPercent.has_value());
  EXPECT_FALSE(line.NoValues);
  EXPECT_EQ(line.IncludeFlags, Flags({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(line.Format->Name, "text");
  EXPECT_EQ(line.Mode, shell::RunMode::Menu);
}

TEST_F(CommandLineParse, SeparateAndAttachedValues) {
  // clang-format off
  for (const Args& args : {
           Args{"--seed", "42", "--data", "my.dat", "--printer", "/tmp/p", "--count", "7"},
           Args{"--seed=42", "--data=my.dat", "--printer=/tmp/p", "--count=7"},
           Args{"--count", "7", "--printer=/tmp/p", "--seed", "42", "--data=my.dat"}
       }) {
    // clang-format on
    const CommandLine line = ParseCommandLine(args);
    EXPECT_EQ(line.Seed, 42u);
    EXPECT_EQ(line.DataFile, "my.dat");
    EXPECT_EQ(line.PrinterPath, "/tmp/p");
    EXPECT_EQ(line.Count, 7);
    EXPECT_EQ(line.Mode, shell::RunMode::Report);
  }
  // A value may itself hold "=".
  EXPECT_EQ(ParseCommandLine({"--data=a=b.dat"}).DataFile, "a=b.dat");
}

TEST_F(CommandLineParse, FlagsAndFormats) {
  const CommandLine line = ParseCommandLine({"--no-values", "--check"});
  EXPECT_TRUE(line.NoValues);
  EXPECT_EQ(line.Mode, shell::RunMode::Check);
  EXPECT_EQ(ParseCommandLine({"--help"}).Mode, shell::RunMode::Help);
  EXPECT_EQ(ParseCommandLine({"-h"}).Mode, shell::RunMode::Help);
  EXPECT_EQ(ParseCommandLine({"--version"}).Mode, shell::RunMode::Version);
  EXPECT_EQ(ParseCommandLine({"--odds"}).Mode, shell::RunMode::Odds);
  EXPECT_EQ(ParseCommandLine({"--value", "5000", "--format", "json"}).Format->Name, "json");
  EXPECT_EQ(ParseCommandLine({"--value=5000", "--format=text"}).Format->Name, "text");
  EXPECT_DOUBLE_EQ(*ParseCommandLine({"--value", "2500.5"}).Value, 2500.5);
  for (const char* name : {"csv", "markdown"}) {
    EXPECT_EQ(ParseCommandLine({"--count", "1", "--format", name}).Format->Name, name);
  }
  EXPECT_FALSE(ParseCommandLine({"--count", "1"}).Explain);
  EXPECT_TRUE(ParseCommandLine({"--explain", "--count", "1", "--format", "csv"}).Explain);
}

TEST_F(CommandLineParse, HoardTools) {
  CommandLine line = ParseCommandLine({"--budget", "25000"});
  EXPECT_EQ(line.Mode, shell::RunMode::Report);
  EXPECT_EQ(line.Hoard.BudgetGp, 25000);
  EXPECT_DOUBLE_EQ(line.Hoard.TolerancePercent, 5);
  EXPECT_EQ(line.Hoard.Shares, 0);
  EXPECT_FALSE(line.Hoard.Group);
  EXPECT_FALSE(line.Count.has_value());
  line = ParseCommandLine({"--budget=1", "--tolerance=0", "--split=20", "--group", "--format", "csv"});
  EXPECT_EQ(line.Hoard.BudgetGp, 1);
  EXPECT_DOUBLE_EQ(line.Hoard.TolerancePercent, 0);
  EXPECT_EQ(line.Hoard.Shares, 20);
  EXPECT_TRUE(line.Hoard.Group);
  EXPECT_DOUBLE_EQ(ParseCommandLine({"--budget", "29999999", "--tolerance", "99.5"}).Hoard.TolerancePercent, 99.5);
  // --split and --group with the other reports; --explain with --budget and --split.
  line = ParseCommandLine({"--value", "5000", "--split", "2", "--group"});
  EXPECT_EQ(line.Hoard.Shares, 2);
  EXPECT_TRUE(line.Hoard.Any());
  EXPECT_TRUE(ParseCommandLine({"--budget", "500", "--split", "3", "--explain"}).Explain);
  EXPECT_FALSE(ParseCommandLine({"--count", "3"}).Hoard.Any());
}

TEST_F(CommandLineParse, SeedRange) {
  EXPECT_EQ(ParseCommandLine({"--seed", "0"}).Seed, 0u);
  EXPECT_EQ(ParseCommandLine({"--seed", "4294967295"}).Seed, 4294967295u);
  for (const char* bad : {"4294967296", "-1", "abc", "12x", "", "99999999999999999999999"}) {
    EXPECT_THROW(ParseCommandLine({"--seed", bad}), shell::UsageError) << bad;
  }
}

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
    EXPECT_EQ(ParseCommandLine({"--modifier", text}).ModifierPercent, percent) << text;
  }
  for (const char* bad : {"0.4", "1000.5", "0", "-5", "abc", "50%", ""}) {
    EXPECT_THROW(ParseCommandLine({"--modifier", bad}), shell::UsageError) << bad;
  }
}

struct CategoryCase {
  Args args;
  std::array<bool, 9> flags;
};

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
    EXPECT_EQ(ParseCommandLine(c.args).IncludeFlags, c.flags) << ::testing::PrintToString(c.args);
  }
}

struct UsageCase {
  Args args;
  const char* mentions;  // a word the message must hold
};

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
    try {
      ParseCommandLine(c.args);
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(c.args);
    } catch (const shell::UsageError& error) {
      const std::string message = error.what();
      EXPECT_FALSE(message.empty()) << ::testing::PrintToString(c.args);
      EXPECT_NE(message.find(c.mentions), std::string::npos)
          << ::testing::PrintToString(c.args) << " gave \"" << message << "\"";
    }
  }
}

TEST_F(CommandLineParse, ConventionsUsersKnow) {
  // "--" ends the options; nothing may follow, as quorvane takes no file names.
  EXPECT_EQ(ParseCommandLine({"--count", "3", "--"}).Count, 3);
  EXPECT_THROW(ParseCommandLine({"--", "--count", "3"}), shell::UsageError);
  // The last of a repeated option wins.
  EXPECT_EQ(ParseCommandLine({"--count", "3", "--count", "5"}).Count, 5);
  EXPECT_EQ(ParseCommandLine({"--seed=1", "--seed", "2"}).Seed, 2u);
  EXPECT_EQ(ParseCommandLine({"--only", "rings", "--only", "swords"}).IncludeFlags, Flags({7}));
  EXPECT_EQ(ParseCommandLine({"--format", "json", "--format", "text", "--count", "1"}).Format->Name, "text");
  // Category names in any letter case.
  EXPECT_EQ(ParseCommandLine({"--only", "POTIONS,Misc-Magic"}).IncludeFlags, Flags({1, 5}));
}

TEST_F(CommandLineParse, AMisspeltOptionNamesTheNearestOne) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"--cuont",      "unknown option --cuont; did you mean --count?"       },
      {"--seeds",      "unknown option --seeds; did you mean --seed?"        },
      {"--no-value",   "unknown option --no-value; did you mean --no-values?"},
      {"--exlcude",    "unknown option --exlcude; did you mean --exclude?"   },
      {"--frobnicate", "unknown option --frobnicate (see --help)"            },
  };
  for (const auto& [argument, message] : cases) {
    try {
      ParseCommandLine({argument, "1"});
      ADD_FAILURE() << "accepted " << argument;
    } catch (const shell::UsageError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

class CommandLineHelp : public testing::Fresh {};

TEST_F(CommandLineHelp, ListsEveryOptionOfTheTable) {
  const std::string help = shell::HelpText();
  for (const shell::Option& option : shell::Options()) {
    std::string names = "  ";
    if (!option.ShortName.empty()) names += std::string(option.ShortName) + ", ";
    names += std::string(option.Name);
    if (!option.Argument.empty()) names += " " + std::string(option.Argument);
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
  // It is read on the terminal the menu needs: 80 columns.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The data check and the odds come as text or as JSON too; a report in any format.
TEST_F(CommandLineParse, FormatGoesWithAReportTheCheckOrTheOdds) {
  struct Case {
    Args args;
    std::string_view format;
  };
  const std::vector<Case> cases = {
      {{"--check", "--format", "json"},                   "json"},
      {{"--format=json", "--odds"},                       "json"},
      {{"--odds", "--format", "text", "--only", "rings"}, "text"},
      {{"--count", "2", "--format", "json"},              "json"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).Format->Name, c.format) << ::testing::PrintToString(c.args);
  }
}

class CommandLineSettings : public testing::Fresh {};

TEST_F(CommandLineSettings, StartingSettingsReachTheMenu) {
  shell::ApplyStartSettings(
      shell::StartSettingsOf(ParseCommandLine({"--only", "rings,swords", "--no-values", "--modifier", "34"})));
  EXPECT_EQ(common::IncludeFlags[3], true);
  EXPECT_EQ(common::IncludeFlags[7], true);
  EXPECT_EQ(common::IncludeFlags[1], false);
  EXPECT_EQ(common::IncludeFlags[8], false);
  EXPECT_FALSE(common::PrintValue);
  EXPECT_DOUBLE_EQ(common::ValueModifier, 0.34);

  // No option leaves the defaults.
  common::ResetSettings();
  common::ResetRunState();
  shell::ApplyStartSettings(shell::StartSettingsOf(ParseCommandLine({})));
  for (int n = 1; n <= 8; ++n) EXPECT_TRUE(common::IncludeFlags[static_cast<std::size_t>(n)]) << n;
  EXPECT_TRUE(common::PrintValue);
  EXPECT_EQ(common::ValueModifier, 1.0);
}

}  // namespace
}  // namespace quorvane
