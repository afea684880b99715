// Writing the positions of photo points into their photos, and the edited Exif of a photo,
// with the system's questions and messages: the work behind the photo list dialogs, kept
// apart from them so that it runs without a window.
//
// Every write replaces its output only after a complete write (ExifInfo). A file other than
// the photo itself is never replaced without the user's consent: the save dialog asks, or,
// where it is told not to (saving moved and edited photos, whose default is the photo's own
// name), the overwrite question comes after it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "layers/Gen.h"

class ExifInfo;

// The modes of the photo list: photos without a position, and moved geotagged photos.
inline constexpr int kPhotoListNew = 0;
inline constexpr int kPhotoListMoved = 2;

// What the document does when a point's image file was changed to the saved copy: count the
// layer modified, update the title, refresh the layer's data windows.
using ImageFileChanged = std::function<void()>;

// Overwrites the photo of a moved point with the point's position in place (the list's
// "全て上書き保存" and "上書き保存"). False after the message.
bool OverwritePhotoPosition(const PhotoPointRow& row);

// Saves the photo with the point's position under a name the user chooses (the list's
// "名前を付けて保存"): mode kPhotoListNew makes a new geotagged JPEG (or rewrites an Exif
// block without a position), kPhotoListMoved updates the position in place. A copy under
// another name offers to take it as the point's image file. False when nothing was saved.
bool SavePhotoPositionAs(Gen& layer, const PhotoPointRow& row, int mode, const ImageFileChanged& changed);

// The rest of an Exif edit once the edit dialog took the values: the warning before a full
// rewrite, the save dialog, the write, the image-file question. False when nothing was saved.
bool SaveEditedPhoto(Gen& layer, const PhotoPointRow& row, ExifInfo& exif, bool fullRewrite,
                     const ImageFileChanged& changed);

// The file the user chose to save a photo to (defaultName proposed, starting in the photo's
// folder). Unless the dialog itself asks before overwriting, an existing file other than the
// photo is taken only after the overwrite question. None when cancelled.
std::optional<std::string> ChoosePhotoSavePath(const std::string& photo, const std::string& defaultName,
                                               bool dialogAsksOverwrite);

// True when both paths name the same file (the same existing file, or the same path).
bool IsSamePhotoFile(const std::string& a, const std::string& b);

// The warning before an Exif block is rewritten in full.
void WarnFullRewrite(const ExifInfo& exif);
