#include "tables/item_tables.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/writing.hpp"
#include "tables/data_file.hpp"

namespace quorvane::tables {

std::array<std::array<ItemRow, MaxRows + 1>, TableCount + 1> ItemTables;
std::string DataFileName;

namespace {

std::string ReadWholeFile(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) common::RaiseRuntimeError(common::SystemErrorNumber(), name);
  std::string contents;
  char buffer[1 << 15];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = common::SystemErrorNumber();
      ::close(fd);
      common::RaiseRuntimeError(error, name);
    }
    if (got == 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return contents;
}

}  // namespace

FileChars::FileChars(std::string name, std::string contents) : name_(std::move(name)), contents_(std::move(contents)) {
  if (const auto end = contents_.find(static_cast<char>(common::CtrlZ)); end != std::string::npos)
    contents_.resize(end);
}

int FileChars::Peek() {
  return position_ < contents_.size() ? static_cast<unsigned char>(contents_[position_]) : common::EndOfInput;
}

int FileChars::Get() {
  const int c = Peek();
  if (c == common::EndOfInput) return c;
  ++position_;
  if (c == '\r') {
    ++line_;
    if (Peek() == '\n') ++position_;
  }
  return c;
}

void FileChars::SkipLine() {
  for (int c = Get(); c != common::EndOfInput && c != '\r'; c = Get()) {
  }
}

std::string FileChars::Location() const { return name_ + ":" + std::to_string(line_); }

void ResetItemTables() {
  for (auto& table : ItemTables) table.fill(ItemRow{});
}

void LoadItemTablesFrom(common::CharSource& source) {
  ResetItemTables();
  for (int t = 1; t <= TableCount; ++t) {
    for (int r = 1;; ++r) {
      // A table must close within its rows; a file that ends early never closes it.
      if (r > MaxRows) common::RaiseRuntimeError(common::InvalidNumberError, source.Location());
      ItemRow& row = ItemTables[t][r];
      std::string location;
      const std::int32_t threshold = common::ReadWholeNumber(source, &location);
      if (threshold < INT16_MIN || threshold > INT16_MAX)
        common::RaiseRuntimeError(common::InvalidNumberError, location);
      row.Threshold = static_cast<std::int16_t>(threshold);
      row.Name = common::ReadLineText(source, MaxNameLength);
      row.Value = common::ReadRealNumber(source, &location);
      if (!(row.Value < 32767.5 && row.Value > -32768.5))
        common::RaiseRuntimeError(common::InvalidNumberError, location);
      if (row.Threshold == LastRowThreshold) break;
    }
  }
}

void LoadItemTables() {
  // The default is looked for; a name the command line gives is read as it is.
  if (DataFileName.empty()) DataFileName = LocateDataFile(DataSearchOfEnvironment());
  FileChars source(DataFileName, ReadWholeFile(DataFileName));
  LoadItemTablesFrom(source);
}

int RefinementCodeOf(const ItemRow& row) {
  const double rounded = common::RoundHalfAway(row.Value);
  if (!common::FitsWhole32(rounded, common::WholeRange::Full)) return 0;
  const auto code = static_cast<std::int16_t>(static_cast<std::int32_t>(rounded));  // its low 16 bits
  return code >= -RefinementCodeCount && code <= -1 ? code : 0;
}

int RowCount(int table) {
  int r = 1;
  while (r < MaxRows && ItemTables[table][r].Threshold != LastRowThreshold) ++r;
  return r;
}

}  // namespace quorvane::tables
