// How fast text goes through DoorOutput to an ANSI caller on a socket line while it is drawn
// on the local screen, next to a plain write() of the same bytes to a socket. Prints bytes per
// second of both and their ratio; never fails.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "door/console/output_channel.h"
#include "door/console/screen_control.h"
#include "door/core/library_state.h"
#include "door/core/ra_records.h"
#include "door/link/fossil.h"
#include "door/session/library_hooks.h"
#include "platform/clock.h"
#include "platform/screen.h"

namespace {

using Clock = std::chrono::steady_clock;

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

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main() {
  platform::UseRealClock();
  const size_t kBytes = 4 << 20;
  std::vector<std::string> statements = Statements(kBytes);
  size_t total = 0;
  for (const std::string& s : statements) total += s.size();

  // The door: an ANSI caller on a socket line, local rendering on, time frozen.
  int doorPair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, doorPair) != 0) return 1;
  std::string com = "fd:" + std::to_string(doorPair[0]);
  setenv("BIXO_COM1", com.c_str(), 1);
  auto& lib = door::core::Lib;
  lib.LocalMode = false;
  lib.AnsiMode = true;
  lib.AvatarMode = false;
  lib.TimeFrozen = true;
  door::core::ExitInfo().SetStatusLinePage(10);
  door::core::ExitInfo().SetTimeLeft(600);
  door::link::SetComPort(0);
  door::link::FossilInit();
  if (!door::link::CarrierPresent()) {
    std::printf("output_path: the line did not come up; measuring without a caller\n");
    lib.LocalMode = true;
  }
  door::session::InstallLibraryHooks();
  door::console::InstallDoorOutput();
  lib.DoorStarted = true;
  std::atomic<long> doorReceived{0};
  std::thread doorReader(Drain, doorPair[1], &doorReceived);

  auto t0 = Clock::now();
  for (const std::string& s : statements) door::console::Write(s);
  door::link::DrainOutput();
  door::link::FlushTransmit();
  auto t1 = Clock::now();

  // The same bytes written plainly, one write() per statement.
  int plainPair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, plainPair) != 0) return 1;
  std::atomic<long> plainReceived{0};
  std::thread plainReader(Drain, plainPair[1], &plainReceived);
  auto t2 = Clock::now();
  for (const std::string& s : statements) {
    size_t off = 0;
    while (off < s.size()) {
      ssize_t n = write(plainPair[0], s.data() + off, s.size() - off);
      if (n <= 0) break;
      off += size_t(n);
    }
  }
  auto t3 = Clock::now();

  door::console::RemoveDoorOutput();
  door::link::FossilDeinit();
  shutdown(doorPair[0], SHUT_RDWR);
  close(doorPair[0]);
  close(plainPair[0]);
  doorReader.join();
  plainReader.join();

  double doorRate = total / Seconds(t0, t1);
  double plainRate = total / Seconds(t2, t3);
  std::printf("output_path: %zu bytes in %zu statements\n", total, statements.size());
  std::printf("output_path: DoorOutput (ANSI caller, local rendering): %.1f MB/s, %ld bytes reached the line\n",
              doorRate / 1e6, long(doorReceived));
  std::printf("output_path: plain write() per statement to a socket:   %.1f MB/s\n", plainRate / 1e6);
  std::printf("output_path: ratio DoorOutput / plain write = %.3f\n", doorRate / plainRate);
  return 0;
}
