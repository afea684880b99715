// The choices a caller makes for one opening of a file that the bytes themselves do not
// carry. Every field defaults to "nothing chosen", so an empty record opens a file as its
// bytes say.
#pragma once

#include <string>

struct FormatOptions {
  // The name the source is given in messages (a reader that reports a failure shows it);
  // empty when the caller has none to give.
  std::string sourceName;
};
