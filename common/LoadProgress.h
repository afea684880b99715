// The progress of a long file load. The window that opens files installs a LoadProgress for
// the time of one open (ScopedLoadProgress); the readers report how far they are through
// ReportLoadProgress, which does nothing when none is installed, so that readers stay free
// of windows and tests see no progress at all.
//
// A load runs through phases (counting, parsing, the attribute file ...); each phase owns a
// share of the range 0..kLoadProgressRange, and the readers report the bytes of the phase
// done so far. Readers report every kLoadProgressLines lines, so a small file never reports.
#pragma once

#include <cstdint>

inline constexpr int kLoadProgressRange = 1000;
inline constexpr std::uint32_t kLoadProgressLines = 1u << 15;

class LoadProgress {
 public:
  virtual ~LoadProgress() = default;
  // The position reached, 0..kLoadProgressRange, rising; it may show a window and let the
  // pending window events through, so that the screen stays painted.
  virtual void SetPos(int pos) = 0;
};

namespace load_progress_detail {
inline LoadProgress*& Installed() {
  thread_local LoadProgress* progress = nullptr;
  return progress;
}
}  // namespace load_progress_detail

class ScopedLoadProgress {
 public:
  explicit ScopedLoadProgress(LoadProgress& progress) : previous_(load_progress_detail::Installed()) {
    load_progress_detail::Installed() = &progress;
  }
  ~ScopedLoadProgress() { load_progress_detail::Installed() = previous_; }
  ScopedLoadProgress(const ScopedLoadProgress&) = delete;
  ScopedLoadProgress& operator=(const ScopedLoadProgress&) = delete;

 private:
  LoadProgress* previous_;
};

// done of total bytes of the phase that owns first..last of the range.
inline void ReportLoadProgress(int first, int last, std::uint64_t done, std::uint64_t total) {
  LoadProgress* progress = load_progress_detail::Installed();
  if (progress == nullptr) return;
  const double share = total == 0 ? 1.0 : static_cast<double>(done < total ? done : total) / static_cast<double>(total);
  progress->SetPos(first + static_cast<int>(share * (last - first)));
}

// Counts the lines of a reading loop and reports every kLoadProgressLines of them.
class LoadProgressTicker {
 public:
  LoadProgressTicker(int first, int last) : first_(first), last_(last) {}
  void Tick(std::uint64_t done, std::uint64_t total) {
    if (++lines_ % kLoadProgressLines == 0) ReportLoadProgress(first_, last_, done, total);
  }

 private:
  int first_;
  int last_;
  std::uint32_t lines_ = 0;
};
