/*
 * Turns projection text into coordinate codes and codes back into text, using fixed tables in both
 * directions. Reading loads the head of a file, cuts it to one line, picks the first table entry
 * whose prefix starts the system's name, and takes the zone from the characters after it. Writing
 * fills a printf template for the datum and appends a tail chosen by the kind of system; an empty
 * string means there is no text for the codes, and WritePrjFile then leaves the disk alone. The
 * functions keep no state between calls.
 */
#include "formats/prj/Prj.h"

#include <cstdio>
#include <string_view>

#include "common/CoordinateCodes.h"
#include "common/FileUtil.h"
#include "formats/FileBytes.h"
#include "platform/TextCodec.h"

namespace {

// Kind 3 has no constant here; MakePrjFor answers it with empty text.
constexpr int kKindGeographic = 1;
constexpr int kKindPlane = 2;
constexpr int kKindUtm = 4;
constexpr int kMaxPlaneZone = 19;
constexpr int kMaxUtmZone = 60;
constexpr int kZoneDigits = 2;

constexpr std::string_view kProjectedHead = "PROJCS[";
constexpr std::string_view kGeographicHead = "GEOGCS[";
// The system's name starts after the head and its opening quote.
constexpr std::size_t kNameStart = 8;
// Both units are matched through the closing quote of their name, without the factor that follows.
constexpr std::string_view kDegreeUnit = "UNIT[\"Degree\"";
constexpr std::string_view kMetreUnit = "UNIT[\"Meter\"";

constexpr const char* kSouthernUtmWarning = "南半球のUTM座標系に対応していません。";
constexpr const char* kCannotWriteWarning = "PROJECTION ファイル %s を開くことができません。";

struct GeographicName {
  const char* prefix;  // UTF-8; compared in CP932, the code page of the file
  int datum;
};

constexpr GeographicName kGeographicNames[] = {
    {"GCS_JGD_2000", kDatumJgd2000},         {"日本測地系2000[JGD2000]", kDatumJgd2000},
    {"GCS_JGD_2011", kDatumJgd2011},         {"日本測地系2011[JGD2011]", kDatumJgd2011},
    {"GCS_WGS_1984", kDatumWgs84},           {"GCS_Tokyo", kDatumTokyo},
};

// The kind decides how ParsePrj reads what follows the prefix: a UTM zone must have an N after it,
// a plane zone needs nothing.
struct ProjectedName {
  const char* prefix;
  int datum;
  int kind;
};

// In this order: "Japan_Zone_" would also match the end of the longer names.
constexpr ProjectedName kProjectedNames[] = {
    {"JGD2000_Japan_Zone_", kDatumJgd2000, kKindPlane},
    {"JGD2011_Japan_Zone_", kDatumJgd2011, kKindPlane},
    {"JGD_2000_Japan_Zone_", kDatumJgd2000, kKindPlane},
    {"JGD_2011_Japan_Zone_", kDatumJgd2011, kKindPlane},
    {"WGS_1984_Japan_Zone_", kDatumWgs84, kKindPlane},
    {"Japan_Zone_", kDatumTokyo, kKindPlane},
    {"JGD_2000_UTM_Zone_", kDatumJgd2000, kKindUtm},
    {"JGD_2011_UTM_Zone_", kDatumJgd2011, kKindUtm},
    {"WGS_1984_UTM_Zone_", kDatumWgs84, kKindUtm},
    {"Tokyo_UTM_Zone_", kDatumTokyo, kKindUtm},
};

// Kept as text, the degrees go into the file digit for digit.
struct ZoneOrigin {
  const char* centralMeridian;
  const char* latitudeOfOrigin;
};

// The origins of plane zones 1 to 19 as the files write them.
constexpr ZoneOrigin kZoneOrigins[kMaxPlaneZone] = {
    {"129.5", "33.0"},  {"131.0", "33.0"}, {"132.1666666666667", "36.0"}, {"133.5", "33.0"},
    {"134.3333333333333", "36.0"}, {"136.0", "36.0"}, {"137.1666666666667", "36.0"},
    {"138.5", "36.0"},  {"139.8333333333333", "36.0"}, {"140.8333333333333", "40.0"},
    {"140.25", "44.0"}, {"142.25", "44.0"}, {"144.25", "44.0"}, {"142.0", "26.0"},
    {"127.5", "26.0"},  {"124.0", "26.0"}, {"131.0", "26.0"}, {"136.0", "20.0"},
    {"154.0", "26.0"},
};

// Indexed by datum - 1, so the order must follow the datum codes 1 to 4. Each head closes SPHEROID
// and DATUM but leaves GEOGCS open for the tail to close.
constexpr const char* kGeographicHeads[] = {
    "GEOGCS[\"GCS_Tokyo\",DATUM[\"D_Tokyo\",SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]],",
    "GEOGCS[\"GCS_JGD_2000\",DATUM[\"D_JGD_2000\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],",
    "GEOGCS[\"GCS_JGD_2011\",DATUM[\"D_JGD_2011\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],",
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137,298.257223563]],",
};
constexpr const char* kGeographicTail = "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

constexpr const char* kTokyoPlaneHead =
    "PROJCS[\"Japan_Zone_%d\",GEOGCS[\"GCS_Tokyo\",DATUM[\"D_Tokyo\",SPHEROID[\"Bessel_1841\","
    "6377397.155,299.1528128]],";
// Takes the year digits, the zone, then the year digits twice more.
constexpr const char* kJgdPlaneHead =
    "PROJCS[\"JGD_20%s_Japan_Zone_%d\",GEOGCS[\"GCS_JGD_20%s\",DATUM[\"D_JGD_20%s\",SPHEROID["
    "\"GRS_1980\",6378137.0,298.257222101]],";
// The first closing pair ends UNIT and the GEOGCS opened by the head, the last pair UNIT and
// PROJCS. The meridian is filled in before the latitude.
constexpr const char* kPlaneTail =
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_"
    "Mercator\"],PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],PARAMETER["
    "\"Central_Meridian\",%s],PARAMETER[\"Scale_Factor\",0.9999],PARAMETER[\"Latitude_Of_Origin\""
    ",%s],UNIT[\"Meter\",1.0]]";

constexpr const char* kTokyoUtmHead =
    "PROJCS[\"Tokyo_UTM_Zone_%dN\",GEOGCS[\"GCS_Tokyo\",DATUM[\"D_Tokyo\",SPHEROID[\"Bessel_1841\","
    "6377397.155,299.1528128]],";
constexpr const char* kJgdUtmHead =
    "PROJCS[\"JGD_20%s_UTM_Zone_%dN\",GEOGCS[\"GCS_JGD_20%s\",DATUM[\"D_JGD_20%s\",SPHEROID["
    "\"GRS_1980\",6378137.0,298.257222101]],";
constexpr const char* kWgsUtmHead =
    "PROJCS[\"WGS_1984_UTM_Zone_%dN\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID["
    "\"WGS_1984\",6378137.0,298.257223563]],";
constexpr const char* kUtmTail =
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_"
    "Mercator\"],PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",%d.0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER["
    "\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";

// The two digits of the JGD names ("00", "11").
const char* JgdYear(int datum) { return datum == kDatumJgd2000 ? "00" : "11"; }

// A first snprintf only measures the text; the second prints it into a buffer one byte longer for
// the terminating zero, which the last resize drops. The arguments must match the template in
// number, order and type, as nothing here checks them.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool IdentifyPrj(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return StartsWith(text, kProjectedHead) || StartsWith(text, kGeographicHead);
}

ResultCode ParsePrj(std::span<const std::uint8_t> bytes, PrjCoordinates& out) {
  // Cleared first, so a refusal returns zeros in every code and at most southernUtm set.
  out = PrjCoordinates{};
  if (bytes.empty()) return kResultBadFormat;
  std::string_view line(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  line = line.substr(0, line.find('\n'));
  line = line.substr(0, kPrjLineChars);
  // A line no longer than the head has an empty name, which matches no table entry.
  const std::string_view name = line.size() > kNameStart ? line.substr(kNameStart) : std::string_view();

  if (StartsWith(line, kGeographicHead)) {
    for (const GeographicName& g : kGeographicNames) {
      if (!StartsWith(name, platform::Cp932FromUtf8(g.prefix))) continue;
      out.datum = g.datum;
      // The unit is optional: without it the datum and kind are still accepted and the unit stays
      // 0.
      if (line.find(kDegreeUnit) != std::string_view::npos) out.unit = kUnitDegree;
      out.coordinateKind = kKindGeographic;
      return kResultSuccess;
    }
    return kResultBadFormat;
  }
  if (!StartsWith(line, kProjectedHead)) return kResultSuccess;

  for (const ProjectedName& p : kProjectedNames) {
    const std::string_view prefix(p.prefix);
    if (!StartsWith(name, prefix)) continue;
    PrjCoordinates found;
    found.datum = p.datum;
    // A projected line can also hold the degree unit of its inner GEOGCS, so only the metre is
    // looked for.
    if (line.find(kMetreUnit) != std::string_view::npos) found.unit = kUnitMetre;
    // At most two characters: digits accumulate, a non-digit after a digit ends them.
    const std::string_view digits = name.substr(prefix.size(), kZoneDigits);
    // "54N" gives zone 54 and end 2; in "9N" the N stops the run at zone 9 and end 1.
    int zone = 0;
    std::size_t end = 0;
    bool seenDigit = false;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      const char c = digits[i];
      if (c >= '0' && c <= '9') {
        zone = zone * 10 + (c - '0');
        seenDigit = true;
        end = i + 1;
      } else if (seenDigit) {
        break;
      }
    }
    if (p.kind == kKindUtm) {
      found.coordinateKind = kKindUtm;
      // A zone out of range, such as 61, leaves utmZone at 0 but does not refuse the line.
      if (zone >= 1 && zone <= kMaxUtmZone) found.utmZone = zone;
      const std::size_t after = prefix.size() + end;
      // Anything but N, the end of the name included, counts as southern. What was found is
      // dropped, so out carries the flag alone.
      if (after >= name.size() || name[after] != 'N') {
        out.southernUtm = true;
        return kResultBadFormat;
      }
    } else {
      found.coordinateKind = kKindPlane;
      if (zone >= 1 && zone <= kMaxPlaneZone) found.planeZone = zone;
    }
    out = found;
    return kResultSuccess;
  }
  return kResultBadFormat;
}

ResultCode ReadPrjFile(const std::string& path, PrjCoordinates& out) {
  std::vector<std::uint8_t> bytes;
  // One character more than a line, so that a longer line is still seen as one.
  const ResultCode loaded = LoadFileHead(path, bytes, kPrjLineChars + 1);
  // out is not touched when loading fails.
  if (loaded != kResultSuccess) return loaded;
  const ResultCode parsed = ParsePrj(bytes, out);
  if (out.southernUtm) ShowWarning("%s", kSouthernUtmWarning);
  return parsed;
}

std::string MakeGeographicPrj(int datum) {
  // Keeps datum - 1 inside the four heads.
  if (datum < kDatumTokyo || datum > kDatumWgs84) return {};
  return std::string(kGeographicHeads[datum - 1]) + kGeographicTail;
}

std::string MakePlanePrj(int datum, int zone) {
  if (zone < 1 || zone > kMaxPlaneZone) return {};
  std::string head;
  if (datum == kDatumTokyo) {
    head = Format(kTokyoPlaneHead, zone);
  } else if (datum == kDatumJgd2000 || datum == kDatumJgd2011) {
    head = Format(kJgdPlaneHead, JgdYear(datum), zone, JgdYear(datum), JgdYear(datum));
  } else {
    // WGS84 ends here: ParsePrj knows its plane zones, but no plane text is written for it.
    return {};
  }
  const ZoneOrigin& origin = kZoneOrigins[zone - 1];
  return head + Format(kPlaneTail, origin.centralMeridian, origin.latitudeOfOrigin);
}

std::string MakeUtmPrj(int datum, int zone, double minY) {
  // Written as a negation so that a NaN minY is refused as well.
  if (zone < 1 || zone > kMaxUtmZone || !(minY >= 0)) return {};
  std::string head;
  switch (datum) {
    case kDatumTokyo: head = Format(kTokyoUtmHead, zone); break;
    case kDatumJgd2000:
    case kDatumJgd2011: head = Format(kJgdUtmHead, JgdYear(datum), zone, JgdYear(datum), JgdYear(datum)); break;
    case kDatumWgs84: head = Format(kWgsUtmHead, zone); break;
    default: return {};
  }
  // Zones are 6 degrees wide and zone 1 is centred on -177, so zone 54 gives 6 * 54 - 183 = 141.
  return head + Format(kUtmTail, 6 * zone - 183);
}

// Only the arguments of the chosen kind are used; minY matters for UTM alone.
std::string MakePrjFor(int coordinateKind, int datum, int planeZone, int utmZone, double minY) {
  switch (coordinateKind) {
    case kKindGeographic: return MakeGeographicPrj(datum);
    case kKindPlane: return MakePlanePrj(datum, planeZone);
    case kKindUtm: return MakeUtmPrj(datum, utmZone, minY);
    default: return {};
  }
}

int WritePrjFile(const std::string& path, const std::string& text) {
  // Codes without a text leave an existing file as it is and show no warning.
  if (text.empty()) return 0;
  if (WriteFileReplacing(path, text) != kResultSuccess) {
    ShowWarning(kCannotWriteWarning, path.c_str());
    return 0;
  }
  return 1;
}
