#pragma once
// Run-time error codes, numbered as the DOS run-time library numbered them: the exit code of a
// program that ends with platform::RunError, and the number the door log reports.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif
namespace bixo::platform {

constexpr int kPathNotFound = 3;             // a directory that cannot be entered
constexpr int kFileAccessDenied = 5;          // a file that cannot be opened or locked
constexpr int kDiskReadError = 100;           // a file that cannot be read, or is too short
constexpr int kDiskWriteError = 101;          // a file that cannot be written
constexpr int kDivisionByZero = 200;          // also any other arithmetic trap
constexpr int kInvalidFloatOperation = 207;   // a floating-point trap
constexpr int kArithmeticOverflow = 215;      // an integer overflow trap
constexpr int kGeneralProtectionFault = 216;  // SIGSEGV, SIGBUS, SIGILL
constexpr int kProgramAborted = 217;          // SIGABRT
constexpr int kScreenRowOutOfRange = 255;     // a direct write below the screen's last row

}  // namespace bixo::platform
