// The peak resident memory of a child run of the benchmark program itself, for the memory
// benchmarks that measure one read in a process of its own.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

// The peak resident bytes of this program run again with the option and its argument; -1
// on failure. A child started from a big parent would inherit its peak: the parent writes
// its files through children too and stays small.
inline double RunSelf(const char* optionName, const std::string& argument) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return -1;
  self.resize(static_cast<std::size_t>(n));
  std::string option = std::string(optionName) + argument;
  char* argv[] = {self.data(), option.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// The argument of a run of this program as RunSelf starts it: what follows name in its one
// argument; nullptr when the run is not one with that option.
inline const char* SelfRunArgument(int argc, char** argv, const char* name) {
  const std::size_t n = std::strlen(name);
  return argc == 2 && std::strncmp(argv[1], name, n) == 0 ? argv[1] + n : nullptr;
}
