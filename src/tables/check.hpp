#pragma once
// The data check for the table author: a summary of the loaded item tables,
// warnings about rows that load but will not do what their author meant, and
// the same as one JSON document.

#include <array>
#include <string>
#include <vector>

#include "common/runtime_error.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::tables {

// Something that loads but is probably not meant: at a line of the data file.
struct CheckWarning {
  int Line = 0;
  std::string Message;
};

// A row that no row roll can reach because an earlier threshold is as high as its own.
struct UnreachableRow {
  int Table = 0, Row = 0, Line = 0, Threshold = 0;
};

struct CheckSummary {
  std::string File;                        // as given
  std::string Path;                        // the file it loaded, as an absolute path
  std::array<int, TableCount + 1> Rows{};  // [1] to [21]
  int RowTotal = 0;
  std::vector<int> CodesUsed;  // -1 first
  std::vector<UnreachableRow> Unreachable;
  std::vector<CheckWarning> Warnings;
};

// The loaded tables' summary with the warnings that the tables alone show: names
// cut at 50 characters, rows no roll can reach, values that are not whole but
// round to a refinement code.
CheckSummary SummariseItemTables();

// The summary as text, warnings in line order after it.
std::string CheckText(CheckSummary summary);
// The same as one JSON document.
std::string CheckJson(CheckSummary summary);
// A file that did not load, as one JSON document: the error's status, location,
// line, message and the reader's detail.
std::string CheckErrorJson(const common::ProgramEnd& end);

// Codes such as -1, -2, -3, -5 as compact ranges: "-1 to -3, -5"; "none" for none.
std::string CodeRanges(const std::vector<int>& codes);

// The summary of the tables alone, as text.
std::string DescribeItemTables();

}  // namespace quorvane::tables
