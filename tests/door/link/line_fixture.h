#pragma once
// Real lines for the link's tests: socket pairs, pseudo-terminals and loopback TCP, with the
// test holding the caller's end. Every wait is a poll with a generous bound, never a sleep.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <deque>

namespace linktest {

constexpr int kGenerousMs = 10000;

// The two ends of a line: the door's setting for BIXO_COM1 and the caller's descriptor.
struct Line {
  std::string setting;   // e.g. "fd:7", "connect:127.0.0.1:4000", "/dev/pts/3"
  int caller = -1;    // the far end, held by the test
  int doorFd = -1;    // the door's descriptor when the test made it (-1: the door opens it)
  int listener = -1;  // connect: lines: accepted after FossilInit
  std::string kind;   // for messages
};

Line SocketPairLine(bool telnet = false);
Line TcpLine(bool telnet = false);         // an accepted loopback socket handed over as fd:N
Line TcpConnectLine(bool telnet = false);  // the door connects; AcceptCaller after FossilInit
Line PtyFdLine();                          // the slave handed over as fd:N, master held
Line PtyPathLine();                        // the door opens the slave by its path
void AcceptCaller(Line& l);
void CloseLine(Line& l);                   // the test's ends

// The door opens BIXO_COM1 = setting as COM1.
void OpenDoorLine(const std::string& setting);

bool Readable(int fd, int timeoutMs);
// Reads from fd until n bytes came or the bound passed.
std::string ReadBytes(int fd, size_t n, int timeoutMs = kGenerousMs);
// Reads from fd until the text contains want or the bound passed; everything read.
std::string ReadUntil(int fd, const std::string& want, int timeoutMs = kGenerousMs);
// Whatever fd has right now.
std::string ReadAvailable(int fd);
void WriteBytes(int fd, const std::string& bytes);
// The door's side: RemoteReceive until n characters came or the bound passed.
std::string DoorReceive(size_t n, int timeoutMs = kGenerousMs);
// Polls the door's line until pred holds or the bound passed (answers flushed meanwhile).
bool PumpDoorUntil(const std::function<bool()>& pred, int timeoutMs = kGenerousMs);

std::string AllBytes();  // 00h..FFh

// Base for the link's tests: a reset door, no BIXO_COM or BIXO_CHARSET settings.
class LinkTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::deque<Line> lines;  // closed at the end
  Line& Keep(Line l) { lines.push_back(l); return lines.back(); }
};

}  // namespace linktest
