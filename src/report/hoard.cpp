#include "report/hoard.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "common/writing.hpp"

namespace quorvane::report {

BudgetRule::BudgetRule(std::int32_t budgetGp, double tolerancePercent)
    : budgetGp_(budgetGp), tolerancePercent_(tolerancePercent) {}

bool BudgetRule::Keeps(double itemGp, double totalGp, double totalWithItemGp) {
  const bool keeps = itemGp <= 0 || totalWithItemGp <= budgetGp_;
  if (keeps && totalWithItemGp > totalGp) {
    fruitless_ = 0;
  } else {
    ++fruitless_;
  }
  return keeps;
}

bool BudgetRule::WithinTolerance(double totalGp) const {
  return LeftGp(totalGp) <= budgetGp_ * tolerancePercent_ / 100;
}

double BudgetRule::LeftGp(double totalGp) const { return budgetGp_ - common::RoundHalfAway(totalGp); }

namespace {

// Gaps closer than this are even: the values are whole or few-decimal gold
// pieces, and the sums must not chase the last bits of a real.
constexpr double Even = 1e-6;

// The lowest-numbered share with the least (or, richest, the most) total.
std::size_t PoorestShare(const std::vector<Share>& shares) {
  std::size_t poorest = 0;
  for (std::size_t s = 1; s < shares.size(); ++s) {
    if (shares[s].TotalGp < shares[poorest].TotalGp) poorest = s;
  }
  return poorest;
}

std::size_t RichestShare(const std::vector<Share>& shares) {
  std::size_t richest = 0;
  for (std::size_t s = 1; s < shares.size(); ++s) {
    if (shares[s].TotalGp > shares[richest].TotalGp) richest = s;
  }
  return richest;
}

// The best exchange between the richest and the poorest share: the item that
// leaves the richest (or none) and the one that leaves the poorest (or none),
// with the gap it leaves between them.
struct Exchange {
  std::size_t FromRichest = SIZE_MAX;  // a position in the share's Items
  std::size_t FromPoorest = SIZE_MAX;
  double Gap = 0;
};

// Whether one exchange narrows the gap between the two shares, and which one
// narrows it most; the first found of equal ones, so the deal is the same every time.
bool BestExchange(std::span<const double> values, const Share& richest, const Share& poorest, Exchange& best) {
  const double gap = richest.TotalGp - poorest.TotalGp;
  best.Gap = gap;
  bool found = false;
  const auto consider = [&](std::size_t fromRichest, std::size_t fromPoorest, double moved) {
    // moved: how much the richest share gives to the poorest.
    const double left = std::abs(gap - 2 * moved);
    if (left < best.Gap - Even) {
      best = {fromRichest, fromPoorest, left};
      found = true;
    }
  };
  // The poorest share's items by value, to find the partner of each item of
  // the richest: the one nearest in value to that item less half the gap.
  std::vector<std::size_t> byValue(poorest.Items.size());
  std::iota(byValue.begin(), byValue.end(), std::size_t{0});
  std::stable_sort(byValue.begin(), byValue.end(),
                   [&](std::size_t a, std::size_t b) { return values[poorest.Items[a]] < values[poorest.Items[b]]; });
  for (std::size_t r = 0; r < richest.Items.size(); ++r) {
    const double value = values[richest.Items[r]];
    consider(r, SIZE_MAX, value);  // moved alone
    const double wanted = value - gap / 2;
    const auto at = std::lower_bound(byValue.begin(), byValue.end(), wanted,
                                     [&](std::size_t p, double v) { return values[poorest.Items[p]] < v; });
    if (at != byValue.end()) consider(r, *at, value - values[poorest.Items[*at]]);
    if (at != byValue.begin()) consider(r, *(at - 1), value - values[poorest.Items[*(at - 1)]]);
  }
  for (std::size_t p = 0; p < poorest.Items.size(); ++p) consider(SIZE_MAX, p, -values[poorest.Items[p]]);
  return found;
}

void Give(std::span<const double> values, Share& share, std::size_t item) {
  share.Items.push_back(item);
  share.TotalGp += values[item];
}

// Takes the item at position at out of the share.
std::size_t Take(std::span<const double> values, Share& share, std::size_t at) {
  const std::size_t item = share.Items[at];
  share.Items.erase(share.Items.begin() + static_cast<std::ptrdiff_t>(at));
  share.TotalGp -= values[item];
  return item;
}

}  // namespace

std::vector<Share> DealShares(std::span<const double> valuesGp, int count) {
  std::vector<Share> shares(static_cast<std::size_t>(std::max(count, 1)));
  std::vector<std::size_t> order(valuesGp.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return valuesGp[a] > valuesGp[b]; });
  for (const std::size_t item : order) {
    // A debt narrows the gap where it makes the richest share poorer.
    Give(valuesGp, shares[valuesGp[item] < 0 ? RichestShare(shares) : PoorestShare(shares)], item);
  }
  // Each exchange makes the sum of the totals' squares smaller, so it ends;
  // the bound only keeps a very long report from taking long over the last gold pieces.
  constexpr int MostExchanges = 10000;
  for (int n = 0; n < MostExchanges; ++n) {
    Share& richest = shares[RichestShare(shares)];
    Share& poorest = shares[PoorestShare(shares)];
    Exchange exchange;
    if (&richest == &poorest || !BestExchange(valuesGp, richest, poorest, exchange)) break;
    // Taken before either is given, so that both positions still hold.
    const bool fromRichest = exchange.FromRichest != SIZE_MAX, fromPoorest = exchange.FromPoorest != SIZE_MAX;
    const std::size_t given = fromRichest ? Take(valuesGp, richest, exchange.FromRichest) : SIZE_MAX;
    const std::size_t taken = fromPoorest ? Take(valuesGp, poorest, exchange.FromPoorest) : SIZE_MAX;
    if (fromRichest) Give(valuesGp, poorest, given);
    if (fromPoorest) Give(valuesGp, richest, taken);
  }
  for (Share& share : shares) {
    std::sort(share.Items.begin(), share.Items.end());
    // The total anew in the report's order, as a reader adding the share's items gets it.
    share.TotalGp = 0;
    for (const std::size_t item : share.Items) share.TotalGp += valuesGp[item];
  }
  return shares;
}

std::vector<int> ShareOfItems(std::span<const Share> shares, std::size_t itemCount) {
  std::vector<int> shareOf(itemCount, 0);
  for (std::size_t s = 0; s < shares.size(); ++s) {
    for (const std::size_t item : shares[s].Items) shareOf[item] = static_cast<int>(s);
  }
  return shareOf;
}

std::vector<ItemGroup> GroupItems(std::span<const std::string_view> texts, std::span<const double> valuesGp,
                                  std::span<const int> shareOf) {
  struct Key {
    std::string_view Text;
    int Share;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::string_view>{}(key.Text) ^ (static_cast<std::size_t>(key.Share) * 0x9E3779B97F4A7C15u);
    }
  };
  std::vector<ItemGroup> groups;
  std::unordered_map<Key, std::size_t, KeyHash> groupOf;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Key key{texts[i], shareOf.empty() ? 0 : shareOf[i]};
    const auto [at, added] = groupOf.try_emplace(key, groups.size());
    if (added) groups.push_back({.First = i, .Items = {}, .TotalGp = 0});
    ItemGroup& group = groups[at->second];
    group.Items.push_back(i);
    group.TotalGp += valuesGp[i];
  }
  return groups;
}

}  // namespace quorvane::report
