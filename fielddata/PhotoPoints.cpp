/*
 * Converts between a photo's Exif values and what a map point shows or stores: arrow mark, table
 * row and position. PhotoTableHeader and MakePhotoTableRow have to keep the same column order, the
 * row leaving out the first column. SetPhotoPosition folds a position into range before splitting
 * it into magnitudes and references.
 */
#include "fielddata/PhotoPoints.h"

#include <cmath>
#include <cstdio>

#include "common/Dms.h"
#include "common/PathUtil.h"
#include "fielddata/ExifInfo.h"

namespace {

// The mark of each sector, north first; sector 16 is north again.
constexpr int kArrowMarks[16] = {11, 22, 12, 23, 13, 24, 14, 25, 15, 26, 16, 27, 17, 28, 18, 29};
constexpr double kSectorDegrees = 22.5;
constexpr double kNoDirection = -1.0;

std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Into -180 ... 180.
double Wrap(double degrees) {
  // fmod leaves a value between -360 and 360, so one correction is enough: 270 becomes -90, while
  // 180 and -180 stay.
  double d = std::fmod(degrees, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

}  // namespace

int DirectionToArrowMark(double direction) {
  if (direction == kNoDirection || !std::isfinite(direction)) return -1;
  if (direction >= 360.0) direction -= 360.0;
  const double sector = std::round(direction / kSectorDegrees);  // halves away from zero
  if (sector < 0.0 || sector > 16.0) return -1;
  // The remainder brings sector 16 back to north: 350 / 22.5 is about 15.6, which rounds to 16 and
  // then picks entry 0, mark 11.
  return kArrowMarks[static_cast<int>(sector) % 16];
}

std::vector<std::string> PhotoTableHeader() {
  std::vector<std::string> header{"UserID", "ファイル名（拡張子なし）", "ファイル名（フルパス）"};
  GetExifItemNames(header);
  header.emplace_back("GPS日時（UTC）");
  header.emplace_back("GPS日時（日本時間）");
  return header;
}

std::vector<std::string> MakePhotoTableRow(const ExifInfo& exif, const std::string& path) {
  std::string directionRef;
  if (exif.directionRef == "M") {
    directionRef = "磁気方位";
  } else if (exif.directionRef == "T") {
    directionRef = "真方位";
  } else {
    directionRef = exif.directionRef.substr(0, 1);
  }
  // An altitude or direction of -1 stands for no value and gives an empty cell, so the later
  // columns keep their places.
  return {GetFileTitlePart(path),
          path,
          exif.title,
          exif.maker,
          exif.model,
          exif.fileDateTime,
          exif.photographerCopyright,
          exif.editorCopyright,
          exif.exifVersion,
          exif.originalDateTime,
          std::to_string(exif.pixelWidth),
          std::to_string(exif.pixelHeight),
          exif.gpsVersion,
          exif.latitudeRef,
          FormatDms(exif.latitude, 3),
          exif.longitudeRef,
          FormatDms(exif.longitude, 3),
          exif.altitude == -1.0 ? std::string() : Printf("%.1fm", exif.altitude),
          exif.gpsTime,
          directionRef,
          exif.direction == -1.0 ? std::string() : Printf("%.0f度", exif.direction),
          exif.mapDatum,
          exif.gpsDate,
          exif.gpsDateTimeUtc,
          exif.gpsDateTimeJapan};
}

std::string PhotoTablePath(const std::string& photoFolder) { return photoFolder + "ExifInfo.csv"; }

void FoldPhotoPosition(double& lon, double& lat) {
  if (!std::isfinite(lon) || !std::isfinite(lat)) return;
  // Wrapping first leaves at most one pole to fold over: 200 becomes -160 and then -20.
  lat = Wrap(lat);
  if (lat > 90.0) {
    lat = 180.0 - lat;
    lon += 180.0;
  } else if (lat < -90.0) {
    lat = -180.0 - lat;
    lon += 180.0;
  }
  // Comes last because the fold may have added 180 degrees.
  lon = Wrap(lon);
}

void SetPhotoPosition(ExifInfo& exif, double lon, double lat) {
  FoldPhotoPosition(lon, lat);
  // The sign moves into the reference: latitude 95 at longitude 140 is stored as 85 "N" and 40
  // "W".
  exif.latitudeRef = lat < 0.0 ? "S" : "N";
  exif.longitudeRef = lon < 0.0 ? "W" : "E";
  exif.latitude = std::fabs(lat);
  exif.longitude = std::fabs(lon);
  for (auto f : {ExifInfo::kLatitude, ExifInfo::kLatitudeRef, ExifInfo::kLongitude, ExifInfo::kLongitudeRef}) {
    exif.changed[f] = true;
  }
}
