// Where a map image lies, from the files beside it: world files (six numbers placing the
// pixels), the system's own image position file (.imw, four corners in packed degrees,
// minutes and seconds), placement from a map scale and a scanning resolution, and world
// files in plane rectangular coordinates of a zone.
//
// Corners are always in the order lower-left, upper-left, upper-right, lower-right (as Ras
// keeps them). Every reader takes bytes and checks what it takes; the path forms are thin.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/FPoint.h"
#include "common/Messages.h"

using ImageCorners = std::array<FPOINT, 4>;

// The six numbers of a world file: pixel width, the two rotation terms (which must be 0),
// pixel height (negative for north up), and x and y of the centre of the upper-left pixel.
struct WorldFileValues {
  double pixelWidth = 0.0;
  double rotationY = 0.0;
  double rotationX = 0.0;
  double pixelHeight = 0.0;
  double x0 = 0.0;
  double y0 = 0.0;
};

// The world file of an image, looked for in this order: the image path with "w" appended;
// the folder and title with "." + the extension's first and last characters + "w"; for an
// extension starting with j or J, the folder and title with ".jpw". Empty when none exists.
std::string FindWorldFile(std::string_view imagePath);

// Reads the first six numbers of a world file, one a line (lines of up to 1000 bytes; empty
// lines skipped; each line's leading numeric text). kResultSuccess, or kResultDecoderFailed
// when fewer than six lines give one or the pixel width or height is 0.
ResultCode ParseWorldFile(std::span<const std::uint8_t> bytes, WorldFileValues& values);

// The corners of an image of width x height pixels placed by values: the outer edges of the
// pixels, so the centre of the upper-left pixel lies half a pixel inside.
ImageCorners WorldFileCorners(const WorldFileValues& values, int width, int height);

// A world file whose rotation terms are not 0: the image would have to be turned and
// sheared, and every opener places it as an axis-parallel rectangle.
inline constexpr ResultCode kResultRotatedWorldFile = 110;
inline constexpr const char* kRotatedWorldFileMessage = "%s\n回転を含むワールドファイルには対応していません。";

// The check every reader of world files applies before it places an image of width x
// height pixels by values: kResultSuccess; kResultDecoderFailed when a number is not finite,
// a pixel has no width or height, or a corner lies beyond what a double holds;
// kResultRotatedWorldFile when a rotation term is not 0.
ResultCode CheckWorldFile(const WorldFileValues& values, int width, int height);

// True when the lower-left x lies within -720 to 720 and the upper-left y within -91 to 91
// (both inclusive): corners that can be longitude and latitude.
bool AreGeographicCorners(const ImageCorners& corners);
// The same ranges for every corner (a NaN is in none): the test of georeferencing that
// comes with its own scale, as the GeoTIFF tags do.
bool AreAllCornersGeographic(const ImageCorners& corners);

// The image position file's two lines: the comment and the eight values (latitude then
// longitude of each corner, packed DMS with 3 decimals), each ending with a line feed.
std::string FormatPositionFile(const ImageCorners& corners);
// The corners of the first line that is not a comment ("#") or empty and splits into exactly
// 8 fields. kResultSuccess or kResultBadFormat.
ResultCode ParsePositionFile(std::span<const std::uint8_t> bytes, ImageCorners& corners);

// Plane rectangular coordinates of zone (1-19; x easting, y northing, metres) converted to
// longitude and latitude on GRS80, in place. False (nothing changed) for another zone.
bool PlaneCornersToDegrees(ImageCorners& corners, int zone);

// What the scale placement asks of the user (kept while the program runs).
struct ScalePlacement {
  double scaleDenominator = 500.0;
  double dotsPerInch = 0.0;
  int planeZone = 0;  // 0: geographic; 1-19: a plane rectangular zone
};
// Ground size of one side of an image in metres: pixels x scale x 25.4 / dpi / 1000.
double GroundSizeMetres(int pixels, double scaleDenominator, double dotsPerInch);
// The corners of an image of width x height pixels at placement, centred on centre
// (degrees). False for a resolution or scale of 0 or less, or a zone that does not exist.
bool CornersByScale(const ScalePlacement& placement, int width, int height, const FPOINT& centre,
                    ImageCorners& corners);
