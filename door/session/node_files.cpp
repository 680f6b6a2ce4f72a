// Placeholder bodies; the module's owner replaces this file.
#include "door/session/node_files.h"
#include <cstdlib>
#include <type_traits>

namespace door::session {
NodeFilesState nodeFiles;
void FindUserOn() {}
void UpdateUserOn() {}
void WriteUserDoes(std::string_view text) {}
void DeleteUserDoes() {}
uint8_t ReadPageStat() { return {}; }
void WritePageStat(uint8_t status) {}
bool SysopAvailable() { return {}; }
}  // namespace door::session
namespace door::session { void ResetNodeFiles() {} }
