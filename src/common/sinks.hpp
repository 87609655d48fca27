#pragma once
// Text output streams that the report writes through (`OutFile`).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quorvane::common {

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void WriteLineEnd() = 0;
  // The text and a line end.
  virtual void WriteLine(std::string_view text) {
    Write(text);
    WriteLineEnd();
  }
  virtual void Flush() {}
};

// The printer: a file opened for appending, so that no earlier report is ever
// overwritten; every write reaches it at once, lines end with "\r\n".
class PrinterSink final : public TextSink {
 public:
  explicit PrinterSink(std::string path);  // run-time error at path if it cannot be opened
  ~PrinterSink() override;
  PrinterSink(const PrinterSink&) = delete;
  PrinterSink& operator=(const PrinterSink&) = delete;
  void Write(std::string_view text) override;
  void WriteLineEnd() override;

 private:
  std::string path_;
  int fd_ = -1;
};

// A buffered stream on a file descriptor (standard output of a batch report),
// "\n" line ends; a failed write is a run-time error at its name. A write that
// an ending signal interrupts (its reader takes nothing) ends the program; when
// the program ends otherwise, what is left in the buffer is written on the way
// out, so a run that a signal ends between items keeps every whole line.
//
// On a regular file or a pipe, once the first buffer is full, a writer thread
// takes full buffers while the next one is filled, so that making the report and
// the kernel's copy of it overlap. The bytes and their order stay as they are; a
// failed write is raised at the next hand-over or Flush, and nothing is written
// after it; the writer holds off every signal, and an ending signal wakes the
// program wherever it waits for the writer. Flush returns once all is written.
class BufferedSink final : public TextSink {
 public:
  // The most that Room may be asked for at once.
  static constexpr std::size_t Capacity = std::size_t{1} << 16;
  // A regular file is written in pieces of this size at offsets that are
  // multiples of it: the kernel copies whole aligned pieces into page-cache
  // folios of their size, a third faster than the same bytes cut at line ends.
  static constexpr std::size_t FilePiece = std::size_t{1} << 18;
  static constexpr char LineEnd = '\n';

  BufferedSink(int fd, std::string name);
  ~BufferedSink() override;
  BufferedSink(const BufferedSink&) = delete;
  BufferedSink& operator=(const BufferedSink&) = delete;
  void Write(std::string_view text) override;
  void WriteLineEnd() override;
  void WriteLine(std::string_view text) override;
  void Flush() override;

  // Writing in place: Room(n) gives space for n characters (n at most
  // Capacity) at the end of the buffer; Advance(k) keeps the first k written.
  char* Room(std::size_t n) {
    if (size_ + n > limit_) [[unlikely]]
      MakeRoom();
    return data_ + size_;
  }
  void Advance(std::size_t written) { size_ += written; }

 private:
  struct Writer;  // the writer thread and what it shares with this one
  enum class Kind { Direct, File, Pipe };

  void MakeRoom();
  // The first `count` characters out, written here or handed to the writer
  // thread; the rest start the next buffer.
  void HandOver(std::size_t count);
  void StartWriter();
  void Send(std::string_view text);
  // Waits for the writer thread until ready(); raises the error of a write that
  // failed, and ends the program at an ending signal.
  template <typename Ready>
  void WaitUntil(Ready ready);

  int fd_;
  std::string name_;
  Kind kind_ = Kind::Direct;       // which descriptors a writer thread takes: File and Pipe
  bool pieces_ = false;            // a regular file, written in aligned pieces
  std::unique_ptr<char[]> first_;  // the buffer until a writer thread takes it
  char* data_;
  std::size_t size_ = 0;
  // Room past this goes through MakeRoom: the end of the buffer, or for a file
  // the next multiple of FilePiece (a line may run on past it, into the buffer's
  // Capacity of slack, and the piece is cut there).
  std::size_t limit_ = Capacity;
  std::size_t offset_ = 0;  // where the buffer starts in a file
  std::unique_ptr<Writer> writer_;
};

// Collects everything in a string, "\n" line ends: a report held in memory.
class StringSink final : public TextSink {
 public:
  void Write(std::string_view text) override { Text += text; }
  void WriteLineEnd() override { Text += '\n'; }
  std::string Text;
};

// Discards everything; for benchmarks and tests.
class NullSink final : public TextSink {
 public:
  void Write(std::string_view) override {}
  void WriteLineEnd() override {}
};

// Writes all of text to fd, retrying short writes and interrupts (calling
// onInterrupt, if given, before each retry); false on failure.
bool WriteAll(int fd, std::string_view text, void (*onInterrupt)() = nullptr);

// All of text to standard output; a run-time error at "standard output" if it fails.
void WriteStandardOutput(std::string_view text);

}  // namespace quorvane::common
