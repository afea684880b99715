// Helpers shared by the test programs: the shared data folder, private temporary folders,
// and running the independent reference tools (cs2cs, ogrinfo, Debian's python3) whose
// answers the tests compare against.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Debian's interpreter with its python3-* packages; never another python on the PATH.
inline constexpr const char* kPython = "/usr/bin/python3";

struct CommandResult {
  int exitCode = -1;
  std::string out;  // standard output
};

// Runs argv (no shell) with input on standard input; standard error passes through.
CommandResult Run(const std::vector<std::string>& argv, const std::string& input = {});

// Runs a python program text with Debian's python3; args follow the program.
CommandResult RunPython(const std::string& program, const std::vector<std::string>& args = {},
                        const std::string& input = {});

// True when an executable of this name is on the PATH (or the absolute path exists).
bool HaveTool(const std::string& name);

// The shared read-only test data folder: ../shared/data of the checkout, or the folder the
// environment variable VANDRELOK_SHARED_DATA_DIR names.
std::filesystem::path SharedDataDir();

// A fresh private folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& file);

// Resident memory of this process in bytes.
std::uint64_t ResidentBytes();
// True in the sanitizer build, whose allocator holds freed memory back in quarantine: the
// resident size says nothing about our own memory there.
bool UnderAddressSanitizer();
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace testsupport
