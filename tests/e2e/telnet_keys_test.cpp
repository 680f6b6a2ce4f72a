// The keys of today's terminals in the line editor, typed into the system's telnet client in a
// real terminal (tmux) and sent over loopback to the oneliners door on a telnet line: what the
// caller typed is read back from the wall the door wrote. Backspace sends DEL (7Fh), the
// editing keys send VT220 and xterm sequences, and a sequence the door does not know must leave
// the field as it was.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/read_file.h"
#include "tests/e2e/telnet_door.h"
#include "tests/support/case_names.h"
#include "tests/support/loopback.h"
#include "tests/support/tmux_session.h"

namespace e2e {
namespace {

using testenv::ReadFile;

constexpr const char* kQuestion = "Een regel achterlaten? (J/N)";
constexpr const char* kGoodbye = "Druk op een toets";
constexpr int kWait = 20000;

struct KeysCase {
  const char* name;
  const char* delKey;   // BIXO_DEL_KEY, nullptr for none
  std::string keys;     // typed into telnet's terminal before Enter
  std::string line;     // what the wall then holds
};
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

const std::string kHome1 = "\x1b[1~", kHome7 = "\x1b[7~", kHomeSs3 = "\x1bOH";
const std::string kEnd4 = "\x1b[4~", kEnd8 = "\x1b[8~", kEndCsi = "\x1b[F", kEndSs3 = "\x1bOF";
const std::string kDel = "\x1b[3~", kIns = "\x1b[2~";
const std::string kLeft = "\x1bOD", kRight = "\x1bOC";

class TelnetKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(TelnetKeys, TheLineEditorTakesThemAsThePcKeys) {
  const KeysCase& c = GetParam();
  ASSERT_EQ(access("/usr/bin/telnet", X_OK), 0) << "no /usr/bin/telnet";
  DoorInstall install("", "oneliners");
  int port = 0;
  const int listener = testenv::ListenLoopback(&port);
  ASSERT_GE(listener, 0);
  tmuxtest::Session term;
  ASSERT_TRUE(tmuxtest::Start(term, "exec telnet 127.0.0.1 " + std::to_string(port)));
  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, kWait), 1) << "telnet did not connect";
  const int sock = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  ASSERT_GE(sock, 0);
  tools::CallerSetup caller;
  caller.name = "Key Caller";
  std::vector<std::pair<std::string, std::string>> env;
  if (c.delKey) env.push_back({"BIXO_DEL_KEY", c.delKey});
  TelnetDoor door(install, caller, sock, -1, env);
  ASSERT_TRUE(door.started());
  // The console is read all along, so the door never waits for it.
  auto shows = [&](const char* text) {
    return door.RoundsUntil("", false, kWait, [&] {
      return tmuxtest::Capture(term).find(text) != std::string::npos || door.exited();
    }) && !door.exited();
  };
  ASSERT_TRUE(shows(kQuestion)) << tmuxtest::Capture(term);
  tmuxtest::SendKeys(term, "j");
  tmuxtest::SendKeys(term, c.keys);
  tmuxtest::SendKey(term, "Enter");
  ASSERT_TRUE(shows(kGoodbye)) << tmuxtest::Capture(term);
  tmuxtest::SendKeys(term, " ");
  ASSERT_TRUE(door.RoundsUntil("", false, kWait, [&] { return door.exited(); }));
  EXPECT_EQ(door.exitCode(), 0);
  const std::string wall = ReadFile(install.progDir + "oneliners.dat");
  if (c.line.empty()) {
    EXPECT_EQ(wall, "") << "nothing was to be saved";
  } else {
    EXPECT_NE(wall.find("\t" + c.line + "\r\n"), std::string::npos) << wall;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TelnetKeys,
    ::testing::Values(
        KeysCase{"Backspace deletes", nullptr, "abcd\x7f\x7f", "ab"},
        KeysCase{"Home and Del", nullptr, "abcd" + kHome1 + kDel, "bcd"},
        KeysCase{"every Home form", nullptr,
                 "ab" + kHome7 + "X" + kEnd4 + kHomeSs3 + "Y" + kEnd8 + "Z", "YXabZ"},
        KeysCase{"every End form", nullptr, "ab" + kHome1 + kEndCsi + "c" + kHome1 + kEndSs3 + "d",
                 "abcd"},
        KeysCase{"cursor keys and Ins", nullptr, "abcd" + kLeft + kLeft + kIns + "XY" + kRight + kDel,
                 "abXY"},
        KeysCase{"unknown sequences leave the field", nullptr,
                 "ab\x1b[99~\x1b[?1;2c\x1b[1;3A\x1b[200~\x1bOz" "c", "abc"},
        KeysCase{"DEL as Del", "delete", "abcd" + kHome1 + "\x7f", "bcd"},
        KeysCase{"DEL as Del: at the end it deletes nothing", "delete", "abcd\x7f\x7f", "abcd"}),
    [](const auto& info) { return testenv::CaseName(info.param.name); });

}  // namespace
}  // namespace e2e
