#pragma once
// The 21 item tables, read once from the data file.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/numbers.hpp"

namespace quorvane::tables {

inline constexpr int TableCount = 21;
inline constexpr int MaxRows = 50;
inline constexpr std::size_t MaxNameLength = 50;
inline constexpr std::int16_t LastRowThreshold = 101;
inline constexpr int RefinementCodeCount = 63;  // codes -1 to -63

// Counts the changes of ItemTables: every load and reset moves it on, every
// assignment of a whole row, and NoteTablesChanged, which code that changes a
// single field of a row in place calls afterwards. What is made from the rows
// and kept (the draw's and the item's lookups) is made again when it has moved.
extern std::uint32_t TablesEdition;
void NoteTablesChanged();

// Notes every assignment of a whole row (ItemTables[t][r] = {...}) as a change
// of the tables; it takes no room.
struct RowAssignmentNote {
  RowAssignmentNote() = default;
  RowAssignmentNote(const RowAssignmentNote&) = default;
  RowAssignmentNote& operator=(const RowAssignmentNote&) {
    NoteTablesChanged();
    return *this;
  }
};

struct ItemRow {
  std::int16_t Threshold = 0;
  std::string Name;
  double Value = 0;  // base value in hundreds of gold pieces, or a refinement code
  // Where the row stands in the data file and how long its name line was, for
  // the data check: the lines of its threshold and of its value (0 when not
  // read from a file), the name line's length before the cut at MaxNameLength.
  int Line = 0;
  int ValueLine = 0;
  std::size_t NameLength = 0;
  [[no_unique_address]] RowAssignmentNote Assigned = {};
};

// ItemTables[t][r] for t 1 to 21 and r 1 to 50; rows after a table's last are empty.
extern std::array<std::array<ItemRow, MaxRows + 1>, TableCount + 1> ItemTables;

// The data file's name as the command line gives it; empty for the default, which
// loading replaces with where it found quorvane.dat (data_file.hpp).
extern std::string DataFileName;

// The most of a data file that is read: a file that has not finished table 21
// within it is refused (error 106), so that no input, however long, is read for
// ever. One byte past it is looked at, to learn whether the file or its last
// token ends at the bound.
inline constexpr std::size_t MaxDataFileBytes = std::size_t{16} << 20;

// Fills ItemTables from DataFileName, read as a stream up to the last row of
// table 21; ends with a run-time error on any failure. An error 106 carries a
// detail line for the table author.
void LoadItemTables();

// The same from any character source (tests, fuzzing).
void LoadItemTablesFrom(common::CharSource& source);

// The refinement code (-1 to -63) that the row's value rounds to, halves away from
// zero, in its low 16 bits; 0 when the value is the row's base value. A value
// beyond 32 bits is no code (the caller reports it).
int RefinementCodeOf(const ItemRow& row);

// Every row empty again (tests).
void ResetItemTables();

// The number of rows of table t, its last row included.
int RowCount(int table);

// The line of a "name:line" location, as FileChars gives them; 0 when it has none.
int LineOfLocation(std::string_view location);

// The data file as a character source: a line ends with a carriage return and a
// line feed directly after it; Ctrl-Z ends the file; locations are "name:line".
// The file is read through a fixed buffer as the reader needs it, never ahead
// of a line end (so a pipe may stay open after the last line), and at most
// MaxDataFileBytes of it.
class FileChars final : public common::CharSource {
 public:
  static constexpr std::size_t BufferSize = 1 << 15;

  // Reads the open file descriptor fd (the caller closes it); a failed read is a
  // run-time error at name, an interrupted one is retried unless an ending signal
  // has arrived.
  FileChars(std::string name, int fd);
  // The same over bytes at hand, handed out at most `piece` bytes a read, as
  // reads of a file would give them (tests, fuzzing).
  FileChars(std::string name, std::string bytes, std::size_t piece = BufferSize);

  int Peek() override;
  int Get() override;
  void SkipLine() override;
  std::string Location() const override;

  // Whether the characters taken so far hold line feeds but no carriage return:
  // lines ended the Unix way, which this format does not count as line ends.
  bool LineFeedsWithoutReturns() const;

 private:
  bool Refill();                             // false at the end of the file
  bool PastTheBound();                       // Refill at the bound: one byte more at most
  std::size_t ReadSome(std::size_t wanted);  // into the buffer; 0 at the end of the file

  std::string name_;
  int fd_ = -1;
  std::string bytes_;  // when reading bytes at hand
  std::size_t bytesTaken_ = 0;
  std::size_t piece_ = BufferSize;
  std::vector<char> buffer_;
  std::size_t start_ = 0;  // buffer_[start_, end_) is read but not taken
  std::size_t end_ = 0;
  std::size_t bytesRead_ = 0;
  bool atEnd_ = false;
  bool afterReturn_ = false;  // a line feed next belongs to the line end just taken
  bool sawReturn_ = false;
  bool sawLoneFeed_ = false;
  int line_ = 1;
};

}  // namespace quorvane::tables
