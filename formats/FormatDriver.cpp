#include "formats/FormatDriver.h"

#include <algorithm>
#include <array>
#include <new>

#include "common/DataKinds.h"
#include "common/FileKindSniffer.h"
#include "common/PathUtil.h"
#include "formats/attrcsv/AttributeCsvHeader.h"
#include "formats/binary/LayerImage.h"
#include "formats/dbase/Dbase.h"
#include "formats/generate/GenerateLines.h"
#include "formats/geojson/GeoJsonReader.h"
#include "formats/gpx/GpxFormat.h"
#include "formats/joincsv/JoinedCsvHeader.h"
#include "formats/kml/KmlReader.h"
#include "formats/prj/Prj.h"
#include "formats/shp/ShpFile.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

// The bytes that the tests without a limit of their own are given: the first line of a
// joined CSV is looked for in these, and IdentifyKml looks no further.
constexpr std::size_t kLineTestBytes = 4096;
constexpr std::size_t kKmlIdentifyBytes = 4096;
// A dBase header states its length in 16 bits; the descriptors' terminator lies within.
constexpr std::size_t kDbfIdentifyBytes = 0x10000;

// Makes the content record of T and reads into it; out holds it only when read succeeded.
template <typename T, typename Read>
ResultCode OpenInto(std::unique_ptr<FormatContent>& out, Read read) {
  try {
    auto content = std::make_unique<FormatContentOf<T>>();
    const ResultCode result = read(content->value);
    if (result == kResultSuccess) out = std::move(content);
    return result;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

// --- Shapefile ---------------------------------------------------------------------------

ResultCode OpenShp(Bytes bytes, const FormatOptions& /*options*/, std::unique_ptr<FormatContent>& out) {
  return OpenInto<ShpContents>(out, [bytes](ShpContents& contents) {
    ShpReadReport report;
    return formats::shp::Read(bytes, {}, contents, report);
  });
}

// The main file; its index is made beside it and left out.
ResultCode WriteShp(const FormatContent& content, std::string& out) {
  const ShpContents* contents = content.As<ShpContents>();
  if (contents == nullptr) return kResultBadFormat;
  std::string shx;
  if (!formats::shp::Write(contents->shapeType, contents->box, *contents, out, shx)) {
    return kResultNoData;
  }
  return kResultSuccess;
}

// --- dBase table ---------------------------------------------------------------------------

ResultCode OpenDbf(Bytes bytes, const FormatOptions& /*options*/, std::unique_ptr<FormatContent>& out) {
  return OpenInto<Dbase>(out, [bytes](Dbase& table) { return table.ReadDbf(bytes, -1); });
}

// --- Projection file -----------------------------------------------------------------------

ResultCode OpenPrj(Bytes bytes, const FormatOptions& /*options*/, std::unique_ptr<FormatContent>& out) {
  return OpenInto<PrjCoordinates>(out, [bytes](PrjCoordinates& read) { return ParsePrj(bytes, read); });
}

// The line of the system read. A UTM zone is written as northern: a southern one is never
// read.
ResultCode WritePrjText(const FormatContent& content, std::string& out) {
  const PrjCoordinates* read = content.As<PrjCoordinates>();
  if (read == nullptr) return kResultBadFormat;
  out = MakePrjFor(read->coordinateKind, read->datum, read->planeZone, read->utmZone, 0.0);
  return out.empty() ? kResultNoData : kResultSuccess;
}

// --- KML and GPX ---------------------------------------------------------------------------

ResultCode OpenKml(Bytes bytes, const FormatOptions& /*options*/, std::unique_ptr<FormatContent>& out) {
  return OpenInto<KmlHandler>(out, [bytes](KmlHandler& handler) { return ReadKml(bytes, handler); });
}

ResultCode OpenGpx(Bytes bytes, const FormatOptions& options, std::unique_ptr<FormatContent>& out) {
  return OpenInto<formats::gpx::GpxHandler>(out, [&](formats::gpx::GpxHandler& handler) {
    return formats::gpx::Read(bytes, options.sourceName, handler);
  });
}

// --- GeoJSON -------------------------------------------------------------------------------

ResultCode OpenGeoJson(Bytes bytes, const FormatOptions& /*options*/, std::unique_ptr<FormatContent>& out) {
  return OpenInto<formats::geojson::GeoJsonData>(
      out, [bytes](formats::geojson::GeoJsonData& data) { return formats::geojson::Read(bytes, data); });
}

const std::array<FormatDriver, 10> kDrivers = {{
    {"Shapefile", ".shp;.shx", kDataKindShpBackgroundGeographic, kShpHeaderBytes,
     formats::shp::Identify, OpenShp, WriteShp},
    {"dBase", ".dbf", 0, kDbfIdentifyBytes, IdentifyDbf, OpenDbf, nullptr},
    {"Projection", ".prj", 0, kPrjLineChars + 1, IdentifyPrj, OpenPrj, WritePrjText},
    {"KML", ".kml", kDataKindKml, kKmlIdentifyBytes, IdentifyKml, OpenKml, nullptr},
    {"GPX", ".gpx;.tour", kDataKindGpx, formats::gpx::kGpxIdentifyBytes, formats::gpx::Identify,
     OpenGpx, nullptr},
    // The sniffer takes GeoJSON text for Generate text: the import command names the kind.
    {"GeoJSON", ".geojson;.json", 0, formats::geojson::kGeoJsonIdentifyBytes, formats::geojson::Identify,
     OpenGeoJson, nullptr},
    {"Binary layer", ".vlt", kDataKindVlt, kLayerImageVersionOffset + 1, formats::binary::Identify,
     nullptr, nullptr},
    {"Generate", ".gen", kDataKindGen, formats::generate::kIdentifyBytes,
     formats::generate::Identify, nullptr, nullptr},
    {"Attribute CSV", ".csv", 0, formats::attrcsv::kIdentifyBytes, formats::attrcsv::Identify,
     nullptr, nullptr},
    {"Joined CSV", ".csv;.txt", 0, kLineTestBytes, formats::joincsv::Identify, nullptr, nullptr},
}};

// The kinds that a rule of the sniffer itself gives; a driver of one of them is not asked
// again when the sniffer's rules did not give it, so that the sniffer stays the judge of its
// own kinds (a KML or GPX document without an XML declaration stays Generate text there).
bool SnifferDecides(int dataKind) {
  switch (dataKind) {
    case kDataKindVlt:
    case kDataKindShpBackgroundGeographic:
    case kDataKindDxfBackground:
    case kDataKindKml:
    case kDataKindGpx:
    case kDataKindMapXml:
      return true;
    default:
      return false;
  }
}

// The drivers that the dispatch asks: those of a kind the sniffer leaves to them.
bool AskedByDispatch(const FormatDriver& driver) {
  return driver.dataKind != 0 && !SnifferDecides(driver.dataKind);
}

}  // namespace

std::span<const FormatDriver> FormatDrivers() { return kDrivers; }

const FormatDriver* FindFormatDriver(std::string_view name) {
  for (const FormatDriver& driver : kDrivers) {
    if (name == driver.name) return &driver;
  }
  return nullptr;
}

std::size_t FormatDriverHeadBytes() {
  std::size_t most = kSniffHeadBytes;
  for (const FormatDriver& driver : kDrivers) {
    if (AskedByDispatch(driver)) most = std::max(most, driver.identifyBytes);
  }
  return most;
}

int SniffFileKindWithDrivers(std::span<const std::uint8_t> head, std::string_view extension) {
  const int sniffed = SniffFileKindFromBytes(head, extension);
  if (sniffed != kDataKindGen) return sniffed;
  for (const FormatDriver& driver : kDrivers) {
    if (!AskedByDispatch(driver)) continue;
    if (driver.identify(head.first(std::min(head.size(), driver.identifyBytes)))) {
      return driver.dataKind;
    }
  }
  return sniffed;
}

int SniffFileKindOfFileWithDrivers(std::string_view path) {
  std::vector<std::uint8_t> head;
  if (!ReadSniffHead(path, FormatDriverHeadBytes(), head)) return 0;
  return SniffFileKindWithDrivers(head, GetExtensionPart(path));
}
