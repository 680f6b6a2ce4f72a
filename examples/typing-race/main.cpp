// typing-race: a small game. A colour menu, a word typed in a field against the clock, a top
// list every node shares (changed under its lock, written whole), and a sysop's hot key (Alt-B)
// that gives the caller a bonus.
#include <bixo/bixo.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace bixo::door;

namespace {

constexpr const char* kPackage = "typing-race";
constexpr const char* kTopFile = "typing-race.top";
constexpr size_t kTopSize = 5;

// The game's state: one place, on the library's list (reset with the library's own).
struct RaceState {
  int bonus = 0;  // points the sysop's Alt-B gave
};
RaceState race;
BIXO_DOOR_STATE(race);

// Alt-B on the sysop's keyboard: ten points more for this caller.
void SysopBonus() { race.bonus += 10; }

std::string TopPath() { return console::DoorDataDir(kPackage, kTopFile) + kTopFile; }

// The top list's lines, "score name", best first.
std::vector<std::string> ReadTop() {
  std::vector<std::string> lines;
  std::istringstream in(console::DoorReadFile(TopPath(), 4096).value_or(""));
  for (std::string line; std::getline(in, line) && lines.size() < kTopSize;)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Adds a score under the lock and writes the list whole, so two nodes never lose one.
void AddScore(int score, const std::string& name) {
  console::DoorFileLock lock;
  if (!console::DoorLockFile(TopPath() + ".lck", lock)) return;
  std::vector<std::string> top = ReadTop();
  const std::string entry = std::to_string(score) + " " + bixo::util::Harmless(name);
  size_t at = 0;
  while (at < top.size() && std::stoi(top[at]) >= score) ++at;
  top.insert(top.begin() + long(at), entry);
  if (top.size() > kTopSize) top.resize(kTopSize);
  std::string bytes;
  for (const std::string& line : top) bytes += line + "\n";
  console::DoorReplaceFile(TopPath(), bytes);
  console::DoorUnlockFile(lock);
}

void ShowTop() {
  console::DoorClrScr();
  console::DoorTextColor(11);
  console::WriteLn("Top list");
  console::DoorTextColor(7);
  for (const std::string& line : ReadTop()) {
    console::Write("  ");
    console::WriteStoredText(line);  // another caller's name: no byte of it acts
    console::WriteLn();
  }
  console::WriteLn();
}

// One word typed in a field; the score is the letters right, ten for the whole word.
void Play() {
  const std::string word = "toetsenbord";
  console::DoorClrScr();
  console::DoorTextColor(14);
  console::WriteLn("Type: " + word);
  console::DoorTextColor(15);
  console::DoorTextBackground(1);
  std::string typed;
  console::DoorLineInput(typed, uint8_t(word.size()), console::KeyRange(32, 126),
                         console::Keys("\r"), ' ');
  console::DoorTextBackground(0);
  int score = race.bonus;
  for (size_t i = 0; i < typed.size() && i < word.size(); ++i) score += typed[i] == word[i];
  if (typed == word) score += 10;
  console::DoorTextColor(10);
  console::WriteLn("\r\nScore: " + std::to_string(score));
  AddScore(score, core::ExitInfo().UserName());
}

}  // namespace

int main() {
  session::InitDoorProgram();
  core::SetDataDir(console::DoorDataDir(kPackage, kTopFile));  // a drop-file session logs there
  session::DoorStart();
  session::SetHotKey(bixo::platform::kScanAltB, SysopBonus);
  console::FlushKeys();
  for (;;) {
    console::DoorTextColor(14);
    console::WriteLn("\r\nTYPING RACE");
    const char* items[] = {"1. Play", "2. Top list", "3. Quit"};
    const uint8_t colours[] = {10, 11, 12};
    for (int i = 0; i < 3; ++i) {
      console::DoorTextColor(colours[i]);
      console::WriteLn(items[i]);
    }
    console::DoorTextColor(7);
    console::Write("Choice: ");
    const uint8_t key = console::DoorReadKeyFrom("123");
    if (key == '1') Play();
    if (key == '2') ShowTop();
    if (key == '3') break;
  }
  console::WriteLn("\r\nBye!");
}
