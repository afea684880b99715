// The readers that fill a new axis-parallel image (ImgNrm) when the document opens one: a
// normalised map image (its place from its position file, world file, GeoTIFF tags, the
// sheet its name gives, or typed by the user), the image of a KML ground overlay, and the
// published images that carry their place in their names: map-viewer sheets named by the
// south-west corner or a third-order mesh code, saved GSI map tiles in their
// layer/zoom/column/row folders, and relief images named by a second-order mesh code or
// described by a sheet CSV.
//
// Each gives a result code; messages the user must see (a name that gives no place, a
// tilted image) are shown here, and kResultReported says so. Extents are in degrees; the
// document converts to Web Mercator afterwards.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"

class ImgMap;
class ImgNrm;
class Ras;

// What the normalised-image reader may ask of the view; without it the last resort (the
// user typing the corners) is not offered.
struct ImagePlacementHooks {
  // The view's placement rectangle for an image of width x height pixels.
  std::function<FRECT(int width, int height)> placementRect;
  // The image property dialog over image; false when the user cancelled.
  std::function<bool(Ras& image)> editCorners;
};

// A normalised map image (data kind 50). hooks may be null.
ResultCode OpenNormalizedImage(ImgNrm& image, const std::string& path, const ImagePlacementHooks* hooks);

// What Ras::DownloadImage does after its download, for bytes fetched by the caller: body
// (let go) written to a private temporary file named by its image kind and loaded into image;
// bytes, when given, receives the file.
ResultCode LoadDownloadedImage(Ras& image, std::vector<std::uint8_t>& body, std::vector<std::uint8_t>* bytes = nullptr);

// The image of an unrotated KML ground overlay: reference is a file path or an http(s)
// address (fetched through the HTTP client, unless fetched holds its bytes already, which
// are let go), extent the overlay's box.
ResultCode OpenOverlayImageInBox(ImgNrm& image, const std::string& reference, const FRECT& extent,
                                 std::vector<std::uint8_t>* fetched = nullptr);

// A map-viewer image (data kind 48).
ResultCode OpenWatchizuImage(ImgNrm& image, const std::string& path);
// The extent of a map-viewer file without reading its pixels: true when it has a width.
bool GetWatchizuImageExtent(const std::string& path, FRECT& extent);
// The extent of a saved GSI tile from its path .../<std|pale|seamlessphoto>/<z>/<x>/<y>.ext
// (the layer folder compared exactly); false for other paths.
bool ParseGsiTilePath(const std::string& path, FRECT& extent);
// A saved GSI tile image (data kind 49).
ResultCode OpenGsiTileImage(ImgNrm& image, const std::string& path);
// A relief image named by a second-order mesh code, or its sheet description CSV (data kind
// 47).
ResultCode OpenReliefImage(ImgNrm& image, const std::string& path);
// Reads the sheet description CSV at the image's path into its extent and label.
// kResultSuccess, the file's result, or kResultBadFormat.
ResultCode ReadReliefSheetCsv(ImgNrm& image);

// What the scale placement asks (kept while the program runs): the scale denominator, the
// scanning resolution in dots per inch, 0 geographic or 1 plane rectangular, the zone (0
// none).
struct ScaleQuestion {
  int scale = 500;
  int dpi = 0;
  int coordSystem = 0;
  int zone = 0;
};
ScaleQuestion& RememberedScaleQuestion();

// What the placed-image reader may ask of the view; without a hook the placements that need
// it fail with kResultReported.
struct PlacedImageHooks {
  // The view's placement rectangle for an image of width x height pixels.
  std::function<FRECT(int width, int height)> placementRect;
  // The middle of the view in degrees.
  std::function<FPOINT()> viewCentre;
  // The scale dialog over question; false when cancelled.
  std::function<bool(ScaleQuestion& question)> askScale;
};

// How an image the user places finds its position.
inline constexpr int kPlaceFitToView = 51;
inline constexpr int kPlaceByPositionFile = 52;
inline constexpr int kPlaceByScale = 53;
inline constexpr int kPlaceFindByItself = 0;  // the work file: position file, world file, GeoTIFF, else the view

// An image the user places (data kinds 51 to 53; kPlaceFindByItself for the work file).
// kResultBadFormat (after nothing shown) for a bitmap of another depth; kResultReported
// after the messages of a missing position file or a world file not in degrees.
ResultCode OpenPlacedImage(ImgMap& image, const std::string& path, const PlacedImageHooks* hooks, int mode);
// Places image from a scale and a resolution asked of the user, around the view's middle;
// false when cancelled or nothing could be placed.
bool PlaceByScale(ImgMap& image, const PlacedImageHooks& hooks);
// An image with a world file in plane rectangular coordinates of zone (data kind 54): its
// corners in degrees, its position locked, the zone kept on the layer.
ResultCode OpenPlaneImage(ImgMap& image, const std::string& path, int zone);
// The image of a rotated KML ground overlay on its four corners (lower-left, upper-left,
// upper-right, lower-right, degrees); reference is a file path or an http(s) address, with
// fetched as for OpenOverlayImageInBox.
ResultCode OpenOverlayImage(ImgMap& image, const std::string& reference, const std::array<FPOINT, 4>& corners,
                            std::vector<std::uint8_t>* fetched = nullptr);
