/*
 * Turns feature records into GML text and reads the coordinates of such a file back through
 * xmllint, so that a test has expected values from a second source. A test usually takes features
 * from MakeFeatures, has WriteGml turn them into bytes, saves these and passes the file with the
 * same features to XmllintCoordinates. The family of an element, looked up in one table, decides
 * the geometry at each of these stages. Features are matched to the file by their order alone, so
 * the list must not change between writing and reading.
 */
#include "tests/basemaps/FgdFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "platform/TextCodec.h"
#include "tests/support/TestSupport.h"

namespace fgdfixtures {
namespace {

// The map sorts its keys by byte value, capitals before small letters, and AllElements passes that
// order on: RdASL comes before RdArea although it is typed after it here.
const std::map<std::string, int>& Families() {
  static const std::map<std::string, int> families = {
      {"AdmArea", 3}, {"AdmBdry", 2}, {"AdmPt", 1},   {"BldA", 3},   {"BldL", 2},
      {"Cntr", 2},    {"CommBdry", 2}, {"CommPt", 1}, {"Cstline", 2}, {"ElevPt", 1},
      {"GCP", 1},     {"RailCL", 2},  {"RdArea", 3},  {"RdASL", 2},  {"RdCompt", 2},
      {"RdEdg", 2},   {"SBAPt", 1},   {"SBArea", 3},  {"SBBdry", 2}, {"WA", 3},
      {"WL", 2},      {"WStrA", 3},   {"WStrL", 2},
  };
  return families;
}

// Property texts of a feature element as the public files carry them.
void FillProperties(GmlFeature& f, int index) {
  // The index alternates some values, so two or more features of such an element differ. SBBdry
  // has no branch and keeps its property texts empty.
  const std::string& e = f.element;
  if (e == "AdmArea" || e == "AdmPt") {
    f.type = "町村・指定都市の区";
    f.name = index % 2 == 0 ? "千代田区" : "中央区";
    f.admCode = index % 2 == 0 ? "13101" : "13102";
  } else if (e == "CommPt") {
    f.type = "大字・町・丁目";
    f.name = "丸の内一丁目";
    f.admCode = "13101";
  } else if (e == "AdmBdry") {
    f.type = "町村・指定都市の区界";
  } else if (e == "CommBdry") {
    f.type = "大字・町・丁目界";
  } else if (e == "BldA" || e == "BldL") {
    f.type = index % 2 == 0 ? "堅ろう建物" : "普通建物";
    if (index == 0) f.name = "東京駅";
  } else if (e == "Cntr") {
    f.type = "一般等高線";
    f.alti = index % 2 == 0 ? "100.0" : "110.0";
  } else if (e == "Cstline") {
    f.type = "海岸線";
  } else if (e == "ElevPt") {
    f.type = "標高点（測点）";
    // Four decimals make a value that is no whole number of thousandths, so whoever stores it in
    // that unit has to round.
    f.alti = "12.3456";
  } else if (e == "GCP") {
    f.type = "三角点";
    f.gcpClass = "三等三角点";
    f.name = "皇居";
    f.alti = "23.45";
  } else if (e == "RailCL") {
    f.type = "普通鉄道";
    f.name = "東海道線";
  } else if (e == "RdEdg") {
    f.type = index % 2 == 0 ? "真幅道路" : "徒歩道";
  } else if (e == "RdCompt") {
    f.type = "歩道";
  } else if (e == "RdArea") {
    f.type = "真幅道路";
  } else if (e == "RdASL") {
    f.type = "道路域分割線";
  } else if (e == "SBAPt") {
    f.sbaNo = std::to_string(index + 1);
  } else if (e == "SBArea") {
    f.type = "住居表示地域";
    f.sbaNo = std::to_string(index + 1);
  } else if (e == "WA") {
    f.type = "河川";
    f.name = "隅田川";
  } else if (e == "WL") {
    f.type = "水涯線（河川）";
    f.name = "隅田川";
  } else if (e == "WStrA") {
    f.type = "防波堤";
  } else if (e == "WStrL") {
    f.type = "水門";
  }
}

// A closed ring around (cx, cy), counter-clockwise, of n distinct points.
Ring Circle(double cx, double cy, double r, int n) {
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * M_PI * i / n;
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  // The first point is copied instead of computed at the full angle, where rounding would make it
  // differ slightly. The ring closes exactly and holds n + 1 points; n must be at least 1, as
  // front() needs an element.
  ring.push_back(ring.front());
  return ring;
}

// Latitude goes first, the reverse of the x, y order in FPOINT: {139.7, 35.6} becomes
// "35.600000000 139.700000000". With pairPerLine the text also starts and ends with a line break,
// otherwise single spaces stand between the numbers.
std::string PosText(const std::vector<FPOINT>& points, bool pairPerLine) {
  std::string s;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (pairPerLine) {
      s += '\n';
    } else if (i > 0) {
      s += ' ';
    }
    s += FormatCoordinate(points[i].y);
    s += ' ';
    s += FormatCoordinate(points[i].x);
  }
  if (pairPerLine) s += '\n';
  return s;
}

// The text is written without escaping, so a value must not contain characters such as < or &.
void Property(std::string& out, const char* tag, const std::string& text) {
  if (text.empty()) return;
  out += "<";
  out += tag;
  out += ">";
  out += text;
  out += "</";
  out += tag;
  out += ">\n";
}

std::string CurveXml(const Ring& points, const GmlOptions& o, const std::string& id) {
  return "<gml:Curve gml:id=\"" + id + "\" srsName=\"" + o.srsName +
         "\"><gml:segments><gml:LineStringSegment><gml:posList>" + PosText(points, o.pairPerLine) +
         "</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve>";
}

}  // namespace

// With family 0 WriteFeature writes no geometry element and MakeFeatures leaves points and patches
// empty.
int FamilyOfElement(const std::string& element) {
  const auto it = Families().find(element);
  return it == Families().end() ? 0 : it->second;
}

const std::vector<std::string>& AllElements() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v;
    for (const auto& [name, family] : Families()) v.push_back(name);
    return v;
  }();
  return all;
}

// Rounding moves a value by up to 5e-10 degrees, so coordinates read back from a file equal the
// doubles in the feature only within that tolerance.
std::string FormatCoordinate(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9f", value);
  return buffer;
}

// The encoding name goes into the XML declaration only; the returned text is still UTF-8. Whoever
// joins a file by hand for another encoding has to convert the bytes.
std::string DatasetHead(const GmlOptions& o) {
  std::string s = "<?xml version=\"1.0\" encoding=\"" + o.encoding + "\"?>\n";
  s += "<Dataset xsi:schemaLocation=\"" + std::string(kSchemaNamespace) +
       " FGD_GMLSchema.xsd\" xmlns:gml=\"" + kGmlNamespace +
       "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns=\"" +
       kSchemaNamespace + "\" gml:id=\"Dataset1\">\n";
  s += "<gml:description>基盤地図情報ダウンロードデータ（GML版）";
  // A space is one byte in UTF-8 and in code page 932, so the padding has the same length in both.
  s += std::string(o.headerPadding, ' ');
  s += "</gml:description>\n";
  return s;
}

std::string DatasetTail() { return "</Dataset>\n"; }

// The ids inside the feature are built from serial, so two features of one file need different
// serials.
std::string WriteFeature(const GmlFeature& f, const GmlOptions& o, int serial) {
  const std::string id = "K" + std::to_string(serial);
  std::string s = "<" + f.element + " gml:id=\"" + id + "\">\n";
  s += "<fid>fgoid:10-00100-11-" + std::to_string(serial) + "</fid>\n";
  s += "<lfSpanFr gml:id=\"" + id + "-1\"><gml:timePosition>2016-10-01</gml:timePosition></lfSpanFr>\n";
  s += "<devDate gml:id=\"" + id + "-2\"><gml:timePosition>2016-10-01</gml:timePosition></devDate>\n";
  s += "<orgGILvl>2500</orgGILvl>\n";
  s += "<vis>表示</vis>\n";
  const int family = FamilyOfElement(f.element);
  if (family == 1) {
    s += "<pos><gml:Point gml:id=\"" + id + "-g\" srsName=\"" + o.srsName + "\"><gml:pos>";
    // A point is kept on one line whatever pairPerLine says.
    s += PosText(f.points, false);
    s += "</gml:pos></gml:Point></pos>\n";
  } else if (family == 2) {
    s += "<loc>" + CurveXml(f.points, o, id + "-g") + "</loc>\n";
  } else if (family == 3) {
    s += "<area><gml:Surface gml:id=\"" + id + "-g\" srsName=\"" + o.srsName + "\"><gml:patches>";
    // Counts on through all patches of the feature: two patches of one ring each get the ids -r1
    // and -r2, not -r1 twice.
    int ringSerial = 0;
    for (const Patch& patch : f.patches) {
      s += "<gml:PolygonPatch>";
      for (std::size_t r = 0; r < patch.size(); ++r) {
        const char* tag = r == 0 ? "gml:exterior" : "gml:interior";
        s += "<";
        s += tag;
        s += "><gml:Ring><gml:curveMember>";
        s += CurveXml(patch[r], o, id + "-r" + std::to_string(++ringSerial));
        s += "</gml:curveMember></gml:Ring></";
        s += tag;
        s += ">";
      }
      s += "</gml:PolygonPatch>";
    }
    s += "</gml:patches></gml:Surface></area>\n";
  }
  Property(s, "type", f.type);
  Property(s, "name", f.name);
  Property(s, "admCode", f.admCode);
  Property(s, "gcpClass", f.gcpClass);
  Property(s, "alti", f.alti);
  Property(s, "sbaNo", f.sbaNo);
  s += "</" + f.element + ">\n";
  return s;
}

std::string WriteGml(const std::vector<GmlFeature>& features, const GmlOptions& o) {
  std::string s = DatasetHead(o);
  int serial = 0;
  for (const GmlFeature& f : features) s += WriteFeature(f, o, ++serial);
  s += DatasetTail();
  // The conversion comes last because the parts are joined as UTF-8. Any other encoding name
  // changes the declaration but not the bytes.
  if (o.encoding == "Shift_JIS") return platform::Cp932FromUtf8(s);
  return s;
}

// The numbers are drawn in a fixed order: longitude, latitude and, for lines, the vertex count.
// One more draw in the loop would change the later features of every seed.
std::vector<GmlFeature> MakeFeatures(const std::string& element, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> lat(35.60, 35.70);
  std::uniform_real_distribution<double> lon(139.70, 139.80);
  std::uniform_int_distribution<int> vertices(2, 9);
  std::vector<GmlFeature> features;
  const int family = FamilyOfElement(element);
  for (int i = 0; i < count; ++i) {
    GmlFeature f;
    f.element = element;
    FillProperties(f, i);
    const double cx = lon(random);
    const double cy = lat(random);
    if (family == 1) {
      f.points = {{cx, cy}};
    } else if (family == 2) {
      const int n = vertices(random);
      // The latitude offset runs 0, 0.0007, 0.0014 and starts again, which gives a zigzag. The
      // longitude keeps growing, so no two vertices coincide.
      for (int k = 0; k < n; ++k) f.points.push_back({cx + 0.001 * k, cy + 0.0007 * (k % 3)});
    } else if (family == 3) {
      switch (i % 3) {
        case 0:
          f.patches = {{Circle(cx, cy, 0.002, 6)}};
          break;
        case 1:
          // The holes reach at most 0.0028 from the centre, inside the twelve-sided exterior of
          // radius 0.004, and their centres are 0.004 apart, so they do not touch each other.
          f.patches = {{Circle(cx, cy, 0.004, 12), Circle(cx - 0.002, cy, 0.0008, 5),
                        Circle(cx + 0.002, cy, 0.0008, 5)}};
          break;
        default:
          // The centres are 0.01 apart and the radii add up to 0.004, so the two patches stay
          // separate.
          f.patches = {{Circle(cx, cy, 0.001, 4)}, {Circle(cx + 0.01, cy, 0.003, 7)}};
          break;
      }
    }
    features.push_back(std::move(f));
  }
  return features;
}

std::vector<std::vector<Ring>> XmllintCoordinates(const std::string& file,
                                                  const std::vector<GmlFeature>& features) {
  // One concat() of every ring's normalised text, rings separated by "|", so that one
  // xmllint run answers for the whole file.
  std::vector<std::string> parts;
  std::vector<std::size_t> ringsPerFeature;
  std::map<std::string, int> seen;
  for (const GmlFeature& f : features) {
    // XPath counts from 1 and per element name: RdEdg, BldA, RdEdg are asked for as RdEdg 1, BldA
    // 1 and RdEdg 2. The parentheses in the path make the number count over the whole document
    // instead of within each parent.
    const int k = ++seen[f.element];
    const std::string feature =
        "(//*[local-name()='" + f.element + "'])[" + std::to_string(k) + "]";
    const int family = FamilyOfElement(f.element);
    if (family == 1) {
      parts.push_back("normalize-space(" + feature + "//*[name()='gml:pos'])");
      ringsPerFeature.push_back(1);
    } else if (family == 2) {
      parts.push_back("normalize-space(" + feature + "//*[name()='gml:posList'])");
      ringsPerFeature.push_back(1);
    } else {
      std::size_t rings = 0;
      for (std::size_t p = 0; p < f.patches.size(); ++p) {
        const std::string patch =
            "(" + feature + "//*[name()='gml:PolygonPatch'])[" + std::to_string(p + 1) + "]";
        parts.push_back("normalize-space(" + patch + "/*[name()='gml:exterior']//*[name()='gml:posList'])");
        // Ring 0 is the exterior, so i is also the number of the interior as XPath counts it.
        for (std::size_t i = 1; i < f.patches[p].size(); ++i) {
          parts.push_back("normalize-space((" + patch + "/*[name()='gml:interior'])[" +
                          std::to_string(i) + "]//*[name()='gml:posList'])");
        }
        rings += f.patches[p].size();
      }
      ringsPerFeature.push_back(rings);
    }
  }
  // The empty first argument lets each part be added in the same way, with its bar in front. Two
  // rings a and b print as |a|b.
  std::string expression = "concat(''";
  for (const std::string& part : parts) expression += ",'|'," + part;
  expression += ")";
  const testsupport::CommandResult r =
      testsupport::Run({"xmllint", "--nonet", "--xpath", expression, file});
  if (r.exitCode != 0) return {};

  std::vector<Ring> rings;
  std::string text = r.out;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Each ring runs from its bar to the next one or to the end. In "|1 2|3 4" the first bar is at 0
  // and the next at 4, so three characters are taken from position 1.
  std::size_t pos = text.find('|');
  while (pos != std::string::npos) {
    const std::size_t next = text.find('|', pos + 1);
    const std::string ringText = text.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    std::vector<double> numbers;
    const char* p = ringText.c_str();
    char* end = nullptr;
    // strtod leaves end at p when it finds no further number, which ends the loop. A ring that the
    // file lacks has an empty text and becomes an empty ring, so the ones after it keep their
    // places.
    for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
      numbers.push_back(v);
      p = end;
    }
    Ring ring;
    // Swaps the pair back: "35.6 139.7" becomes x 139.7, y 35.6.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) ring.push_back({numbers[i + 1], numbers[i]});
    rings.push_back(std::move(ring));
    pos = next;
  }
  std::vector<std::vector<Ring>> out;
  std::size_t at = 0;
  for (std::size_t n : ringsPerFeature) {
    // Fewer rings than the features call for cannot be shared out, so the whole result is given
    // up.
    if (at + n > rings.size()) return {};
    out.emplace_back(rings.begin() + static_cast<std::ptrdiff_t>(at),
                     rings.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  return out;
}

}  // namespace fgdfixtures
