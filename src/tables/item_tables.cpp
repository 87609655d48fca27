#include "tables/item_tables.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "common/quoting.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/signals.hpp"
#include "common/writing.hpp"
#include "tables/data_file.hpp"

namespace quorvane::tables {

std::array<std::array<ItemRow, MaxRows + 1>, TableCount + 1> ItemTables;
std::string DataFileName;
std::uint32_t TablesEdition = 0;

void NoteTablesChanged() { ++TablesEdition; }

namespace {

constexpr std::string_view BoundText =
    "table 21 has not ended within the first 16 MiB of the file, the most that is read of a data file";

// Error 106 at where, with the detail for the table author: where, then what is wrong.
[[noreturn]] void RefuseAt(const std::string& where, std::string_view what) {
  common::RaiseRuntimeError(common::InvalidNumberError, where, common::Escaped(where) + ": " + std::string(what));
}

}  // namespace

FileChars::FileChars(std::string name, int fd) : name_(std::move(name)), fd_(fd), buffer_(BufferSize) {}

FileChars::FileChars(std::string name, std::string bytes, std::size_t piece)
    : name_(std::move(name)), bytes_(std::move(bytes)), piece_(piece == 0 ? 1 : piece), buffer_(BufferSize) {}

bool FileChars::Refill() {
  if (atEnd_) return false;
  if (bytesRead_ >= MaxDataFileBytes) return PastTheBound();
  return ReadSome(std::min(BufferSize, MaxDataFileBytes - bytesRead_)) != 0;
}

bool FileChars::PastTheBound() {
  // One byte past the bound is looked at, to learn whether the file ends there
  // or a token ends there (a blank or a line end follows it): a table 21 whose
  // last value ends at the bound loads. Whatever needs more is refused.
  if (bytesRead_ > MaxDataFileBytes || ReadSome(1) == 0) {
    if (atEnd_) return false;
    RefuseAt(Location(), BoundText);
  }
  const int next = static_cast<unsigned char>(buffer_[0]);
  if (next > ' ' && next != common::CtrlZ) RefuseAt(Location(), BoundText);
  return true;
}

std::size_t FileChars::ReadSome(std::size_t wanted) {
  std::size_t got = 0;
  if (fd_ >= 0) {
    for (;;) {
      const ssize_t count = ::read(fd_, buffer_.data(), wanted);
      if (count >= 0) {
        got = static_cast<std::size_t>(count);
        break;
      }
      if (errno != EINTR) common::RaiseRuntimeError(common::SystemErrorNumber(), name_);
      common::EndIfSignalled();
    }
  } else {
    got = std::min({wanted, piece_, bytes_.size() - bytesTaken_});
    std::memcpy(buffer_.data(), bytes_.data() + bytesTaken_, got);
    bytesTaken_ += got;
  }
  if (got == 0) {
    atEnd_ = true;
    return 0;
  }
  start_ = 0;
  end_ = got;
  bytesRead_ += got;
  return got;
}

int FileChars::Peek() {
  for (;;) {
    if (start_ == end_ && !Refill()) return common::EndOfInput;
    const int c = static_cast<unsigned char>(buffer_[start_]);
    if (c == common::CtrlZ) return common::EndOfInput;  // stays there: nothing after it is read
    if (afterReturn_) {
      afterReturn_ = false;
      if (c == '\n') {
        ++start_;
        continue;
      }
    }
    return c;
  }
}

int FileChars::Get() {
  const int c = Peek();
  if (c == common::EndOfInput) return c;
  ++start_;
  if (c == '\r') {
    ++line_;
    sawReturn_ = true;
    afterReturn_ = true;  // taken when the next character is needed, not before
  } else if (c == '\n') {
    sawLoneFeed_ = true;
  }
  return c;
}

void FileChars::SkipLine() {
  for (;;) {
    // Past the bound the rest of a line is not read: what follows needs nothing of it.
    if (start_ == end_ && bytesRead_ > MaxDataFileBytes) return;
    const int c = Get();
    if (c == common::EndOfInput || c == '\r') return;
  }
}

std::string FileChars::Location() const { return name_ + ":" + std::to_string(line_); }

int LineOfLocation(std::string_view location) {
  const std::size_t colon = location.rfind(':');
  if (colon == std::string_view::npos) return 0;
  int line = 0;
  const auto result = std::from_chars(location.data() + colon + 1, location.data() + location.size(), line);
  return result.ec == std::errc{} && result.ptr == location.data() + location.size() && line > 0 ? line : 0;
}

bool FileChars::LineFeedsWithoutReturns() const { return sawLoneFeed_ && !sawReturn_; }

void ResetItemTables() {
  for (auto& table : ItemTables) table.fill(ItemRow{});
  NoteTablesChanged();
}

namespace {

void ReadTables(common::CharSource& source) {
  common::NumberToken token;
  bool atEnd = false;  // an empty token: the input has ended
  for (int t = 1; t <= TableCount; ++t) {
    int tableLine = 0;        // where its first row begins
    bool tableBegun = false;  // its first row was read before the input ended
    for (int r = 1;; ++r) {
      // A table must close within its rows; a file that ends early never closes it.
      if (r > MaxRows) {
        const std::string table = "table " + std::to_string(t);
        std::string detail;
        if (!atEnd) {
          detail = table + ", begun at line " + std::to_string(tableLine) +
                   ", has no row with the threshold 101 in its " + std::to_string(MaxRows) +
                   " rows, the most a table has";
        } else if (!tableBegun) {
          detail = t == 1 ? "the file ends before table 1 begins"
                          : "the file ends after table " + std::to_string(t - 1) + " of " + std::to_string(TableCount);
        } else {
          detail = "the file ends in " + table + ", begun at line " + std::to_string(tableLine) +
                   ", before its row with the threshold 101";
        }
        RefuseAt(source.Location(), detail);
      }
      ItemRow& row = ItemTables[t][r];
      const std::int32_t threshold =
          common::ReadWholeNumber(source, token, "a threshold must be a whole number such as 31, -5 or $1F");
      if (token.Text.empty()) atEnd = true;
      if (r == 1) {
        tableLine = LineOfLocation(token.Location);
        tableBegun = !atEnd;
      }
      if (threshold < INT16_MIN || threshold > INT16_MAX) {
        RefuseAt(token.Location,
                 "a threshold must be a whole number from -32768 to 32767; found " + common::QuotedText(token.Text));
      }
      row.Threshold = static_cast<std::int16_t>(threshold);
      row.Line = LineOfLocation(token.Location);
      row.Name = common::ReadLineText(source, MaxNameLength, &row.NameLength);
      row.Value = common::ReadRealNumber(source, token, "a value must be a number such as 4.0 or -7");
      if (token.Text.empty()) atEnd = true;
      row.ValueLine = LineOfLocation(token.Location);
      if (!(row.Value < 32767.5 && row.Value > -32768.5)) {
        RefuseAt(token.Location, "a value must lie between -32768 and 32767; found " + common::QuotedText(token.Text));
      }
      if (row.Threshold == LastRowThreshold) break;
    }
  }
  NoteTablesChanged();
}

// Closes a file descriptor on every way out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() { ::close(fd); }
};

}  // namespace

void LoadItemTablesFrom(common::CharSource& source) {
  ResetItemTables();
  try {
    ReadTables(source);
  } catch (common::ProgramEnd& end) {
    // A file with Unix line ends is one long line to this format: that is the fault to name.
    const auto* file = dynamic_cast<const FileChars*>(&source);
    if (end.Status == common::InvalidNumberError && file != nullptr && file->LineFeedsWithoutReturns()) {
      end.Detail = common::Escaped(source.Location()) +
                   ": lines must end with CR LF, and this file's lines end with a line feed alone; convert it "
                   "with unix2dos or sed 's/$/\\r/'";
    }
    throw;
  }
}

void LoadItemTables() {
  common::EndIfSignalled();
  // The default is looked for; a name the command line gives is read as it is.
  if (DataFileName.empty()) DataFileName = LocateDataFile(DataSearchOfEnvironment());
  int fd = -1;
  // Opening a FIFO waits for its writer; a signal that does not end the program
  // (a resize, a stop and continue) only interrupts that wait.
  while ((fd = ::open(DataFileName.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
    if (errno != EINTR) common::RaiseRuntimeError(common::SystemErrorNumber(), DataFileName);
    common::EndIfSignalled();
  }
  const FileDescriptor closer{fd};
  FileChars source(DataFileName, fd);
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
