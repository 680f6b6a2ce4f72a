// The refused deletes of the tests: one path at most, empty when none.
#include "platform/file_faults.h"

#include <cerrno>

#include "platform/module_state.h"

namespace bixo::platform {

std::string refusedDelete;
BIXO_STATE(refusedDelete);

// True (errno EACCES) for the refused path.
bool DeleteRefused(const std::string& mapped) {
  if (refusedDelete.empty() || mapped != refusedDelete) return false;
  errno = EACCES;
  return true;
}

}  // namespace bixo::platform
