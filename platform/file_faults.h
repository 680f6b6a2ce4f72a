#pragma once
// Tests: failures of the file system that a test cannot make happen for real everywhere (root
// may delete in a read-only directory), made at the one call that would meet them. The setter
// is in the test hooks' library, so the installed archive only ever lets deletes through.
#include <string>
#include <string_view>

namespace bixo::platform {

// The system's path whose deletes fail (EACCES) until the library's reset; "" for none.
extern std::string refusedDelete;

// Tests: from now on DeleteFile of this path (as the system names it) fails with EACCES,
// until the library's reset; "" lets every delete through again.
void RefuseDeletesOf(std::string_view path);
// Whether a delete of the system's path is refused (errno is then set).
bool DeleteRefused(const std::string& mapped);

}  // namespace bixo::platform
