// The caller's line under load, over a socket pair with a reading thread as the caller:
// throughput of RemoteSend with DrainOutput, how long a byte waits in the transmit buffer
// while the door is busy and never waits (the goal: at most 20 ms), and what
// the line's part of one key poll costs (the carrier check and the receive check, as the session
// guard and the key input make them after every output unit). Reports the figures, never fails.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "door/link/fossil.h"
#include <bixo/platform/clock.h>
#include "platform/clock_internal.h"

namespace {

double NowMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main() {
  bixo::platform::UseRealClock();
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
  setenv("BIXO_COM1", ("fd:" + std::to_string(sv[0])).c_str(), 1);
  bixo::door::link::SetComPort(0);
  bixo::door::link::FossilInit();

  // Throughput: 8 MB in characters, then drained.
  const size_t total = 8u << 20;
  std::atomic<size_t> got{0};
  std::vector<double> arrival;
  std::thread reader([&] {
    char buf[65536];
    for (;;) {
      ssize_t r = read(sv[1], buf, sizeof buf);
      if (r <= 0) break;
      double t = NowMs();
      for (ssize_t i = 0; i < r; ++i)
        if (buf[i] == '!') arrival.push_back(t);
      got += size_t(r);
    }
  });
  std::string chunk(4096, 'x');
  double start = NowMs();
  for (size_t sent = 0; sent < total; sent += chunk.size()) bixo::door::link::RemoteSend(chunk);
  bixo::door::link::DrainOutput();
  double ms = NowMs() - start;
  std::printf("link_send: %zu MB by RemoteSend + DrainOutput in %.1f ms: %.0f MB/s\n",
              total >> 20, ms, ms > 0 ? (total / 1048576.0) / (ms / 1000.0) : 0.0);

  // Latency under busy work: one marked character every millisecond for two seconds, no waits.
  std::vector<double> queued;
  double busyEnd = NowMs() + 2000;
  while (NowMs() < busyEnd) {
    queued.push_back(NowMs());
    bixo::door::link::RemoteSendChar('!');
    double next = NowMs() + 1;
    while (NowMs() < next) {}  // the door computing
  }
  bixo::door::link::DrainOutput();

  // Key polls on a quiet line: both checks answered by one poll() of the line.
  const int polls = 200000;
  double pollStart = NowMs();
  int ready = 0;
  for (int i = 0; i < polls; ++i) {
    if (!bixo::door::link::CarrierPresent()) break;
    ready += bixo::door::link::RemoteCharReady();
  }
  double pollMs = NowMs() - pollStart;
  std::printf("link_send: %d key polls of a quiet line (CarrierPresent + RemoteCharReady): "
              "%.2f us each, %d found input\n", polls, pollMs * 1000.0 / polls, ready);

  bixo::door::link::FossilDeinit();
  shutdown(sv[0], SHUT_RDWR);
  reader.join();
  // Each marked character's wait, from its queueing to its arrival at the caller.
  std::vector<double> waits;
  for (size_t i = 0; i < queued.size() && i < arrival.size(); ++i)
    waits.push_back(arrival[i] - queued[i]);
  std::sort(waits.begin(), waits.end());
  constexpr double kGoalMs = 20;
  if (!waits.empty()) {
    const double worst = waits.back();
    const size_t over = size_t(waits.end() - std::upper_bound(waits.begin(), waits.end(), kGoalMs));
    std::printf("link_send: busy door, %zu characters: wait in the buffer median %.1f ms, "
                "99th %.1f ms, longest %.1f ms = %.2fx the goal of %.0f ms; %zu above it: %s\n",
                waits.size(), waits[waits.size() / 2], waits[waits.size() * 99 / 100], worst,
                worst / kGoalMs, kGoalMs, over, over == 0 ? "within the goal" : "ABOVE the goal");
  }
  return 0;
}
