// The hoard tools' rules over values: the budget's keep and stop rule, the deal
// into shares, and the grouping of alike items.

#include "report/hoard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {
namespace {

using report::BudgetRule;

TEST(BudgetRule, KeepsWhatFitsAndWhatIsWorthNothing) {
  struct Case {
    double ItemGp, TotalGp, TotalWithItemGp;
    bool Kept;
  };
  const Case cases[] = {
      {400,    0,     400,    true }, // fits
      {1000,   0,     1000,   true }, // meets the budget exactly
      {1000.5, 0,     1000.5, false}, // over by half a gold piece: rounding would hide it
      {400,    700,   1100,   false}, // more than what is left
      {0,      1000,  1000,   true }, // worth nothing: kept as drawn
      {-50,    990,   940,    true }, // worth less than nothing: kept as drawn
      {-50,    1000,  1050,   true }, // even where the sum would say otherwise
      {0.2,    999.9, 1000.1, false}, // the unrounded total is what must fit
      {0.1,    999.9, 1000.0, true },
  };
  for (const Case& c : cases) {
    BudgetRule rule(1000, 5);
    EXPECT_EQ(rule.Keeps(c.ItemGp, c.TotalGp, c.TotalWithItemGp), c.Kept) << c.ItemGp << " onto " << c.TotalGp;
  }
}

TEST(BudgetRule, EndsWithinTheToleranceOrAfterDrawsThatAddNothing) {
  struct Case {
    std::int32_t BudgetGp;
    double TolerancePercent, TotalGp;
    bool Within;
  };
  const Case cases[] = {
      {1000, 5,    949,    false},
      {1000, 5,    950,    true },
      {1000, 5,    949.5,  true }, // the footer shows 950
      {1000, 5,    1000,   true },
      {1000, 0,    999,    false},
      {1000, 0,    1000,   true },
      {1234, 5,    1172,   false}, // 62 left, and 5% is 61.7
      {1234, 5,    1172.5, true }, // the footer shows 1173: 61 left
      {1,    5,    0,      false},
      {1000, 99.9, 1.0,    true },
  };
  for (const Case& c : cases) {
    const BudgetRule rule(c.BudgetGp, c.TolerancePercent);
    EXPECT_EQ(rule.WithinTolerance(c.TotalGp), c.Within) << c.TotalGp << " of " << c.BudgetGp;
    EXPECT_EQ(rule.Finished(c.TotalGp), c.Within);
  }

  // Put back, worthless or a debt: none raises the total, and the count of
  // such draws in a row starts again at a kept item that does.
  BudgetRule rule(1000, 5);
  for (int n = 1; n < report::MostFruitlessDraws; ++n) {
    const double item = n % 3 == 0 ? 0 : (n % 3 == 1 ? 2000 : -10);
    rule.Keeps(item, 100, 100 + item);
    ASSERT_FALSE(rule.Finished(100));
  }
  EXPECT_TRUE(rule.Keeps(5, 100, 105));
  for (int n = 1; n < report::MostFruitlessDraws; ++n) rule.Keeps(2000, 105, 2105);
  EXPECT_FALSE(rule.Finished(105));
  EXPECT_FALSE(rule.Keeps(2000, 105, 2105));
  EXPECT_TRUE(rule.Finished(105));
  EXPECT_EQ(rule.EndOf(105), report::BudgetEnd::Fruitless);
  EXPECT_EQ(rule.EndOf(960), report::BudgetEnd::WithinTolerance);
  EXPECT_EQ(rule.LeftGp(104.5), 895);  // the footer's rounding
}

// A small generator of its own, so the cases stay the same everywhere.
struct Values {
  explicit Values(std::uint32_t seed) : state(seed * 2654435761u + 1) {}
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  std::uint32_t state;
};

double Spread(const std::vector<report::Share>& shares) {
  const auto [poorest, richest] = std::minmax_element(
      shares.begin(), shares.end(), [](const auto& a, const auto& b) { return a.TotalGp < b.TotalGp; });
  return richest->TotalGp - poorest->TotalGp;
}

// Every item in exactly one share, each share's items in order and its total theirs.
void ExpectPartition(std::span<const double> values, const std::vector<report::Share>& shares, int count) {
  ASSERT_EQ(shares.size(), static_cast<std::size_t>(count));
  std::vector<int> seen(values.size(), 0);
  for (const report::Share& share : shares) {
    EXPECT_TRUE(std::is_sorted(share.Items.begin(), share.Items.end()));
    double total = 0;
    for (const std::size_t item : share.Items) {
      ASSERT_LT(item, values.size());
      ++seen[item];
      total += values[item];
    }
    EXPECT_DOUBLE_EQ(share.TotalGp, total);
  }
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
}

TEST(DealShares, PartitionsTheItemsWithinTheSpreadBound) {
  // Item lists like reports' (a few large among many small), and with worthless
  // items and debts; the spread never passes the largest item's magnitude.
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    Values random(seed);
    const std::size_t itemCount = random.Next() % 60;
    std::vector<double> values;
    for (std::size_t i = 0; i < itemCount; ++i) {
      const std::uint32_t kind = random.Next() % 10;
      double gp = kind < 6 ? random.Next() % 2000 : (kind < 9 ? random.Next() % 50000 : 0);
      if (seed % 5 == 0 && kind == 0) gp = -static_cast<double>(random.Next() % 3000);
      if (seed % 7 == 0) gp *= 0.37;  // a modifier's fractions
      values.push_back(gp);
    }
    const int count = report::LeastShares + static_cast<int>(seed % (report::MostShares - report::LeastShares + 1));
    const std::vector<report::Share> shares = report::DealShares(values, count);
    SCOPED_TRACE(seed);
    ExpectPartition(values, shares, count);
    double largest = 0;
    for (const double v : values) largest = std::max(largest, std::abs(v));
    EXPECT_LE(Spread(shares), largest + 1e-6);
    // The same values, the same deal.
    const std::vector<report::Share> again = report::DealShares(values, count);
    for (std::size_t s = 0; s < shares.size(); ++s) EXPECT_EQ(again[s].Items, shares[s].Items);
  }
}

TEST(DealShares, ExchangesNarrowWhatTheFirstDealLeaves) {
  struct Case {
    std::vector<double> Values;
    int Count;
    double Spread;
  };
  const Case cases[] = {
      {{8, 7, 6, 5, 4},     2, 0   }, // first deal 17 and 13; one exchange evens it
      {{10, 10, 10, 10},    2, 0   }, //
      {{5000, 1, 1},        2, 4998}, // the largest item alone
      {{400},               3, 400 }, // more shares than items: the others are empty
      {{},                  4, 0   }, // no item at all
      {{300, -100, 100},    2, 100 }, // the debt goes to the richer share: 200 and 100
      {{0, 0, 0, 900, 900}, 3, 900 }, //
      {{3, 3, 2, 2, 2},     2, 0   }, // first deal 7 and 5: a 3 for a 2 evens it
  };
  for (const Case& c : cases) {
    const std::vector<report::Share> shares = report::DealShares(c.Values, c.Count);
    SCOPED_TRACE(::testing::PrintToString(c.Values));
    ExpectPartition(c.Values, shares, c.Count);
    EXPECT_DOUBLE_EQ(Spread(shares), c.Spread);
  }
}

TEST(DealShares, ShareOfEveryItem) {
  const std::vector<double> values = {100, 50, 50};
  const std::vector<report::Share> shares = report::DealShares(values, 2);
  EXPECT_EQ(report::ShareOfItems(shares, values.size()), (std::vector<int>{0, 1, 1}));
}

TEST(GroupItems, AlikeItemsOnceInTheOrderOfTheirFirstAppearance) {
  const std::vector<std::string_view> texts = {"Potion of Healing", "Ring of Warmth", "Potion of Healing",
                                               "Potion of healing", "Ring of Warmth", "Potion of Healing"};
  const std::vector<double> values = {400, 1000, 400, 400, 1000, 350.5};
  const std::vector<report::ItemGroup> groups = report::GroupItems(texts, values);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].First, 0u);
  EXPECT_EQ(groups[0].Items, (std::vector<std::size_t>{0, 2, 5}));
  EXPECT_DOUBLE_EQ(groups[0].TotalGp, 1150.5);  // alike texts, values of their own
  EXPECT_EQ(groups[1].Items, (std::vector<std::size_t>{1, 4}));
  EXPECT_EQ(groups[2].Items, (std::vector<std::size_t>{3}));  // letter case is part of the text
  // Every item in one group: the count and the total stay the report's.
  std::size_t count = 0;
  double total = 0;
  for (const report::ItemGroup& group : groups) {
    count += group.Items.size();
    total += group.TotalGp;
  }
  EXPECT_EQ(count, texts.size());
  EXPECT_DOUBLE_EQ(total, std::accumulate(values.begin(), values.end(), 0.0));

  // With shares, alike items of different shares stay apart.
  const std::vector<int> shareOf = {0, 0, 1, 0, 0, 1};
  const std::vector<report::ItemGroup> split = report::GroupItems(texts, values, shareOf);
  ASSERT_EQ(split.size(), 4u);
  EXPECT_EQ(split[0].Items, (std::vector<std::size_t>{0}));
  EXPECT_EQ(split[1].Items, (std::vector<std::size_t>{1, 4}));
  EXPECT_EQ(split[2].Items, (std::vector<std::size_t>{2, 5}));
  EXPECT_EQ(split[3].Items, (std::vector<std::size_t>{3}));
  EXPECT_TRUE(report::GroupItems({}, {}).empty());
}

}  // namespace
}  // namespace quorvane
