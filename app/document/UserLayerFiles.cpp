// The opening, saving and closing of user layers, and the opener of their files.
#include "app/document/UserLayerManager.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/LeaderWindows.h"
#include "app/commands/CsvImportCommands.h"
#include "app/commands/DxfImportCommands.h"
#include "app/commands/GeoJsonImportCommands.h"
#include "app/commands/MojMapImportCommands.h"
#include "app/document/ShapefileBackedOpen.h"
#include "app/commands/ShpImportCommands.h"
#include "common/CoordinateCodes.h"
#include "common/LoadProgress.h"
#include "common/MercatorDisplay.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "draw/controls/ui/CProgressDlg.h"
#include "formats/FormatDriver.h"
#include "layers/FiniteExtent.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/KivUndo.h"
#include "layers/attrcsv/AttributeCsvFormat.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kOpenTitle = "ユーザレイヤファイルの選択";
constexpr const char* kOpenFilter = "Vandrelokデータ (*.gen, *.vlt)|*.gen;*.vlt||";
constexpr const char* kSaveFilter =
    "Generate形式 (*.gen)|*.gen|Vandrelokバイナリデータ (*.vlt)|*.vlt||";
constexpr const char* kSaveFilterShp = "シェープファイル (*.shp)|*.shp||";
// The entry of kSaveFilter that writes the binary layer file.
constexpr int kSaveFilterBinary = 1;

constexpr const char* kShapefileRefused =
    "%s は シェープファイル です。\nインポートメニューから開いてください。";
constexpr const char* kDamagedFile = "%s\n\nファイルが壊れています。";
// A dBase table is no layer by itself: it is read with the shapefile beside it.
constexpr const char* kDbfOfShapefile =
    "%s は シェープファイル のDBFファイルです。\nインポートメニューから %s を開いてください。";
constexpr const char* kDbfWithoutShapefile =
    "%s は DBFファイル です。\n対になるシェープファイル（%s）がないため、開くことができません。";
constexpr const char* kFolderNotWritable = "%s\n\nフォルダに書き込むことができません。";
constexpr const char* kLoadProgressTitle = "ファイル読み込み中";

// The progress window of one layer file's load, without cancel (a layer read halfway is of
// no use): made at the reader's first report, so that a file too small to report shows
// nothing. Each report lets the pending window events through, so the main window stays
// painted (and disabled, for the user cannot act on a document that is being opened).
class LayerLoadProgress : public LoadProgress {
 public:
  explicit LayerLoadProgress(const std::string& path) : path_(path) {}
  void SetPos(int pos) override {
    if (dlg_.Window() == nullptr) {
      // Over the main window, which then takes no input until the layer is open.
      CKivApp* app = CKivApp::Instance();
      QWidget* owner = app != nullptr && app->MainWindow() != nullptr
                           ? static_cast<QWidget*>(app->MainWindow())
                           : QApplication::activeWindow();
      if (failed_ || !dlg_.Create(owner)) {
        failed_ = true;
        return;
      }
      dlg_.SetTitle(kLoadProgressTitle);
      dlg_.SetText(path_);
      dlg_.SetRange(0, kLoadProgressRange);
    }
    dlg_.SetPos(pos);
  }

 private:
  std::string path_;
  CProgressDlg2 dlg_;
  bool failed_ = false;
};
constexpr const char* kNothingToSave = "%s には保存するデータがありません。";
constexpr const char* kReadOnlyLayer = "%s は読み取り専用レイヤです。";
constexpr const char* kFileLocked = "他のプログラムによって上書き禁止でファイルが開かれています。\n\n%s";
constexpr const char* kAskSaveModified =
    "%s は変更されています。上書き保存しますか？\n保存しない場合は、編集結果が消えてしまいます。";
constexpr const char* kAskSaveImported = "インポートした %s をVandrelokのデータファイルとして保存しますか？";
constexpr const char* kAskOverwrite = "%s は既に存在します。\n上書きしますか？";
constexpr const char* kAskSaveEdited = "編集したレイヤが %d あります。保存しますか？";
constexpr const char* kAskSaveJoined = "変更した結合CSVが %d あります。保存しますか？";
constexpr const char* kAskSaveAllImported =
    "インポートしたレイヤが %d あります。\nVandrelokのデータファイルとして保存しますか？";

// The question text with value in place of its one "%s" or "%d".
std::string FillQuestion(const char* format, std::string_view value) {
  std::string text(format);
  std::size_t at = text.find("%s");
  if (at == std::string::npos) at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

bool IsGroupEntry(const KivData& layer) { return CKivDoc::IsUserGroupKind(layer.DataKind()); }

bool IsBinaryKind(int kind) { return kind == kDataKindVltOld || kind == kDataKindVlt; }

// A shapefile imported as user layer and not yet saved in the system's own formats.
bool IsImportedShapefileKind(int kind) {
  return kind == kDataKindShpGeographic || kind == kDataKindShpPlane || kind == kDataKindShpUtm;
}

// Shows the wait cursor while it lives, when there is a screen to show it on.
class WaitCursor {
 public:
  WaitCursor() : shown_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (shown_) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    if (shown_) QApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool shown_;
};

// Writes the layer to path as binary layer file or through its own writer (Generate text,
// or the shapefile set of a shapefile-backed layer). Files hold degrees: the Generate
// writer converts Web Mercator itself, the binary image is made from a layer brought back
// to degrees for the write.
ResultCode WriteUserLayer(KivData& layer, const std::string& path, bool binary) {
  try {
    if (!binary) return layer.Save(path);
    const bool mercator = layer.CoordinateKind() == kCoordWebMercator;
    if (mercator && !layer.WebMercatorToGeographic()) return kResultWriteFailed;
    const ResultCode result = layer.SaveBinary(path);
    if (mercator) layer.ToWebMercator();
    return result;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

// The path a save as writes: the format chosen in the dialog decides, and the name's
// extension follows it. The other format's extension is replaced, any other is kept and
// the format's own is added ("x.vlt" saved as Generate text becomes "x.gen", "x" and
// "x.v2" saved as binary become "x.vlt" and "x.v2.vlt").
std::string PathForFormat(const std::string& path, bool binary) {
  const std::string wanted = binary ? ".vlt" : ".gen";
  const std::string other = binary ? ".gen" : ".vlt";
  std::string extension = GetExtensionPart(path);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == wanted) return path;
  if (extension == other) return ReplaceExtension(path, wanted);
  return path + wanted;
}

// The message of a failed save. A temporary file that cannot be made beside the target
// means, nearly always, a folder that cannot be written: that is said rather than that the
// file cannot be opened.
void ShowSaveError(ResultCode result, const std::string& path) {
  if (result == kResultCannotOpen) {
    const std::string folder = GetFolderPart(path).empty() ? std::string("./") : GetFolderPart(path);
    std::string probe = folder + ".vandrelok-probe.XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
      ShowWarning(kFolderNotWritable, folder.c_str());
      return;
    }
    close(fd);
    unlink(probe.c_str());
  }
  ShowFileError(result, path);
}

// What follows every successful save: nothing left to save, nothing to undo.
void ForgetEdits(KivData& layer) {
  layer.SetEditCount(0);
  layer.ForgetUndoHistory();
}

}  // namespace

void UserLayerManager::OnOpenUserLayer() {
  platform::OpenFileRequest request;
  request.title = kOpenTitle;
  request.filter = kOpenFilter;
  request.folder = doc_.GetLastFolder(CKivDoc::kFolderGen);
  request.multiSelect = true;
  const std::vector<std::string> paths = platform::Ui().ChooseFilesToOpen(request);
  if (!paths.empty()) OpenUserLayers(paths);
}

void UserLayerManager::OnSaveEditLayer() {
  if (editLayer_ != nullptr) SaveLayer(editLayer_);
}

void UserLayerManager::OnSaveEditLayerAs() {
  if (editLayer_ != nullptr) SaveLayerAs(editLayer_);
}

// --- Opening -----------------------------------------------------------------------------

bool UserLayerManager::OpenUserLayers(const std::vector<std::string>& paths) {
  return OpenFiles(paths, kDataKindGen, OpenUserLayerFile);
}

bool UserLayerManager::OpenFiles(const std::vector<std::string>& paths, int dataKind,
                                 KindOpener opener) {
  // The shapefile imports carry answers from one file to the next: they take the batch.
  if (opener == OpenShapefileImport) return ImportShapefiles(doc_, paths, dataKind);
  // The GeoJSON import ends a batch with one message.
  if (opener == OpenGeoJsonImport) return ImportGeoJsonFiles(doc_, paths);
  // The DXF import asks its options once for the batch.
  if (opener == OpenDxfImport) return ImportDxfFiles(doc_, paths);
  // The CSV imports keep the answers of their option dialogs from one file to the next.
  if (opener == OpenCsvImport) return ImportCsvFiles(doc_, paths, dataKind == kDataKindCsvPlane);
  // The parcel map XML import groups and offers to save the layers of each file.
  if (opener == OpenMojMapImport) return ImportMojMapXml(doc_, paths);
  WaitCursor wait;
  const std::size_t before = layers_.size();
  for (const std::string& path : paths) {
    try {
      if (IsOpenAlready(path, dataKind)) continue;
      OpenedLayer opened = opener(path, dataKind, OpenOptions{});
      std::vector<std::unique_ptr<KivData>> imported = std::move(opened.imported);
      if (opened.layer) Register(std::move(opened), path);
      for (std::unique_ptr<KivData>& layer : imported) AppendImportedLayer(std::move(layer), kDataKindGen);
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
    }
  }
  if (layers_.size() == before) return false;
  AfterLayersOpened(before == 0);
  return true;
}

bool UserLayerManager::IsOpenAlready(std::string_view path, int dataKind) {
  return (dataKind == kDataKindGen || dataKind == kDataKindGenEx) && RefuseReopening(layers_, path, true);
}

OpenedLayer OpenUserLayerFile(const std::string& path, int /*dataKind*/, const OpenOptions& /*options*/) {
  OpenedLayer opened;
  if (EqualsIgnoreCase(GetExtensionPart(path), ".dbf")) {
    const std::string shp = ReplaceExtension(path, ".shp");
    if (std::optional<std::filesystem::path> found = FindPathIgnoringCase(shp)) {
      ShowWarning(kDbfOfShapefile, path.c_str(), found->string().c_str());
    } else {
      ShowWarning(kDbfWithoutShapefile, path.c_str(), GetFileNamePart(shp).c_str());
    }
    return opened;
  }
  const int kind = SniffFileKindOfFileWithDrivers(path);
  if (kind == kDataKindShpBackgroundGeographic) {
    ShowWarning(kShapefileRefused, path.c_str());
    return opened;
  }
  if (!IsBinaryKind(kind) && kind != kDataKindGen) return opened;

  auto layer = std::make_unique<Gen>();
  ResultCode result = kResultSuccess;
  {
    LayerLoadProgress progress(path);
    ScopedLoadProgress installed(progress);
    result = kind == kDataKindGen ? layer->Load(path) : layer->LoadBinaryFile(path);
  }
  if (result != kResultSuccess) {
    // The sniffer found the binary file's header: what follows it is damaged, not of
    // another format.
    if (IsBinaryKind(kind) && result == kResultBadFormat) {
      ShowWarning(kDamagedFile, path.c_str());
    } else {
      ShowFileError(result, path);
    }
    return opened;
  }
  if (!ConvertOpenedUserLayer(*layer)) return opened;
  opened.layer = std::move(layer);
  opened.dataKind = kind;
  return opened;
}

OpenedLayer OpenShapefileBackedLayer(const std::string& path, int /*dataKind*/, const OpenOptions& /*options*/) {
  OpenedLayer opened;
  auto layer = std::make_unique<GenEx>();
  ResultCode result = kResultSuccess;
  {
    LayerLoadProgress progress(path);
    ScopedLoadProgress installed(progress);
    result = layer->Load(path);
  }
  if (result != kResultSuccess) {
    ShowFileError(result, path);
    return opened;
  }
  if (!ConvertOpenedUserLayer(*layer)) return opened;
  opened.layer = std::move(layer);
  opened.dataKind = kDataKindGenEx;
  return opened;
}

void UserLayerManager::Register(OpenedLayer opened, const std::string& path) {
  // Every user layer is a Gen or derives from it.
  auto* layer = dynamic_cast<Gen*>(opened.layer.get());
  if (layer == nullptr || RefuseNonFiniteLayer(*layer, path)) return;
  RegisterImportedLayer(*layer, opened.dataKind);
  if (layer->IsFileInUse(path)) {
    layer->SetReadOnly(true);
  } else {
    layer->OpenFileHandle(path);
  }
  layers_.push_back(std::move(opened.layer));
  if (!doc_.IsWorkFileLoading() && app_ != nullptr) app_->RecentFiles().Add(path);
  doc_.SetLastFolder(CKivDoc::kFolderGen, GetFolderPart(path));
}

void UserLayerManager::RegisterImportedLayer(Gen& layer, int dataKind) {
  AttachDrawer(layer);
  layer.SetDataKind(dataKind);
  layer.SetCoordinateKind(kCoordGeographic);
  layer.SetUnit(kUnitDegree);
  // The layer is still in degrees here, whatever the display: it is measured as such.
  layer.UpdateMeasures(false);
  if (!CKivDoc::IsGeographicDisplay()) {
    layer.ToWebMercator();
  }
  layer.BuildNodes();
}

void UserLayerManager::AppendImportedLayer(std::unique_ptr<KivData> layer, int dataKind) {
  auto* gen = dynamic_cast<Gen*>(layer.get());
  if (gen == nullptr || RefuseNonFiniteLayer(*gen, gen->PathName())) return;
  RegisterImportedLayer(*gen, dataKind);
  gen->SetNewLayer(true);
  // Imported shapefiles come again from their source with the work file; the other
  // imports are asked about with the edited layers.
  if (!IsShapefileImportKind(dataKind) && gen->EditCount() == 0) gen->SetEditCount(1);
  layers_.push_back(std::move(layer));
}

void UserLayerManager::AfterLayersOpened(bool zoomToFull) {
  SetEditLayer(TopUserLayer());
  if (doc_.IsWorkFileLoading()) return;
  for (const auto& layer : layers_) layer->DeselectAll();
  doc_.SetDefaultTool();
  doc_.SetLayerImageStale();
  emit doc_.DocumentChanged(CKivDoc::kChangeExtent |
                                (zoomToFull ? CKivDoc::kChangeZoomToExtent : 0u) |
                                CKivDoc::kChangeLayers,
                            FRECT{});
  doc_.UpdateTitle();
}

// --- Saving ------------------------------------------------------------------------------

namespace {

// The refusals every save starts with; kSaved when the layer may be saved.
int RefuseUnsavable(const KivData& layer) {
  if (layer.GetTotalObjectCount() == 0) {
    ShowWarning(kNothingToSave, layer.DisplayName().c_str());
    return UserLayerManager::kSaveRefused;
  }
  if (layer.IsReadOnly()) {
    ShowWarning(kReadOnlyLayer, layer.DisplayName().c_str());
    return UserLayerManager::kSaveRefused;
  }
  return UserLayerManager::kSaved;
}

}  // namespace

int UserLayerManager::SaveLayer(KivData* layer) {
  if (layer == nullptr) return kSaveRefused;
  if (int refused = RefuseUnsavable(*layer); refused != kSaved) return refused;
  const int kind = layer->DataKind();
  if (layer->IsNewLayer() || !(IsBinaryKind(kind) || kind == kDataKindGen || kind == kDataKindGenEx)) {
    return SaveLayerAs(layer);
  }
  const std::string path = layer->PathName();
  if (layer->IsFileInUse(path)) {
    ShowWarning(kFileLocked, path.c_str());
    return kSaveRefused;
  }
  const ResultCode result = WriteUserLayer(*layer, path, IsBinaryKind(kind));
  if (result != kResultSuccess) {
    ShowSaveError(result, path);
    return kSaveFailed;
  }
  ForgetEdits(*layer);
  doc_.UpdateTitle();
  // The dBase list marks a modified table in its title.
  if (kind == kDataKindGenEx) layer->RefreshDataWindows(nullptr);
  return kSaved;
}

int UserLayerManager::SaveLayerAs(KivData* layer) {
  if (layer == nullptr) return kSaveRefused;
  if (int refused = RefuseUnsavable(*layer); refused != kSaved) return refused;
  const bool shapefileBacked = layer->DataKind() == kDataKindGenEx;
  platform::SaveFileRequest request;
  request.folder = doc_.GetLastFolder(CKivDoc::kFolderGen);
  if (shapefileBacked) {
    request.filter = kSaveFilterShp;
    request.defaultExtension = "shp";
    request.defaultName = GetFileNamePart(layer->PathName());
  } else {
    request.filter = kSaveFilter;
    request.defaultExtension = "gen";
    request.defaultName = GetFileTitlePart(layer->PathName());
  }
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  if (!choice || choice->path.empty()) return kSaveFailed;
  const bool binary = !shapefileBacked && choice->filterIndex == kSaveFilterBinary;
  const std::string path = shapefileBacked ? choice->path : PathForFormat(choice->path, binary);
  // The dialog asked about overwriting the name chosen there, not the one the format gave.
  std::error_code error;
  if (path != choice->path && std::filesystem::exists(path, error) &&
      platform::Ui().AskYesNo(FillQuestion(kAskOverwrite, path)) != platform::Answer::Yes) {
    return kSaveFailed;
  }
  // Generate text brings its attribute file along. One that stands there without its
  // layer file belongs to nothing the user was asked about: it is replaced only on Yes.
  if (!binary && !shapefileBacked) {
    const std::string csv = formats::attrcsv::CompanionCsvPath(path);
    const bool ownCsv = !layer->IsNewLayer() && formats::attrcsv::CompanionCsvPath(layer->PathName()) == csv;
    if (!ownCsv && !std::filesystem::exists(path, error) && std::filesystem::exists(csv, error) &&
        platform::Ui().AskYesNo(FillQuestion(kAskOverwrite, csv)) != platform::Answer::Yes) {
      return kSaveFailed;
    }
  }
  if (!layer->IsNewLayer() && layer->IsFileInUse(path)) {
    ShowWarning(kFileLocked, path.c_str());
    return kSaveRefused;
  }
  const ResultCode result = WriteUserLayer(*layer, path, binary);
  if (result != kResultSuccess) {
    ShowSaveError(result, path);
    return kSaveFailed;
  }
  ForgetEdits(*layer);
  layer->SetPathName(path);
  layer->SetNewLayer(false);
  // The data kind follows the format written, so that the next save writes the same
  // format under this name.
  if (!shapefileBacked) layer->SetDataKind(binary ? kDataKindVlt : kDataKindGen);
  doc_.UpdateTitle();
  if (shapefileBacked) layer->RefreshDataWindows(nullptr);
  if (app_ != nullptr) app_->RecentFiles().Add(path);
  doc_.SetLastFolder(CKivDoc::kFolderGen, GetFolderPart(path));
  return kSaved;
}

bool UserLayerManager::QuerySave() {
  std::vector<KivData*> edited;
  std::vector<KivData*> joined;
  std::vector<KivData*> imported;
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    KivData* layer = it->get();
    if (IsGroupEntry(*layer) || layer->IsReadOnly()) continue;
    if (layer->EditCount() != 0) edited.push_back(layer);
    if (layer->JoinedEditCount() != 0 && layer->GetJoinedRowCount() > 0) joined.push_back(layer);
    // A read-only import cannot be saved; counting it would only make the close fail.
    if (IsImportedShapefileKind(layer->DataKind())) imported.push_back(layer);
  }
  auto askAndSave = [this](const std::vector<KivData*>& layers, const char* question) {
    if (layers.empty()) return true;
    const std::string text = FillQuestion(question, std::to_string(layers.size()));
    const platform::Answer answer = platform::Ui().AskYesNoCancel(text);
    if (answer == platform::Answer::Cancel) return false;
    if (answer == platform::Answer::No) return true;
    for (KivData* layer : layers) {
      if (SaveLayer(layer) != kSaved) return false;
    }
    return true;
  };
  auto askAndSaveJoined = [this](const std::vector<KivData*>& layers) {
    if (layers.empty()) return true;
    const std::string text = FillQuestion(kAskSaveJoined, std::to_string(layers.size()));
    const platform::Answer answer = platform::Ui().AskYesNoCancel(text);
    if (answer == platform::Answer::Cancel) return false;
    if (answer == platform::Answer::No) return true;
    for (KivData* layer : layers) {
      if (SaveJoinedCsv(layer, true) != kSaved) return false;
    }
    return true;
  };
  return askAndSave(edited, kAskSaveEdited) && askAndSaveJoined(joined) &&
         askAndSave(imported, kAskSaveAllImported);
}

// --- Closing -----------------------------------------------------------------------------

void UserLayerManager::CloseUserLayer(KivData* layer) {
  if (layer == nullptr) return;
  auto entry = std::find_if(layers_.begin(), layers_.end(),
                            [layer](const auto& p) { return p.get() == layer; });
  if (entry == layers_.end()) return;

  const char* question = nullptr;
  if (layer->EditCount() != 0) {
    question = kAskSaveModified;
  } else if (IsImportedShapefileKind(layer->DataKind()) && !layer->IsReadOnly()) {
    question = kAskSaveImported;
  }
  if (question != nullptr) {
    const std::string text = FillQuestion(question, layer->DisplayName());
    const platform::Answer answer = platform::Ui().AskYesNoCancel(text);
    if (answer == platform::Answer::Cancel) return;
    // Edits are dropped only when the user said so: a refused save keeps the layer too.
    if (answer == platform::Answer::Yes && SaveLayer(layer) != kSaved) return;
  }
  if (!ConfirmSaveJoinedCsv(layer)) return;

  if (editLayer_ == layer) editLayer_ = nullptr;
  doc_.Leaders().CloseLeaderWindowsOf(layer);
  KivData* group = layer->ParentGroup();
  if (group != nullptr) {
    std::vector<KivData*>& members = group->Members();
    members.erase(std::remove(members.begin(), members.end(), layer), members.end());
    layer->SetParentGroup(nullptr);
  }
  layers_.erase(entry);
  if (group != nullptr && group->Members().empty()) {
    std::erase_if(layers_, [group](const auto& p) { return p.get() == group; });
  }

  SetEditLayer(TopUserLayer());
  doc_.SetLayerImageStale();
  emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
  doc_.UpdateTitle();
}

