#pragma once
// Text output streams that the report writes through (`OutFile`).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quorvane::common {

class BufferedSink;

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void WriteLineEnd() = 0;
  virtual void Flush() {}
  // The buffered stream that this sink is, so that a report can write into its
  // buffer in place; null for every other sink.
  BufferedSink* Buffered() const { return buffered_; }
  // True for a sink that throws everything away, so that nothing need be made for it.
  bool Discards() const { return discards_; }

 protected:
  BufferedSink* buffered_ = nullptr;
  bool discards_ = false;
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
class BufferedSink final : public TextSink {
 public:
  static constexpr std::size_t Capacity = std::size_t{1} << 16;
  static constexpr char LineEnd = '\n';

  BufferedSink(int fd, std::string name);
  ~BufferedSink() override;
  BufferedSink(const BufferedSink&) = delete;
  BufferedSink& operator=(const BufferedSink&) = delete;
  void Write(std::string_view text) override;
  void WriteLineEnd() override;
  void Flush() override;

  // Writing in place: Room(n) gives space for n characters (n at most
  // Capacity) at the end of the buffer; Advance(k) keeps the first k written.
  char* Room(std::size_t n) {
    if (Capacity - size_ < n) [[unlikely]]
      Flush();
    return data_.get() + size_;
  }
  void Advance(std::size_t written) { size_ += written; }

 private:
  void Send(std::string_view text);

  int fd_;
  std::string name_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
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
  NullSink() { discards_ = true; }
  void Write(std::string_view) override {}
  void WriteLineEnd() override {}
};

// Writes all of text to fd, retrying short writes and interrupts (calling
// onInterrupt, if given, before each retry); false on failure.
bool WriteAll(int fd, std::string_view text, void (*onInterrupt)() = nullptr);

// All of text to standard output; a run-time error at "standard output" if it fails.
void WriteStandardOutput(std::string_view text);

}  // namespace quorvane::common
