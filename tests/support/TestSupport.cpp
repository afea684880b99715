/*
 * Helpers shared by the tests: running child processes, finding tools and data, temporary folders,
 * whole-file reads and writes, and facts about the running process. RunPython builds its command
 * line and hands it to Run, which does the process handling.
 */
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <cstdlib>

#include <unistd.h>

namespace testsupport {

// Starts argv[0] directly, without a shell, so arguments need no quoting. An empty argv or a
// program that does not start returns the result as it was initialised.
CommandResult Run(const std::vector<std::string>& argv, const std::string& input) {
  CommandResult result;
  if (argv.empty()) return result;
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList args;
  for (std::size_t i = 1; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
  process.start(QString::fromStdString(argv[0]), args);
  if (!process.waitForStarted(30000)) return result;
  process.write(input.data(), static_cast<qint64>(input.size()));
  // Signals the end of input; a child that reads to the end would otherwise keep waiting.
  process.closeWriteChannel();
  process.waitForFinished(600000);
  result.out = process.readAllStandardOutput().toStdString();
  // A child that crashed has no meaningful exit code and is reported as -1.
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

CommandResult RunPython(const std::string& program, const std::vector<std::string>& args,
                        const std::string& input) {
  std::vector<std::string> argv{kPython, "-c", program};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, input);
}

bool HaveTool(const std::string& name) {
  // An absolute path is only checked for existence; other names are searched for in PATH.
  if (!name.empty() && name[0] == '/') return std::filesystem::exists(name);
  return !QStandardPaths::findExecutable(QString::fromStdString(name)).isEmpty();
}

std::filesystem::path SharedDataDir() {
  // A checkout that does not sit beside the shared data names it in the environment.
  if (const char* dir = std::getenv("VANDRELOK_SHARED_DATA_DIR"); dir != nullptr && *dir != '\0') {
    return dir;
  }
  return VANDRELOK_SHARED_DATA_DIR;
}

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so the pattern must be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "vandrelok-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  statm >> size >> resident;
  // statm counts in pages: 500 resident pages of 4096 bytes give 2048000.
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace testsupport
