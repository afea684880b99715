/*
 * Converts the placemarks collected by a KmlHandler into Gen layers with fixed default colours and
 * styles. BuildKmlLayers makes one layer for each kind that has records, and for each placemark it
 * appends a geometry record and then an attribute record from MakeKmlAttributes. Both lists must
 * grow in step, because a record finds its attributes by its own number. Polygons own no vertices:
 * their rings are stored as lines of the same layer and referred to by index. If a record cannot
 * be appended, the result is an empty list.
 */
#include "layers/kml/KmlImport.h"

#include <filesystem>

#include "common/PathUtil.h"
#include "layers/Gen.h"

namespace {

// West of this longitude a placemark is taken as lying east of the date line.
constexpr double kWrapLongitude = -30.0;
constexpr std::int32_t kInnerRingId = -99999;
constexpr std::uint32_t kPointColour = 255;
constexpr std::uint32_t kLineColour = 0x4080FF;
constexpr std::int32_t kLineStyle = 3;
constexpr std::uint32_t kPolygonColour = 0xC0C0C0;
constexpr std::int32_t kPolygonFillCode = 6;

// The test is strict: -170 becomes 190, while -30 itself stays.
double Wrap(double x) { return x < kWrapLongitude ? x + 360.0 : x; }

// The extent is taken from the stored points, after wrapping, so that it agrees with them; a line
// without points keeps the extent it was created with.
GenLine MakeLine(const std::vector<FPOINT>& points, std::int32_t id) {
  GenLine line;
  line.id = id;
  line.colour = kLineColour;
  line.lineStyle = kLineStyle;
  line.points.reserve(points.size());
  for (const FPOINT& p : points) line.points.push_back({Wrap(p.x), p.y});
  if (!line.points.empty()) {
    line.extent = {line.points[0].x, line.points[0].y, line.points[0].x, line.points[0].y};
    for (const FPOINT& p : line.points) {
      line.extent.xmin = std::min(line.extent.xmin, p.x);
      line.extent.ymin = std::min(line.extent.ymin, p.y);
      line.extent.xmax = std::max(line.extent.xmax, p.x);
      line.extent.ymax = std::max(line.extent.ymax, p.y);
    }
  }
  return line;
}

}  // namespace

GENATR MakeKmlAttributes(const KmlPlacemarkInfo& placemark, const std::string& documentPath) {
  GENATR a;
  a.fields[kAttrTitle] = placemark.name;
  if (!placemark.images.empty()) {
    // The list is not empty here, so the upper bound is at least 0; with three images a chosen
    // index of 7 gives the last one, index 2.
    std::string image = placemark.images[static_cast<std::size_t>(
        std::clamp(placemark.chosenImage, 0, static_cast<int>(placemark.images.size()) - 1))];
    // Web addresses and absolute paths stay as they are. A relative path is replaced only when the
    // file is found, otherwise the text of the document is kept.
    if (!IsHttpUrl(image) && !image.empty() && image[0] != '/' && !IsWindowsDrivePath(image)) {
      const std::string absolute = MakeAbsolutePath(GetFolderPart(documentPath), image);
      std::error_code error;
      if (std::filesystem::exists(absolute, error)) image = absolute;
    }
    a.fields[kAttrImageFile] = image;
  }
  std::string content;
  if (!placemark.images.empty()) {
    content += "画像ファイル\r\n";
    for (const std::string& image : placemark.images) content += image + "\r\n";
  }
  if (!placemark.links.empty()) {
    content += "リンクファイル\r\n";
    for (const std::string& link : placemark.links) content += link + "\r\n";
    a.fields[kAttrLinkFile] = placemark.links[0];
  }
  a.fields[kAttrContent] = content;
  return a;
}

std::vector<std::unique_ptr<Gen>> BuildKmlLayers(const KmlHandler& handler, const std::string& shownPath,
                                                  const std::string& documentPath) {
  const std::string& document = documentPath.empty() ? shownPath : documentPath;
  // Counts the kinds present. For b.kmz with points and lines the names end in b-point.gen and
  // b-line.gen; with points alone the name is b.gen.
  const int kinds = !handler.points.empty() + !handler.lines.empty() + !handler.polygons.empty();
  const std::string base = GetFolderPart(shownPath) + GetFileTitlePart(shownPath);
  auto name = [&](const char* suffix) { return base + (kinds > 1 ? suffix : "") + ".gen"; };
  std::vector<std::unique_ptr<Gen>> layers;
  auto start = [&](int kind, const char* suffix) {
    auto layer = std::make_unique<Gen>();
    layer->SetGeometryKind(kind);
    // Fills slot 0, so that the first record pushed gets attribute number 1, like the geometry
    // records.
    layer->Attributes().assign(1, GENATR{});
    layer->SetPathName(name(suffix));
    return layer;
  };
  if (!handler.points.empty()) {
    auto layer = start(kKindPoint, "-point");
    std::int32_t id = 0;
    for (const KmlPointRecord& r : handler.points) {
      GenPoint p;
      p.id = ++id;
      p.x = Wrap(r.x);
      p.y = r.y;
      p.colour = kPointColour;
      p.symbol = 1;
      // Index 0 means the record was not added; layers finished earlier are dropped as well.
      if (layer->AppendPoint(p) == 0) return {};
      layer->Attributes().push_back(MakeKmlAttributes(r, document));
    }
    layers.push_back(std::move(layer));
  }
  if (!handler.lines.empty()) {
    auto layer = start(kKindLine, "-line");
    std::int32_t id = 0;
    for (const KmlLineRecord& r : handler.lines) {
      if (layer->AppendLine(MakeLine(r.vertices, ++id)) == 0) return {};
      layer->Attributes().push_back(MakeKmlAttributes(r, document));
    }
    layers.push_back(std::move(layer));
  }
  if (!handler.polygons.empty()) {
    auto layer = start(kKindPolygon, "-polygon");
    std::int32_t id = 0;
    for (const KmlPolygonRecord& r : handler.polygons) {
      GenPolygon polygon;
      polygon.id = ++id;
      polygon.fillColour = kPolygonColour;
      polygon.fillCode = kPolygonFillCode;
      polygon.boundaryColour = kDefaultBoundaryColour;
      polygon.boundaryStyle = 1;
      // One part without holes leaves ringsPerRegion empty. Otherwise each part adds its ring
      // count: a part with one hole followed by a plain part gives 2, 1.
      const bool single = r.parts.size() == 1 && r.parts[0].inner.empty();
      for (const PolygonRings& part : r.parts) {
        // The outer ring carries the polygon's id and is listed before its holes; the ring counts
        // rely on that order.
        const int outer = layer->AppendLine(MakeLine(part.outer, polygon.id));
        if (outer == 0) return {};
        polygon.lines.push_back(outer);
        for (const std::vector<FPOINT>& ring : part.inner) {
          const int inner = layer->AppendLine(MakeLine(ring, kInnerRingId));
          if (inner == 0) return {};
          polygon.lines.push_back(inner);
        }
        if (!single) polygon.ringsPerRegion.push_back(1 + static_cast<std::int32_t>(part.inner.size()));
      }
      const int index = layer->AppendPolygon(std::move(polygon));
      if (index == 0) return {};
      // Works on the stored polygon by index, so it has to follow AppendPolygon.
      layer->UpdatePolygonExtent(index);
      layer->Attributes().push_back(MakeKmlAttributes(r, document));
    }
    for (int i = 1; i <= layer->PolygonRecordCount(); ++i) layer->MakePolygonLabelPoint(i);
    layers.push_back(std::move(layer));
  }
  for (auto& layer : layers) {
    layer->AddEdits(1);
    layer->CalcExtent();
  }
  return layers;
}
