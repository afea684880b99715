/*
 * Builds a KML document as text in memory and writes it to disk in one go. Open starts the text,
 * the Write methods append to it, Close adds the end tags and Save stores the result, so they must
 * be called in that order. WritePoints, WriteLines and WritePolygons share one scheme: a first
 * pass gathers the distinct styles under a packed key, then the styles are written with numbers,
 * and a second pass writes the placemarks that refer to them. Names and balloons come from the
 * attribute record or the dBASE table, both looked up by the number of the geometry record.
 * MakeGroundOverlayKml stands apart and returns a small document for an image.
 */
#include "layers/kml/KmlWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "common/VcCoord.h"
#include "formats/dbase/Dbase.h"
#include "raster/Ras.h"

namespace {

constexpr std::string_view kKmlStartTag = "<kml xmlns=\"http://www.opengis.net/kml/2.2\">";
// Longest item text shown in a balloon, in bytes.
constexpr std::size_t kMaxItemBytes = 1000;
// A record whose colour has this value gets neither a style nor a placemark.
constexpr std::uint32_t kNoColour = 0xFFFFFFFF;

// Coordinates carry nine decimals (about 0.1 mm), so that a round trip keeps them to 1e-9 degrees.
std::string Format(const char* format, auto... values) {
  // Output is cut at 255 bytes and a formatting error gives an empty string, so text of unknown
  // length, such as names and addresses, is appended outside Format.
  char buffer[256];
  const int n = std::snprintf(buffer, sizeof buffer, format, values...);
  return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// Takes off one turn at most: 190 becomes -170, which undoes the shift made on import, and 180
// stays 180.
double FoldLongitude(double x) {
  if (x > 180.0) return x - 360.0;
  if (x < -180.0) return x + 360.0;
  return x;
}

double FoldLatitude(double y) {
  if (y > 90.0) return y - 180.0;
  if (y < -90.0) return y + 180.0;
  return y;
}

// KML orders colours alpha, blue, green, red, so bits 16 to 23 are blue and the low byte is red:
// 0x4080FF gives 4080ff. Callers put the alpha in front. Bits above 23 are ignored, which lets a
// whole style key be passed in.
std::string ColourHex(std::uint32_t colour) {
  return Format("%02x%02x%02x", (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

void AppendVertex(std::string& out, const FPOINT& p) {
  out += Format("\t\t\t\t%.9f,%.9f\n", FoldLongitude(p.x), FoldLatitude(p.y));
}

// An item's text for the balloon: cut, escaped, line breaks as <br>.
std::string BalloonText(std::string_view text) {
  // Cutting comes before escaping; the other way round the cut could fall inside an entity such as
  // &amp; and leave half of it.
  std::string cut = StrNCopyMbcs(text, kMaxItemBytes);
  const std::string escaped = XmlEscape(cut);
  std::string html;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c == '\r' || c == '\n') {
      html += "<br>";
      // Takes the line feed of a CR LF pair along, so that the pair gives one <br>.
      if (i + 1 < escaped.size() && escaped[i + 1] == '\n') ++i;
    } else {
      html += c;
    }
  }
  return html;
}

// Marks that pass get an icon scale of 0.4, the others 0.6, unless the options set a scale of
// their own.
bool IsPointMarkSmall(int code) { return code < 6 || code == 19 || code == 20 || code == 21; }

// Packs the width into the top byte above the 24 colour bits. With colour 0x4080FF, width 1, kind
// 2 and style 7 the width becomes 5 and the key 0x054080FF. The style itself is not part of the
// key, so lines that differ only in it can share a KML style.
std::uint32_t LineKey(std::uint32_t colour, int code) {
  int style = 0;
  int width = 1;
  const int kind = DecodeLineStyle(code, style, width);
  if (kind == 2) width += style == 7 ? 4 : 2;
  return (colour & 0xFFFFFF) | (static_cast<std::uint32_t>(width & 0xFF) << 24);
}

}  // namespace

// Turns an item number of the options, 0 to 6, into an attribute field; other numbers give -1.
int KmlItemField(int item) {
  static constexpr std::array<int, 7> kFields{kAttrTitle, kAttrRegistrationDate, kAttrRegistrant,
                                              kAttrKeyword, kAttrContent, kAttrRemarks,
                                              kAttrUpdateDate};
  return item >= 0 && item < 7 ? kFields[static_cast<std::size_t>(item)] : -1;
}

// The point halfway along the line, measured in the units of its coordinates. For (0,0), (4,0),
// (4,2) the total is 6 and half is 3; the first segment reaches 4, so t is 0.75 and the result
// (3,0). No points give a default point.
FPOINT PolylineMidpoint(std::span<const FPOINT> v) {
  if (v.empty()) return {};
  double total = 0.0;
  for (std::size_t i = 1; i < v.size(); ++i) total += std::hypot(v[i].x - v[i - 1].x, v[i].y - v[i - 1].y);
  // All points coincide, so there is no segment to interpolate on.
  if (total == 0.0) return v[0];
  const double half = total / 2.0;
  double before = 0.0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const double length = std::hypot(v[i].x - v[i - 1].x, v[i].y - v[i - 1].y);
    // The test is strict, so a midpoint that falls exactly on a vertex is found as the start of
    // the next segment, with t = 0.
    if (before + length > half && length > 0.0) {
      const double t = (half - before) / length;
      return {v[i - 1].x + (v[i].x - v[i - 1].x) * t, v[i - 1].y + (v[i].y - v[i - 1].y) * t};
    }
    before += length;
  }
  // Reached when no segment passes the test, as with coordinates that are not finite.
  return v.back();
}

// Adds a CR only where a line feed has none before it, so text that already holds CR LF is not
// doubled. Save runs it over the whole document, which lets the other methods write plain line
// feeds.
std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Replaces whatever text the writer held. The path is needed long before Save, because image
// references are worked out against its folder.
void KmlWriter::Open(const std::string& path, const KmlExportOptions& options) {
  path_ = path;
  options_ = options;
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ += kKmlStartTag;
  out_ += "\n<Document>\n";
  if (!options_.title.empty()) out_ += "\t<name>" + XmlEscape(options_.title) + "</name>\n";
}

// Must be called between Open and Close. The colour is white at alpha e6, about 90 percent opaque.
void KmlWriter::WriteLegendOverlay(std::string_view href) {
  out_ += "\t<ScreenOverlay>\n\t\t<name>凡例</name>\n\t\t<color>e6ffffff</color>\n\t\t<Icon>\n";
  out_ += "\t\t\t<href>" + XmlEscape(href) + "</href>\n";
  // Pins the top left corner of the picture 5 pixels from the left and top edges of the screen; a
  // size of -1 keeps its own dimensions.
  out_ += "\t\t</Icon>\n"
          "\t\t<overlayXY x=\"0\" y=\"1\" xunits=\"fraction\" yunits=\"fraction\"/>\n"
          "\t\t<screenXY x=\"5\" y=\"5\" xunits=\"pixels\" yunits=\"insetPixels\"/>\n"
          "\t\t<size x=\"-1\" y=\"-1\" xunits=\"fraction\" yunits=\"fraction\"/>\n"
          "\t</ScreenOverlay>\n";
}

// Gives nullptr for a number outside the list and for a deleted record. The placemark is still
// written then, without texts from the attributes.
const GENATR* KmlWriter::AttributeOf(std::span<const GENATR> attributes, int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= attributes.size()) return nullptr;
  const GENATR& a = attributes[static_cast<std::size_t>(index)];
  return a.state == kStateDeleted ? nullptr : &a;
}

void KmlWriter::WriteNameAndSnippet(const GENATR* attribute, int record) {
  std::optional<std::string> name;
  // With the table as source, labelItem is a field number of the table and an empty value does not
  // fall back to the attributes; otherwise it is an item number for KmlItemField.
  if (options_.dbf != nullptr && options_.labelSource == 0) {
    name = options_.dbf->GetText(record, options_.labelItem);
  } else if (attribute != nullptr) {
    const GenAttrTextPtr text = attribute->GetField(KmlItemField(options_.labelItem));
    if (text != nullptr) name = *text;
  }
  if (name.has_value() && !name->empty()) out_ += "\t\t<name>" + XmlEscape(*name) + "</name>\n";
  // Without an empty Snippet a viewer may show the start of the description under the name in its
  // list.
  out_ += "\t<Snippet></Snippet>\n";
}

// False leaves html untouched. Unknown field numbers are skipped, and a value that cannot be had
// gives an empty cell so that the row keeps its two columns.
bool KmlWriter::AppendDbfTable(int record, std::string& html) const {
  if (options_.dbf == nullptr || options_.dbfFields.empty()) return false;
  const Dbase& table = *options_.dbf;
  html += Format("<table border=\"1\" width=\"%d\" cellpadding=\"5\" cellspacing=\"0\">\n", options_.tableWidth);
  for (const std::int32_t field : options_.dbfFields) {
    if (field < 0 || field >= table.FieldCount()) continue;
    // Names and values come from the file like any other text of the balloon: escaped, so
    // that a value can neither end the CDATA section nor add markup.
    html += "<tr><td>" + XmlEscape(table.Fields()[static_cast<std::size_t>(field)].Name()) + "</td><td>" +
            XmlEscape(table.GetText(record, field).value_or(std::string())) + "</td></tr>\n";
  }
  html += "</table>\n";
  return true;
}

// Appends to html only once the image is known to be usable; when it returns false the caller's
// text and its separators are unaffected. A web image is linked as it is, without reading its size
// or scaling it.
bool KmlWriter::AppendImageTag(const GENATR& attribute, std::string& html) const {
  const std::string& image = attribute.fields[kAttrImageFile];
  if (IsHttpUrl(image)) {
    html += "<img src=\"" + XmlEscape(image) + "\" />";
    return true;
  }
  std::string absolute = image;
  if (!image.empty() && image[0] != '/') absolute = GetFolderPart(path_) + image;
  int width = 0;
  int height = 0;
  if (Ras::ReadImageInfo(absolute, &width, &height, nullptr, nullptr) != kResultSuccess) return false;
  std::string lowerExt = GetExtensionPart(absolute);
  for (char& c : lowerExt) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only the extension is put in lower case: Photo.JPG becomes Photo.jpg.
  const std::string name = GetFileTitlePart(absolute) + lowerExt;
  if (options_.kmz != 0) {
    // The image travels inside the archive under files/.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(GetFolderPart(path_)) / "files";
    // A failure here shows up in the copy, which sets the error code anew and cannot succeed
    // without the folder.
    std::filesystem::create_directories(folder, error);
    std::filesystem::copy_file(absolute, folder / name, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return false;
    html += "<img src=\"files/" + XmlEscape(name) + "\"";
  } else {
    const std::string rebuilt = GetFolderPart(absolute) + name;
    const std::string relative = MakeRelativePath(path_, rebuilt);
    // An absolute path that comes back unchanged has no relative form, so it is written as a file
    // address instead.
    if (relative != rebuilt || rebuilt[0] != '/') {
      html += "<img src=\"" + XmlEscape(ToSlashPath(relative)) + "\"";
    } else {
      html += "<img src=\"file://" + XmlEscape(ToSlashPath(rebuilt)) + "\"";
    }
  }
  const int max = options_.maxImageSize;
  // A maximum of 0 or less means no limit. With 400, an image of 800 by 600 becomes 400 by 300;
  // the shorter side is computed first, while the longer one still has its old value.
  if (max > 0 && (width > max || height > max) && width > 0 && height > 0) {
    if (width >= height) {
      height = static_cast<int>(std::lround(static_cast<double>(height) * max / width));
      width = max;
    } else {
      width = static_cast<int>(std::lround(static_cast<double>(width) * max / height));
      height = max;
    }
    html += Format(" width=\"%d\" height=\"%d\" />", width, height);
  } else {
    html += " />";
  }
  return true;
}

void KmlWriter::AppendLinkTag(const GENATR& attribute, std::string& html) const {
  const std::string& link = attribute.fields[kAttrLinkFile];
  std::string address;
  std::error_code error;
  if (!std::filesystem::exists(link, error)) {
    address = IsHttpUrl(link) ? link : "http://" + link;
  } else {
    address = "file://" + std::filesystem::absolute(link, error).lexically_normal().string();
  }
  html += "<a href=\"" + XmlEscape(address) + "\">リンク</a>&nbsp;&nbsp;&nbsp;&nbsp;";
}

// Appends the balloon in a fixed order: image, items, table, link, map link. pieces tells whether
// anything stands before the next part, so that no balloon starts with a line break. Without an
// attribute record only the table and the map link can appear.
void KmlWriter::WriteDescription(const GENATR* attribute, int record, FPOINT linkAt) {
  std::string html = "\t\t<description><![CDATA[";
  int pieces = 0;
  if (attribute == nullptr && AppendDbfTable(record, html)) ++pieces;
  if (attribute != nullptr) {
    // Looks ahead for text to follow, because the break after the image is wanted only then;
    // together with the one before the first item it leaves an empty line below the image.
    bool anyItem = false;
    for (int item = 0; item < 7; ++item) {
      const GenAttrTextPtr text = attribute->GetField(KmlItemField(item));
      if (options_.descriptionItems[static_cast<std::size_t>(item)] != 0 && text != nullptr && !text->empty()) anyItem = true;
    }
    if (!attribute->fields[kAttrImageFile].empty() && AppendImageTag(*attribute, html)) {
      if (anyItem) html += "<br>";
      pieces = 1;
    }
    for (int item = 0; item < 7; ++item) {
      const std::int32_t show = options_.descriptionItems[static_cast<std::size_t>(item)];
      const GenAttrTextPtr text = attribute->GetField(KmlItemField(item));
      if (show == 0 || text == nullptr || text->empty()) continue;
      const std::string body = BalloonText(*text);
      if (pieces != 0) html += "<br>";
      // Any value but 0 shows the item, and bit 2 makes it bold: 1 is plain, 2 and 3 are bold.
      html += (show & 2) != 0 ? "<b>" + body + "</b>" : body;
      ++pieces;
    }
    if (AppendDbfTable(record, html)) ++pieces;
    if (!attribute->fields[kAttrLinkFile].empty()) {
      if (pieces != 0) html += "<br><br>";
      AppendLinkTag(*attribute, html);
      ++pieces;
    } else if (pieces > 0) {
      html += "<br><br>";
    }
  }
  if (options_.webMapLink != 0) {
    html += "<a href=\"";
    html += kKmlWebMapUrl;
    // The map address takes latitude first, the reverse of the order in KML coordinates. The
    // ampersand is escaped for the HTML inside the CDATA section.
    html += Format("maps?q=%.9f,%.9f&amp;hl=ja\">Googleマップ</a>", FoldLatitude(linkAt.y), FoldLongitude(linkAt.x));
  }
  html += "]]></description>\n";
  out_ += html;
}

void KmlWriter::WritePoints(int count, std::span<const GenPoint> points, std::span<const GENATR> attributes) {
  std::map<std::uint32_t, int> styles;
  // Slot 0 of the array is not a record, so the last index is one less than its size; an empty
  // array gives -1 and both passes do nothing.
  const int last = std::min<int>(count, static_cast<int>(points.size()) - 1);
  // Both passes use this one test, so every key met in the second pass is already in styles. The
  // top byte holds the scale in tenths: colour 255 with symbol 1 gives 0x040000FF, written as
  // colour ff0000ff and scale 0.4.
  auto keyOf = [&](const GenPoint& p, std::uint32_t& key) {
    if (p.state == kStateDeleted) return false;
    const std::uint32_t colour = thematic_ ? static_cast<std::uint32_t>(p.classColour) : p.colour;
    if (colour == kNoColour) return false;
    const int mark = thematic_ ? p.classSymbol : p.symbol;
    key = (colour & 0xFFFFFF) | ((IsPointMarkSmall(mark) ? 4u : 6u) << 24);
    return true;
  };
  std::uint32_t key = 0;
  for (int i = 1; i <= last; ++i) {
    if (keyOf(points[static_cast<std::size_t>(i)], key)) styles.emplace(key, 0);
  }
  int number = 0;
  // The map holds each key once in ascending order, so the numbers depend on the set of styles and
  // not on the order of the records.
  for (auto& [k, n] : styles) {
    n = number++;
    out_ += Format("\t<Style id=\"iconStyle%d\">\n", n);
    out_ += "\t\t<LabelStyle>\n\t\t\t<color>ff" + ColourHex(options_.labelColour) + "</color>\n";
    out_ += Format("\t\t\t<scale>%.1f</scale>\n", options_.labelScale);
    out_ += "\t\t</LabelStyle>\n\t\t<IconStyle>\n\t\t\t<color>ff" + ColourHex(k) + "</color>\n";
    // A scale from the options applies to all icons alike; at 1.0 the tenths from the key are
    // used.
    out_ += options_.symbolScale != 1.0 ? Format("\t\t\t<scale>%.1f</scale>\n", options_.symbolScale)
                                        : Format("\t\t\t<scale>0.%d</scale>\n", static_cast<int>(k >> 24));
    out_ += "\t\t\t<Icon>\n\t\t\t\t<href>";
    out_ += kKmlDefaultIconUrl;
    out_ += "</href>\n\t\t\t</Icon>\n\t\t</IconStyle>\n\t</Style>\n";
  }
  for (int i = 1; i <= last; ++i) {
    const GenPoint& p = points[static_cast<std::size_t>(i)];
    if (!keyOf(p, key)) continue;
    const GENATR* attribute = AttributeOf(attributes, i);
    out_ += "\t<Placemark>\n";
    WriteNameAndSnippet(attribute, i);
    WriteDescription(attribute, i, {p.x, p.y});
    out_ += Format("\t\t<styleUrl>#iconStyle%d</styleUrl>\n", styles[key]);
    out_ += Format("\t\t<Point>\n\t\t\t<coordinates>%.9f,%.9f</coordinates>\n\t\t</Point>\n",
                   FoldLongitude(p.x), FoldLatitude(p.y));
    out_ += "\t</Placemark>\n";
  }
}

void KmlWriter::WriteLines(int count, std::span<const GenLine> lines, std::span<const GENATR> attributes) {
  std::map<std::uint32_t, int> styles;
  const int last = std::min<int>(count, static_cast<int>(lines.size()) - 1);
  // Same scheme as for points, but the top byte of the key holds the line width from LineKey.
  auto keyOf = [&](const GenLine& l, std::uint32_t& key) {
    if (l.state == kStateDeleted) return false;
    const std::uint32_t colour = thematic_ ? static_cast<std::uint32_t>(l.classColour) : l.colour;
    if (colour == kNoColour) return false;
    key = LineKey(colour, thematic_ ? l.classLineStyle : l.lineStyle);
    return true;
  };
  std::uint32_t key = 0;
  for (int i = 1; i <= last; ++i) {
    if (keyOf(lines[static_cast<std::size_t>(i)], key)) styles.emplace(key, 0);
  }
  int number = 0;
  for (auto& [k, n] : styles) {
    n = number++;
    out_ += Format("\t<Style id=\"lineStyle%d\">\n", n);
    out_ += "\t\t<LineStyle>\n\t\t\t<color>ff" + ColourHex(k) + "</color>\n";
    out_ += Format("\t\t\t<width>%d</width>\n\t\t</LineStyle>\n\t</Style>\n", static_cast<int>(k >> 24));
  }
  for (int i = 1; i <= last; ++i) {
    const GenLine& l = lines[static_cast<std::size_t>(i)];
    if (!keyOf(l, key)) continue;
    const GENATR* attribute = AttributeOf(attributes, i);
    out_ += "\t<Placemark>\n";
    WriteNameAndSnippet(attribute, i);
    // The map link needs a single position, and the midpoint lies on the line itself.
    WriteDescription(attribute, i, PolylineMidpoint(l.points));
    out_ += Format("\t\t<styleUrl>#lineStyle%d</styleUrl>\n", styles[key]);
    out_ += "\t\t<LineString>\n\t\t\t<tessellate>1</tessellate>\n\t\t\t<coordinates>\n";
    for (const FPOINT& v : l.points) AppendVertex(out_, v);
    out_ += "\t\t\t</coordinates>\n\t\t</LineString>\n\t</Placemark>\n";
  }
}

void KmlWriter::WritePolygons(int count, std::span<const GenPolygon> polygons, std::span<const GenLine> lines,
                              std::span<const GENATR> attributes) {
  std::map<std::uint32_t, int> styles;
  const int last = std::min<int>(count, static_cast<int>(polygons.size()) - 1);
  auto keyOf = [&](const GenPolygon& g, std::uint32_t& key) {
    if (g.state == kStateDeleted) return false;
    const std::uint32_t colour = thematic_ ? static_cast<std::uint32_t>(g.classFillColour) : g.fillColour;
    if (colour == kNoColour) return false;
    key = colour & 0xFFFFFF;
    return true;
  };
  std::uint32_t key = 0;
  for (int i = 1; i <= last; ++i) {
    if (keyOf(polygons[static_cast<std::size_t>(i)], key)) styles.emplace(key, 0);
  }
  int number = 0;
  // The clamp keeps the alpha at two hex digits, which the colour needs. Without classes the fill
  // is 160, written as a0.
  const int alpha = thematic_ ? std::clamp(fillOpacity_, 0, 255) : 160;
  for (auto& [k, n] : styles) {
    n = number++;
    out_ += Format("\t<Style id=\"polyStyle%d\">\n", n);
    out_ += "\t\t<PolyStyle>\n\t\t\t<color>" + Format("%02x", alpha) + ColourHex(k) + "</color>\n";
    out_ += "\t\t</PolyStyle>\n\t</Style>\n";
  }
  // Line indexes start at 1. One outside the table writes the boundary tags with no coordinates
  // between them.
  auto ring = [&](std::int32_t lineIndex, const char* open, const char* close) {
    out_ += open;
    if (lineIndex > 0 && static_cast<std::size_t>(lineIndex) < lines.size()) {
      for (const FPOINT& v : lines[static_cast<std::size_t>(lineIndex)].points) AppendVertex(out_, v);
    }
    out_ += close;
  };
  static constexpr const char* kOuterOpen = "\t\t\t<outerBoundaryIs><LinearRing><coordinates>\n";
  static constexpr const char* kOuterClose = "\t\t\t</coordinates></LinearRing></outerBoundaryIs>\n";
  static constexpr const char* kInnerOpen = "\t\t\t<innerBoundaryIs><LinearRing><coordinates>\n";
  static constexpr const char* kInnerClose = "\t\t\t</coordinates></LinearRing></innerBoundaryIs>\n";
  static constexpr const char* kPolygonOpen = "\t\t<Polygon>\n\t\t\t<tessellate>1</tessellate>\n";
  for (int i = 1; i <= last; ++i) {
    const GenPolygon& g = polygons[static_cast<std::size_t>(i)];
    if (!keyOf(g, key)) continue;
    const GENATR* attribute = AttributeOf(attributes, i);
    out_ += "\t<Placemark>\n";
    WriteNameAndSnippet(attribute, i);
    WriteDescription(attribute, i, {g.labelX, g.labelY});
    out_ += Format("\t\t<styleUrl>#polyStyle%d</styleUrl>\n", styles[key]);
    // Tested before the regions, because a polygon of one ring may have no ring counts, as those
    // made by the import.
    if (g.LineCount() == 1) {
      out_ += kPolygonOpen;
      ring(g.lines[0], kOuterOpen, kOuterClose);
      out_ += "\t\t</Polygon>\n";
    } else if (g.RegionCount() > 0) {
      const bool multi = g.RegionCount() > 1;
      if (multi) out_ += "\t\t<MultiGeometry>\n";
      std::size_t next = 0;
      for (const std::int32_t rings : g.ringsPerRegion) {
        out_ += kPolygonOpen;
        for (std::int32_t r = 0; r < rings && next < g.lines.size(); ++r, ++next) {
          if (r == 0) ring(g.lines[next], kOuterOpen, kOuterClose);
          else ring(g.lines[next], kInnerOpen, kInnerClose);
        }
        out_ += "\t\t</Polygon>\n";
      }
      if (multi) out_ += "\t\t</MultiGeometry>\n";
    }
    out_ += "\t</Placemark>\n";
  }
}

// Only completes the text; nothing reaches the disk before Save.
void KmlWriter::Close() { out_ += "</Document>\n</kml>\n"; }

ResultCode KmlWriter::Save() const { return WriteFileReplacing(path_, ToCrLf(out_)); }

// The extent has to be in degrees. The href is the image name as given, while the title drops its
// extension. Line ends are plain line feeds here, since the text does not pass through ToCrLf.
std::string MakeGroundOverlayKml(std::string_view imageFileName, const FRECT& extent) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += kKmlStartTag;
  out += "\n<GroundOverlay>\n";
  out += "\t<name>" + XmlEscape(GetFileTitlePart(imageFileName)) + "</name>\n";
  out += "\t<Icon>\n\t\t<href>" + XmlEscape(imageFileName) + "</href>\n\t</Icon>\n\t<LatLonBox>\n";
  out += Format("\t\t<north>%.9f</north>\n", FoldLatitude(extent.ymax));
  out += Format("\t\t<south>%.9f</south>\n", FoldLatitude(extent.ymin));
  // Each edge is folded by itself: an extent from 170 to 190 gives west 170 and east -170.
  out += Format("\t\t<east>%.9f</east>\n", FoldLongitude(extent.xmax));
  out += Format("\t\t<west>%.9f</west>\n", FoldLongitude(extent.xmin));
  out += "\t</LatLonBox>\n</GroundOverlay>\n</kml>\n";
  return out;
}
