// A test's refused delete, kept out of the installed libbixo.a.
#include "platform/file_faults.h"

namespace bixo::platform {

// Remembers the path whose deletes fail.
void RefuseDeletesOf(std::string_view path) { refusedDelete = path; }

}  // namespace bixo::platform
