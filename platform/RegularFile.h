// Opening a file named by data, a dialog or a work file for reading, when it is a regular
// file: a named pipe without a writer would otherwise hang the reader for good, and a device
// would feed it without end.
#pragma once

#include <string>

namespace platform {

// A descriptor of path (UTF-8) open for reading in blocking mode when it is a regular file;
// -1 for anything else (missing, unreadable, a folder, a pipe, a device or a socket). A pipe
// or device is never waited on: it is opened without blocking and refused before anything
// is read. The caller closes the descriptor.
int OpenRegularFile(const std::string& path);

}  // namespace platform
