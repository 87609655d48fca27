#pragma once
// The draw of one item's table and row.

#include <array>
#include <cstdint>
#include <string_view>

namespace quorvane::generation {

extern std::uint8_t TableNo;  // 1 to 21
extern std::uint8_t RowNo;    // 1 to 50

// TableNo := a table whose category is switched on; at least one must be on.
void ChooseTable();
// RowNo := the first row of TableNo whose threshold is above the row roll;
// the row roll stays in LastRoll.
void ChooseRow();

// The category (1 to 8) that a category roll gives under the switches, 0 for none.
int CategoryOfRoll(int roll);
// The table that a sub-table roll gives within a category.
int TableOfSubTableRoll(int category, int roll);
// The row of a table that a row roll chooses: the first whose threshold is above it.
int RowOfRoll(int table, int roll);

// True when at least one category switch is on, so that a draw can end.
bool AnyCategoryOn();

// The category (1 to 8) that a table belongs to.
int CategoryOfTable(int table);

// The command line's and the JSON report's name of category 1 to 8.
std::string_view CategoryName(int category);

namespace draw_detail {

// TableOfSubTableRoll for every category (1 to 8) and d100 result (1 to 100),
// made from its rules, so that a draw costs no search.
extern const std::array<std::array<std::uint8_t, 101>, 9> TableBySubTableRoll;

[[noreturn]] void RaiseNoCategoryOn();
[[noreturn]] void RaiseNoClosingRow();

}  // namespace draw_detail

}  // namespace quorvane::generation
