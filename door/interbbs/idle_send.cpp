// Work that a door leaves for a moment no caller waits for: the league's packets after a game,
// which may go to hundreds of boards. State: the one piece of work waiting and whether this
// module stands in the program's exit chain. The work runs once, from the wait table (asked
// right after the screen and the line were brought up to date, before the door sleeps), or
// from the exit chain when the program ends first (a hang-up, the caller's time up). After a
// run-time error it is dropped: what it was to send stays behind in the door's own state, for
// the next run.
#include <bixo/door/interbbs/exchange.h>

#include <bixo/platform/exit.h>
#include "platform/exit_internal.h"
#include "platform/module_state.h"
#include "platform/wait.h"

namespace bixo::door::interbbs {

namespace {

struct IdleSendState {
  IdleWork work = nullptr;                         // waiting to run, at most one
  platform::ExitProcType previous = nullptr;       // the chain's head before AtExit
  bool chained = false;                            // AtExit stands at the chain's head
};
IdleSendState idleSend;
BIXO_STATE(idleSend);

// Takes the waiting work off before it runs, so it runs once even when it ends the program.
void RunWaiting() {
  IdleWork work = idleSend.work;
  idleSend.work = nullptr;
  if (work) work();
}

// Asked before every sleep: the screen and the line are up to date by then.
int64_t IdleSendDueMs() {
  RunWaiting();
  return platform::kNotDue;
}

// The end of the program: the work first, then the rest of the chain.
void AtExit() {
  platform::exitState.ExitProc = idleSend.previous;
  idleSend.chained = false;
  if (platform::exitState.runtimeError) idleSend.work = nullptr;
  RunWaiting();
}

}  // namespace

BIXO_TIMER(IdleSend, IdleSendDueMs);  // the work a door left for its next wait

// Once the chain has begun there is no later moment: the work runs now.
void RunWhenIdle(IdleWork work) {
  if (platform::exitState.ending) {
    if (!platform::exitState.runtimeError) work();
    return;
  }
  idleSend.work = work;
  if (!idleSend.chained && platform::exitState.ExitProc != AtExit) {
    idleSend.previous = platform::exitState.ExitProc;
    platform::exitState.ExitProc = AtExit;
    idleSend.chained = true;
  }
}

}  // namespace bixo::door::interbbs
