// The refused deletes of the tests: one path at most, empty when none.
#include "platform/file_faults.h"

#include <cerrno>

#include "platform/module_state.h"

namespace bixo::platform {

namespace {
std::string refusedDelete;
BIXO_STATE(refusedDelete);
}  // namespace

// Remembers the path whose deletes fail.
void RefuseDeletesOf(std::string_view path) { refusedDelete = path; }

// True (errno EACCES) for the refused path.
bool DeleteRefused(const std::string& mapped) {
  if (refusedDelete.empty() || mapped != refusedDelete) return false;
  errno = EACCES;
  return true;
}

}  // namespace bixo::platform
