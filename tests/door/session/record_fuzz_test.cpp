// Garbage and truncated BBS files: the door may refuse to run or end with a run-time error,
// but it never crashes and never writes outside the tree.
#include <gtest/gtest.h>

#include <random>

#include "door/session/node_files.h"
#include "door/session/ra_files.h"
#include "door/texts/prompts.h"
#include "tests/door/session/door_fixture.h"
#include "tools/lib/bbs_files.h"

namespace sessiontest {
namespace {

using RecordFuzzTest = DoorFixture;

// One file's bytes: kept, cut short, or replaced by random bytes of a random length.
std::vector<uint8_t> Mangle(std::vector<uint8_t> bytes, std::mt19937& rng) {
  switch (rng() % 4) {
    case 0: return bytes;
    case 1: bytes.resize(rng() % (bytes.size() + 1)); return bytes;
    case 2: {
      std::vector<uint8_t> out(rng() % 3000);
      for (auto& b : out) b = uint8_t(rng());
      return out;
    }
    default:
      for (int i = 0; i < 20 && !bytes.empty(); ++i) bytes[rng() % bytes.size()] = uint8_t(rng());
      return bytes;
  }
}

// Pins the fields that name places to write to, so a fuzzed file cannot point elsewhere.
void PinPaths(std::vector<uint8_t>& config, const std::string& dir) {
  auto put = [&](bixo::door::core::Field f, const std::string& s) {
    if (config.size() < f.offset + f.Size()) return;
    config[f.offset] = uint8_t(s.size());
    std::copy(s.begin(), s.end(), config.begin() + f.offset + 1);
  };
  put(bixo::door::core::raconfig::SystemDir, dir);
  put(bixo::door::core::raconfig::LogFileName, dir + "RA.LOG");
  put(bixo::door::core::raconfig::SemaphoreDir, "");
}

TEST_F(RecordFuzzTest, GarbageNeverCrashes) {
  std::mt19937 rng(20261222);
  const char* names[] = {"CONFIG.RA", "MODEM.RA", "EXITINFO.BBS", "DORINFO1.DEF", "LANGUAGE.RA",
                         "ENGLISH.RAL", "LIMITS.RA", "USERON.BBS"};
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    testenv::ResetDoor();
    testenv::BbsTree tree;
    tree.Write();
    for (const char* name : names) {
      auto bytes = Mangle(tree.Read(name), rng);
      if (std::string(name) == "CONFIG.RA") PinPaths(bytes, tree.dir);
      if (std::string(name) == "EXITINFO.BBS") {  // local sessions only: no real port is opened
        const bixo::door::core::Field baud = bixo::door::core::exitinfo::BaudRate;
        for (size_t i = baud.offset; i < baud.offset + baud.Size() && i < bytes.size(); ++i) bytes[i] = 0;
      }
      tree.Put(name, bytes);
    }
    std::vector<uint8_t> pageStat(rng() % 20);
    for (auto& b : pageStat) b = uint8_t(rng());
    tree.Put("PAGESTAT.RA", pageStat);
    bixo::door::session::InitDoorLibrary();
    tree.Enter();
    int code = testenv::RunUntilHalt([&] {
      bixo::door::session::DoorStart();
      for (uint16_t k = 0; k < 700; k += 7) bixo::door::texts::GetPrompt(k);
      bixo::door::texts::DateText(std::string(8, char(rng())), uint8_t(rng()));
      bixo::door::session::ApplyLimits(uint16_t(rng()));
      bixo::door::session::SysopAvailable();
      bixo::door::session::UpdateUserOn();
      bixo::platform::Halt(0);
    });
    EXPECT_GE(code, 0);
    testenv::ResetDoor();
  }
}

}  // namespace
}  // namespace sessiontest
