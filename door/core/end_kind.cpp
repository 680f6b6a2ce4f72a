// The end that the session's deciders named: one value, reset with the session.
#include "door/core/end_kind.h"

#include "platform/module_state.h"

namespace bixo::door::core {

namespace {
struct EndKindState {
  EndKind kind = EndKind::None;
};
EndKindState endKind;
BIXO_STATE(endKind);
}  // namespace

// Keeps the first end named.
void NoteEndKind(EndKind kind) {
  if (endKind.kind == EndKind::None) endKind.kind = kind;
}

// What NoteEndKind kept.
EndKind NotedEndKind() { return endKind.kind; }

}  // namespace bixo::door::core
