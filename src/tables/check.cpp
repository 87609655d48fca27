#include "tables/check.hpp"

#include <algorithm>
#include <vector>

#include "tables/item_tables.hpp"

namespace quorvane::tables {

std::string DescribeItemTables() {
  int rows = 0;
  std::vector<bool> used(RefinementCodeCount + 1, false);
  std::string unreachable;
  for (int t = 1; t <= TableCount; ++t) {
    const int count = RowCount(t);
    rows += count;
    int lowest = 1;  // the lowest row roll that can still reach the next row
    for (int r = 1; r <= count; ++r) {
      const ItemRow& row = ItemTables[t][r];
      if (const int code = RefinementCodeOf(row)) used[static_cast<std::size_t>(-code)] = true;
      const int highest = std::min<int>(100, row.Threshold - 1);
      if (lowest > highest) {
        unreachable += "  table " + std::to_string(t) + " row " + std::to_string(r) + " (threshold " +
                       std::to_string(row.Threshold) + ")\n";
      }
      lowest = std::max<int>(lowest, row.Threshold);
    }
  }
  std::string missing;
  int usedCount = 0;
  for (int code = 1; code <= RefinementCodeCount; ++code) {
    if (used[static_cast<std::size_t>(code)]) {
      ++usedCount;
    } else {
      missing += (missing.empty() ? "" : ", ") + std::to_string(-code);
    }
  }
  std::string text = DataFileName + ": " + std::to_string(TableCount) + " tables, " + std::to_string(rows) + " rows\n";
  text += "Refinement codes used: " + std::to_string(usedCount) + " of " + std::to_string(RefinementCodeCount);
  text += missing.empty() ? "\n" : "; not used: " + missing + "\n";
  text += unreachable.empty() ? "Rows no roll can reach: none\n" : "Rows no roll can reach:\n" + unreachable;
  return text;
}

}  // namespace quorvane::tables
