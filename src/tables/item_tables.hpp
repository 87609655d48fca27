#pragma once
// The 21 item tables, read once from the data file.

#include <array>
#include <cstdint>
#include <string>

#include "common/numbers.hpp"

namespace quorvane::tables {

inline constexpr int TableCount = 21;
inline constexpr int MaxRows = 50;
inline constexpr std::size_t MaxNameLength = 50;
inline constexpr std::int16_t LastRowThreshold = 101;
inline constexpr int RefinementCodeCount = 63;  // codes -1 to -63

struct ItemRow {
  std::int16_t Threshold = 0;
  std::string Name;
  double Value = 0;  // base value in hundreds of gold pieces, or a refinement code
};

// ItemTables[t][r] for t 1 to 21 and r 1 to 50; rows after a table's last are empty.
extern std::array<std::array<ItemRow, MaxRows + 1>, TableCount + 1> ItemTables;

// The data file's name as the command line gives it; empty for the default, which
// loading replaces with where it found quorvane.dat (data_file.hpp).
extern std::string DataFileName;

// Fills ItemTables from DataFileName; ends with a run-time error on any failure.
void LoadItemTables();

// The same from characters already at hand (tests, fuzzing).
void LoadItemTablesFrom(common::CharSource& source);

// The refinement code (-1 to -63) that the row's value rounds to, halves away from
// zero, in its low 16 bits; 0 when the value is the row's base value. A value
// beyond 32 bits is no code (the caller reports it).
int RefinementCodeOf(const ItemRow& row);

// Every row empty again (tests).
void ResetItemTables();

// The number of rows of table t, its last row included.
int RowCount(int table);

// The data file as a character source: a line ends with a carriage return and a
// line feed directly after it; Ctrl-Z ends the file; locations are "name:line".
class FileChars final : public common::CharSource {
 public:
  FileChars(std::string name, std::string contents);
  int Peek() override;
  int Get() override;
  void SkipLine() override;
  std::string Location() const override;

 private:
  std::string name_;
  std::string contents_;
  std::size_t position_ = 0;
  int line_ = 1;
};

}  // namespace quorvane::tables
