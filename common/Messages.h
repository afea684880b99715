// Result codes of file and layer operations, and the routines through which every warning
// of the system reaches the user.
//
// Readers, writers and layer operations return a ResultCode and leave the reporting to
// their caller, which calls ShowFileError once. kResultReported tells the caller that the
// message was already shown.
#pragma once

#include <string>
#include <string_view>

using ResultCode = int;

inline constexpr ResultCode kResultSuccess = 1;
inline constexpr ResultCode kResultCannotOpen = 10;
inline constexpr ResultCode kResultReadFailed = 11;
inline constexpr ResultCode kResultWriteFailed = 12;
inline constexpr ResultCode kResultBadFormat = 14;
inline constexpr ResultCode kResultBadExtension = 15;
inline constexpr ResultCode kResultNoMemory = 16;
inline constexpr ResultCode kResultNoData = 17;
inline constexpr ResultCode kResultReported = 18;
inline constexpr ResultCode kResultNoExif = 100;
inline constexpr ResultCode kResultNoGps = 101;
inline constexpr ResultCode kResultNoLatLon = 102;

// Formatted texts longer than this many CP932 bytes (terminator included) are cut.
inline constexpr std::size_t kMessageBufferBytes = 1024;

// The text ShowFileError shows under the path for code; empty for codes that show nothing.
std::string FileErrorText(ResultCode code);

// The one formatted warning box: activates the main window, shows a modal box with OK.
// Returns 1, the OK button's value.
int ShowWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// As ShowWarning, but leaves the active window alone.
int ShowWarningNoActivate(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The fixed out-of-memory box; bytes is the size of the allocation that failed.
int ShowMemoryError(long long bytes);

// Shows text, a line feed and the system's text for the current errno.
void ShowLastErrorMessage(std::string_view text);

// A trace line for developers on stderr; nothing reaches the user.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports code for the file at path: the path, a blank line and the code's text.
// Shows nothing for kResultSuccess and kResultReported.
void ShowFileError(ResultCode code, std::string_view path);
