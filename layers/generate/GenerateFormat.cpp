#include "layers/generate/GenerateFormat.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "common/CoordinateCodes.h"
#include "common/FileUtil.h"
#include "common/LoadProgress.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/PointArray.h"
#include "common/LineStream.h"
#include "common/WebMercator.h"
#include "formats/generate/GenerateLines.h"
#include "layers/attrcsv/AttributeCsvFormat.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"

namespace formats::generate {

namespace {

constexpr const char* kLineEnd = "\r\n";
// The shares of the load's progress range: counting the lines, then reading them; the
// attribute file takes the rest.
constexpr int kProgressCountEnd = 150;
constexpr int kProgressReadEnd = 450;
constexpr int kRingSeparator = -99999;
constexpr std::uint32_t kRed = 255;
constexpr std::uint32_t kSilver = 0xC0C0C0;

// A token that is a whole finite number ("1e5e", "--1", "1e999" are not).
bool ParseNumberToken(std::string_view token, double& value) {
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) return false;
  }
  const char* end = token.data() + token.size();
  const auto [ptr, ec] = std::from_chars(token.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// An id: the integer part of a number token, saturated to the range of int.
bool ParseIdToken(std::string_view token, int& id) {
  double value = 0;
  if (!ParseNumberToken(token, value)) return false;
  const double t = std::trunc(value);
  id = t >= 2147483647.0 ? 2147483647 : t <= -2147483648.0 ? static_cast<int>(-2147483647 - 1)
                                                             : static_cast<int>(t);
  return true;
}

// The line as the message shows it: the file's CP932 in UTF-8, control bytes as "?".
std::string Printable(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::string text = platform::Utf8FromCp932(line);
  for (char& c : text) {
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) c = '?';
  }
  return text;
}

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
  if (forward(parsed) != metres && parsed != 0.0) {
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(parsed))));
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

ResultCode ReadPoints(LineStream& file, Gen& layer) {
  std::string_view line;
  int lineNumber = 0;
  LoadProgressTicker progress(kProgressCountEnd, kProgressReadEnd);
  while (file.ReadLineView(line, kLineBuffer)) {
    ++lineNumber;
    progress.Tick(file.Tell(), file.Size());
    const GenLineView view = ClassifyLine(line);
    if (view.type == LineType::kBlank) continue;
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
    if (layer.AppendPoint(point) == 0) return kResultNoMemory;
  }
  return kResultSuccess;
}

// One vertex group as the second pass closes it: the line number of its END (or of the
// last line), its id, the last label point read and its vertices.
struct VertexGroup {
  int lineNumber = 0;
  int id = 0;
  FPOINT label;
  std::span<const FPOINT> vertices;
};

// The second pass over a line or a polygon text. A line of one token gives the id of the
// group that follows, with labels a line of three tokens its id and label point; lines of
// two tokens are its vertices, gathered in buffer; END closes the group through close. A
// last group that the file leaves without its END is closed too.
template <typename Close>
ResultCode ReadGroups(LineStream& file, std::vector<FPOINT>& buffer, bool withLabels, Close close) {
  std::string_view line;
  VertexGroup group;
  std::size_t count = 0;
  auto closeGroup = [&]() -> ResultCode {
    group.vertices = std::span<const FPOINT>(buffer.data(), count);
    const ResultCode closed = close(group);
    count = 0;
    group.id = 0;
    return closed;
  };
  LoadProgressTicker progress(kProgressCountEnd, kProgressReadEnd);
  while (file.ReadLineView(line, kLineBuffer)) {
    const int lineNumber = ++group.lineNumber;
    progress.Tick(file.Tell(), file.Size());
    const GenLineView view = ClassifyLine(line);
    if (view.type == LineType::kBlank) continue;
    if (view.type == LineType::kEnd) {
      if (closeGroup() != kResultSuccess) return kResultNoMemory;
      continue;
    }
    if (view.tokens == 3 && withLabels) {
      if (!ParseIdToken(view.token[0], group.id) ||
          !ParseNumberToken(view.token[1], group.label.x) ||
          !ParseNumberToken(view.token[2], group.label.y)) {
        return MalformedLine(lineNumber, line);
      }
    } else if (view.tokens == 1) {
      if (!ParseIdToken(view.token[0], group.id)) return MalformedLine(lineNumber, line);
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
  return closeGroup();
}

GenLine MakeLine(const VertexGroup& group) {
  GenLine record;
  record.id = group.id;
  record.points.assign(group.vertices.begin(), group.vertices.end());
  CalcBounds(record.points.data(), record.VertexCount(), record.extent);
  return record;
}

ResultCode ReadLines(LineStream& file, std::vector<FPOINT>& buffer, Gen& layer) {
  return ReadGroups(file, buffer, false, [&layer](const VertexGroup& group) {
    if (group.vertices.size() == 1) {
      ShowWarningNoActivate("Error %d: id=%d の座標数が 1 \n", group.lineNumber, group.id);
    } else if (group.vertices.size() >= 2) {
      GenLine record = MakeLine(group);
      record.colour = kSilver;
      if (layer.AppendLine(std::move(record)) == 0) return kResultNoMemory;
    }
    return kResultSuccess;
  });
}

ResultCode ReadPolygons(LineStream& file, std::vector<FPOINT>& buffer, Gen& layer) {
  int lastPolygon = 0;
  const ResultCode result = ReadGroups(file, buffer, true, [&](const VertexGroup& group) {
    const std::size_t count = group.vertices.size();
    if (count >= 3) {
      GenLine record = MakeLine(group);
      const FRECT extent = record.extent;
      const int lineIndex = layer.AppendLine(std::move(record));
      if (lineIndex == 0) return kResultNoMemory;
      if (group.id == kRingSeparator) {
        // A separator before the first polygon has no polygon to join.
        if (lastPolygon > 0) layer.Polygon(lastPolygon).lines.push_back(lineIndex);
      } else {
        GenPolygon polygon;
        polygon.id = group.id;
        polygon.labelX = group.label.x;
        polygon.labelY = group.label.y;
        polygon.lines.push_back(lineIndex);
        polygon.extent = extent;
        polygon.fillColour = kSilver;
        SetBoundaryFromFill(polygon);
        lastPolygon = layer.AppendPolygon(std::move(polygon));
        if (lastPolygon == 0) return kResultNoMemory;
      }
    } else if (count > 0) {
      ShowWarningNoActivate("Error %d: id %d の座標数が %d \n", group.lineNumber, group.id,
                            static_cast<int>(count));
    }
    return kResultSuccess;
  });
  // A refused text leaves its polygons as read; the caller drops them.
  if (result != kResultSuccess) return result;
  for (int i = 1; i <= layer.PolygonRecordCount(); ++i) {
    if (layer.Polygon(i).LineCount() > 1) {
      layer.MakeRegion(i);
      layer.UpdatePolygonExtent(i);
    }
  }
  return result;
}

// Both passes over the text: the first tells the kind, the counts and the largest vertex
// group, and sizes the layer's arrays; the second reads the records.
ResultCode ReadText(LineStream& file, Gen& layer) {
  std::string_view line;
  int lineNumber = 0;
  long long groupVertices = 0;
  long long largestGroup = 0;
  long long vertexGroups = 0;
  long long recordLines = 0;
  bool sawData = false;
  LoadProgressTicker progress(0, kProgressCountEnd);
  while (file.ReadLineView(line, kLineBuffer)) {
    ++lineNumber;
    progress.Tick(file.Tell(), file.Size());
    const GenLineView view = ClassifyLine(line);
    if (view.type == LineType::kBlank) continue;
    if (view.type == LineType::kEnd) {
      if (groupVertices > 0) ++vertexGroups;
      groupVertices = 0;
      sawData = true;
      continue;
    }
    if (!HasOnlyNumberCharacters(line)) {
      // A file that is no Generate text from its first line on (another format, binary
      // bytes) is just refused: its line would mean nothing to the user.
      return sawData ? MalformedLine(lineNumber, line) : kResultBadFormat;
    }
    sawData = true;
    if (view.tokens == 2) {
      largestGroup = std::max(largestGroup, ++groupVertices);
    } else if (view.tokens == 3) {
      ++recordLines;
    } else if (view.tokens != 1) {
      return MalformedLine(lineNumber, line);
    }
  }
  if (file.Failed()) return kResultCannotOpen;
  constexpr long long kMaxRecords = 0x7FFFFFF0;
  if (vertexGroups > kMaxRecords || recordLines > kMaxRecords) return kResultNoMemory;

  int kind;
  if (vertexGroups > 0 && recordLines > 0) {
    kind = kKindPolygon;
    if (!layer.AllocateExactly(kKindLine, static_cast<int>(vertexGroups)) ||
        !layer.AllocateExactly(kKindPolygon, static_cast<int>(recordLines))) {
      return kResultNoMemory;
    }
  } else if (vertexGroups > 0) {
    kind = kKindLine;
    if (!layer.AllocateExactly(kKindLine, static_cast<int>(vertexGroups))) return kResultNoMemory;
  } else if (recordLines > 0) {
    kind = kKindPoint;
    if (!layer.AllocateExactly(kKindPoint, static_cast<int>(recordLines))) return kResultNoMemory;
  } else {
    return kResultNoData;
  }

  file.Rewind();
  ResultCode result;
  if (kind == kKindPoint) {
    result = ReadPoints(file, layer);
  } else {
    // The buffer also holds a last group that the file leaves without its END.
    std::vector<FPOINT> buffer(static_cast<std::size_t>(largestGroup));
    result = kind == kKindLine ? ReadLines(file, buffer, layer) : ReadPolygons(file, buffer, layer);
  }
  const bool failed = file.Failed();
  file.Close();
  if (result != kResultSuccess) return result;
  if (failed) return kResultCannotOpen;
  layer.SetGeometryKind(kind);
  // Every vertex group may have been dropped (a single vertex): nothing is left to show.
  if (layer.ObjectRecordCount() == 0) {
    layer.FreeObjects();
    return kResultNoData;
  }
  layer.CalcExtent();
  return kResultSuccess;
}

// Empties the layer, lets load open the text and reads it.
template <typename Load>
ResultCode ReadWith(Gen& layer, Load load) {
  try {
    layer.FreeObjects();
    layer.ClearAttributes();
    LineStream file;
    const ResultCode loaded = load(file);
    if (loaded != kResultSuccess) return loaded;
    return ReadText(file, layer);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

}  // namespace

ResultCode Read(std::span<const std::uint8_t> bytes, Gen& layer) {
  return ReadWith(layer, [bytes](LineStream& file) {
    file.Assign(bytes);
    return kResultSuccess;
  });
}

ResultCode ReadFile(const std::string& path, Gen& layer) {
  try {
    const ResultCode read = ReadWith(layer, [&path](LineStream& file) { return file.Open(path); });
    if (read != kResultSuccess) return read;
    layer.SetPathName(path);
    return attrcsv::ReadFile(attrcsv::CompanionCsvPath(path), layer);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

ResultCode Write(const Gen& layer, std::string& gen) {
  gen.clear();
  // "inf" or "nan" in the file would make it unreadable: the saved layer would be lost.
  if (RefuseSavingNonFinite(layer)) return kResultReported;
  try {
    const bool mercator = layer.CoordinateKind() == kCoordWebMercator;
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

    switch (layer.GeometryKind()) {
      case kKindPoint:
        gen.reserve(static_cast<std::size_t>(layer.PointRecordCount()) * 56 + 8);
        for (int i = 1; i <= layer.PointRecordCount(); ++i) {
          const GenPoint& p = layer.Point(i);
          if (p.state != kStateDeleted) appendRecord(p.id, p.x, p.y);
        }
        break;
      case kKindText: {
        gen.reserve(static_cast<std::size_t>(layer.TextRecordCount()) * 56 + 8);
        int number = 0;
        for (int i = 1; i <= layer.TextRecordCount(); ++i) {
          const GenText& t = layer.Text(i);
          if (t.state != kStateDeleted) appendRecord(++number, t.x, t.y);
        }
        break;
      }
      case kKindLine: {
        std::size_t vertices = 0;
        for (int i = 1; i <= layer.LineRecordCount(); ++i) vertices += layer.Line(i).points.size();
        gen.reserve(vertices * 45 + static_cast<std::size_t>(layer.LineRecordCount()) * 20 + 8);
        for (int i = 1; i <= layer.LineRecordCount(); ++i) {
          const GenLine& line = layer.Line(i);
          if (line.state == kStateDeleted) continue;
          gen += std::to_string(line.id);
          gen += kLineEnd;
          appendVertices(line);
        }
        break;
      }
      case kKindPolygon:
        for (int i = 1; i <= layer.PolygonRecordCount(); ++i) {
          const GenPolygon& p = layer.Polygon(i);
          if (p.state == kStateDeleted) continue;
          gen += std::to_string(p.id);
          gen += ' ';
          appendXY(p.labelX, p.labelY);
          gen += kLineEnd;
          for (int j = 0; j < p.LineCount(); ++j) {
            const GenLine* line = layer.BoundaryLine(p, j);
            if (line == nullptr) continue;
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
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  return kResultSuccess;
}

ResultCode WriteFile(Gen& layer, const std::string& path) {
  const std::string csvPath = attrcsv::CompanionCsvPath(path);
  std::string gen;
  std::string csv;
  try {
    const ResultCode written = Write(layer, gen);
    if (written != kResultSuccess) return written;
    if (!attrcsv::Write(layer, csvPath, kCsvNoCoordinates, false, csv)) return kResultReported;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  const ReplacedFile companion{csvPath, csv};
  return layer.WriteLayerFile(path, gen, std::span(&companion, 1));
}

}  // namespace formats::generate
