#include "common/sinks.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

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

namespace {

// Tells the thread that waits on the event descriptor.
void Poke(int event) {
  const std::uint64_t one = 1;
  while (::write(event, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

// Waits until the event descriptor is poked or a signal that the handlers note
// comes; true for a signal. With signalsPending, one that has come already
// counts too, so that none is missed between looking and waiting.
bool WaitForPoke(int event, bool signalsPending) {
  sigset_t noted, held;
  sigemptyset(&noted);
  AddNotedSignals(noted);
  pthread_sigmask(SIG_BLOCK, &noted, &held);
  bool signalled = signalsPending && PendingEndSignal != 0;
  if (!signalled) {
    sigset_t open = held;
    for (int signal = 1; signal < NSIG; ++signal) {
      if (sigismember(&noted, signal) == 1) sigdelset(&open, signal);
    }
    pollfd wait{event, POLLIN, 0};
    signalled = ::ppoll(&wait, 1, nullptr, &open) < 0 && errno == EINTR;
  }
  pthread_sigmask(SIG_SETMASK, &held, nullptr);
  std::uint64_t pokes;
  while (::read(event, &pokes, sizeof pokes) < 0 && errno == EINTR) {
  }
  return signalled;
}

bool EndingSignalPending() { return PendingEndSignal != 0 && PendingEndSignal != SIGTSTP; }

}  // namespace

// The writer thread and its hand-over: buffers go round in order; the main
// thread fills one while the writer writes the others.
struct BufferedSink::Writer {
  static constexpr std::uint32_t Count = 2;  // a power of two, so that the counts may wrap
  Writer(int fd, bool pipe)
      : Fd(fd),
        Pipe(pipe),
        Wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
        Stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Writer() {
    if (Thread.joinable()) Thread.join();
    if (Wake >= 0) ::close(Wake);
    if (Stop >= 0) ::close(Stop);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Run() {
    std::unique_lock lock(Lock);
    for (;;) {
      Work.wait(lock, [&] { return Handed != Written || NoMore || GiveUp; });
      if (GiveUp || Handed == Written) break;
      const std::uint32_t at = Written % Count;
      const std::string_view text(Buffers[at].get(), Sizes[at]);
      lock.unlock();
      const int failure = Pipe ? WriteToPipe(text) : (WriteAll(Fd, text) ? 0 : SystemErrorNumber());
      lock.lock();
      if (failure != 0) {
        if (failure > 0) Error = failure;  // and nothing more is written
        break;
      }
      ++Written;
      if (MainWaits) {
        MainWaits = false;
        Poke(Wake);
      }
    }
    Done = true;
    Poke(Wake);
  }

  // 0 when all of text is written, the error number of a failed write, or -1
  // when told to give up while the reader took nothing. A pipe's write never
  // waits inside the kernel, where nothing could end it: when the reader takes
  // nothing, the writer waits here, where the main thread can stop it.
  int WriteToPipe(std::string_view text) {
    bool started = false;
    while (!text.empty()) {
      ssize_t written;
      if (NoWait) {
        iovec piece{const_cast<char*>(text.data()), text.size()};
        written = ::pwritev2(Fd, &piece, 1, -1, RWF_NOWAIT);
        if (written < 0 && (errno == EOPNOTSUPP || errno == EINVAL)) {
          NoWait = false;  // an older kernel: a piece that fits, once there is room
          continue;
        }
      } else {
        pollfd room{Fd, POLLOUT, 0};
        written = ::poll(&room, 1, 0) == 1 ? ::write(Fd, text.data(), std::min<std::size_t>(text.size(), PIPE_BUF))
                                           : (errno = EAGAIN, -1);
      }
      if (written >= 0) {
        text.remove_prefix(static_cast<std::size_t>(written));
        started = started || written > 0;
        continue;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return SystemErrorNumber();
      if (!WaitForReader(started)) return -1;
    }
    return 0;
  }

  // False when told to give up.
  bool WaitForReader(bool started) {
    {
      const std::lock_guard lock(Lock);
      if (GiveUp) return false;
      Blocked = true;
      BlockedAtStart = !started;
    }
    pollfd wait[2] = {
        {Fd,   POLLOUT, 0},
        {Stop, POLLIN,  0}
    };
    while (::poll(wait, 2, -1) < 0 && errno == EINTR) {
    }
    const std::lock_guard lock(Lock);
    Blocked = false;
    return !GiveUp;
  }

  // At an ending signal: what a reader that takes nothing holds up is given up,
  // as a write that the signal interrupted before it wrote anything would be.
  void GiveUpIfStuck() {
    const std::lock_guard lock(Lock);
    if (Blocked && BlockedAtStart) TellToGiveUp();
  }
  void TellToGiveUp() {
    GiveUp = true;
    Poke(Stop);
    Work.notify_one();
  }

  const int Fd;
  const bool Pipe;
  bool NoWait = true;  // the writer's own
  std::array<std::unique_ptr<char[]>, Count> Buffers;
  std::array<std::size_t, Count> Sizes{};

  std::mutex Lock;  // over everything below
  std::condition_variable Work;
  std::uint32_t Handed = 0;     // buffers handed over
  std::uint32_t Written = 0;    // buffers written
  bool NoMore = false;          // no more buffers come: the writer ends once all are written
  bool Done = false;            // the writer has ended: all written, failed or given up
  int Error = 0;                // the error number of the write that failed
  bool MainWaits = false;       // the main thread waits for a buffer to be written
  bool Blocked = false;         // the writer waits for the pipe's reader ...
  bool BlockedAtStart = false;  // ... which has taken nothing of the buffer
  bool GiveUp = false;

  const int Wake;  // the writer tells the main thread
  const int Stop;  // the main thread tells the writer to give up
  std::thread Thread;
};

namespace {

constexpr std::size_t BufferSize(bool file) {
  return file ? BufferedSink::FilePiece + BufferedSink::Capacity : BufferedSink::Capacity;
}

}  // namespace

BufferedSink::BufferedSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  // Only where the kernel's copy is slow and a write ends: not a terminal, not
  // a device such as /dev/null, not a socket.
  struct stat status {};
  if (::fstat(fd_, &status) == 0) {
    if (S_ISREG(status.st_mode)) {
      kind_ = Kind::File;
      pieces_ = true;
      // Where the first write lands: the end of the file when appending.
      const int flags = ::fcntl(fd_, F_GETFL);
      const off_t at = flags >= 0 && (flags & O_APPEND) != 0 ? status.st_size : ::lseek(fd_, 0, SEEK_CUR);
      offset_ = at > 0 ? static_cast<std::size_t>(at) : 0;
      limit_ = FilePiece - offset_ % FilePiece;
    } else if (S_ISFIFO(status.st_mode)) {
      kind_ = Kind::Pipe;
    }
  }
  first_ = std::make_unique_for_overwrite<char[]>(BufferSize(pieces_));
  data_ = first_.get();
}

BufferedSink::~BufferedSink() {
  if (!writer_) {
    // Whatever is left goes out even when the program ends by an error or a
    // signal; a failure, or another signal while the reader takes nothing, gives it up.
    std::string_view rest(data_, size_);
    while (!rest.empty()) {
      const ssize_t written = ::write(fd_, rest.data(), rest.size());
      if (written <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return;
  }
  Writer& writer = *writer_;
  {
    const std::lock_guard lock(writer.Lock);
    // The buffer being filled is always free: the hand-over waits for that.
    if (!writer.Done && size_ > 0) {
      writer.Sizes[writer.Handed % Writer::Count] = size_;
      ++writer.Handed;
    }
    writer.NoMore = true;
  }
  writer.Work.notify_one();
  if (EndingSignalPending()) writer.GiveUpIfStuck();
  // A file takes it all; on a pipe, another signal while its reader takes nothing gives it up.
  for (;;) {
    {
      const std::lock_guard lock(writer.Lock);
      if (writer.Done) break;
      writer.MainWaits = true;
    }
    if (WaitForPoke(writer.Wake, false) && kind_ == Kind::Pipe) {
      const std::lock_guard lock(writer.Lock);
      writer.TellToGiveUp();
    }
  }
}

void BufferedSink::StartWriter() {
  auto writer = std::make_unique<Writer>(fd_, kind_ == Kind::Pipe);
  const Kind kind = kind_;
  kind_ = Kind::Direct;  // unless the thread starts: written here, as on any other descriptor
  if (writer->Wake < 0 || writer->Stop < 0) return;
  writer->Buffers[0] = std::move(first_);
  for (std::size_t at = 1; at < Writer::Count; ++at) {
    writer->Buffers[at] = std::make_unique_for_overwrite<char[]>(BufferSize(pieces_));
  }
  // The thread holds off every signal, so that each comes to the main thread.
  sigset_t all, held;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &held);
  try {
    writer->Thread = std::thread(&Writer::Run, writer.get());
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &held, nullptr);
  if (!writer->Thread.joinable()) {
    first_ = std::move(writer->Buffers[0]);
    return;
  }
  kind_ = kind;
  writer_ = std::move(writer);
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

void BufferedSink::MakeRoom() {
  if (kind_ != Kind::Direct && !writer_) StartWriter();  // a report larger than one buffer
  if (!pieces_) {
    HandOver(size_);  // the whole buffer, which ends at a line's end
    return;
  }
  // A file's piece is cut once it is full; until then a line runs on into the slack.
  while (size_ >= limit_) HandOver(limit_);
}

void BufferedSink::HandOver(std::size_t count) {
  const std::size_t rest = size_ - count;
  if (!writer_) {
    size_ = 0;  // what a failure or an ending signal leaves unwritten is given up, not written twice
    Send({data_, count});
    std::memmove(data_, data_ + count, rest);
  } else {
    Writer& writer = *writer_;
    {
      const std::lock_guard lock(writer.Lock);
      writer.Sizes[writer.Handed % Writer::Count] = count;
      ++writer.Handed;
    }
    writer.Work.notify_one();
    size_ = 0;
    WaitUntil([&] { return writer.Handed - writer.Written < Writer::Count; });
    // The writer reads only the first `count` characters of the buffer it took.
    char* const next = writer.Buffers[writer.Handed % Writer::Count].get();
    std::memcpy(next, data_ + count, rest);
    data_ = next;
  }
  size_ = rest;
  if (pieces_) {
    offset_ += count;
    limit_ = FilePiece - offset_ % FilePiece;
  }
}

template <typename Ready>
void BufferedSink::WaitUntil(Ready ready) {
  Writer& writer = *writer_;
  for (;;) {
    {
      const std::lock_guard lock(writer.Lock);
      if (writer.Error != 0) RaiseRuntimeError(writer.Error, name_);
      if (ready() || writer.Done) return;
      writer.MainWaits = true;
    }
    // A file's writer always comes back soon, and a signal is acted on between
    // items, where no piece is half handed over; a pipe's reader may take nothing.
    const bool pipe = kind_ == Kind::Pipe;
    if (WaitForPoke(writer.Wake, pipe) && pipe) {
      if (EndingSignalPending()) writer.GiveUpIfStuck();
      EndIfSignalled();
    }
  }
}

void BufferedSink::Write(std::string_view text) {
  if (text.size() <= Capacity) {
    char* room = Room(text.size());
    text.copy(room, text.size());
    size_ += text.size();
    return;
  }
  if (kind_ == Kind::Direct && !pieces_) {
    Flush();
    Send(text);
    return;
  }
  // Through the buffers, so that it goes out in its place.
  while (!text.empty()) {
    const std::size_t piece = std::min(text.size(), Capacity);
    text.copy(Room(piece), piece);
    size_ += piece;
    text.remove_prefix(piece);
  }
}

void BufferedSink::WriteLineEnd() {
  *Room(1) = LineEnd;
  ++size_;
}

void BufferedSink::WriteLine(std::string_view text) {
  if (text.size() >= Capacity) {
    Write(text);
    WriteLineEnd();
    return;
  }
  char* room = Room(text.size() + 1);
  text.copy(room, text.size());
  room[text.size()] = LineEnd;
  size_ += text.size() + 1;
}

void BufferedSink::Flush() {
  if (size_ > 0) HandOver(size_);
  if (writer_) {
    Writer& writer = *writer_;
    WaitUntil([&] { return writer.Written == writer.Handed; });
  }
}

}  // namespace quorvane::common
