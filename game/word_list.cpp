// Reading raptoets.dat line by line: a small state machine over a buffered descriptor that
// follows the DOS text-file rules (CR ends a line, CR LF counts once, Ctrl-Z ends the data) and
// takes a lone LF as a line end too, as editors on Linux write them. Every byte of the data
// also goes through a UTF-8 check; when the whole file is UTF-8 with letters outside ASCII, a
// word's letters are decoded and mapped to code page 437. State: the letters without a glyph
// that the log has named already (each once a run).
#include "game/word_list.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <bixo/platform/door_state.h>
#include <bixo/door/core/library_state.h>
#include <bixo/door/session/door_log.h>
#include "game/game_files.h"
#include <bixo/platform/cp437.h>
#include <bixo/platform/files.h>

namespace game {

namespace {

constexpr uint8_t kCR = 13, kLF = 10, kCtrlZ = 26;
// A line keeps this many bytes for its first 25 letters: at most four bytes each in UTF-8.
constexpr size_t kRawCapacity = 4 * kWordCapacity;

// Whether the bytes fed so far are well-formed UTF-8 (no overlong form, no surrogate, nothing
// past U+10FFFF) and hold anything outside ASCII.
struct Utf8Check {
  int need = 0;                  // continuation bytes still due
  uint8_t lo = 0x80, hi = 0xBF;  // the range of the next one
  bool valid = true, nonAscii = false;

  void Feed(uint8_t b) {
    if (!valid) return;
    if (need > 0) {
      if (b < lo || b > hi) valid = false;
      lo = 0x80, hi = 0xBF;
      --need;
      return;
    }
    if (b < 0x80) return;
    nonAscii = true;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      valid = false;
    }
  }
  bool IsUtf8Text() const { return valid && need == 0 && nonAscii; }
};

// One open word file with a read buffer; `failed` once a read went wrong.
struct LineReader {
  int fd = -1;
  uint8_t buf[512];
  long len = 0, pos = 0;
  bool failed = false;
  bool atEnd = false;
  Utf8Check utf8;

  // Makes sure a byte is buffered unless the file has ended; false at the end or on error.
  bool Fill() {
    if (pos < len) return true;
    if (atEnd || failed) return false;
    len = bixo::platform::ReadBytes(fd, buf, sizeof buf);
    pos = 0;
    if (len < 0) { failed = true; len = 0; return false; }
    if (len == 0) { atEnd = true; return false; }
    return true;
  }
  // True when no more data follows: the physical end or a Ctrl-Z.
  bool Eof() { return !Fill() || buf[pos] == kCtrlZ; }
  // The next byte of the data, seen by the UTF-8 check.
  uint8_t Take() {
    uint8_t c = buf[pos++];
    utf8.Feed(c);
    return c;
  }
  // Reads one line's bytes, keeping enough of them for its first 25 letters; the rest up to
  // the line end (CR, CR LF or LF) is skipped.
  void ReadLine(std::string& line) {
    line.clear();
    while (!Eof()) {
      uint8_t c = Take();
      if (c == kLF) return;
      if (c == kCR) {
        if (Fill() && buf[pos] == kLF) Take();
        return;
      }
      if (line.size() < kRawCapacity) line.push_back(char(c));
    }
  }
};

// What a letter without a glyph of its own is played as: the Latin letters of U+00C0 to U+017F
// as their base letter (Ő as O, ł as l), anything else as '?'.
constexpr char kLatinBase[] =
    "AAAAAAACEEEEIIIIDNOOOOO?OUUUUY?saaaaaaaceeeeiiiidnooooo?ouuuuy?y"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOo"
    "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(sizeof kLatinBase - 1 == 0x17F - 0xC0 + 1);

struct WordListState {
  std::vector<char32_t> reported;  // letters without a glyph the log has named
  int32_t reportedLines = 0;       // the count of lines of the last list too long for the draw
};
WordListState wordList;
BIXO_DOOR_STATE(wordList);

}  // namespace

void ResetWordList() { wordList = WordListState{}; }

namespace {

// The CP437 byte that shows code point cp, or the letter it is played as (logged once).
char Cp437Letter(char32_t cp) {
  int b = bixo::platform::UnicodeToCp437(cp);
  if (b >= 0x80) return char(b);
  char as = cp >= 0xC0 && cp <= 0x17F ? kLatinBase[cp - 0xC0] : '?';
  auto& seen = wordList.reported;
  if (std::find(seen.begin(), seen.end(), cp) == seen.end()) {
    seen.push_back(cp);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
    bixo::door::session::WriteLog("Word list " + WordFilePath() + ": " + code +
                            " has no CP437 glyph; it is played as " + std::string(1, as));
  }
  return as;
}

// A line's first 25 letters: its bytes as they are, or decoded from UTF-8 into CP437 (a byte
// order mark left out).
std::string Letters(const std::string& raw, bool utf8) {
  if (!utf8) return raw.substr(0, kWordCapacity);
  std::string out;
  for (size_t i = 0; i < raw.size() && out.size() < kWordCapacity;) {
    uint8_t b = uint8_t(raw[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + size_t(n) > raw.size()) break;  // cut by the line's byte limit
    char32_t cp = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    for (int k = 1; k < n; ++k) cp = cp << 6 | (uint8_t(raw[i + size_t(k)]) & 0x3F);
    i += size_t(n);
    if (cp == 0xFEFF) continue;
    out.push_back(cp < 0x80 ? char(cp) : Cp437Letter(cp));
  }
  return out;
}

// Opens the word file for reading, letting other nodes read it too.
bool Open(LineReader& r) {
  r.fd = bixo::platform::OpenFile(WordFilePath(), bixo::platform::Access::Read, bixo::platform::Share::DenyNone);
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
  bixo::platform::CloseFile(r.fd);
  return !r.failed;
}

// Reads k lines; the last one read is the result, in UTF-8's letters when the rest of the file,
// read to its end, shows it to be UTF-8.
bool ReadWordLine(int32_t k, std::string& line) {
  line.clear();
  LineReader r;
  if (!Open(r)) return false;
  std::string raw, rest;
  for (int32_t i = 0; i < k; ++i) r.ReadLine(raw);
  while (!r.Eof()) r.ReadLine(rest);
  bixo::platform::CloseFile(r.fd);
  line = Letters(raw, r.utf8.IsUtf8Text());
  return !r.failed;
}

// Line 2 for draws 0 and 1, else the draw plus one.
int32_t ChosenLine(uint16_t r) { return (r == 0 ? 1 : int32_t(r)) + 1; }

// The draw gives 0 to range - 1 for the range n - 1 taken as 16 bits (0 for a range of 0).
int32_t LastDrawnLine(int32_t n) {
  const uint16_t range = uint16_t(n - 1);
  return ChosenLine(range == 0 ? 0 : uint16_t(range - 1));
}

// A line for the sysop when lines past the draw's reach exist; once a run for each count.
void NoteLinesBeyondTheDraw(int32_t n) {
  const int32_t last = LastDrawnLine(n);
  if (last >= n - 1 || wordList.reportedLines == n) return;
  wordList.reportedLines = n;
  bixo::door::session::WriteLog("Word list " + WordFilePath() + " has " + std::to_string(n) +
                                " lines, more than the 16-bit draw reaches: only lines 2 to " +
                                std::to_string(last) + " are played");
}

}  // namespace game
