// Any bytes as a data file: the loader either fills the tables or ends with a
// run-time error; it never crashes, hangs or stores past a table's rows.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/runtime_error.hpp"
#include "tables/item_tables.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane;
  tables::FileChars source("fuzz.dat", std::string(reinterpret_cast<const char*>(data), size));
  try {
    tables::LoadItemTablesFrom(source);
    for (int t = 1; t <= tables::TableCount; ++t) {
      if (tables::ItemTables[t][tables::RowCount(t)].Threshold != tables::LastRowThreshold) __builtin_trap();
    }
  } catch (const common::ProgramEnd& stop) {
    if (stop.Status != 106) __builtin_trap();  // from memory only a malformed number can fail
  }
  return 0;
}
