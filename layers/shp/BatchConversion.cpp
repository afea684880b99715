/*
 * Converts one dBase table or shapefile at a time and holds the checks made around that: where the
 * output goes, whether it is the source itself, and whether a shapefile suits the mode. The
 * acceptance test reads the header and projection file only; the conversion loads the file again
 * on its own. Both shapefile modes meet in degrees, because the datum shift works only there, and
 * plane files are projected back afterwards. A shapefile is saved only when every step before has
 * succeeded.
 */
#include "layers/shp/BatchConversion.h"

#include <filesystem>
#include <new>
#include <numeric>
#include <optional>
#include <system_error>
#include <vector>

#include "common/CoordinateCodes.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/ProjGK.h"
#include "formats/dbase/Dbase.h"
#include "layers/shp/Shp.h"

namespace {

constexpr const char* kStop = "このファイルの変換を中止します。";

bool ConvertDbf(const std::string& input, const std::string& output) {
  Dbase table;
  // A lone table has no shapefile whose record count could be passed here, hence -1.
  if (const ResultCode rc = table.ReadDbf(input, -1); rc != kResultSuccess) {
    ShowFileError(rc, input);
    return false;
  }
  // The recoding keeps its list of what did not convert beside the output.
  if (!table.ConvertUtf8ToAnsi(output)) return false;
  std::vector<int> records(static_cast<std::size_t>(table.RecordCount()));
  // Record numbers start at 1, so a table of three records gives 1, 2, 3 and is written whole in
  // its old order.
  std::iota(records.begin(), records.end(), 1);
  if (const ResultCode rc = table.WriteDbf(output, records); rc != kResultSuccess) {
    ShowFileError(rc, output);
    return false;
  }
  return true;
}

bool ConvertShapefile(const std::string& input, const std::string& output, int mode) {
  Shp shp;
  if (shp.Load(input) != kResultSuccess) return false;
  if (!shp.IsConvertibleType()) return false;
  // Set after Load, which has read any projection file: the mode decides that the source is on the
  // Tokyo datum.
  shp.SetDatum(kDatumTokyo);
  if (mode == kConvertPlaneDatum) {
    // Straight through the zone's projection: the import's test of a flat extent would
    // refuse a file of one point, which converts as well as any.
    shp.SetCoordinateKind(kCoordPlane);
    shp.SetUnit(kUnitMetre);
    if (!shp.EnsurePlaneZone()) return false;
    const std::optional<ProjGK> projection = shp.PlaneProjection();
    if (!projection || !shp.ProjectedToGeographic(*projection)) return false;
  }
  // Mode 1 needs these two lines, since ConvertTokyoDatum refuses anything but geographic degrees;
  // in mode 2 the inverse projection has set both already.
  shp.SetCoordinateKind(kCoordGeographic);
  shp.SetUnit(kUnitDegree);
  if (!shp.ConvertTokyoDatum()) return false;
  shp.SetDatum(kDatumJgd2011);
  if (mode == kConvertPlaneDatum && !shp.GeographicToPlane()) return false;
  return shp.Save(output) == kResultSuccess;
}

}  // namespace

std::string ConversionOutputPath(const std::string& folder, const std::string& input, int mode) {
  return folder + GetFileTitlePart(input) + (mode == kConvertCharacterCode ? ".dbf" : ".shp");
}

bool IsSameFile(const std::string& input, const std::string& output) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // equivalent sees through links but needs existing files; for an output not there yet the
  // resolved paths are compared, and a path that cannot be resolved counts as different.
  if (fs::equivalent(input, output, ec)) return true;
  const fs::path a = fs::weakly_canonical(input, ec);
  if (ec) return false;
  const fs::path b = fs::weakly_canonical(output, ec);
  return !ec && a == b;
}

bool AcceptShapefileForConversion(const std::string& path, int mode) {
  Shp shp;
  if (const ResultCode rc = shp.ReadMainHeader(path); rc != kResultSuccess) {
    ShowFileError(rc, path);
    return false;
  }
  if (!shp.IsConvertibleType()) {
    ShowWarning("%s はサポートしていないシェープタイプ %s [%d] です。\n%s", path.c_str(), shp.GetShapeTypeName(),
                shp.ShapeType(), kStop);
    return false;
  }
  if (mode == kConvertGeographicDatum && !shp.IsGeographicExtent()) {
    ShowWarning("%s は度単位ではありません。\n%s", path.c_str(), kStop);
    return false;
  }
  // Without a readable projection file the tests above decide alone; with one, a unit left at
  // kUnitNone still passes in either mode.
  if (shp.ReadPrj(path) != kResultSuccess) return true;
  const int datum = shp.Datum();
  if (datum == kDatumJgd2000 || datum == kDatumJgd2011 || datum == kDatumWgs84) {
    ShowWarning("%s は世界測地系のファイルです。\n%s", path.c_str(), kStop);
    return false;
  }
  const int kind = shp.CoordinateKind();
  const int unit = shp.Unit();
  if (mode == kConvertGeographicDatum) {
    if (kind == kCoordPlane) {
      ShowWarning("%s は平面直角座標系のファイルです。\n%s", path.c_str(), kStop);
      return false;
    }
    if (unit != kUnitNone && unit != kUnitDegree) {
      ShowWarning("%s は度単位ではありません。\n%s", path.c_str(), kStop);
      return false;
    }
  } else {
    if (kind == kCoordGeographic) {
      ShowWarning("%s は経緯度座標のファイルです。\n%s", path.c_str(), kStop);
      return false;
    }
    if (unit != kUnitNone && unit != kUnitMetre) {
      ShowWarning("%s はメートル単位ではありません。\n%s", path.c_str(), kStop);
      return false;
    }
  }
  return true;
}

bool ConvertDataFile(const std::string& input, const std::string& output, int mode) {
  try {
    if (mode == kConvertCharacterCode) return ConvertDbf(input, output);
    return ConvertShapefile(input, output, mode);
  } catch (const std::bad_alloc&) {
    ShowFileError(kResultNoMemory, input);
    return false;
  }
}
