// quorvane serve under load: local clients on kept-alive connections to 127.0.0.1
// ask for 10-item JSON reports; prints requests per second and the 50th and 99th
// percentile latency. Bounded in requests and in time, loopback only.
//
// usage: quorvane_server_bench PROGRAM DATA_FILE [--clients N] [--seconds S]
//            [--requests N] [--server-cpus 0,1]
// With --server-cpus the server runs on those processors only and the clients on
// the others, so the figures are the server's on that many cores.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
  std::string program, data;
  int clients = 8;
  double seconds = 5;
  long requests = 2000000;
  std::vector<int> serverCpus;
};

// Client threads reach this through Connect as well, so one refused connection ends the whole run
// with status 1, not just that client.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "server_bench: %s\n", why.c_str());
  std::exit(1);
}

// Starts from the processors this process may use, so a listed one outside that set is dropped.
// With 0 to 3 allowed and the list 0,1, others false gives 0 and 1, and others true gives 2 and 3.
cpu_set_t CpusOf(const std::vector<int>& cpus, bool others) {
  cpu_set_t all, set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof all, &all);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    const bool listed = std::find(cpus.begin(), cpus.end(), cpu) != cpus.end();
    if (CPU_ISSET(cpu, &all) && listed != others) CPU_SET(cpu, &set);
  }
  return set;
}

// The server on a free port; its pid and port.
std::pair<pid_t, int> StartServer(const Settings& settings) {
  int out[2];
  if (pipe(out) != 0) Fail("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    // The affinity is set between fork and exec: it survives execl and leaves the parent, which
    // will run the clients, where it was.
    if (!settings.serverCpus.empty()) {
      const cpu_set_t set = CpusOf(settings.serverCpus, false);
      sched_setaffinity(0, sizeof set, &set);
    }
    // The server's standard output becomes the pipe, since the line it prints there is how the
    // parent learns the port.
    dup2(out[1], 1);
    close(out[0]);
    execl(settings.program.c_str(), settings.program.c_str(), "serve", "--port", "0", "--data", settings.data.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves out the exit handlers and stdio buffers copied
    // from the parent.
    _exit(127);
  }
  // While the parent held its own copy of the write end, a server that died before printing a line
  // would never show as end of file, and the read below would wait for ever.
  close(out[1]);
  std::string line;
  char c = 0;
  while (line.find('\n') == std::string::npos && read(out[0], &c, 1) == 1) line += c;
  close(out[0]);
  const std::size_t at = line.find("127.0.0.1:");
  if (at == std::string::npos) Fail("the server did not start: " + line);
  // The text searched for is 10 characters long, so at + 10 is the first digit of the port, and
  // atoi stops at whatever follows the number.
  return {pid, std::atoi(line.c_str() + at + 10)};
}

int Connect(int port) {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (sock < 0 || connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("connect");
  int yes = 1;
  // Small requests leave at once and are not held back to be joined with later data, a delay that
  // would count as latency.
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return sock;
}

// One response read whole: true when it is a 200 with its body; closed says the
// server ends the connection after it.
bool ReadResponse(int sock, std::string& buffer, bool& closed) {
  // The buffer belongs to the connection, not to the call: bytes past one response stay in it for
  // the next call.
  closed = false;
  for (;;) {
    const std::size_t end = buffer.find("\r\n\r\n");
    if (end != std::string::npos) {
      const std::string_view head(buffer.data(), end);
      const std::size_t length_at = head.find("Content-Length: ");
      if (length_at == std::string_view::npos) return false;
      // 16 is the length of the header name with its colon and blank. The number ends at the
      // carriage return, which is in the buffer because the blank line after the head has been
      // found.
      const std::size_t length = std::strtoul(head.data() + length_at + 16, nullptr, 10);
      // The 4 is the blank line's own bytes: a head of 100 bytes with a body of 500 is whole at
      // 604. Until then the loop receives more and searches again from the start.
      if (buffer.size() >= end + 4 + length) {
        const bool ok = head.starts_with("HTTP/1.1 200 ");
        // Has to come before the erase, as head is a view into the buffer.
        closed = head.find("Connection: close") != std::string_view::npos;
        buffer.erase(0, end + 4 + length);
        return ok;
      }
    }
    char chunk[16384];
    const ssize_t got = recv(sock, chunk, sizeof chunk, 0);
    // 0 means that the server closed the connection in mid-response, a negative value an error;
    // both count as a failed request.
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
}

// Each client thread writes only its own element, and the elements are merged after the join, so
// no lock is needed.
struct ClientResult {
  std::vector<double> latencies;  // microseconds
  long errors = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    Fail(
        "usage: quorvane_server_bench PROGRAM DATA_FILE [--clients N] [--seconds S] [--requests N] [--server-cpus "
        "LIST]");
  Settings settings;
  settings.program = argv[1];
  settings.data = argv[2];
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--clients")
      settings.clients = std::max(1, std::atoi(argv[i + 1]));
    else if (name == "--seconds")
      settings.seconds = std::min(60.0, std::atof(argv[i + 1]));
    else if (name == "--requests")
      settings.requests = std::atol(argv[i + 1]);
    else if (name == "--server-cpus") {
      // For "0,1" this takes 0, moves past the comma, takes 1, finds no further comma and ends on
      // the empty string.
      for (const char* at = argv[i + 1]; *at != '\0';) {
        settings.serverCpus.push_back(std::atoi(at));
        at = std::strchr(at, ',');
        at = at == nullptr ? "" : at + 1;
      }
    } else
      Fail("unknown option " + std::string(name));
  }
  // Set before the fork: an ignored signal stays ignored across exec, so the server starts with
  // SIGPIPE ignored too.
  signal(SIGPIPE, SIG_IGN);
  const auto [pid, port] = StartServer(settings);
  // After the server has started, so that it does not inherit this set, and before the client
  // threads are made, so that they do. When the list leaves no other processor, the clients stay
  // unpinned.
  if (!settings.serverCpus.empty()) {
    const cpu_set_t set = CpusOf(settings.serverCpus, true);
    if (CPU_COUNT(&set) > 0) sched_setaffinity(0, sizeof set, &set);
  }
  const std::string request =
      "GET /api/report?count=10&format=json HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";

  std::atomic<long> issued = 0;
  // The first half second is warm-up: its requests are sent, but neither timed nor counted against
  // the limit.
  const auto warmEnd = Clock::now() + std::chrono::milliseconds(500);
  const auto end =
      warmEnd + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings.seconds));
  std::vector<ClientResult> results(static_cast<std::size_t>(settings.clients));
  std::vector<std::thread> clients;
  for (int c = 0; c < settings.clients; ++c) {
    clients.emplace_back([&, c] {
      ClientResult& result = results[static_cast<std::size_t>(c)];
      int sock = Connect(port);
      std::string buffer;
      for (;;) {
        const auto start = Clock::now();
        if (start >= end) break;
        const bool counted = start >= warmEnd;
        // fetch_add gives the count before this request, so with a limit of 2 the values 0 and 1
        // go on and 2 stops the client, however the threads interleave.
        if (counted && issued.fetch_add(1) >= settings.requests) break;
        if (send(sock, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
          ++result.errors;
          break;
        }
        bool closed = false;
        const bool ok = ReadResponse(sock, buffer, closed);
        const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (counted) {
          if (ok)
            result.latencies.push_back(micros);
          else
            ++result.errors;
        }
        // After a failure the place in the stream is unknown, so the connection is replaced and
        // its leftover bytes dropped with it. The reconnect falls outside the latency, as the
        // clock is read again at the top of the loop.
        if (!ok || closed) {
          close(sock);
          buffer.clear();
          sock = Connect(port);
        }
      }
      close(sock);
    });
  }
  for (std::thread& client : clients) client.join();
  // When the request limit ends the run early, the time really taken counts; when time runs out,
  // the planned span does, without the wait for the last answers.
  const double elapsed = std::min(std::chrono::duration<double>(Clock::now() - warmEnd).count(),
                                  std::chrono::duration<double>(end - warmEnd).count());

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);

  std::vector<double> all;
  long errors = 0;
  for (const ClientResult& result : results) {
    all.insert(all.end(), result.latencies.begin(), result.latencies.end());
    errors += result.errors;
  }
  if (all.empty()) Fail("no request was answered");
  std::sort(all.begin(), all.end());
  // Takes the sorted entry at p times the count, rounded down: of 1000 latencies, 0.50 picks index
  // 500. The bound keeps the index inside the array for a p of 1. An empty array has already ended
  // the program.
  const auto percentile = [&all](double p) {
    return all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
  };
  std::string cpus = "every processor";
  if (!settings.serverCpus.empty()) {
    cpus = "processors";
    for (const int cpu : settings.serverCpus) cpus += " " + std::to_string(cpu);
  }
  std::printf("server_bench: 10-item JSON reports, %d kept-alive clients, server on %s\n", settings.clients,
              cpus.c_str());
  std::printf("  %zu requests in %.2f s: %.0f requests/s; latency p50 %.3f ms, p99 %.3f ms, max %.3f ms; %ld errors\n",
              all.size(), elapsed, static_cast<double>(all.size()) / elapsed, percentile(0.50) / 1000,
              percentile(0.99) / 1000, all.back() / 1000, errors);
  // A server killed by the signal itself does not count as ended: it has to catch SIGTERM and exit
  // with 0.
  const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ended) std::printf("  the server did not end with status 0 on SIGTERM\n");
  return errors == 0 && ended ? 0 : 1;
}
