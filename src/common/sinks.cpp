#include "common/sinks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/runtime_error.hpp"
#include "common/signals.hpp"

namespace quorvane::common {

bool WriteAll(int fd, std::string_view text, void (*onInterrupt)()) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno != EINTR) return false;
      if (onInterrupt != nullptr) onInterrupt();
      continue;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void WriteStandardOutput(std::string_view text) {
  if (!WriteAll(STDOUT_FILENO, text)) RaiseRuntimeError(SystemErrorNumber(), "standard output");
}

PrinterSink::PrinterSink(std::string path) : path_(std::move(path)) {
  // A printer that is a FIFO blocks here until its reader comes; a signal in the
  // meantime (a resize, a stop) retries the open, an ending signal ends the program.
  while ((fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)) < 0 && errno == EINTR) {
    EndIfSignalled();
  }
  if (fd_ < 0) RaiseRuntimeError(SystemErrorNumber(), path_);
}

PrinterSink::~PrinterSink() {
  if (fd_ >= 0) ::close(fd_);
}

void PrinterSink::Write(std::string_view text) {
  // A printer that does not take the text (a FIFO nobody reads) must not hold off Ctrl-C.
  if (!WriteAll(fd_, text, EndIfSignalled)) RaiseRuntimeError(SystemErrorNumber(), path_);
}

void PrinterSink::WriteLineEnd() { Write("\r\n"); }

BufferedSink::BufferedSink(int fd, std::string name)
    : fd_(fd), name_(std::move(name)), data_(std::make_unique_for_overwrite<char[]>(Capacity)) {
  buffered_ = this;
}

BufferedSink::~BufferedSink() {
  // Whatever is left goes out even when the program ends by an error or a
  // signal; a failure, or another signal while the reader takes nothing, gives it up.
  std::string_view rest(data_.get(), size_);
  while (!rest.empty()) {
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

void BufferedSink::Send(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written >= 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno != EINTR) RaiseRuntimeError(SystemErrorNumber(), name_);
    EndIfSignalled();
  }
}

void BufferedSink::Write(std::string_view text) {
  if (text.size() > Capacity) {
    Flush();
    Send(text);
    return;
  }
  char* room = Room(text.size());
  text.copy(room, text.size());
  size_ += text.size();
}

void BufferedSink::WriteLineEnd() {
  *Room(1) = LineEnd;
  ++size_;
}

void BufferedSink::Flush() {
  if (size_ == 0) return;
  const std::size_t size = size_;
  size_ = 0;  // what a failure or an ending signal leaves unwritten is given up, not written twice
  Send({data_.get(), size});
}

}  // namespace quorvane::common
