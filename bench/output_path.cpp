// How fast text goes through DoorOutput to an ANSI caller on a socket line while it is drawn
// on the local screen, next to two plain writers of the same bytes to a socket: one that
// collects them and writes 64 KB at a time (what the line's own buffer aims at), and one that
// makes a write() per statement. Each run is repeated; min and median are printed, with the
// ratios of DoorOutput to both writers and the bytes that reached the line to the bytes
// needed. Never fails.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/link/fossil.h"
#include "door/session/library_hooks.h"
#include <bixo/platform/clock.h>
#include "platform/screen.h"
#include "platform/clock_internal.h"
#include "door/console/output_channel_internal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepeats = 7;

// Reads and counts everything that arrives on fd until it closes.
void Drain(int fd, std::atomic<long>* total) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return;
    *total += n;
  }
}

// Statements like the game's: colour changes, cursor moves, words and frames.
std::vector<std::string> Statements(size_t totalBytes) {
  std::vector<std::string> out;
  size_t bytes = 0;
  for (int i = 0; bytes < totalBytes; ++i) {
    std::string s;
    switch (i % 5) {
      case 0: s = "\x1b[" + std::to_string(2 + i % 20) + ";" + std::to_string(3 + i % 60) + "H"; break;
      case 1: s = "\x1b[1;33m"; break;
      case 2: s = "toetsenbord woordenlijst "; break;
      case 3: s = "\xBA" + std::string(40, '\xCD') + "\xBA\r\n"; break;
      default: s = "\x1b[0;36mScore: " + std::to_string(i) + "  Level: " + std::to_string(i % 14); break;
    }
    bytes += s.size();
    out.push_back(std::move(s));
  }
  return out;
}

// Writes all of [p, p + n) to fd.
void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) return;
    p += w;
    n -= size_t(w);
  }
}

// The seconds of each of kRepeats runs of body.
std::vector<double> Times(const std::function<void()>& body) {
  std::vector<double> t;
  for (int i = 0; i < kRepeats; ++i) {
    auto a = Clock::now();
    body();
    t.push_back(std::chrono::duration<double>(Clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t;
}

double Median(const std::vector<double>& t) { return t[t.size() / 2]; }

void PrintRate(const char* what, size_t bytes, const std::vector<double>& t) {
  std::printf("output_path: %-48s min %7.1f ms, median %7.1f ms: %6.1f MB/s (median)\n", what,
              t.front() * 1000, Median(t) * 1000, double(bytes) / Median(t) / 1e6);
}

}  // namespace

int main() {
  bixo::platform::UseRealClock();
  const size_t kBytes = 4 << 20;
  std::vector<std::string> statements = Statements(kBytes);
  size_t total = 0;
  for (const std::string& s : statements) total += s.size();

  // The door: an ANSI caller on a socket line, local rendering on, time frozen.
  int doorPair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, doorPair) != 0) return 1;
  std::string com = "fd:" + std::to_string(doorPair[0]);
  setenv("BIXO_COM1", com.c_str(), 1);
  auto& lib = bixo::door::core::Lib;
  lib.LocalMode = false;
  lib.AnsiMode = true;
  lib.AvatarMode = false;
  lib.TimeFrozen = true;
  bixo::door::core::WritableExitInfo().SetStatusLinePage(10);
  bixo::door::core::WritableExitInfo().SetTimeLeft(600);
  bixo::door::link::SetComPort(0);
  bixo::door::link::FossilInit();
  if (!bixo::door::link::CarrierPresent()) {
    std::printf("output_path: the line did not come up; measuring without a caller\n");
    lib.LocalMode = true;
  }
  bixo::door::session::InstallLibraryHooks();
  bixo::door::console::InstallDoorOutput();
  lib.DoorStarted = true;
  std::atomic<long> doorReceived{0};
  std::thread doorReader(Drain, doorPair[1], &doorReceived);

  std::vector<double> door = Times([&] {
    for (const std::string& s : statements) bixo::door::console::Write(s);
    bixo::door::link::DrainOutput();
    bixo::door::link::FlushTransmit();
  });

  int plainPair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, plainPair) != 0) return 1;
  std::atomic<long> plainReceived{0};
  std::thread plainReader(Drain, plainPair[1], &plainReceived);
  // The same bytes collected and written 64 KB at a time.
  std::vector<double> buffered = Times([&] {
    std::string buf;
    buf.reserve(1 << 16);
    for (const std::string& s : statements) {
      if (buf.size() + s.size() > (1 << 16)) {
        WriteAll(plainPair[0], buf.data(), buf.size());
        buf.clear();
      }
      buf += s;
    }
    WriteAll(plainPair[0], buf.data(), buf.size());
  });
  // The same bytes, one write() per statement.
  std::vector<double> perStatement = Times([&] {
    for (const std::string& s : statements) WriteAll(plainPair[0], s.data(), s.size());
  });

  bixo::door::console::RemoveDoorOutput();
  bixo::door::link::FossilDeinit();
  shutdown(doorPair[0], SHUT_RDWR);
  close(doorPair[0]);
  close(plainPair[0]);
  doorReader.join();
  plainReader.join();

  std::printf("output_path: %zu bytes in %zu statements, each run %d times\n", total,
              statements.size(), kRepeats);
  PrintRate("DoorOutput (ANSI caller, local rendering)", total, door);
  PrintRate("plain writer, 64 KB writes", total, buffered);
  PrintRate("plain writer, one write() per statement", total, perStatement);
  std::printf("output_path: DoorOutput time / 64 KB writer   = %.2f (median), %.2f (min)\n",
              Median(door) / Median(buffered), door.front() / buffered.front());
  std::printf("output_path: DoorOutput time / write per stmt = %.2f (median), %.2f (min)\n",
              Median(door) / Median(perStatement), door.front() / perStatement.front());
  std::printf("output_path: bytes on the line / bytes needed = %.4f (%ld of %zu per run)\n",
              double(doorReceived) / double(total * kRepeats), long(doorReceived) / kRepeats, total);
  return 0;
}
