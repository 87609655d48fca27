#pragma once
// A summary of the loaded item tables, for checking a data file by hand.

#include <string>

namespace quorvane::tables {

// Tables and rows, which refinement codes are used, and rows that no row roll
// can reach because an earlier threshold is as high as theirs.
std::string DescribeItemTables();

}  // namespace quorvane::tables
