// Starting child processes. A child starts as a copy of the program that holds every open
// file of ours, close-on-exec or not, until its own program has replaced the copy; a lock
// taken through one of those files is held by the child as long. A check of whether another
// program holds a file therefore waits until no child of ours is in that state.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <mutex>

namespace platform {

// Starts program as posix_spawn does and returns its result. Every descriptor from 3 on is
// closed in the child before its program starts (added to actions), so that no copy of ours
// outlives the start: the caller resumes once the child's program replaces the copy, a moment
// before close-on-exec would have closed them.
int StartChild(pid_t* pid, const char* program, posix_spawn_file_actions_t* actions,
               char* const argv[], char* const envp[]);

// While one is held, no child of this program holds a copy of its open files.
class NoChildStarting {
 public:
  NoChildStarting();

 private:
  std::lock_guard<std::mutex> lock_;
};

}  // namespace platform
