// The print image and the screen image: the options each command keeps while the program
// runs, the checks of their dialogs, the data-size text and the world file beside an image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Both commands' options; the print image uses the resolution, the screen image the frame.
struct ImageOutputOptions {
  std::string path;
  int dpi = 96;          // print image
  int withFrame = 0;     // screen image: scale bar, neat line and corner coordinates
  int worldFile = 0;
  int kmlOverlay = 0;
  int compression = 0;   // GeoTIFF: 0 none, 1 LZW, 2 ZIP
};

// The largest side of a print image (pixels) and its largest data (bytes at 3 per pixel).
inline constexpr std::uint32_t kMaxImageSide = 32767;
inline constexpr std::uint64_t kMaxImageBytes = 1073741824;  // 1 GiB passes
inline constexpr double kMinImageScale = 10.0;

// "%d bytes", "%0.1f KB" or "%0.1f MB" of width x height x 3 bytes (32-bit, as the
// dialog counts).
std::string ImageDataSizeText(int width, int height);

// The refusal of the print image's size and scale checks in their order, empty when they
// pass: scale below 10, width or height beyond 32767 (negative sizes read as unsigned),
// more than 1 GiB of data.
std::string CheckPrintImageSize(double scale, int width, int height);

// The file checks both dialogs share after the size: an empty name, then the extension.
// The question for an existing file lies between them, asked by the dialog.
inline constexpr const char* kNoFileName = "作成するファイル名を入力して下さい。";
inline constexpr const char* kBadImageExtension = "拡張子（.bmp .png .jpg .tif）を入力して下さい。";
inline constexpr const char* kOverwriteQuestion = "%s は既に存在します。\n上書きしますか？";
// True for .bmp, .png, .jpg and .tif in any case.
bool IsImageOutputExtension(std::string_view path);

// The world file beside an image: .bpw, .pgw, .jgw or .tfw by the image's extension (case
// ignored); empty for any other.
std::string WorldFilePathFor(std::string_view imagePath);

// The save dialog's filter and default extension.
inline constexpr const char* kImageOutputFilter =
    "BMPファイル(*.bmp)|*.bmp|JPEGファイル(*.jpg)|*.jpg|PNGファイル(*.png)|*.png|GeoTIFFファイル(*.tif)|*.tif||";
inline constexpr const char* kImageOutputExtension = "tif";
