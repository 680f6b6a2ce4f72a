#pragma once
// Why the last open of the caller's line failed, for the driver's failure message: the line's
// setting and the system's reason, for example "COM1 /dev/ttyS0: No such file or directory".
#include <string>

namespace bixo::door::link {

// The reason of the last OpenLine that failed; empty after one that worked.
std::string LineOpenFailure();

}  // namespace bixo::door::link
