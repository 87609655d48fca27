// The seed on the title line, as the referee sees it at start: the one given with
// --seed, or the one drawn from the clock, which starts the same session again.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "menu_steps.hpp"
#include "tmux_session.hpp"

namespace quorvane::e2e {
namespace {

constexpr std::string_view kTitle = " Quorvane - random magic treasure for the referee's table";

// Row 2 as it must be: the frame, the title, blanks, "Seed N", a blank, the frame.
std::string TitleRow(std::string_view seed) {
  const std::string end = "Seed " + std::string(seed) + " ";
  return "║" + std::string(kTitle) + std::string(kInteriorWidth - kTitle.size() - end.size(), ' ') + end + "║";
}

// The seed shown on row 2, read back from the screen.
std::string SeedShown(const Screen& screen) {
  const std::string row = screen.Row(2);
  const std::size_t at = row.rfind("Seed ");
  if (at == std::string::npos) return "";
  const std::size_t start = at + 5;
  return row.substr(start, row.find(' ', start) - start);
}

class GivenSeed : public ::testing::TestWithParam<std::string> {};

TEST_P(GivenSeed, StandsAtTheRightEndOfTheTitleLine) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {"--seed", GetParam()})));
  ASSERT_TRUE(WaitForOptionPrompt(s));
  const Screen screen = s.Capture();
  EXPECT_EQ(screen.Row(2), TitleRow(GetParam())) << screen.Dump();
  // In the title window's cyan on black, like the title.
  const int first = 80 - static_cast<int>(GetParam().size()) - 6;
  for (int col = first; col < first + 5 + static_cast<int>(GetParam().size()); ++col) {
    EXPECT_EQ(screen.At(2, col).fg, kCyan) << "col " << col << "\n" << screen.Dump();
    EXPECT_EQ(screen.At(2, col).bg, kBlack) << "col " << col;
  }
  EXPECT_EQ(screen.Row(3), "║" + Padded("", kInteriorWidth) + "║") << screen.Dump();
}

INSTANTIATE_TEST_SUITE_P(TitleSeed, GivenSeed, ::testing::Values("0", "12345", "4294967295"));

// Started without --seed, the seed shown is the clock's; the printer report of
// that session is what --seed N gives again.
TEST(TitleSeed, TheSeedShownRepeatsTheSession) {
  TmuxSession s;
  ASSERT_NO_FATAL_FAILURE(s.Start(Args(s, {})));
  ASSERT_TRUE(WaitForOptionPrompt(s));
  const Screen first = s.Capture();
  const std::string seed = SeedShown(first);
  ASSERT_FALSE(seed.empty()) << first.Dump();
  ASSERT_EQ(seed.find_first_not_of("0123456789"), std::string::npos) << first.Dump();
  EXPECT_EQ(first.Row(2), TitleRow(seed)) << first.Dump();

  ASSERT_TRUE(AskForItems(s, 6));
  ASSERT_TRUE(WaitForMenu(s));
  ASSERT_TRUE(Answer(s, kOptionPrompt, "14"));
  ASSERT_EQ(s.WaitForExit(), 0);

  EXPECT_EQ(s.Dir().ReadFile("Lpt1"), BatchReport(s.Dir(), {"--seed", seed, "--count", "6"}));
}

}  // namespace
}  // namespace quorvane::e2e
