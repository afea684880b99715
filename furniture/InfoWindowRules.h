// The rules of the information windows that do not need a window: the five display
// formats (what each shows, its height overhead and smallest size), the opening size, the
// fall-back of the photo formats, where the windows of one click and of "open all" are
// placed, the information-window default text style and the photo an object's image-file
// attribute names.
//
// Sizes and positions are screen pixels; a window's size is its outer size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/FontInfo.h"
#include "platform/DeviceCoords.h"

class Ras;

inline constexpr int kInfoFormatCount = 5;

// One display format.
struct InfoFormatRow {
  const char* label;      // the settings dialog's radio text
  bool caption;           // the window has a caption with the title
  bool systemMenu;        // the caption carries the system menu and its buttons
  bool keywordRow;        // keyword field with the "内容"/"写真" and "リンク" buttons
  bool photoAndContents;  // the photo above the contents text (else one of them)
  int heightOverhead;     // what the format adds to the height of its body
  int minWidth;
  int minHeight;
};

// The row of format 1 to 5; any other value gives format 1's.
const InfoFormatRow& InfoFormatOf(int format);

// The format a window opens in: the photo formats 4 and 5 need both a photo and contents,
// and fall back to 2 and 3 without either.
int EffectiveInfoFormat(int format, bool hasPhoto, bool hasContents);

// The height a window of height takes when its format changes from one format to another:
// its bottom edge moves by the difference of their overheads.
int HeightAfterFormatChange(int height, int from, int to);

// The side of a new window's square by its size index 0 to 3 (360, 180, 90, 45).
int InfoWindowSide(int sizeIndex);

// The top-left corner of the i-th window (0-based) of the objects under one click at the
// screen point q: 5 pixels right and 16 down per window, no further than limit (the
// screen's size less 100 pixels).
POINT ClickCascadeCorner(POINT q, int i, POINT limit);

// Where "open all" places the window of an object anchored at the screen point q:
// moved by (4, 6) while a shown information window has its top-left corner exactly
// there and the point is short of the limit in either direction, then kept within limit.
POINT OpenAllCorner(POINT q, const std::vector<POINT>& windowCorners, POINT limit);

// The style of the contents text until the user chooses one: the normal style (height −14)
// or, enlarged, the maximised window's (height 80).
FontInfo InfoWindowDefaultStyle(bool enlarged = false);

// The picture of an image-file attribute: an http or https address downloaded, anything
// else read as an image file; a JPEG whose Exif carries a position turned upright by its
// orientation 6 (a quarter clockwise) or 8 (a quarter counter-clockwise). False, and the
// photo empty, for an empty text and for anything that fails; nothing is shown.
bool LoadInfoPhoto(const std::string& imageFile, Ras& photo);
