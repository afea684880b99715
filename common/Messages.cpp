/*
 * Turns result codes and printf-style arguments into text and hands it to the platform's warning
 * box or stderr. The variadic routines share FormatMessage, which measures, formats and cuts.
 * ShowFileError builds on FileErrorText and ShowWarning, while the memory and errno messages go to
 * the box directly, without that cut.
 */
#include "common/Messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

// printf-style formatting of any length, then cut to the message buffer's size so that a
// runaway text cannot fill the screen.
std::string FormatMessage(const char* format, va_list args) {
  // The measuring pass uses up its va_list, so it runs on a copy and args stays valid for the
  // second pass.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  // One extra byte holds the terminator vsnprintf writes; the later resize drops it again.
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(n));
  return platform::CutToCp932Bytes(text, kMessageBufferBytes - 1);
}

}  // namespace

std::string FileErrorText(ResultCode code) {
  switch (code) {
    case kResultSuccess:
    case kResultReported:
      return {};
    case kResultCannotOpen:
      return "を開くことができません。";
    case kResultReadFailed:
      return "の読み込みに失敗しました。";
    case kResultWriteFailed:
      return "の書き込みに失敗しました。";
    case kResultBadFormat:
      return "サポートしていない形式です。";
    case kResultBadExtension:
      return "サポートしていない拡張子です。";
    case kResultNoMemory:
      return "メモリの確保に失敗しました。";
    case kResultNoData:
      return "データがありません。";
    case kResultNoExif:
      return "Exif情報がありません。";
    case kResultNoGps:
      return "GPS情報がありません。";
    case kResultNoLatLon:
      return "緯度経度情報がありません。";
    // An unlisted code still yields a general text, so a new code shows something before it gets
    // its own case.
    default:
      return "データがないか形式が正しくありません。";
  }
}

int ShowWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessage(format, args);
  va_end(args);
  return platform::Ui().Warning(text, true);
}

int ShowWarningNoActivate(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessage(format, args);
  va_end(args);
  return platform::Ui().Warning(text, false);
}

int ShowMemoryError(long long bytes) {
  char text[160];
  std::snprintf(text, sizeof text,
                "メモリの確保に失敗しました。%lld\n\n今すぐプログラムを終了して下さい。", bytes);
  return platform::Ui().Warning(text, true);
}

void ShowLastErrorMessage(std::string_view text) {
  // Saved first, because building the string may allocate and change errno.
  int error = errno;
  std::string message(text);
  message += '\n';
  message += std::strerror(error);
  platform::Ui().Warning(message, false);
}

void DebugPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessage(format, args);
  va_end(args);
  // The text is already formatted; fputs keeps a percent sign in it from being read as a
  // directive.
  std::fputs(text.c_str(), stderr);
}

void ShowFileError(ResultCode code, std::string_view path) {
  if (code == kResultSuccess || code == kResultReported) return;
  std::string message(path);
  message += "\n\n";
  message += FileErrorText(code);
  // The path goes in as an argument, not as the format, since a file name may contain percent
  // signs.
  ShowWarning("%s\n", message.c_str());
}
