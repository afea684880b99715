// The pieces the tile layers' work-file lines are written and read with: a writer of
// comma-separated fields, the fields of a line by number, and the cache folder kept relative
// to the work file unless the layer keeps it absolute.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"

namespace tileline {

class LineWriter {
 public:
  explicit LineWriter(std::string_view key) : text_(key) { text_ += '='; }
  void Int(long long v) {
    text_ += std::to_string(v);
    text_ += ',';
  }
  void Denominator(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f,", v);
    text_ += buf;
  }
  void Text(std::string_view t) { WriteCsvField(text_, t); }
  // The line without its last comma.
  std::string Finish() {
    if (!text_.empty() && text_.back() == ',') text_.pop_back();
    return text_;
  }

 private:
  std::string text_;
};

// The folder as the line holds it: relative to the work file unless absolute paths are
// asked for; unchanged without a base.
inline std::string FolderForLine(const std::string& folder, std::string_view base, int absolutePaths) {
  if (base.empty() || absolutePaths != 0 || folder.empty()) return folder;
  return MakeRelativePath(base, folder);
}

inline std::string FolderFromLine(const std::string& text, std::string_view base, int absolutePaths) {
  if (base.empty() || absolutePaths != 0 || text.empty()) return text;
  return AddBackslash(MakeAbsolutePath(base, text));
}


class LineFields {
 public:
  LineFields(std::string_view value, int maxFields) {
    count_ = SplitCsvLine(value, maxFields, fields_);
  }
  int Count() const { return count_; }
  // Field n (1-based): its leading integer, 0 when it does not start with one.
  int Int(int n) const { return ClampToInt(ReadLeadingInteger(Text(n))); }
  double Number(int n) const {
    const double v = ParseNumber(Text(n));
    return (v == kNoNumber || !std::isfinite(v)) ? 0.0 : v;
  }
  std::string Text(int n) const {
    if (n < 1 || n > count_ || static_cast<std::size_t>(n) > fields_.size()) return {};
    return fields_[static_cast<std::size_t>(n - 1)];
  }

 private:
  std::vector<std::string> fields_;
  int count_ = 0;
};

}  // namespace tileline
