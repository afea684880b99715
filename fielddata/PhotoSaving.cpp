/*
 * Writes a point's position or edited Exif values into JPEG files and, after a save under another
 * name, offers to make the copy the point's image file. The saving functions share one path: read
 * the photo unless the caller supplies its Exif record, ask for a target where one is needed,
 * write, then report a failure. How the file is written depends on what the photo held: an
 * in-place update, a full rewrite or a newly created block. Callers get false both for a cancelled
 * dialog and for a failure.
 */
#include "fielddata/PhotoSaving.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/Messages.h"
#include "common/PathUtil.h"
#include "fielddata/ExifInfo.h"
#include "fielddata/PhotoPoints.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kCannotOpen = "%s\n\nを開くことができません。";
constexpr const char* kReadFailed = "%s\n\nファイルの読み込みに失敗しました。";
constexpr const char* kSaveFailed = "%s\n\n位置情報付きJPEGファイルの保存に失敗しました。";
constexpr const char* kRewriteWarning = "上書き保存すると、既存のExif情報の一部%sが読めなくなる場合があります。";
constexpr const char* kMakerNoteText = "（メーカー独自情報など）";
constexpr const char* kChangeImageFile = "属性情報の画像ファイル名を\n\n%s に変更しますか？";
constexpr const char* kAskOverwrite = "%s は既に存在します。\n上書きしますか？";
constexpr const char* kSaveFilter = "位置情報付きJPEGファイル (*.jpg)|*.jpg||";
constexpr const char* kSaveExtension = "jpg";

// Measures the text with a first snprintf and writes it with a second. The format must hold
// exactly one %s; a failed measurement gives an empty text.
std::string Fill(const char* format, const std::string& value) {
  const int n = std::snprintf(nullptr, 0, format, value.c_str());
  std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, value.c_str());
  return text;
}

// After a save under another name: the point may take the copy as its image file.
void OfferImageFileChange(Gen& layer, const PhotoPointRow& row, const std::string& saved,
                          const ImageFileChanged& changed) {
  if (IsSamePhotoFile(saved, row.imageFile)) return;
  if (platform::Ui().AskYesNo(Fill(kChangeImageFile, saved)) != platform::Answer::Yes) return;
  // The callback runs only when the layer took the new name, and it may be empty.
  if (layer.SetPointImageFile(row.index, saved) && changed) changed();
}

}  // namespace

// The file system is asked first, which sees through links and differing spellings of one existing
// file. When it cannot tell, for example because a file does not exist yet, the normalized paths
// decide, so "a/./b.jpg" still equals "a/b.jpg".
bool IsSamePhotoFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

void WarnFullRewrite(const ExifInfo& exif) {
  ShowWarning(kRewriteWarning, exif.hasMakerNote ? kMakerNoteText : "");
}

// Returns nothing when the dialog is cancelled, the path is empty or the user declines to
// overwrite, so callers treat these alike. The dialog opens in the photo's own folder.
std::optional<std::string> ChoosePhotoSavePath(const std::string& photo, const std::string& defaultName,
                                               bool dialogAsksOverwrite) {
  platform::SaveFileRequest request;
  request.filter = kSaveFilter;
  request.defaultExtension = kSaveExtension;
  request.defaultName = defaultName;
  request.folder = GetFolderPart(photo);
  request.confirmOverwrite = dialogAsksOverwrite;
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  if (!choice || choice->path.empty()) return std::nullopt;
  // The dialog proposes the photo's own name and does not ask: replacing the photo is what
  // the user came for, replacing another file is not.
  std::error_code error;
  // The path tests come before the question, so the user is asked only about an existing file
  // other than the photo.
  if (!dialogAsksOverwrite && !IsSamePhotoFile(choice->path, photo) && std::filesystem::exists(choice->path, error) &&
      platform::Ui().AskYesNo(Fill(kAskOverwrite, choice->path)) != platform::Answer::Yes) {
    return std::nullopt;
  }
  return choice->path;
}

// Needs a photo that already reads with a full position, since the update is made in place. Source
// and target are the same file, so the point's image name needs no change.
bool OverwritePhotoPosition(const PhotoPointRow& row) {
  ExifInfo exif;
  if (exif.ReadJpeg(row.imageFile) != kResultSuccess) {
    ShowWarning(kReadFailed, row.imageFile.c_str());
    return false;
  }
  SetPhotoPosition(exif, row.lon, row.lat);
  if (exif.UpdateInPlace(row.imageFile, row.imageFile) != kResultSuccess) {
    ShowWarning(kSaveFailed, row.imageFile.c_str());
    return false;
  }
  return true;
}

// With kPhotoListNew the photo is expected to lack a position, and the read result picks the way
// of writing; in the other modes it must read successfully and is updated in place. The layer is
// touched only after the file has been written.
bool SavePhotoPositionAs(Gen& layer, const PhotoPointRow& row, int mode, const ImageFileChanged& changed) {
  ExifInfo exif;
  const ResultCode read = exif.ReadJpeg(row.imageFile);
  if (mode == kPhotoListNew) {
    if (read == kResultCannotOpen) {
      ShowWarning(kCannotOpen, row.imageFile.c_str());
      return false;
    }
    // These two results lead to RewriteJpeg below, so the warning comes before a target is chosen.
    // A photo without Exif has nothing to lose and gets none. Other results, success included, end
    // here without a message.
    if (read == kResultNoGps || read == kResultNoLatLon) {
      WarnFullRewrite(exif);
    } else if (read != kResultNoExif) {
      return false;
    }
  } else if (read != kResultSuccess) {
    ShowWarning(kReadFailed, row.imageFile.c_str());
    return false;
  }
  // The proposed name gets the extension "jpg". For a new position the dialog itself asks about
  // overwriting, even for the photo's own file.
  const std::optional<std::string> chosen =
      ChoosePhotoSavePath(row.imageFile, ReplaceExtension(row.imageFile, kSaveExtension), mode == kPhotoListNew);
  if (!chosen) return false;
  SetPhotoPosition(exif, row.lon, row.lat);
  ResultCode written;
  // With no Exif block to take over, the title comes from the point's row.
  if (mode == kPhotoListNew && read == kResultNoExif) {
    exif.title = row.title;
    written = exif.CreateGeotaggedJpeg(*chosen, row.imageFile);
  } else if (mode == kPhotoListNew) {
    written = exif.RewriteJpeg(*chosen, row.imageFile);
  } else {
    written = exif.UpdateInPlace(*chosen, row.imageFile);
  }
  if (written != kResultSuccess) {
    ShowWarning(kSaveFailed, chosen->c_str());
    return false;
  }
  OfferImageFileChange(layer, row, *chosen, changed);
  return true;
}

// The caller passes the record with its edits already made, so nothing is read again and the row's
// lon and lat are not applied. The row supplies the source file, the proposed name and the point
// to change.
bool SaveEditedPhoto(Gen& layer, const PhotoPointRow& row, ExifInfo& exif, bool fullRewrite,
                     const ImageFileChanged& changed) {
  if (fullRewrite) WarnFullRewrite(exif);
  const std::optional<std::string> chosen = ChoosePhotoSavePath(row.imageFile, row.imageFile, false);
  if (!chosen) return false;
  const ResultCode written =
      fullRewrite ? exif.RewriteJpeg(*chosen, row.imageFile) : exif.UpdateInPlace(*chosen, row.imageFile);
  if (written != kResultSuccess) {
    ShowWarning(kSaveFailed, chosen->c_str());
    return false;
  }
  OfferImageFileChange(layer, row, *chosen, changed);
  return true;
}
