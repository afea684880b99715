// KmlWriter: one user layer of points, lines or polygons as a KML 2.2 document for a
// virtual-globe viewer: one placemark per object, one shared style per colour (and mark size
// or line width), the object's label as the placemark name and an HTML balloon built from
// its attribute record. Also the small ground-overlay document written beside an image.
//
// The document is built in memory (Text) and saved in one step (Save), so a failed export
// never leaves half a file behind. Texts in memory are UTF-8 and are written as they are.
//
// The balloon is HTML inside CDATA: every text taken from an attribute record (items, image
// and link addresses) is escaped there, so an attribute can neither close the CDATA section
// nor inject markup or script into the balloon. Links and images are only written as
// addresses; nothing is opened.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "layers/GENATR.h"
#include "layers/GenRecords.h"

class Dbase;

// The document's KML settings (kept by the document with the user's last choices).
struct KmlExportOptions {
  std::uint8_t kmz = 0;          // 1 while a KMZ is being written
  std::int32_t labelSource = 0;  // 0 DBF field, 1 attribute item (DBF tables only)
  std::int32_t labelItem = 0;    // attribute item 0-6 (or DBF field index)
  // Per item title, registration date, registrant, keyword, content, remarks, update date:
  // bit 0 shown, bit 1 bold.
  std::array<std::int32_t, 7> descriptionItems{0, 0, 0, 3, 1, 0, 0};
  std::int32_t webMapLink = 1;
  std::uint32_t labelColour = 0xFFFFFF;
  double labelScale = 1.0;
  double symbolScale = 1.0;  // exactly 1.0: the scale follows the mark code
  std::int32_t maxImageSize = 240;
  std::int32_t tableWidth = 300;
  // DBF field indices shown as the balloon's table, in list order.
  std::vector<std::int32_t> dbfFields;
  std::string title;
  // The layer's dBase table for a shapefile-backed layer (set by the export for each run;
  // not owned), none for any other layer.
  const Dbase* dbf = nullptr;
};

// The address of the outside placemark icon and of the outside web map (the balloon's map
// link), kept here as the one place that names them.
inline constexpr std::string_view kKmlDefaultIconUrl =
    "http://maps.google.com/mapfiles/kml/pal2/icon18.png";
inline constexpr std::string_view kKmlWebMapUrl = "https://www.google.com/";

// Attribute items 0-6 in the order of KmlExportOptions::descriptionItems, as GENATR fields.
int KmlItemField(int item);

// The point at half a line's length measured in the plane of its coordinates.
FPOINT PolylineMidpoint(std::span<const FPOINT> vertices);

class KmlWriter {
 public:
  KmlWriter() = default;

  // Starts the document at path (the base of relative image paths); the file itself is
  // written by Save.
  void Open(const std::string& path, const KmlExportOptions& options);
  void WriteLegendOverlay(std::string_view href);
  void SetThematic(bool flag, int opacity) { thematic_ = flag; fillOpacity_ = opacity; }
  // Records 1 to count of the 1-based arrays (element 0 is unused).
  void WritePoints(int count, std::span<const GenPoint> points, std::span<const GENATR> attributes);
  void WriteLines(int count, std::span<const GenLine> lines, std::span<const GENATR> attributes);
  void WritePolygons(int count, std::span<const GenPolygon> polygons, std::span<const GenLine> lines,
                     std::span<const GENATR> attributes);
  void Close();

  // The document so far (LF line ends).
  const std::string& Text() const { return out_; }
  // Writes the closed document to its path with CR LF line ends, replacing a file there.
  // kResultSuccess, or kResultCannotOpen / kResultWriteFailed.
  ResultCode Save() const;

 private:
  // record is the object's index, which is also its row of the dBase table.
  void WriteNameAndSnippet(const GENATR* attribute, int record);
  void WriteDescription(const GENATR* attribute, int record, FPOINT linkAt);
  // The balloon's table of the chosen dBase fields of record; false when there is none.
  bool AppendDbfTable(int record, std::string& html) const;
  bool AppendImageTag(const GENATR& attribute, std::string& html) const;
  void AppendLinkTag(const GENATR& attribute, std::string& html) const;
  const GENATR* AttributeOf(std::span<const GENATR> attributes, int index) const;

  std::string path_;
  KmlExportOptions options_;
  bool thematic_ = false;
  int fillOpacity_ = 160;
  std::string out_;
};

// The ground-overlay document of an image covering extent (degrees): its text, with the
// image's own file name as the relative address.
std::string MakeGroundOverlayKml(std::string_view imageFileName, const FRECT& extent);

// KML line ends for the file: every LF preceded by CR.
std::string ToCrLf(std::string_view text);
