// The Generate text file of the user layer: ids, coordinate pairs and END lines, with the
// attribute CSV of the same name beside it.
#include <cctype>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string_view>

#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/PointArray.h"
#include "common/TFile.h"
#include "common/WebMercator.h"
#include "layers/Gen.h"

namespace {

// Save ends its lines with CR LF. Load does not depend on that, because ClassifyLine treats CR and
// LF alike as separators.
constexpr const char* kLineEnd = "\r\n";
// Lines are read through a buffer of this size, as the format has always been read: a
// longer line arrives as several lines.
constexpr std::size_t kLineBuffer = 1000;
// Stands where an id would stand and tells ReadGeneratePolygons that the ring which follows
// belongs to the polygon before it. The value is therefore reserved: a polygon with this id would
// be joined to its predecessor on reading.
constexpr int kRingSeparator = -99999;
constexpr int kCoordWebMercator = 3;
constexpr std::uint32_t kRed = 255;
constexpr std::uint32_t kSilver = 0xC0C0C0;
constexpr std::uint32_t kBoundaryGrey = 0xA0A0A0;

// Tokens are separated by blanks, commas, tabs and line breaks (every white-space
// character, so that a stray CR or form feed cannot glue two numbers together).
bool IsTokenSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

enum class LineType { kBlank, kEnd, kData };

// One line as both passes see it. Both passes classify through this one function, so the
// vertex groups of the second pass are exactly those counted by the first.
struct GenLineView {
  LineType type = LineType::kBlank;
  int tokens = 0;
  // Views into the classified line, not copies: they are valid until the string behind them
  // changes, so a caller has to parse them before it reads the next line into the same string.
  std::string_view token[3];
};

GenLineView ClassifyLine(std::string_view line) {
  GenLineView view;
  std::size_t pos = 0;
  while (pos < line.size() && IsTokenSeparator(line[pos])) ++pos;
  if (pos == line.size()) return view;
  // The three letters are compared without regard to case and what follows them is not looked at,
  // so "end" and "END 5" both close a group. The length test comes first so that a shorter rest of
  // line is not read past its end.
  if (line.size() - pos >= 3 && std::toupper(static_cast<unsigned char>(line[pos])) == 'E' &&
      std::toupper(static_cast<unsigned char>(line[pos + 1])) == 'N' &&
      std::toupper(static_cast<unsigned char>(line[pos + 2])) == 'D') {
    view.type = LineType::kEnd;
    return view;
  }
  view.type = LineType::kData;
  while (pos < line.size()) {
    const std::size_t start = pos;
    while (pos < line.size() && !IsTokenSeparator(line[pos])) ++pos;
    // Tokens after the third are counted but not stored. "1 2 3 4" gives tokens = 4 with the first
    // three kept, which lets callers reject the line by its count without a larger array.
    if (view.tokens < 3) view.token[view.tokens] = line.substr(start, pos - start);
    ++view.tokens;
    while (pos < line.size() && IsTokenSeparator(line[pos])) ++pos;
  }
  return view;
}

// Digits, white space and + , - . E e only.
bool HasOnlyNumberCharacters(std::string_view line) {
  for (char c : line) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isdigit(u) || std::isspace(u) || c == '+' || c == ',' || c == '-' || c == '.' ||
        c == 'E' || c == 'e') {
      continue;
    }
    return false;
  }
  return true;
}

// A token that is a whole finite number ("1e5e", "--1", "1e999" are not).
bool ParseNumberToken(std::string_view token, double& value) {
  // std::from_chars takes a leading minus but no leading plus, so one plus is removed here. A
  // second sign is refused at once, since "+-5" would otherwise pass as -5.
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) return false;
  }
  const char* end = token.data() + token.size();
  const auto [ptr, ec] = std::from_chars(token.data(), end, value);
  // The whole token must be consumed, so "12-3" fails although from_chars reads 12 from it. On
  // such a failure value may already have been changed; callers must not use it after false.
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// An id: the integer part of a number token, saturated to the range of int.
bool ParseIdToken(std::string_view token, int& id) {
  double value = 0;
  if (!ParseNumberToken(token, value)) return false;
  const double t = std::trunc(value);
  // Converting a double outside the range of int is undefined in C++, so the limits are tested
  // before the cast. "12.9" gives 12, "-12.9" gives -12 and "3e9" gives 2147483647. The lowest int
  // is written as a subtraction because 2147483648 is no int literal.
  id = t >= 2147483647.0 ? 2147483647 : t <= -2147483648.0 ? static_cast<int>(-2147483647 - 1)
                                                             : static_cast<int>(t);
  return true;
}

// Makes a terminated copy for the %s of the warnings, since a string_view need not end in a null
// character, and drops the line break so that it does not land in the message.
std::string Printable(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return std::string(line);
}

// Returns the code as well as showing the message, so a reading loop can warn and leave in one
// return statement.
ResultCode MalformedLine(int lineNumber, std::string_view line) {
  ShowWarning("%d:  %s", lineNumber, Printable(line).c_str());
  return kResultBadFormat;
}

ResultCode WrongTokenCount(int lineNumber, int tokens) {
  ShowWarningNoActivate("Error %d行目のフィールド数が %d\n", lineNumber, tokens);
  return kResultBadFormat;
}

// The degree text of a stored Web Mercator coordinate. The converted value goes through
// the 21-character form; when that text does not convert back to exactly the stored
// metres but a neighbour in its last digit does, the neighbour is written. A layer read
// from a file and shown in Web Mercator thus saves the very texts it was read from.
void AppendMercatorAsDegrees(std::string& out, double metres, bool latitude) {
  auto forward = [latitude](double degrees) {
    return latitude ? LatToMercatorY(degrees) : LonToMercatorX(degrees);
  };
  const double degrees = latitude ? MercatorYToLat(metres) : MercatorXToLon(metres);
  std::string text = make_E21(degrees);
  const double parsed = ReadDouble(text);
  // Zero is left as it is, because log10 of 0 has no finite value to take a digit position from.
  if (forward(parsed) != metres && parsed != 0.0) {
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(parsed))));
    // The step is one unit in the fifteenth significant digit: for 139.7 the exponent is 2 and the
    // step 1e-12, for 35.6 it is 1 and 1e-13. Up to two steps are tried on either side, the nearer
    // ones first, and if none gives back the stored metres the first text stays.
    const double unit = std::pow(10.0, exponent - 14);
    for (double k : {-1.0, 1.0, -2.0, 2.0}) {
      std::string candidate = make_E21(parsed + k * unit);
      if (forward(ReadDouble(candidate)) == metres) {
        text = std::move(candidate);
        break;
      }
    }
  }
  out += text;
}

}  // namespace

// Records are numbered from 1, so room for 3 takes 4 elements and element 0 holds no object. The
// count is set to 0, not to the requested number: the elements are blank until the Append calls of
// the readers fill them. Capacity and count are changed after assign, so they stay as they were
// when it throws.
bool Gen::AllocateExactly(int kind, int count) {
  const std::size_t size = static_cast<std::size_t>(count) + 1;
  try {
    switch (kind) {
      case kKindPoint:
        points_.assign(size, GenPoint{});
        pointCapacity_ = static_cast<int>(size);
        pointCount_ = 0;
        break;
      case kKindLine:
        lines_.assign(size, GenLine{});
        lineCapacity_ = static_cast<int>(size);
        lineCount_ = 0;
        break;
      case kKindPolygon:
        polygons_.assign(size, GenPolygon{});
        polygonCapacity_ = static_cast<int>(size);
        polygonCount_ = 0;
        break;
      default: return false;
    }
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(size) * 64);
    return false;
  }
  return true;
}

// --- Writing ------------------------------------------------------------------------------

ResultCode Gen::Save(const std::string& pathIn) {
  // An empty argument saves to the layer's own path. The attribute file takes its name from
  // whichever path is used, so the two stay side by side.
  const std::string path = pathIn.empty() ? PathName() : pathIn;
  const std::string csvPath = ReplaceExtension(path, ".csv");
  std::string gen;
  std::string csv;
  try {
    const bool mercator = CoordinateKind() == kCoordWebMercator;
    auto appendXY = [&gen, mercator](double x, double y) {
      if (mercator) {
        AppendMercatorAsDegrees(gen, x, false);
        gen += ' ';
        AppendMercatorAsDegrees(gen, y, true);
      } else {
        AppendE21(gen, x);
        gen += ' ';
        AppendE21(gen, y);
      }
    };
    auto appendRecord = [&gen, &appendXY](int id, double x, double y) {
      char head[32];
      std::snprintf(head, sizeof head, "%10d ", id);
      gen += head;
      appendXY(x, y);
      gen += kLineEnd;
    };
    auto appendVertices = [&gen, &appendXY](const GenLine& line) {
      for (const FPOINT& v : line.points) {
        appendXY(v.x, v.y);
        gen += kLineEnd;
      }
      gen += "END";
      gen += kLineEnd;
    };

    switch (GeometryKind()) {
      case kKindPoint:
        // The estimate per point is 11 characters for the id and its blank, two numbers of 21 with
        // a blank between them, and 2 for the line end: 11 + 43 + 2 = 56. It merely saves
        // reallocations; a longer record still fits because the string grows.
        gen.reserve(static_cast<std::size_t>(pointCount_) * 56 + 8);
        for (int i = 1; i <= pointCount_; ++i) {
          const GenPoint& p = points_[i];
          if (p.state != kStateDeleted) appendRecord(p.id, p.x, p.y);
        }
        break;
      case kKindText: {
        gen.reserve(static_cast<std::size_t>(textCount_) * 56 + 8);
        // Texts are written with a running number, not an id. It rises for live texts alone, so
        // three texts with the second deleted are saved as 1 and 2.
        int number = 0;
        for (int i = 1; i <= textCount_; ++i) {
          const GenText& t = texts_[i];
          if (t.state != kStateDeleted) appendRecord(++number, t.x, t.y);
        }
        break;
      }
      case kKindLine: {
        std::size_t vertices = 0;
        for (int i = 1; i <= lineCount_; ++i) vertices += lines_[i].points.size();
        gen.reserve(vertices * 45 + static_cast<std::size_t>(lineCount_) * 20 + 8);
        for (int i = 1; i <= lineCount_; ++i) {
          const GenLine& line = lines_[i];
          if (line.state == kStateDeleted) continue;
          gen += std::to_string(line.id);
          gen += kLineEnd;
          appendVertices(line);
        }
        break;
      }
      case kKindPolygon:
        for (int i = 1; i <= polygonCount_; ++i) {
          const GenPolygon& p = polygons_[i];
          if (p.state == kStateDeleted) continue;
          gen += std::to_string(p.id);
          gen += ' ';
          appendXY(p.labelX, p.labelY);
          gen += kLineEnd;
          for (int j = 0; j < p.LineCount(); ++j) {
            const GenLine* line = BoundaryLine(p, j);
            if (line == nullptr) continue;
            // The first ring follows the record line with id and label; a later one is introduced
            // by the separator on a line of its own. Reading relies on this difference to tell a
            // new polygon from a further ring.
            if (j > 0) {
              gen += std::to_string(kRingSeparator);
              gen += kLineEnd;
            }
            appendVertices(*line);
          }
        }
        break;
      default: break;
    }
    gen += "END";
    gen += kLineEnd;

    // The attribute text is built before anything is written, so a failure here, or a lack of
    // memory above, returns while the files on disk are still untouched.
    if (!BuildAttributeCsv(csvPath, kCsvNoCoordinates, false, csv)) return kResultReported;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  const ReplacedFile companion{csvPath, csv};
  return WriteLayerFile(path, gen, std::span(&companion, 1));
}

// --- Reading ------------------------------------------------------------------------------

ResultCode Gen::Load(const std::string& path) {
  try {
    FreeObjects();
    ClearAttributes();
    TFile file;
    const ResultCode loaded = file.Load(path);
    if (loaded != kResultSuccess) return loaded;

    // First pass: the kind, the counts and the largest vertex group.
    std::string line;
    int lineNumber = 0;
    long long groupVertices = 0;
    long long largestGroup = 0;
    long long vertexGroups = 0;
    long long recordLines = 0;
    while (file.ReadLine(line, kLineBuffer)) {
      ++lineNumber;
      const GenLineView view = ClassifyLine(line);
      if (view.type == LineType::kBlank) continue;
      if (view.type == LineType::kEnd) {
        // Groups count when END closes at least one vertex. The END that Save puts at the end of
        // the file follows another END and so adds nothing.
        if (groupVertices > 0) ++vertexGroups;
        groupVertices = 0;
        continue;
      }
      if (!HasOnlyNumberCharacters(line)) return MalformedLine(lineNumber, line);
      if (view.tokens == 2) {
        // The maximum is raised at each vertex and not at END, so it also covers a last group that
        // no END closes. The second pass sizes its vertex buffer from it.
        largestGroup = std::max(largestGroup, ++groupVertices);
      } else if (view.tokens == 3) {
        ++recordLines;
      } else if (view.tokens != 1) {
        return MalformedLine(lineNumber, line);
      }
    }
    // Keeps the casts to int below within range and leaves room for the extra element that
    // AllocateExactly adds to the count.
    constexpr long long kMaxRecords = 0x7FFFFFF0;
    if (vertexGroups > kMaxRecords || recordLines > kMaxRecords) return kResultNoMemory;

    int kind;
    // The kind follows from the shapes of the lines. Closed vertex groups together with
    // three-number lines are polygons, groups alone are lines, and three-number lines alone are
    // points. A polygon layer needs both arrays, since its rings are stored as line records that
    // the polygons refer to by index.
    if (vertexGroups > 0 && recordLines > 0) {
      kind = kKindPolygon;
      if (!AllocateExactly(kKindLine, static_cast<int>(vertexGroups)) ||
          !AllocateExactly(kKindPolygon, static_cast<int>(recordLines))) {
        return kResultNoMemory;
      }
    } else if (vertexGroups > 0) {
      kind = kKindLine;
      if (!AllocateExactly(kKindLine, static_cast<int>(vertexGroups))) return kResultNoMemory;
    } else if (recordLines > 0) {
      kind = kKindPoint;
      if (!AllocateExactly(kKindPoint, static_cast<int>(recordLines))) return kResultNoMemory;
    } else {
      return kResultNoData;
    }

    file.Seek(0);
    ResultCode result;
    if (kind == kKindPoint) {
      result = ReadGeneratePoints(file);
    } else {
      // The buffer also holds a last group that the file leaves without its END.
      std::vector<FPOINT> buffer(static_cast<std::size_t>(largestGroup));
      result = kind == kKindLine ? ReadGenerateLines(file, buffer) : ReadGeneratePolygons(file, buffer);
    }
    file.Close();
    if (result != kResultSuccess) return result;

    SetGeometryKind(kind);
    SetPathName(path);
    CalcExtent();
    // The attributes are read last, once the objects are in place, and their result becomes the
    // result of the whole load.
    return ReadAttributeCsv(ReplaceExtension(path, ".csv"));
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

ResultCode Gen::ReadGeneratePoints(TFile& file) {
  std::string line;
  int lineNumber = 0;
  while (file.ReadLine(line, kLineBuffer)) {
    ++lineNumber;
    const GenLineView view = ClassifyLine(line);
    if (view.type == LineType::kBlank) continue;
    // For points the first END finishes the reading and later lines are ignored, whereas in the
    // line and polygon readers END closes one group and the loop goes on.
    if (view.type == LineType::kEnd) return kResultSuccess;
    if (view.tokens == 1) {
      ShowWarningNoActivate("Error 点データの座標値がありません。%d行目\n", lineNumber);
      return kResultBadFormat;
    }
    if (view.tokens != 3) return WrongTokenCount(lineNumber, view.tokens);
    GenPoint point;
    if (!ParseIdToken(view.token[0], point.id) || !ParseNumberToken(view.token[1], point.x) ||
        !ParseNumberToken(view.token[2], point.y)) {
      return MalformedLine(lineNumber, line);
    }
    point.colour = kRed;
    point.symbol = 1;
    if (AppendPoint(point) == 0) return kResultNoMemory;
  }
  return kResultSuccess;
}

ResultCode Gen::ReadGenerateLines(TFile& file, std::vector<FPOINT>& buffer) {
  std::string line;
  int lineNumber = 0;
  int id = 0;
  std::size_t count = 0;
  // Turns the vertices gathered so far into one record and resets the state for the next group. A
  // single vertex is reported and dropped without stopping the load, and an empty group, such as
  // the one at the closing END, passes silently. The sole error it returns is lack of memory,
  // which is why the loop can return that code directly.
  auto closeGroup = [&]() -> ResultCode {
    if (count == 1) {
      ShowWarningNoActivate("Error %d: id=%d の座標数が 1 \n", lineNumber, id);
    } else if (count >= 2) {
      GenLine record;
      record.id = id;
      record.points.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
      CalcBounds(record.points.data(), record.VertexCount(), record.extent);
      record.colour = kSilver;
      if (AppendLine(std::move(record)) == 0) return kResultNoMemory;
    }
    count = 0;
    id = 0;
    return kResultSuccess;
  };
  while (file.ReadLine(line, kLineBuffer)) {
    ++lineNumber;
    const GenLineView view = ClassifyLine(line);
    if (view.type == LineType::kBlank) continue;
    if (view.type == LineType::kEnd) {
      if (closeGroup() != kResultSuccess) return kResultNoMemory;
      continue;
    }
    if (view.tokens == 1) {
      if (!ParseIdToken(view.token[0], id)) return MalformedLine(lineNumber, line);
    } else if (view.tokens == 2) {
      FPOINT v;
      // The first pass counted groups by the same classification, so the buffer is large enough;
      // the bound is still tested before the write below so that a mismatch ends as a bad line and
      // not as a write past the end.
      if (!ParseNumberToken(view.token[0], v.x) || !ParseNumberToken(view.token[1], v.y) ||
          count >= buffer.size()) {
        return MalformedLine(lineNumber, line);
      }
      buffer[count++] = v;
    } else {
      return WrongTokenCount(lineNumber, view.tokens);
    }
  }
  // A last line that the file leaves without its END is kept.
  return closeGroup();
}

ResultCode Gen::ReadGeneratePolygons(TFile& file, std::vector<FPOINT>& buffer) {
  std::string line;
  int lineNumber = 0;
  int id = 0;
  FPOINT label;
  std::size_t count = 0;
  int lastPolygon = 0;
  auto closeRing = [&]() -> ResultCode {
    if (count >= 3) {
      GenLine record;
      record.id = id;
      record.points.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
      CalcBounds(record.points.data(), record.VertexCount(), record.extent);
      // Copied before the record is moved into the array, because the new polygon below still
      // needs the extent.
      const FRECT extent = record.extent;
      const int lineIndex = AppendLine(std::move(record));
      if (lineIndex == 0) return kResultNoMemory;
      if (id == kRingSeparator) {
        // A separator before the first polygon has no polygon to join.
        if (lastPolygon > 0) polygons_[lastPolygon].lines.push_back(lineIndex);
      } else {
        GenPolygon polygon;
        polygon.id = id;
        polygon.labelX = label.x;
        polygon.labelY = label.y;
        polygon.lines.push_back(lineIndex);
        polygon.extent = extent;
        polygon.fillColour = kSilver;
        polygon.boundaryColour = kBoundaryGrey;
        polygon.boundaryStyle = 1;
        lastPolygon = AppendPolygon(std::move(polygon));
        if (lastPolygon == 0) return kResultNoMemory;
      }
    } else if (count > 0) {
      ShowWarningNoActivate("Error %d: id %d の座標数が %d \n", lineNumber, id, static_cast<int>(count));
    }
    count = 0;
    id = 0;
    return kResultSuccess;
  };
  while (file.ReadLine(line, kLineBuffer)) {
    ++lineNumber;
    const GenLineView view = ClassifyLine(line);
    if (view.type == LineType::kBlank) continue;
    if (view.type == LineType::kEnd) {
      if (closeRing() != kResultSuccess) return kResultNoMemory;
      continue;
    }
    if (view.tokens == 3) {
      if (!ParseIdToken(view.token[0], id) || !ParseNumberToken(view.token[1], label.x) ||
          !ParseNumberToken(view.token[2], label.y)) {
        return MalformedLine(lineNumber, line);
      }
    } else if (view.tokens == 1) {
      if (!ParseIdToken(view.token[0], id)) return MalformedLine(lineNumber, line);
    } else if (view.tokens == 2) {
      FPOINT v;
      if (!ParseNumberToken(view.token[0], v.x) || !ParseNumberToken(view.token[1], v.y) ||
          count >= buffer.size()) {
        return MalformedLine(lineNumber, line);
      }
      buffer[count++] = v;
    } else {
      return WrongTokenCount(lineNumber, view.tokens);
    }
  }
  const ResultCode last = closeRing();  // a last ring without its END is kept
  // Runs after the last ring is attached, since regions depend on all rings of a polygon. Until
  // then the extent of a polygon is that of its first ring, which is already right for polygons
  // with one ring. The result of the last ring is held back so that this step is not skipped.
  for (int i = 1; i <= polygonCount_; ++i) {
    if (polygons_[i].LineCount() > 1) {
      MakeRegion(i);
      UpdatePolygonExtent(i);
    }
  }
  return last;
}
