// The main of a fuzz target built without libFuzzer: replays inputs once each, so that the
// seed corpus and every kept regression input run under the sanitizers in CI.
//
//   fuzz_<target> PATH...
//
// A PATH that is a folder stands for every regular file under it, a missing PATH for
// nothing. Inputs run in name order. An input that runs longer than kSecondsPerInput is a
// hang: its name is printed and the program fails. Exit status 0 when every input ran
// (and at least one was found), 1 otherwise; a sanitizer finding aborts the program.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// Far above what any input needs even under the sanitizers.
constexpr unsigned kSecondsPerInput = 20;

char g_current[4096];

void OnAlarm(int) {
  static const char kText[] = "replay: input runs too long (hang): ";
  (void)!write(2, kText, sizeof kText - 1);
  (void)!write(2, g_current, std::strlen(g_current));
  (void)!write(2, "\n", 1);
  _exit(1);
}

bool ReadAll(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  bytes.clear();
  std::uint8_t chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path = argv[i];
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      std::vector<std::filesystem::path> found;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec)) {
        if (entry.is_regular_file()) found.push_back(entry.path());
      }
      std::sort(found.begin(), found.end());
      inputs.insert(inputs.end(), found.begin(), found.end());
    } else if (std::filesystem::is_regular_file(path, ec)) {
      inputs.push_back(path);
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no input found\n");
    return 1;
  }
  std::signal(SIGALRM, OnAlarm);
  std::vector<std::uint8_t> bytes;
  for (const std::filesystem::path& input : inputs) {
    std::snprintf(g_current, sizeof g_current, "%s", input.c_str());
    if (!ReadAll(input, bytes)) {
      std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
      return 1;
    }
    alarm(kSecondsPerInput);
    // A copy of exactly the input's size, so that a read beyond its end is caught.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() == 0 ? 1 : bytes.size()]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    LLVMFuzzerTestOneInput(exact.get(), bytes.size());
    alarm(0);
  }
  std::printf("replay: %zu inputs\n", inputs.size());
  return 0;
}
