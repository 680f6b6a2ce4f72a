// The merged key input: translation of the caller's bytes (with the time limit after ESC on
// the fake clock), the order of local and remote keys, hot keys, function keys, inactivity.
#include "console_fixture.h"
#include "door/session/session_guard.h"
#include <bixo/platform/clock.h>
#include "platform/wait.h"
#include "tests/support/bbs_tree.h"
#include "tests/support/case_names.h"
#include "door/console/key_input_internal.h"
#include "door/core/library_state_internal.h"
#include "platform/clock_internal.h"
#include "door/console/output_channel_internal.h"
#include "door/core/ra_records_internal.h"

using namespace consoletest;
using namespace bixo::door::console;
using namespace std::string_literals;

namespace {

// The caller's line as a timetable: each byte becomes readable at its millisecond.
struct Arrival {
  // Counted from the call of ScriptLine, not from the arrival before it. Entries have to be in
  // rising order: LineReady looks only at the next unread byte, so a late entry would hold back an
  // earlier one listed after it.
  unsigned ms;
  std::string bytes;
};
// The timetable unrolled to single bytes: at[i] is the time at which bytes[i] becomes readable,
// and pos is the next byte to hand out. The two lists must stay the same length, since LineReady
// checks pos against bytes and then indexes at.
struct ScriptedLine {
  std::string bytes;
  std::vector<uint64_t> at;
  size_t pos = 0;
  uint64_t start = 0;
};
ScriptedLine line;

uint64_t Elapsed() { return bixo::platform::MonotonicMs() - line.start; }
bool LineReady() { return line.pos < line.bytes.size() && line.at[line.pos] <= Elapsed(); }
// Checks neither the time nor the end of the script, so it may only be called after LineReady has
// returned true.
uint8_t LineReceive() { return uint8_t(line.bytes[line.pos++]); }

void ScriptLine(const std::vector<Arrival>& arrivals) {
  // A fresh line puts pos back to 0, so a script can be loaded more than once in a test, as the
  // DEL test does for each setting.
  line = ScriptedLine{};
  line.start = bixo::platform::MonotonicMs();
  for (const Arrival& a : arrivals)
    for (char c : a.bytes) {
      line.bytes.push_back(c);
      line.at.push_back(a.ms);
    }
  keys.source.CharReady = LineReady;
  keys.source.Receive = LineReceive;
}

// Copies the pending keys without taking them out. The index is eight bits wide, so it steps from
// 255 to 0 and the loop can follow keys that wrap round the ring; equal indexes mean an empty ring
// and give "".
std::string RingText(const KeyRing& r) {
  std::string s;
  for (uint8_t i = r.readIndex; i != r.writeIndex; ++i) s.push_back(char(r.buf[i]));
  return s;
}

// Polls the line every 10 ms of fake time until the timetable is used up (and a second more).
std::string Translate(const std::vector<Arrival>& arrivals) {
  ScriptLine(arrivals);
  uint64_t last = arrivals.empty() ? 0 : arrivals.back().ms;
  // The first half waits for bytes still to come; the second goes on polling for a second after
  // the last one, so a key held back by a time limit still gets out. Nothing empties the ring
  // here, and a nearly full ring stops bytes being taken, so a script that yields more than about
  // 250 key bytes would keep this loop from ending.
  while (line.pos < line.bytes.size() || Elapsed() < last + 1000) {
    TakeRemoteKey();
    // Moves the fake clock on, so that later arrivals come due.
    bixo::platform::SleepMs(10);
  }
  return RingText(keys.RemoteKeyRing);
}

// The member keys is the expected content of the remote ring, where an extended key is a 0 byte
// followed by its scan code: "\0H" is Up.
struct TranslateCase {
  const char* name;
  std::vector<Arrival> line;
  std::string keys;
};
// How a row shows in a failure message.
void PrintTo(const TranslateCase& c, std::ostream* os) { *os << c.name; }


class RemoteTranslation : public ConsoleTest, public ::testing::WithParamInterface<TranslateCase> {};

TEST_P(RemoteTranslation, Keys) {
  StartDoor(Caller::Ansi);
  const TranslateCase& c = GetParam();
  EXPECT_EQ(Visible(Translate(c.line)), Visible(c.keys)) << c.name;
}

// The time limit covers only the byte straight after ESC. With [A at 150 ms it has passed, so ESC,
// [ and A come out as three keys. Once [ has followed in time, as at 50 ms, the final byte may
// come at 3000 ms and still gives Left. A control byte inside a sequence is translated on its own:
// ESC [ ^V x drops ESC [, gives \0R for ^V and then x. Strings holding a 0 byte need the s suffix,
// or they would end at it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteTranslation,
    ::testing::Values(
        TranslateCase{"plain letters", {{0, "aZ9 "}}, "aZ9 "},
        TranslateCase{"up", {{0, "\x1b[A"}}, "\0H"s},
        TranslateCase{"cursor keys", {{0, "\x1b[B\x1b[C\x1b[D\x1b[H\x1b[K"}}, "\0P\0M\0K\0G\0O"s},
        TranslateCase{"unknown sequences are dropped whole",
                      {{0, "\x1b[99~\x1b[?1;2c\x1b[1;3A\x1b[200~\x1b[E\x1bOz\x1b[[Z"}}, ""},
        TranslateCase{"an unknown sequence ends at its final byte", {{0, "\x1b[5;5~ab"}}, "ab"},
        TranslateCase{"VT220 editing keys",
                      {{0, "\x1b[1~\x1b[7~\x1bOH\x1b[4~\x1b[8~\x1b[F\x1bOF\x1b[2~\x1b[3~"
                           "\x1b[5~\x1b[6~"}},
                      "\0G\0G\0G\0O\0O\0O\0O\0R\0S\0I\0Q"s},
        TranslateCase{"application cursor keys", {{0, "\x1bOA\x1bOB\x1bOC\x1bOD"}},
                      "\0H\0P\0M\0K"s},
        TranslateCase{"function keys",
                      {{0, "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~"
                           "\x1b[24~\x1b[[A\x1b[[E"}},
                      "\0;\0<\0=\0>\0;\0?\0@\0D\0\x85\0\x86\0;\0?"s},
        TranslateCase{"xterm's Ctrl and Shift arrows", {{0, "\x1b[1;5D\x1b[1;5C\x1b[1;2A"}},
                      "\0s\0t\0H"s},
        TranslateCase{"back tab", {{0, "\x1b[Z"}}, "\0\x0f"s},
        TranslateCase{"keypad in application mode", {{0, "\x1bOp\x1bOy\x1bOM\x1bOn"}}, "09\r."},
        // The terminal sends a sequence in pieces: it is put together across polls.
        TranslateCase{"sequence in pieces", {{0, "\x1b["}, {40, "2"}, {3000, "4~"}}, "\0\x86"s},
        TranslateCase{"SS3 in pieces", {{0, "\x1bO"}, {2000, "B"}}, "\0P"s},
        // A control byte breaks a sequence off: the sequence is dropped, the byte is a key.
        TranslateCase{"broken off by a control key", {{0, "\x1b[1\r\x1b[\x16x"}}, "\r\0Rx"s},
        TranslateCase{"broken off by ESC", {{0, "\x1b[12\x1b[A"}}, "\0H"s},
        TranslateCase{"ESC ESC and a sequence", {{0, "\x1b\x1b[B"}}, "\x1b\0P"s},
        TranslateCase{"endless parameters", {{0, "\x1b[" + std::string(500, '1') + "~k"}}, "k"},
        TranslateCase{"ESC and a letter", {{0, "\x1bx"}}, "\x1bx"},
        TranslateCase{"ESC alone", {{0, "\x1b"}}, "\x1b"},
        TranslateCase{"next byte within 100 ms", {{0, "\x1b"}, {80, "x"}}, "\x1bx"},
        TranslateCase{"next byte too late", {{0, "\x1b"}, {150, "[A"}}, "\x1b[A"},
        TranslateCase{"final byte any time later", {{0, "\x1b["}, {5000, "A"}}, "\0H"s},
        TranslateCase{"bracket after a pause", {{0, "\x1b"}, {50, "["}, {3000, "D"}}, "\0K"s},
        TranslateCase{"WordStar keys", {{0, "\x01\x03\x06\x07\x12\x16"}},
                      "\0s\0Q\0t\0S\0I\0R"s},
        TranslateCase{"DEL is Backspace", {{0, "ab\x7f"}}, "ab\b"},
        TranslateCase{"extended key from the terminal", {{0, "\0;"s}}, "\0;"s},
        TranslateCase{"NUL alone is dropped", {{0, "\0"s}, {500, "q"}}, "q"},
        // A NUL after ESC or ESC [ is an extended key of its own: alone it is dropped too.
        TranslateCase{"NUL after ESC", {{0, "\x1b\0;"s}, {500, "\x1b\0"s}, {1000, "q"}},
                      "\x1b\0;\x1bq"s},
        // ESC [ broken off by a NUL: the NUL starts an extended key of its own.
        TranslateCase{"NUL after ESC [", {{0, "\x1b[\0;"s}, {500, "\x1b[\0"s}, {1000, "q"}},
                      "\0;q"s},
        TranslateCase{"other controls pass", {{0, "\r\b\t\x02"}}, "\r\b\t\x02"}),
    testenv::ByName());

// What DEL (7Fh) is, by BIXO_DEL_KEY: Backspace unless the setting says delete.
TEST_F(ConsoleTest, DelIsBackspaceUnlessTheSettingSaysDelete) {
  struct Case { const char* setting; std::string keys; };
  // The word delete counts with a small or a capital first letter. No setting, backspace and an
  // unknown word all leave DEL as Backspace.
  const Case cases[] = {
      {nullptr, "\b"}, {"delete", "\0S"s}, {"Delete", "\0S"s}, {"backspace", "\b"}, {"nonsense", "\b"},
  };
  for (const Case& c : cases) {
    // Done before StartDoor, so the door starts with the value under test. The other branch also
    // clears a value that the environment of the test run may hold.
    if (c.setting) setenv("BIXO_DEL_KEY", c.setting, 1);
    else unsetenv("BIXO_DEL_KEY");
    StartDoor(Caller::Ansi);
    EXPECT_EQ(Visible(Translate({{0, "\x7f"}})), Visible(c.keys)) << (c.setting ? c.setting : "unset");
  }
  // Without this the last setting would stay in the environment for tests run later in the same
  // process. A failed EXPECT does not return early, so the line is still reached.
  unsetenv("BIXO_DEL_KEY");
}

TEST_F(ConsoleTest, EscAloneWaitsAboutHundredMilliseconds) {
  StartDoor(Caller::Ansi);
  ScriptLine({{0, "\x1b"}});
  uint64_t before = bixo::platform::MonotonicMs();
  // A single call takes the ESC and waits out the limit for a following byte, so the fake clock
  // moves inside it and the key is in the ring on return.
  TakeRemoteKey();
  uint64_t waited = bixo::platform::MonotonicMs() - before;
  EXPECT_GE(waited, 90u);
  EXPECT_LE(waited, 110u);
  EXPECT_EQ(RingText(keys.RemoteKeyRing), "\x1b");
}

TEST_F(ConsoleTest, NoRemoteByteIsTakenWhileTheRingIsNearlyFull) {
  StartDoor(Caller::Ansi);
  // With 249 pending there is still room to start: ESC [ A goes in as the pair \0H and makes 251.
  // At 251 the next call reads nothing, so pos stays at 3, the three bytes of the sequence.
  PushKeys(keys.RemoteKeyRing, std::string(249, 'k'));
  ScriptLine({{0, "\x1b[Ab"}});
  TakeRemoteKey();                       // 249 pending: the sequence is taken whole
  EXPECT_EQ(keys.RemoteKeyRing.Pending(), 251);
  TakeRemoteKey();
  EXPECT_EQ(keys.RemoteKeyRing.Pending(), 251);
  EXPECT_EQ(line.pos, 3u);               // "b" stays on the line
}

TEST_F(ConsoleTest, LocalKeysComeFirstButARemotePairStaysTogether) {
  StartDoor(Caller::Ansi);
  PushKeys(keys.RemoteKeyRing, "\0H"s);
  bixo::platform::ScriptKeys("a");
  EXPECT_EQ(DoorReadKey(), 'a');
  EXPECT_TRUE(keys.LastKeyLocal);
  EXPECT_EQ(DoorReadKey(), 0);
  EXPECT_FALSE(keys.LastKeyLocal);
  // Here b is typed between the halves of the remote pair. A local key otherwise goes first, as a
  // did, but b has to wait: a 0 followed by b would read as a different extended key.
  bixo::platform::ScriptKeys("b");
  EXPECT_EQ(DoorReadKey(), 'H');         // the pair's second half before the new local key
  EXPECT_EQ(DoorReadKey(), 'b');
}

TEST_F(ConsoleTest, ReadKeyFromIgnoresOtherKeysAndExtendedOnes) {
  StartDoor(Caller::Ansi);
  // The match is by case, so y and n are refused, and \0H is skipped as a whole; N is the first
  // key that fits.
  bixo::platform::ScriptKeys("y\0HnN"s);
  EXPECT_EQ(DoorReadKeyFrom("YN"), 'N');
  // With 0 in the wanted set an extended key does match. Only the 0 is returned, and the empty
  // ring shows that the scan code went with it instead of staying behind as a letter H.
  bixo::platform::ScriptKeys("\0H"s);
  EXPECT_EQ(DoorReadKeyFrom("\0"s), 0);
  EXPECT_TRUE(keys.LocalKeyRing.Empty());
}

TEST_F(ConsoleTest, LocalExtendedKeysAreBufferedWhole) {
  StartDoor(Caller::Ansi);
  bixo::platform::ScriptKeys("\0H"s);
  EXPECT_EQ(DoorReadKey(), 0);
  EXPECT_EQ(DoorReadKey(), 'H');
}

TEST_F(ConsoleTest, BeforeTheDoorStartsKeysComeStraightFromTheKeyboard) {
  StartDoor(Caller::Ansi);
  // Switched off after StartDoor, so the console is set up but the key functions take the path for
  // a door that has not started. An extended key still needs two reads, 0 and then K.
  bixo::door::core::Lib.DoorStarted = false;
  bixo::platform::ScriptKeys("\0Kz"s);
  EXPECT_TRUE(DoorKeyPressed());
  EXPECT_EQ(DoorReadKey(), 0);
  EXPECT_EQ(DoorReadKey(), 'K');
  EXPECT_EQ(DoorReadKey(), 'z');
  EXPECT_TRUE(keys.LocalKeyRing.Empty());
}

int hotRuns = 0;
bool hotKeysSeenOff = false;
// Differs from both the expected "" and the outer "S", so a handler that did not run cannot pass
// the check.
std::string stopKeysInHandler = "unset";
// Notes the state it runs in, then types its own key and polls again. Hot keys are off during the
// run, so the inner key goes to the local ring; were they on, the handler would keep calling
// itself.
void AltH() {
  ++hotRuns;
  hotKeysSeenOff = !keys.HotKeysEnabled;
  stopKeysInHandler = output.StopKeys;
  bixo::platform::ScriptKeys("\0#"s);          // Alt-H again, inside the handler
  DoorKeyPressed();
}

TEST_F(ConsoleTest, HotKeysRunTheirHandlerAndNeverNest) {
  StartDoor(Caller::Ansi);
  hotRuns = 0;
  // The table is indexed by scan code, and 35 is the character #, so "\0#" is the key that finds
  // this entry.
  keys.HotKeyTable[35] = AltH;
  output.StopKeys = "S";
  bixo::platform::ScriptKeys("\0#"s);
  DoorKeyPressed();
  EXPECT_EQ(hotRuns, 1);
  EXPECT_TRUE(hotKeysSeenOff);
  EXPECT_EQ(stopKeysInHandler, "");
  EXPECT_EQ(output.StopKeys, "S");
  EXPECT_TRUE(keys.HotKeysEnabled);
  // The inner Alt-H was buffered as a key, not run.
  EXPECT_EQ(Visible(RingText(keys.LocalKeyRing)), Visible("\0#"s));
}

struct FunctionKeyCase {
  uint8_t scan;
  bool locked;
  uint8_t page;          // status line page afterwards
};
// How a row shows in a failure message.
void PrintTo(const FunctionKeyCase& c, std::ostream* os) { *os << "scan " + std::to_string(c.scan) + (c.locked ? " locked" : ""); }


class FunctionKeys : public ConsoleTest, public ::testing::WithParamInterface<FunctionKeyCase> {};

TEST_P(FunctionKeys, SwitchTheStatusLineAndAreNeverBuffered) {
  const FunctionKeyCase& c = GetParam();
  StartDoor(Caller::Ansi);
  bixo::door::core::Lib.StatusLineLocked = c.locked;
  // No row of the table has a key that selects page 2, so a page still at 2 shows that the lock
  // held. The key is used up either way.
  bixo::door::core::WritableExitInfo().SetStatusLinePage(2);
  bixo::platform::ScriptKeys(std::string{'\0', char(c.scan)});
  EXPECT_FALSE(DoorKeyPressed());
  EXPECT_TRUE(keys.LocalKeyRing.Empty());
  EXPECT_EQ(bixo::door::core::WritableExitInfo().StatusLinePage(), c.page);
}

// The page expected from an unlocked key is its scan code less 58: 61 gives 3 and 68 gives 10.
INSTANTIATE_TEST_SUITE_P(Cases, FunctionKeys,
                         ::testing::Values(FunctionKeyCase{61, false, 3},   // F3
                                           FunctionKeyCase{61, true, 2},
                                           FunctionKeyCase{66, false, 8},   // F8
                                           FunctionKeyCase{66, true, 2},
                                           FunctionKeyCase{67, false, 9},   // F9
                                           FunctionKeyCase{67, true, 2},
                                           FunctionKeyCase{68, false, 10}),
    [](const auto& info) {
      // GoogleTest needs distinct names, and a scan code can come twice, locked and unlocked.
      return "Scan" + std::to_string(info.param.scan) + (info.param.locked ? "_locked" : "");
    });  // F10: off

std::vector<uint16_t> hookCalls;
// Returning true ends the door, so minutes 1 to 3 only leave a record and 4 is the first to
// disconnect.
bool DisconnectAtFour(uint16_t minutes) {
  hookCalls.push_back(minutes);
  return minutes >= 4;
}

// Polls once per tick for the given number of minutes (or until the door ends).
void IdleFor(double minutes) {
  // Goes a single tick at a time, so that polls fall within each minute and the hook is asked
  // about each in turn. A part of a tick is cut off.
  for (int i = 0; i < int(minutes * bixo::platform::kTicksPerMinute); ++i) {
    bixo::platform::AdvanceFakeClock(1);
    DoorKeyPressed();
  }
}

TEST_F(ConsoleTest, InactivityHookIsAskedEachMinuteAndEndsTheDoor) {
  StartDoor(Caller::Ansi);
  testenv::BbsTree bbs;
  bixo::door::core::WritableRaConfig().SetLogFileName(bbs.dir + "RA.LOG");
  hookCalls.clear();
  bixo::door::console::keys.InactivityHook = DisconnectAtFour;
  DoorKeyPressed();
  // A minute exactly is not more than a minute.
  bixo::platform::AdvanceFakeClock(bixo::platform::kTicksPerMinute);
  DoorKeyPressed();
  EXPECT_TRUE(hookCalls.empty());
  // One tick past the minute brings the first call, with 1. Another 2.5 minutes make about 3.5 in
  // all, so 2 and 3 follow but 4 does not.
  bixo::platform::AdvanceFakeClock(1);
  DoorKeyPressed();
  EXPECT_EQ(hookCalls, (std::vector<uint16_t>{1}));
  IdleFor(2.5);
  EXPECT_EQ(hookCalls, (std::vector<uint16_t>{1, 2, 3}));
  bixo::platform::ScriptKeys("k");             // a key restarts the count
  DoorKeyPressed();
  DoorReadKey();
  // Counted from the key, 3.5 minutes give 1, 2 and 3 again. The next IdleFor(1) passes 4, where
  // the hook returns true; it runs under RunUntilHalt because the door ends in the middle of that
  // loop.
  IdleFor(3.5);
  EXPECT_EQ(hookCalls, (std::vector<uint16_t>{1, 2, 3, 1, 2, 3}));
  int code = testenv::RunUntilHalt([] { IdleFor(1); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(hookCalls.back(), 4);
  EXPECT_NE(bbs.ReadText("RA.LOG").find("Keyboard inactivity timeout. User disconnected.\r\n"),
            std::string::npos);
}

TEST_F(ConsoleTest, NoInactivityHookNeverDisconnects) {
  StartDoor(Caller::Ansi);
  bixo::door::console::keys.InactivityHook = nullptr;
  // Six minutes are well past the four at which DisconnectAtFour ends the door. The -1 stands for
  // a body that returned without a halt.
  EXPECT_EQ(testenv::RunUntilHalt([] { IdleFor(6); }), -1);
}

TEST_F(ConsoleTest, FlushKeysEmptiesBothRings) {
  StartDoor(Caller::Ansi);
  PushKeys(keys.RemoteKeyRing, "abc");
  // Not polled yet, so d and e are still with the keyboard and not in the local ring. FlushKeys
  // has to clear that source too, or they would turn up at the next poll.
  bixo::platform::ScriptKeys("de");
  FlushKeys();
  EXPECT_TRUE(keys.LocalKeyRing.Empty());
  EXPECT_TRUE(keys.RemoteKeyRing.Empty());
  EXPECT_FALSE(bixo::platform::BiosKeyAvailable());
}

}  // namespace
