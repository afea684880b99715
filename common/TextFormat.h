// printf-style formatting into a std::string of any length, for the system's message and
// path texts.
#pragma once

#include <string>

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
