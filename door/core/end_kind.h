#pragma once
// Why the caller's session ends, for the one log line that every end leaves. The layer that
// decides an end names it here just before the program ends (the guard, key input, the
// sysop's keys); the exit handler reads it. Ends that nothing names here are told apart by
// the end of the program itself: a signal, a run-time error, the door's own end.
namespace bixo::door::core {

enum class EndKind { None, CarrierLost, TimeUp, Inactivity, SysopQuit, SysopHangUp, SysopLockOut };

// Names the end that is coming; the first one named counts (the sysop's hang-up key is
// followed by the carrier loss it causes).
void NoteEndKind(EndKind kind);
// The end named so far; None when none was.
EndKind NotedEndKind();

}  // namespace bixo::door::core
