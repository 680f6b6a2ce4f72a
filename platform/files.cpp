// Placeholder bodies; the module's owner replaces this file.
#include "platform/files.h"
#include <cstdlib>
#include <type_traits>

namespace platform {
std::string MapPath(std::string_view dosPath) { return {}; }
int OpenFile(std::string_view path, Access access, Share share, Create create) { return {}; }
long ReadBytes(int fd, void* buf, size_t n) { return {}; }
bool WriteBytes(int fd, const void* buf, size_t n) { return {}; }
bool SeekTo(int fd, long offset) { return {}; }
long FileSize(int fd) { return {}; }
bool CloseFile(int fd) { return {}; }
bool AppendToFile(std::string_view path, std::string_view bytes) { return {}; }
bool ReplaceFile(std::string_view path, std::string_view bytes) { return {}; }
bool FileExists(std::string_view path) { return {}; }
bool DeleteFile(std::string_view path) { return {}; }
std::string CurrentDir() { return {}; }
bool ChangeDir(std::string_view path) { return {}; }
std::string ProgramPath() { return {}; }
std::string GetEnv(std::string_view name) { return {}; }
}  // namespace platform
