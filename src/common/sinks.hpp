#pragma once
// Text output streams that the report writes through (`OutFile`).

#include <string>
#include <string_view>

namespace quorvane::common {

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view text) = 0;
  virtual void WriteLineEnd() = 0;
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
// "\n" line ends; a failed write is a run-time error at its name.
class BufferedSink final : public TextSink {
 public:
  BufferedSink(int fd, std::string name);
  ~BufferedSink() override;
  BufferedSink(const BufferedSink&) = delete;
  BufferedSink& operator=(const BufferedSink&) = delete;
  void Write(std::string_view text) override;
  void WriteLineEnd() override;
  void Flush() override;

 private:
  int fd_;
  std::string name_;
  std::string buffer_;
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
