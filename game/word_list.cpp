// Reading raptoets.dat line by line: a small state machine over a buffered descriptor that
// follows the DOS text-file rules (CR ends a line, CR LF counts once, Ctrl-Z ends the data).
#include "game/word_list.h"

#include <bixo/door/core/library_state.h>
#include "game/game_files.h"
#include <bixo/platform/files.h>

namespace game {

namespace {

constexpr uint8_t kCR = 13, kLF = 10, kCtrlZ = 26;

// One open word file with a read buffer; `failed` once a read went wrong.
struct LineReader {
  int fd = -1;
  uint8_t buf[512];
  long len = 0, pos = 0;
  bool failed = false;
  bool atEnd = false;

  // Makes sure a byte is buffered unless the file has ended; false at the end or on error.
  bool Fill() {
    if (pos < len) return true;
    if (atEnd || failed) return false;
    len = platform::ReadBytes(fd, buf, sizeof buf);
    pos = 0;
    if (len < 0) { failed = true; len = 0; return false; }
    if (len == 0) { atEnd = true; return false; }
    return true;
  }
  // True when no more data follows: the physical end or a Ctrl-Z.
  bool Eof() { return !Fill() || buf[pos] == kCtrlZ; }
  // Reads one line, keeping its first 25 characters; the rest up to the line end is skipped.
  void ReadLine(std::string& line) {
    line.clear();
    while (!Eof()) {
      uint8_t c = buf[pos++];
      if (c == kCR) {
        if (Fill() && buf[pos] == kLF) ++pos;
        return;
      }
      if (line.size() < kWordCapacity) line.push_back(char(c));
    }
  }
};

// Opens the word file for reading, letting other nodes read it too.
bool Open(LineReader& r) {
  r.fd = platform::OpenFile(WordFilePath(), platform::Access::Read, platform::Share::DenyNone);
  return r.fd >= 0;
}

}  // namespace

// raptoets.dat where game_files.h finds it.
std::string WordFilePath() { return WordListFile(); }

// Counts lines until the end of the data.
bool CountWordLines(int32_t& lines) {
  lines = 0;
  LineReader r;
  if (!Open(r)) return false;
  std::string line;
  while (!r.Eof()) {
    r.ReadLine(line);
    ++lines;
  }
  platform::CloseFile(r.fd);
  return !r.failed;
}

// Reads k lines; the last one read is the result.
bool ReadWordLine(int32_t k, std::string& line) {
  line.clear();
  LineReader r;
  if (!Open(r)) return false;
  for (int32_t i = 0; i < k; ++i) r.ReadLine(line);
  platform::CloseFile(r.fd);
  return !r.failed;
}

// Line 2 for draws 0 and 1, else the draw plus one.
int32_t ChosenLine(uint16_t r) { return (r == 0 ? 1 : int32_t(r)) + 1; }

}  // namespace game
