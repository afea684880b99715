// The image commands of the map view: the print image (the print extent rendered like a
// printed page at a chosen scale and resolution) and the screen image (the map as the window
// shows it), written as BMP, PNG, JPEG or GeoTIFF with a world file and a KML overlay beside
// it.
#pragma once

#include "app/view/ViewCommandHost.h"

class CKivView;
class QImage;
struct FRECT;
struct ImageOutputOptions;

namespace viewcmd {

inline constexpr int kPrintImageCommand = 32779;
inline constexpr int kScreenImageCommand = 32780;

}  // namespace viewcmd

ViewCommands ViewImageCommands(CKivView& view);

// Writes a page image as the two commands do (options.path, its compression, dpi for the
// resolution tags), with the world file and the overlay of extent (display units, Web
// Mercator metres when mercator) when there is one. The page is handed over and let go once
// it has become the file's bitmap, before the file is written.
void WriteMapImageFile(QImage picture, const FRECT* extent, bool mercator, const ImageOutputOptions& options,
                       double dpi);
