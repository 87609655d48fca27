// Any bytes as a data file: the loader either fills the tables or ends with
// error 106 and a detail line for the table author; it never crashes, hangs or
// stores past a table's rows. Read whole or a few bytes at a time, as a slow
// pipe hands them out, it gives the same result.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/runtime_error.hpp"
#include "tables/item_tables.hpp"

namespace {

using namespace quorvane;

// The status, message and detail of a load, with every row when it loaded.
std::string Load(const std::string& bytes, std::size_t piece) {
  tables::FileChars source("fuzz.dat", bytes, piece);
  try {
    tables::LoadItemTablesFrom(source);
  } catch (const common::ProgramEnd& stop) {
    if (stop.Status != 106) __builtin_trap();  // from memory only a malformed file can fail
    // The detail is one line of plain text that starts where the reader stood.
    if (stop.Detail.rfind("fuzz.dat:", 0) != 0) __builtin_trap();
    for (const char c : stop.Detail) {
      if (c < 32 || c > 126) __builtin_trap();
    }
    return stop.Message + "\n" + stop.Detail;
  }
  std::string rows;
  for (int t = 1; t <= tables::TableCount; ++t) {
    if (tables::ItemTables[t][tables::RowCount(t)].Threshold != tables::LastRowThreshold) __builtin_trap();
    for (int r = 1; r <= tables::RowCount(t); ++r) {
      const auto& row = tables::ItemTables[t][r];
      if (row.Name.size() > tables::MaxNameLength) __builtin_trap();
      rows += std::to_string(row.Threshold) + "|" + row.Name + "|" + std::to_string(row.Value) + "\n";
    }
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string whole = Load(bytes, tables::FileChars::BufferSize);
  // A read size from the input's length, so that the shipped file stays a valid seed.
  const std::size_t piece = 1 + size % 7;
  if (Load(bytes, piece) != whole) __builtin_trap();
  return 0;
}
