/*
 * Connects the photo menu commands to the edit layer's photo points. Importing collects the usable
 * photos, asks about far western longitudes, lets the user map Exif values to attributes, and only
 * then creates a layer if needed and adds the points. The saving and editing commands first check
 * that the layer has suitable photos and then leave the work to a modal list, which calls
 * ImageFileChanged back. CanWritePhotos is the common gate behind the menu state, PhotoLayer and
 * CanImport.
 */
#include "app/commands/PhotoCommands.h"

#include <QApplication>

#include <cstdio>

#include "app/document/DocCommandHost.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/WebMercator.h"
#include "fielddata/ExifInfo.h"
#include "fielddata/PhotoPoints.h"
#include "fielddata/PhotoSaving.h"
#include "fielddata/ui/CExifListDlg.h"
#include "fielddata/ui/CExifToAtrDlg.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"

namespace {

constexpr int kOpenGeotaggedCommand = 33011;
constexpr int kSaveMovedCommand = 33012;
constexpr int kEditCommand = 33013;
constexpr int kSaveNewCommand = 33014;

constexpr const char* kUntitledLayer = "無題";
constexpr const char* kOpenTitle = "Exifファイルの選択";
constexpr const char* kOpenFilter = "Exifファイル (*.jpg)|*.jpg;*.jpeg||";
constexpr const char* kNoNewPhotos = "新規作成の対象となるJPEGファイルはありません。";
constexpr const char* kNoMovedPhotos = "位置を変更した位置情報付きJPEGファイルはありません。";
constexpr const char* kNoGeotaggedPhotos = "編集の対象となる位置情報付きJPEGファイルはありません。";
// The arguments must follow this order: path, latitude letter and value, longitude letter and
// value.
constexpr const char* kBadPosition =
    "%s\n経緯度が異常です。\n 緯度 %s %.3f\n 経度 %s %.3f\nこのファイルから点データを作成できません。";
constexpr const char* kWestQuestion =
    "西経30～180度のデータが %d あります。\n180～330度として読み込みますか？（西経30度は330になる）\n\n"
    "「いいえ」を選んだ場合は、-30 ～ -180度として読み込みます。";
// Western longitudes from here on may be read as 180 to 330 degrees east.
constexpr double kFarWestDegrees = 30.0;
// Attribute layouts 2 and 3 are the special ones that cannot take photo points; both ends are
// included.
constexpr int kSpecialLayoutFirst = 2;
constexpr int kSpecialLayoutLast = 3;

}  // namespace

PhotoCommands::PhotoCommands(DocCommandHost& doc, CKivApp* app) : doc_(doc), app_(app) {
  MapCommand(kOpenGeotaggedCommand, [this] { OnOpenGeotaggedJpegs(); });
  MapCommand(kSaveNewCommand, [this] { OnSavePhotoPositions(kPhotoListNew); });
  MapCommand(kSaveMovedCommand, [this] { OnSavePhotoPositions(kPhotoListMoved); });
  MapCommand(kEditCommand, [this] { OnEditPhoto(); });
  MapUpdate(kOpenGeotaggedCommand, [this](CommandUI& ui) { ui.Enable(CanImport()); });
  for (int id : {kSaveNewCommand, kSaveMovedCommand, kEditCommand}) {
    MapUpdate(id, [this](CommandUI& ui) { ui.Enable(CanWritePhotos()); });
  }
}

bool PhotoCommands::CanWritePhotos() const {
  const UserLayerManager& users = doc_.Users();
  if (users.GetLayerCount() == 0 || users.EditLayer() == nullptr) return false;
  const KivData& edit = *users.EditLayer();
  const int layout = edit.AttributeLayout();
  return edit.GeometryKind() == kKindPoint && (layout < kSpecialLayoutFirst || layout > kSpecialLayoutLast);
}

// An empty document passes because the import makes its own point layer; otherwise the edit layer
// must meet the same rule as for writing.
bool PhotoCommands::CanImport() const { return doc_.Users().GetLayerCount() == 0 || CanWritePhotos(); }

// Null also when the edit layer passes the rule but is not a Gen, so callers must test the result.
Gen* PhotoCommands::PhotoLayer() const {
  return CanWritePhotos() ? dynamic_cast<Gen*>(doc_.Users().EditLayer()) : nullptr;
}

void PhotoCommands::ImageFileChanged(Gen& layer) {
  layer.AddEdits(1);
  doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
  layer.RefreshDataWindows(nullptr);
}

void PhotoCommands::OnOpenGeotaggedJpegs() {
  if (!CanImport()) return;
  platform::OpenFileRequest request;
  request.title = kOpenTitle;
  request.filter = kOpenFilter;
  request.folder = doc_.GetLastFolder(DocCommandHost::kFolderCamera);
  request.multiSelect = true;
  const std::vector<std::string> paths = platform::Ui().ChooseFilesToOpen(request);
  if (!paths.empty()) ImportGeotaggedJpegs(paths);
}

void PhotoCommands::OnSavePhotoPositions(int mode) {
  Gen* layer = PhotoLayer();
  if (layer == nullptr) return;
  // Mode picks the photos looked for: those without a position for kPhotoListNew, moved ones for
  // any other value. Checking first avoids opening an empty list.
  if (!layer->HasPhotoPoints(mode == kPhotoListNew ? kPhotoWithoutPosition : kPhotoMoved)) {
    platform::Ui().Warning(mode == kPhotoListNew ? kNoNewPhotos : kNoMovedPhotos, true);
    return;
  }
  CExifListDlg list(*layer, mode, [this, layer] { ImageFileChanged(*layer); }, QApplication::activeWindow());
  list.exec();
}

void PhotoCommands::OnEditPhoto() {
  Gen* layer = PhotoLayer();
  if (layer == nullptr) return;
  if (!layer->HasPhotoPoints(kPhotoGeotagged)) {
    platform::Ui().Warning(kNoGeotaggedPhotos, true);
    return;
  }
  // The callback holds the plain layer pointer, which suffices because the list is modal and local
  // to this call.
  CExifListDlg2 list(*layer, [this, layer] { ImageFileChanged(*layer); }, QApplication::activeWindow());
  list.exec();
}

bool PhotoCommands::ImportGeotaggedJpegs(const std::vector<std::string>& paths) {
  // Points never go into a read-only layer.
  if (doc_.Users().GetLayerCount() > 0 && doc_.Users().IsEditLayerReadOnly()) return false;
  struct Photo {
    std::string path;
    ExifInfo exif;
  };
  std::vector<Photo> photos;
  for (const std::string& path : paths) {
    Photo photo{path, {}};
    const ResultCode read = photo.exif.ReadJpeg(path);
    if (read != kResultSuccess) {
      ShowFileError(read, path);
      continue;
    }
    const ExifInfo& e = photo.exif;
    // The values are compared as magnitudes, their side being given by the N/S and E/W letters. A
    // latitude of 90 or a longitude of 180 still passes.
    if (e.latitude > 90.0 || e.longitude > 180.0) {
      ShowWarning(kBadPosition, path.c_str(), e.latitudeRef.c_str(), e.latitude, e.longitudeRef.c_str(), e.longitude);
      continue;
    }
    // Set for each accepted photo, so the last one decides the folder, which is used again below
    // for the path of the photo table.
    doc_.SetLastFolder(DocCommandHost::kFolderCamera, GetFolderPart(path));
    photos.push_back(std::move(photo));
  }
  if (photos.empty()) return false;

  int farWest = 0;
  // Counts the photos whose reading is open to choice: W 30 counts, W 29.9 does not. With none,
  // the question is left out.
  for (const Photo& p : photos) farWest += p.exif.longitudeRef == "W" && p.exif.longitude >= kFarWestDegrees ? 1 : 0;
  bool eastward = false;
  if (farWest > 0) {
    // The first call only measures the text. The second may write size() + 1 bytes, because its
    // terminator falls on the string's own.
    const int n = std::snprintf(nullptr, 0, kWestQuestion, farWest);
    std::string question(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(question.data(), question.size() + 1, kWestQuestion, farWest);
    // One answer holds for the whole batch.
    eastward = platform::Ui().AskYesNo(question) == platform::Answer::Yes;
  }

  std::vector<FPOINT> positions;
  std::vector<std::int32_t> arrows;
  std::vector<std::vector<std::string>> rows;
  for (const Photo& p : photos) {
    const ExifInfo& e = p.exif;
    double lon = e.longitude;
    // W 150 becomes 210 after Yes and -150 after No. W 20 becomes -20 either way, since it lies
    // below the 30 degree limit.
    if (e.longitudeRef == "W") lon = eastward && lon >= kFarWestDegrees ? 360.0 - lon : -lon;
    const double lat = e.latitudeRef == "S" ? -e.latitude : e.latitude;
    FPOINT at{lon, lat};
    // The points must be in the coordinates the layers are shown in, so degrees are projected
    // while the display is in Web Mercator.
    if (MercatorDisplayFlag()) LonLatToMercator(FPOINT{lon, lat}, at);
    // Positions, arrows and rows are filled together, one entry per photo, and must keep the same
    // order, as they are matched by index later.
    positions.push_back(at);
    arrows.push_back(DirectionToArrowMark(e.direction));
    rows.push_back(MakePhotoTableRow(e, p.path));
  }

  const std::vector<std::string> header = PhotoTableHeader();
  CExifToAtrDlg mapping(header, rows, QApplication::activeWindow());
  // Cancelling here leaves the layers untouched, because a missing layer is created only after the
  // dialog.
  if (mapping.exec() != QDialog::Accepted) return false;
  const ExifToAtrChoice& choice = mapping.Choice();
  std::vector<std::int32_t> symbols;
  // A photo gets its direction arrow only if the user chose arrows and the mark is not negative;
  // otherwise it gets the common symbol.
  for (std::int32_t arrow : arrows) symbols.push_back(choice.arrows && arrow >= 0 ? arrow : choice.symbol);

  if (doc_.Users().GetLayerCount() == 0) {
    doc_.Users().CreateUserLayer(kUntitledLayer, kDataKindGen, kKindPoint, 0);
  }
  // Fetched only now, so that a layer just created is found too, and tested again against the same
  // rule as the menu.
  Gen* layer = PhotoLayer();
  if (layer == nullptr) return false;
  layer->AddPhotoPoints(positions, choice.colour, symbols, header, rows, choice.mapping,
                        PhotoTablePath(doc_.GetLastFolder(DocCommandHost::kFolderCamera)));
  layer->RefreshDataWindows(nullptr);
  // The whole batch counts as a single edit, however many photos it holds.
  layer->AddEdits(1);
  // The extent is recalculated before the notice below announces that it changed.
  layer->CalcExtent();
  doc_.SetLayerImageStale();
  doc_.Notify(DocCommandHost::kChangeTitle | DocCommandHost::kChangeLayers | DocCommandHost::kChangeExtent, FRECT{});
  return true;
}
