/*
 * One process-wide mutex keeps StartChild from spawning during the lifetime of a NoChildStarting.
 */
#include "platform/ChildStarts.h"

namespace platform {
namespace {

std::mutex& StartMutex() {
  static std::mutex starting;
  return starting;
}

}  // namespace

// A thread that holds a NoChildStarting must not call this: the mutex is not recursive.
int StartChild(pid_t* pid, const char* program, posix_spawn_file_actions_t* actions,
               char* const argv[], char* const envp[]) {
  if (const int added = posix_spawn_file_actions_addclosefrom_np(actions, 3); added != 0) return added;
  const std::lock_guard<std::mutex> lock(StartMutex());
  return posix_spawn(pid, program, actions, nullptr, argv, envp);
}

NoChildStarting::NoChildStarting() : lock_(StartMutex()) {}

}  // namespace platform
