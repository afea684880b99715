// ZmnHandler: the content handler that reads a parcel map XML file (root element 地図) into
// memory: the geometry primitives of its spatial section (points, straight curves, oriented
// curves and surfaces, linked by identifiers), one record per feature of its thematic
// section (parcels, parcel boundary points and lines, provisional administrative boundary
// lines, control points) and the map sheet frames; and the row builders that turn the
// records into rows of attribute texts for the layers of the import.
//
// Coordinates stay as read, in the file's plane coordinates: a point's x is its zmn:Y value
// and its y its zmn:X value (north first in the file, east first here).
//
// Memory is bounded: at most maxVertices coordinate pairs and records together, texts of at
// most kMaxZmnTextBytes each, at most kMaxZmnReferences references per element. A file with
// more stops the parse and TooLarge() tells why. References are resolved only against
// primitives that were complete when the referring element ended, so that no chain of
// references can loop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "layers/Gen.h"
#include "platform/ByteSource.h"
#include "platform/SaxReader.h"

namespace zmn {

inline constexpr std::size_t kMaxZmnVertices = 8'000'000;
// Longest text kept of one element, in code page 932 bytes; longer ones are cut between
// characters.
inline constexpr std::size_t kMaxZmnTextBytes = 1024;
inline constexpr std::size_t kMaxZmnReferences = 100'000;
// Diagnostic boxes shown for one file; a damaged file must not bury the user in boxes.
inline constexpr int kMaxZmnDiagnostics = 20;
// The caption of the window that shows while a file is read.
inline constexpr const char* kZmnReadingCaption = "法務省 地図XMLの読み込み中...";

using Ring = std::vector<FPOINT>;
using SourceRow = std::vector<std::string>;

struct ZmnPoint {
  std::string id;
  double x = 0.0;
  double y = 0.0;
};

struct ZmnCurve {
  std::string id;
  FPOINT start{};
  FPOINT end{};
};

struct ZmnSurface {
  std::string id;
  Ring exterior;
  std::vector<Ring> interiors;
};

struct ZmnControlPoint {
  std::string name, kind, marker;  // 名称, 基準点種別, 埋標区分
  double x = 0.0;
  double y = 0.0;
};

struct ZmnBoundaryPoint {
  std::string number, markerKind;  // 点番名, 境界標種別
  double x = 0.0;
  double y = 0.0;
};

// A parcel boundary line or a provisional administrative boundary line.
struct ZmnLine {
  std::string kind;  // 線種別
  FPOINT start{};
  FPOINT end{};
};

// The eleven texts of a parcel, in this order.
enum ParcelText {
  kOazaCode, kChomeCode, kKoazaCode, kSpareCode, kOazaName, kChomeName, kKoazaName, kSpareName,
  kParcelNumber, kAccuracyClass, kCoordinateKind, kParcelTextCount
};

struct ZmnParcel {
  std::array<std::string, kParcelTextCount> texts;
  Ring exterior;
  std::vector<Ring> interiors;
};

struct ZmnSheet {
  std::string number, scale, kind, cls, material, date;
  // Lower left, upper left, upper right, lower right, lower left.
  std::array<FPOINT, 5> ring{};
};

// The window that shows while a file is read; the handler closes it at the end of the root
// element or when it is deleted.
class ZmnMessageWindow {
 public:
  virtual ~ZmnMessageWindow() = default;
  virtual void Close() = 0;
};

class ZmnHandler : public platform::SAXContentHandlerImpl {
 public:
  explicit ZmnHandler(std::unique_ptr<ZmnMessageWindow> window = nullptr,
                      std::size_t maxVertices = kMaxZmnVertices);
  ~ZmnHandler() override;

  void startElement(const platform::SaxName& name, platform::SaxAttributes attributes) override;
  void endElement(const platform::SaxName& name) override;
  void characters(std::string_view text) override;

  const std::string& MapName() const { return mapName_; }
  const std::string& MunicipalityCode() const { return municipalityCode_; }
  const std::string& MunicipalityName() const { return municipalityName_; }
  // 1-19 for public coordinates of that plane zone; 0 for arbitrary coordinates.
  int Zone() const { return zone_; }
  bool IsMap() const { return isMap_; }
  // True when the parse was stopped because the file holds more than the handler keeps.
  bool TooLarge() const { return tooLarge_; }
  std::size_t MaxVertices() const { return maxVertices_; }

  const std::vector<ZmnControlPoint>& ControlPoints() const { return controlPoints_; }
  const std::vector<ZmnBoundaryPoint>& BoundaryPoints() const { return boundaryPoints_; }
  const std::vector<ZmnLine>& BoundaryLines() const { return boundaryLines_; }
  const std::vector<ZmnLine>& ProvisionalLines() const { return provisionalLines_; }
  const std::vector<ZmnParcel>& Parcels() const { return parcels_; }
  const std::vector<ZmnSheet>& Sheets() const { return sheets_; }
  const std::vector<ZmnPoint>& Points() const { return points_; }
  const std::vector<ZmnCurve>& Curves() const { return curves_; }
  const std::vector<ZmnSurface>& Surfaces() const { return surfaces_; }
  bool Empty() const;

  // The smallest rectangle holding every point and both ends of every curve; all zero when
  // there are none.
  FRECT GetExtent() const;
  // The rings of all parcels (each parcel 1 plus its interior rings).
  std::size_t CountParcelRings() const;

  // The row builders: one row per record in collection order; the mapping's indexes are set
  // (the caller sets them to none before). ParcelRows and SheetRows also give the header and
  // rows of the side table.
  void ControlPointRows(std::vector<SourceRow>& rows, AttributeMapping& mapping) const;
  void BoundaryPointRows(std::vector<SourceRow>& rows, AttributeMapping& mapping) const;
  void BoundaryLineRows(std::vector<SourceRow>& rows, AttributeMapping& mapping) const;
  void ProvisionalLineRows(std::vector<SourceRow>& rows, AttributeMapping& mapping) const;
  void ParcelRows(std::vector<SourceRow>& rows, AttributeMapping& mapping,
                  std::vector<std::string>& header, std::vector<SourceRow>& table) const;
  void SheetRows(std::vector<SourceRow>& rows, AttributeMapping& mapping,
                 std::vector<std::string>& header, std::vector<SourceRow>& table) const;

 private:
  enum class Feature { kNone, kParcel, kBoundaryPoint, kBoundaryLine, kProvisionalLine, kControlPoint };

  void StartTopLevel(std::string_view local);
  void StartSpatial(std::string_view local, platform::SaxAttributes attributes);
  void StartThematic(std::string_view local, platform::SaxAttributes attributes);
  void StartSheet(std::string_view local);
  void AddReference(platform::SaxAttributes attributes);
  bool Spend(std::size_t units);
  void Diagnostic(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void makePoint();
  void makeArc();
  void makeArc2();
  void makeExterior();
  void makeInterior();
  void makePol();
  void makeParcel();
  void makeBoundaryPoint();
  void makeBoundaryLine();
  void makeProvisionalLine();
  void makeControlPoint();
  void makeSheet();
  void ClearFeature();
  // The ring of a surface boundary from the collected curve references.
  Ring RingFromReferences() const;

  const ZmnPoint* FindPoint(const std::string& id) const;
  const ZmnCurve* FindCurve(const std::string& id) const;
  const ZmnSurface* FindSurface(const std::string& id) const;

  std::unique_ptr<ZmnMessageWindow> window_;
  std::size_t maxVertices_;
  std::size_t spent_ = 0;
  bool tooLarge_ = false;
  int diagnostics_ = 0;

  // Open elements.
  bool isMap_ = false, inMap_ = false, inSpatial_ = false, inThematic_ = false, inSheet_ = false;
  bool inPoint_ = false, inCurve_ = false, inDirect_ = false, inOriented_ = false, inSurface_ = false;
  bool inExterior_ = false, inInterior_ = false, inDate_ = false, inCorner_ = false;
  bool inCoordinateSystem_ = false, readingX_ = false, readingY_ = false;
  Feature feature_ = Feature::kNone;
  // Where the text of the open text element goes; none outside text elements.
  std::string* textTarget_ = nullptr;

  std::string id_;  // of the current primitive; the shape reference in the thematic section
  double x_ = 0.0, y_ = 0.0;  // the current zmn:X and zmn:Y values
  std::vector<std::string> refs_;
  std::vector<FPOINT> positions_;
  Ring exterior_;
  std::vector<Ring> interiors_;
  std::string orientation_;
  std::string surfaceId_;

  std::array<std::string, kParcelTextCount> parcelTexts_;
  std::string name_, kind_, marker_, number_, markerKind_, lineKind_;
  std::string sheetNumber_, sheetScale_, sheetKind_, sheetClass_, sheetMaterial_;
  std::string year_, month_, day_, coordinateSystem_;
  std::array<FPOINT, 4> corners_{};  // lower left, upper left, lower right, upper right
  int corner_ = -1;

  std::string mapName_, municipalityCode_, municipalityName_;
  int zone_ = 0;

  std::vector<ZmnPoint> points_;
  std::vector<ZmnCurve> curves_;
  std::vector<ZmnSurface> surfaces_;
  // Identifier → index; the first primitive of an identifier is the one found.
  std::map<std::string, std::size_t, std::less<>> pointIndex_, curveIndex_, surfaceIndex_;

  std::vector<ZmnControlPoint> controlPoints_;
  std::vector<ZmnBoundaryPoint> boundaryPoints_;
  std::vector<ZmnLine> boundaryLines_;
  // The ends of the boundary lines kept, the lesser end first.
  std::set<std::array<double, 4>> boundaryKeys_;
  std::vector<ZmnLine> provisionalLines_;
  std::vector<ZmnParcel> parcels_;
  std::vector<ZmnSheet> sheets_;
};

// The zone of a 座標系 text: the decimal digits after a leading "公共座標"; 0 for any other
// text (full-width digits included).
int ZoneOfCoordinateSystem(std::string_view text);

// An XML declaration (an optional byte-order mark before it) whose second line begins with
// "<地図".
bool Identify(std::span<const std::uint8_t> bytes);

// Parses the document into handler (fresh, one per document). kResultSuccess when it was
// read to its end; kResultReported after the failure was shown: malformed or refused XML
// with the parser's line and column, or a file holding more than the handler keeps.
ResultCode Read(std::span<const std::uint8_t> bytes, const std::string& path, ZmnHandler& handler);
ResultCode Read(platform::ByteSource& source, const std::string& path, ZmnHandler& handler);
ResultCode ReadFile(const std::string& path, ZmnHandler& handler);

}  // namespace zmn
