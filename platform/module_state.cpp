// The list of module states: a chain through the entries themselves, built while the program
// initialises (the head is constant-initialised, so it is there before any entry joins).
#include "platform/module_state.h"

#include <new>

#include <bixo/platform/door_state.h>

namespace bixo::platform {

namespace {
const ModuleState* head = nullptr;
// The list's own head is on the list (it is the first to join, but any order works).
BIXO_PROCESS_STATE(head);
}  // namespace

// Joins the front of the list.
ModuleState::ModuleState(const char* n, const void* a, size_t s, void (*r)())
    : name(n), at(a), size(s), reset(r), next(head) {
  head = this;
}

// Every session state back to its start.
void ResetModuleStates() {
  for (const ModuleState* m = head; m; m = m->next)
    if (m->reset) m->reset();
}

// A door's state joins the same list; its entry lives inside the DoorState, so the list
// holds nothing the program did not declare.
DoorState::DoorState(const char* n, const void* a, size_t s, void (*r)()) {
  static_assert(sizeof(ModuleState) <= sizeof(entry) && alignof(ModuleState) <= alignof(void*));
  new (entry) ModuleState(n, a, s, r);
}

const ModuleState* FirstModuleState() { return head; }

}  // namespace bixo::platform
