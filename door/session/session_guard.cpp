// The session guard. Data model: one GuardState instance `guard` holds the tick bookkeeping
// (LastTick: the BIOS tick count of the previous look at the clock, 0 = not started;
// MinuteTicks: ticks towards the caller's next minute), the values last written into the status
// line's page 1 and page 4 fields, and the time-warning hook. The caller's time itself lives in
// ExitInfo (TimeLeft, ElapsedToday); the idle count and the inactivity hook belong to key input
// (door::console::keys), which resets the count at every key.
//
// CheckSession runs on every key poll, so its common path is a clock read, a carrier status
// call and a few comparisons: no file work, no screen work.
#include "door/session/session_guard.h"

#include "door/console/direct_write.h"
#include "door/console/key_input_internal.h"
#include <bixo/door/console/output_channel.h>
#include <bixo/door/core/clock_text.h>
#include "door/core/end_kind.h"
#include "door/core/library_state_internal.h"
#include <bixo/door/core/ra_records.h>
#include "door/core/ra_records_internal.h"
#include "door/link/fossil.h"
#include <bixo/door/session/door_log.h>
#include <bixo/door/sysop/status_line.h>
#include "door/texts/prompts.h"
#include <bixo/platform/clock.h>
#include <bixo/platform/exit.h>
#include "platform/screen.h"
#include <bixo/platform/time_constants.h>
#include "platform/wait.h"
#include <bixo/util/text_helpers.h>
#include "platform/module_state.h"

namespace bixo::door::session {

using core::ExitInfo;
using core::WritableExitInfo;
using core::ExitInfoRecord;
using core::Lib;

namespace {

// No time left, or less than none (wrapped past 0).
bool TimeUsedUp(uint16_t left) { return left == 0 || left > 60000; }

// Rewrites page 1's minutes field and wants-chat marker when their values changed.
void RefreshPageOne() {
  const ExitInfoRecord& ei = WritableExitInfo();
  uint16_t timeLeft = ei.TimeLeft();
  bool wantsChat = ei.WantsChat();
  if (timeLeft == guard.ShownTimeLeft && wantsChat == guard.ShownWantsChat) return;
  uint8_t saved = platform::screen.TextAttr;
  platform::screen.TextAttr = sysop::StatusAttr();
  console::WriteAtDirect(22, 24, util::PadRightSpaces(util::NumStr(timeLeft) + " mins ", 10));
  if (wantsChat) {
    platform::screen.TextAttr = sysop::HighlightAttr();
    console::WriteAtDirect(56, 24, "[WANTS CHAT]");
  }
  platform::screen.TextAttr = saved;
  guard.ShownTimeLeft = timeLeft;
  guard.ShownWantsChat = wantsChat;
}

// Rewrites page 4's clock once a minute, and at once after midnight.
void RefreshPageFour() {
  uint32_t now = platform::BiosTicks();
  if (now >= guard.ClockTickShown && now - guard.ClockTickShown <= platform::kTicksPerMinute)
    return;
  guard.ClockTickShown = now;
  uint8_t saved = platform::screen.TextAttr;
  platform::screen.TextAttr = sysop::StatusAttr();
  console::WriteAtDirect(67, 23, "[Time:" + core::TimeString() + "]");
  platform::screen.TextAttr = saved;
}

}  // namespace

GuardState guard;
BIXO_STATE(guard);
BIXO_TIMER(GuardDue, GuardDueMs);  // the next minute, the idle hook, midnight

// Puts the guard back to its start: clock not started, no minutes counted, no hooks.
void ResetGuardState() { guard = GuardState{}; }

// Inactivity counted from the start.
void StartGuard() { guard.InactivityCounting = true; }

// Counts the ticks since the previous call into the idle and minute counters; the first call
// only starts the clock, and the interval that passes midnight is not counted.
void UpdateTicks() {
  uint32_t now = platform::BiosTicks();
  if (now > guard.LastTick && guard.LastTick != 0) {
    uint16_t d = uint16_t(now - guard.LastTick);
    if (guard.InactivityCounting) console::keys.IdleTicks = uint16_t(console::keys.IdleTicks + d);
    if (!Lib.TimeFrozen) guard.MinuteTicks = uint16_t(guard.MinuteTicks + d);
  }
  guard.LastTick = now;
}

// The heartbeat: counts time, ends the door on carrier loss or when the time is used up, takes
// the passed minutes one by one, and keeps the status line's changing fields current.
void CheckSession() {
  UpdateTicks();

  if (!Lib.LocalMode && !link::CarrierPresent()) {
    WriteLog("Carrier lost.");
    core::NoteEndKind(core::EndKind::CarrierLost);
    platform::Halt(0);
  }

  ExitInfoRecord& ei = WritableExitInfo();
  while (guard.MinuteTicks >= platform::kTicksPerMinute) {
    guard.MinuteTicks = uint16_t(guard.MinuteTicks - platform::kTicksPerMinute);
    ei.SetTimeLeft(uint16_t(ei.TimeLeft() - 1));
    ei.SetElapsedToday(int16_t(ei.ElapsedToday() + 1));
    // From the farewell text on, a caller who reads slowly or not at all holds the end a few
    // seconds only: the text's own drain is counted in them.
    if (TimeUsedUp(ei.TimeLeft())) link::LimitDrain(link::kEndDrainMs);
    if (guard.TimeWarningHook) guard.TimeWarningHook(ei.TimeLeft());
    sysop::DrawStatusLine(uint8_t(ei.StatusLinePage() + 10));
    if (TimeUsedUp(ei.TimeLeft())) {
      core::NoteEndKind(core::EndKind::TimeUp);
      platform::Halt(0);
    }
  }

  switch (ei.StatusLinePage()) {
    case 1: RefreshPageOne(); break;
    case 4: RefreshPageFour(); break;
    default: break;
  }
}

// Gives (positive) or takes (negative) minutes one at a time, with a session check after each.
void AdjustTimeLeft(int16_t minutes) {
  int left = minutes;
  while (left != 0) {
    ExitInfoRecord& ei = WritableExitInfo();
    if (left < 0) {
      ei.SetElapsedToday(int16_t(ei.ElapsedToday() + 1));
      ei.SetTimeLeft(uint16_t(ei.TimeLeft() - 1));
      ++left;
    } else {
      ei.SetElapsedToday(int16_t(ei.ElapsedToday() - 1));
      ei.SetTimeLeft(uint16_t(ei.TimeLeft() + 1));
      --left;
    }
    CheckSession();
  }
}

// The next time CheckSession (with the inactivity check after it) changes anything.
int64_t GuardDueMs() {
  if (!Lib.DoorStarted) return platform::kNotDue;
  const uint32_t last = guard.LastTick;
  // The tick after midnight is not counted: wake at the day's last tick and at the first of
  // the next day, as a door waking at every tick does. (LastTick 0 also starts the clock anew.)
  uint32_t ticks = last == 0 || last >= platform::kTicksPerDay - 1 ? 1
                                                                   : platform::kTicksPerDay - 1 - last;
  if (!Lib.TimeFrozen) {
    uint32_t toMinute = guard.MinuteTicks >= platform::kTicksPerMinute
                            ? 0
                            : uint32_t(platform::kTicksPerMinute - guard.MinuteTicks);
    if (toMinute < ticks) ticks = toMinute;
  }
  if (guard.InactivityCounting) {
    // Key input asks its hook once the idle count is more than a minute past its mark.
    uint16_t sinceMark = uint16_t(console::keys.IdleTicks - console::keys.IdleMark);
    uint32_t toIdle = sinceMark > platform::kTicksPerMinute
                          ? 0
                          : uint32_t(platform::kTicksPerMinute + 1 - sinceMark);
    if (toIdle < ticks) ticks = toIdle;
  }
  int64_t due = platform::MsUntilTicksAfter(last, ticks);
  if (WritableExitInfo().StatusLinePage() == 4) {
    int64_t clock = platform::MsUntilTicksAfter(guard.ClockTickShown, platform::kTicksPerMinute + 1);
    if (clock < due) due = clock;
  }
  return due;
}

namespace {

// Writes text as a line of its own: a line end first when the cursor stands past column 1 (at
// the end of a prompt or in a field the caller was typing into), so it is read from its start.
void WriteOwnLine(const std::string& text) {
  if (platform::WhereX() > 1) console::WriteLn();
  console::WriteLn(text);
}

}  // namespace

// Warns the caller at 3, 2 and 1 minutes left, and shows the time-limit text at 0.
void DefaultTimeWarningHook(uint16_t minutesLeft) {
  using texts::GetPrompt;
  if (minutesLeft >= 1 && minutesLeft <= 3) {
    WriteOwnLine(GetPrompt(65) + " " + util::NumStr(minutesLeft) + " " + GetPrompt(40) + "!" +
                 "\x07");
  } else if (minutesLeft == 0) {
    WriteOwnLine(GetPrompt(64));
    link::DrainOutput();
  }
}

// Warns an idle caller at three minutes; at four says goodbye and asks to disconnect.
bool DefaultInactivityHook(uint16_t idleMinutes) {
  using texts::GetPrompt;
  if (idleMinutes == 3) {
    WriteOwnLine(GetPrompt(67) + "\x07");
    return false;
  }
  if (idleMinutes == 4) {
    link::LimitDrain(link::kEndDrainMs);   // the goodbye is the end: seconds, not half a minute
    WriteOwnLine(GetPrompt(66) + "\x07");
    link::DrainOutput();
    return true;
  }
  return false;
}

}  // namespace bixo::door::session
