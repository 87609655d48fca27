/*
 * Walks the loaded item tables once to fill a CheckSummary, then writes that summary as text or as
 * JSON. SummariseItemTables reads the global ItemTables and DataFileName, so a load must have
 * succeeded before it. CheckText and CheckJson each sort the warnings in their own copy of the
 * summary, which leaves the caller's as it was. CheckErrorJson covers a load that failed and takes
 * its facts from the ProgramEnd instead of the tables.
 */
#include "tables/check.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "common/json.hpp"
#include "common/quoting.hpp"
#include "common/writing.hpp"

namespace quorvane::tables {
namespace {

std::string RowName(int table, int row) { return "table " + std::to_string(table) + " row " + std::to_string(row); }

// The shortest text that reads back as the same number.
std::string ShortestNumber(double value) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room. to_chars writes no terminating null, hence the end taken from result.ptr.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Uses the overload that reports an error instead of throwing, and falls back to the name as
// given. The normalising works on the text alone: "/a/b/../c" becomes "/a/c" without a look at
// links.
std::string AbsolutePath(const std::string& file) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(file, error);
  return error ? file : path.lexically_normal().string();
}

// Stable, so warnings for the same line stay in the order they were found.
void SortByLine(std::vector<CheckWarning>& warnings) {
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const CheckWarning& a, const CheckWarning& b) { return a.Line < b.Line; });
}

}  // namespace

CheckSummary SummariseItemTables() {
  CheckSummary summary;
  summary.File = DataFileName;
  summary.Path = AbsolutePath(DataFileName);
  // Indexed by the code without its sign: code -3 marks used[3], and slot 0 stays unused.
  std::vector<bool> used(RefinementCodeCount + 1, false);
  for (int t = 1; t <= TableCount; ++t) {
    const int count = RowCount(t);
    summary.Rows[static_cast<std::size_t>(t)] = count;
    summary.RowTotal += count;
    int lowest = 1;  // the lowest row roll that can still reach the next row
    for (int r = 1; r <= count; ++r) {
      const ItemRow& row = ItemTables[t][r];
      const int code = RefinementCodeOf(row);
      if (code != 0) used[static_cast<std::size_t>(-code)] = true;
      if (row.NameLength > MaxNameLength) {
        summary.Warnings.push_back({row.Line + 1, RowName(t, r) + ": the name has " + std::to_string(row.NameLength) +
                                                      " characters; it is cut to its first " +
                                                      std::to_string(MaxNameLength) +
                                                      ", and the value column then joins the text"});
      }
      // A row takes the rolls from lowest to one below its threshold, and no roll is above 100.
      // With thresholds 31, 31 and 101, row 1 takes 1 to 30, row 2 would need 31 to 30 and so gets
      // none, and row 3 takes 31 to 100.
      const int highest = std::min<int>(100, row.Threshold - 1);
      if (lowest > highest) {
        summary.Unreachable.push_back({t, r, row.Line, row.Threshold});
        std::string why;
        if (r == 1) {
          why = "no row roll (1 to 100) is below it";
        } else if (row.Threshold <= ItemTables[t][r - 1].Threshold) {
          // The row just before is compared first. With thresholds 50, 20 and 30, row 2 is told
          // about the 50 before it; row 3 is above the 20, so the last branch names the 50 kept in
          // lowest.
          why = "it is not above the one before (" + std::to_string(ItemTables[t][r - 1].Threshold) + ")";
        } else {
          why = "it is not above an earlier one (" + std::to_string(lowest) + ")";
        }
        summary.Warnings.push_back({row.Line, RowName(t, r) + " (threshold " + std::to_string(row.Threshold) +
                                                  "): no roll can reach this row: " + why});
      }
      // The maximum keeps a lower threshold from reopening rolls that earlier rows have taken:
      // after 50 and then 20, lowest is still 50.
      lowest = std::max<int>(lowest, row.Threshold);
      // A value of exactly -3 passes in silence. One such as -2.6 differs from its rounded -3, so
      // it is a code only through the rounding and gets a warning.
      if (code != 0 && row.Value != common::RoundHalfAway(row.Value)) {
        summary.Warnings.push_back({row.ValueLine, RowName(t, r) + ": the value " + ShortestNumber(row.Value) +
                                                       " is not a whole number but rounds to " + std::to_string(code) +
                                                       ", so the row is refinement code " + std::to_string(code)});
      }
    }
  }
  // Counting n upwards lists each used code once, however many rows share it, in the falling order
  // that CodeRanges relies on.
  for (int n = 1; n <= RefinementCodeCount; ++n) {
    if (used[static_cast<std::size_t>(n)]) summary.CodesUsed.push_back(-n);
  }
  return summary;
}

// Expects falling codes without duplicates, since a run grows only while the next code is exactly
// one less. For -1, -2, -3, -5, -6 the first run ends at -3 and gives "-1 to -3"; the second has
// just two codes and is written as "-5, -6", because "to" is kept for three or more.
std::string CodeRanges(const std::vector<int>& codes) {
  std::string text;
  for (std::size_t i = 0; i < codes.size();) {
    std::size_t j = i;
    while (j + 1 < codes.size() && codes[j + 1] == codes[j] - 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(codes[i]);
    if (j > i) text += (j == i + 1 ? ", " : " to ") + std::to_string(codes[j]);
    i = j + 1;
  }
  return text.empty() ? "none" : text;
}

namespace {

// Falls from -1 as CodesUsed does, so CodeRanges can take the result as it is.
std::vector<int> CodesNotUsed(const CheckSummary& summary) {
  std::vector<int> unused;
  for (int n = 1; n <= RefinementCodeCount; ++n) {
    if (std::find(summary.CodesUsed.begin(), summary.CodesUsed.end(), -n) == summary.CodesUsed.end()) {
      unused.push_back(-n);
    }
  }
  return unused;
}

}  // namespace

std::string CheckText(CheckSummary summary) {
  SortByLine(summary.Warnings);
  std::string text = "Data file: " + common::Escaped(summary.Path) + "\n";
  text += std::to_string(TableCount) + " tables, " + std::to_string(summary.RowTotal) + " rows\n";
  for (int t = 1; t <= TableCount; ++t) {
    const int rows = summary.Rows[static_cast<std::size_t>(t)];
    text += "table " + std::to_string(t) + ": " + std::to_string(rows) + (rows == 1 ? " row\n" : " rows\n");
  }
  text += "Refinement codes used: " + std::to_string(summary.CodesUsed.size()) + " of " +
          std::to_string(RefinementCodeCount) + ": " + CodeRanges(summary.CodesUsed) + "\n";
  text += "Refinement codes not used: " + CodeRanges(CodesNotUsed(summary)) + "\n";
  text += "Rows no roll can reach:";
  if (summary.Unreachable.empty()) text += " none";
  for (std::size_t i = 0; i < summary.Unreachable.size(); ++i) {
    text += (i == 0 ? " " : ", ") + RowName(summary.Unreachable[i].Table, summary.Unreachable[i].Row);
  }
  text += "\n";
  // Without warnings the text ends here. Otherwise a blank line and the count come first, then one
  // "file:line: message" line for each, with the file named as it was given and not by its
  // absolute path.
  if (summary.Warnings.empty()) return text + "Warnings: none\n";
  text += "\nWarnings: " + std::to_string(summary.Warnings.size()) + "\n";
  for (const CheckWarning& warning : summary.Warnings) {
    text += common::Escaped(summary.File) + ":" + std::to_string(warning.Line) + ": " + warning.Message + "\n";
  }
  return text;
}

namespace {

void WriteWarnings(common::JsonWriter& json, const std::vector<CheckWarning>& warnings) {
  json.Key("warnings").BeginArray();
  for (const CheckWarning& warning : warnings) {
    json.BeginObject().Key("line").Number(warning.Line).Key("message").String(warning.Message).EndObject();
  }
  json.EndArray();
}

}  // namespace

std::string CheckJson(CheckSummary summary) {
  SortByLine(summary.Warnings);
  common::JsonWriter json;
  // Paths, and the messages that show them, are the system's bytes, not the data file's text.
  json.BeginObject().Key("file").SystemString(summary.File).Key("path").SystemString(summary.Path).Key("ok").Bool(true);
  json.Key("table_count").Number(TableCount).Key("row_count").Number(summary.RowTotal);
  json.Key("tables").BeginArray();
  for (int t = 1; t <= TableCount; ++t) {
    json.BeginObject().Key("table").Number(t).Key("rows").Number(summary.Rows[static_cast<std::size_t>(t)]);
    // The line of the table's first row. It comes from the global tables and not from the summary,
    // so the tables that were summarised must still be loaded.
    json.Key("line").Number(ItemTables[t][1].Line).EndObject();
  }
  json.EndArray();
  json.Key("codes_used").BeginArray();
  for (const int code : summary.CodesUsed) json.Number(code);
  json.EndArray().Key("codes_used_text").String(CodeRanges(summary.CodesUsed));
  json.Key("codes_not_used").BeginArray();
  for (const int code : CodesNotUsed(summary)) json.Number(code);
  json.EndArray();
  json.Key("unreachable_rows").BeginArray();
  for (const UnreachableRow& row : summary.Unreachable) {
    json.BeginObject().Key("table").Number(row.Table).Key("row").Number(row.Row).Key("line").Number(row.Line);
    json.Key("threshold").Number(row.Threshold).EndObject();
  }
  json.EndArray();
  // Empty here, but written so that a reader finds "ok", "errors" and "warnings" in this document
  // and in CheckErrorJson's alike.
  json.Key("errors").BeginArray().EndArray();
  WriteWarnings(json, summary.Warnings);
  json.EndObject();
  return json.Text();
}

std::string CheckErrorJson(const common::ProgramEnd& end) {
  common::JsonWriter json;
  json.BeginObject().Key("file").SystemString(DataFileName).Key("path").SystemString(AbsolutePath(DataFileName));
  json.Key("ok").Bool(false).Key("errors").BeginArray().BeginObject();
  json.Key("status").Number(end.Status).Key("location").SystemString(end.Location).Key("line");
  // The "line" key is already written and needs a value: a location that gives no positive line
  // number becomes null. The hint below is different, as its key is left out when there is no
  // text.
  if (const int line = LineOfLocation(end.Location); line > 0) {
    json.Number(line);
  } else {
    json.Null();
  }
  json.Key("message").SystemString(end.Message).Key("detail").SystemString(end.Detail);
  if (!end.Hint.empty()) json.Key("hint").SystemString(end.Hint);
  json.EndObject().EndArray();
  WriteWarnings(json, {});
  json.EndObject();
  return json.Text();
}

std::string DescribeItemTables() { return CheckText(SummariseItemTables()); }

}  // namespace quorvane::tables
