// The sysop layer's hook into the session: one installed table.
#include "door/sysop/sysop_hooks.h"

#include "platform/module_state.h"

namespace bixo::door::sysop {

namespace {

const SysopHooks* hooks = nullptr;
BIXO_STATE(hooks);

}  // namespace

// Remembers the table the session installed.
void SetSysopHooks(const SysopHooks* table) { hooks = table; }

// Whether the sysop can be paged; not without the hook.
bool HookSysopAvailable() { return hooks && hooks->SysopAvailable && hooks->SysopAvailable(); }

}  // namespace bixo::door::sysop
