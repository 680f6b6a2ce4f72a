// The stand-in's questions before the door: the line end that came with the caller's last
// answer stays with the stand-in, so the door's first read never gets it; what the caller typed
// after it is the door's.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tools/lib/standin_telnet.h"

namespace {

// Everything waiting on fd, without blocking.
std::string Waiting(int fd) {
  std::string out;
  char buf[256];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;) out.append(buf, size_t(n));
  return out;
}

TEST(StandinPrompt, TheLastAnswersLineEndIsTakenAndTheRestLeftForTheDoor) {
  struct Case {
    const char* name;
    bool line;          // the question takes a line (the name), else one key
    bool telnet;
    std::string typed;  // all there before the stand-in reads
    std::string answer;
    std::string left;   // what the door gets
  } cases[] = {
      {"name, CR LF", true, true, "Ann\r\n", "Ann", ""},
      {"name, CR NUL", true, true, std::string("Ann\r\0", 5), "Ann", ""},
      {"name, CR alone", true, false, "Ann\r", "Ann", ""},
      {"name, LF alone", true, false, "Ann\n", "Ann", ""},
      {"name, then a key", true, true, "Ann\r\nx", "Ann", "x"},
      {"name, then a second Enter", true, false, "Ann\r\r", "Ann", "\r"},
      {"key, nothing after it", false, true, "u", "u", ""},
      {"key, Enter after it", false, true, "u\r\n", "u", ""},
      {"key, CR after it", false, false, "u\r", "u", ""},
      {"key, LF after it", false, false, "u\n", "u", ""},
      {"key, a line-mode client's CR NUL", false, true, std::string("c\r\0", 3), "c", ""},
      {"key, a telnet command before the Enter", false, true, "u\xFF\xFB\x18\r\n", "u", ""},
      {"key, then a key", false, true, "ux", "u", "x"},
      {"key, Enter, then a key", false, true, "u\r\n1", "u", "1"},
      {"default key (Enter), LF after it", false, true, "\r\n2", "\r", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(send(sv[1], c.typed.data(), c.typed.size(), 0), ssize_t(c.typed.size()));
    tools::CallerTelnet t;
    t.telnet = c.telnet;
    std::string answer;
    if (c.line) {
      ASSERT_EQ(tools::AskLine(sv[0], t, "? ", 35, 1000, answer), tools::PromptResult::Ok);
    } else {
      char key = 0;
      ASSERT_EQ(tools::AskKey(sv[0], t, "? ", 1000, key), tools::PromptResult::Ok);
      answer = std::string(1, key);
    }
    EXPECT_EQ(answer, c.answer);
    // Everything typed is there already, so no wait is needed to see what is taken.
    tools::SwallowLineEnd(sv[0], t, 0);
    EXPECT_EQ(Waiting(sv[0]), c.left);
    close(sv[0]);
    close(sv[1]);
  }
}

}  // namespace
