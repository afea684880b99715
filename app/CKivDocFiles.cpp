// The document's way from chosen files to their openers, and the opening, saving and
// closing of user layers.
#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "app/CKivApp.h"
#include "app/CKivDoc.h"
#include "app/FileKindDispatch.h"
#include "common/FileKindSniffer.h"
#include "common/MercatorDisplay.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "draw/GenDraw.h"
#include "layers/Gen.h"
#include "layers/KivUndo.h"
#include "platform/UiServices.h"

namespace {

constexpr int kOpenCommand = 57601;
constexpr int kSaveCommand = 57603;
constexpr int kSaveAsCommand = 57604;

constexpr const char* kOpenTitle = "ユーザレイヤファイルの選択";
constexpr const char* kOpenFilter = "Vandrelokデータ (*.gen, *.vlt)|*.gen;*.vlt||";
// The order of the entries matters: SaveLayerAs compares the chosen index with kSaveFilterBinary,
// so Generate is entry 0 and the binary format entry 1.
constexpr const char* kSaveFilter =
    "Generate形式 (*.gen)|*.gen|Vandrelokバイナリデータ (*.vlt)|*.vlt||";
constexpr const char* kSaveFilterShp = "シェープファイル (*.shp)|*.shp||";
// The entry of kSaveFilter that writes the binary layer file.
constexpr int kSaveFilterBinary = 1;

constexpr const char* kAlreadyOpen = "%s は既に開いてます。\nさらに開きますか？";
constexpr const char* kShapefileRefused =
    "%s は シェープファイル です。\nインポートメニューから開いてください。";
constexpr const char* kNothingToSave = "%s には保存するデータがありません。";
constexpr const char* kReadOnlyLayer = "%s は読み取り専用レイヤです。";
constexpr const char* kFileLocked = "他のプログラムによって上書き禁止でファイルが開かれています。\n\n%s";
constexpr const char* kAskSaveModified =
    "%s は変更されています。上書き保存しますか？\n保存しない場合は、編集結果が消えてしまいます。";
constexpr const char* kAskSaveImported = "インポートした %s をVandrelokのデータファイルとして保存しますか？";
constexpr const char* kAskSaveEdited = "編集したレイヤが %d あります。保存しますか？";
constexpr const char* kAskSaveAllImported =
    "インポートしたレイヤが %d あります。\nVandrelokのデータファイルとして保存しますか？";

constexpr int kCoordGeographic = 1;
constexpr int kCoordWebMercator = 3;
constexpr int kUnitDegree = 1;

// The question text with value in place of its one "%s" or "%d".
std::string Fill(const char* format, std::string_view value) {
  std::string text(format);
  // "%s" is looked for first and "%d" only if there is none, and a single place is replaced. The
  // value goes in as plain text, so a percent sign in a file name does no harm. With
  // kAskSaveEdited and "3" the "%d" becomes 3.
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
  // The cast gives null when the program runs with a plain QCoreApplication or with none; override
  // cursors need a QApplication.
  WaitCursor() : shown_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (shown_) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    // Qt stacks override cursors, so each one set must be restored exactly once. That is also why
    // the class cannot be copied.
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
    // Brought back to Web Mercator before the result is returned, so that a failure code too
    // leaves the layer in the coordinates of the display.
    if (mercator) layer.ToWebMercator();
    return result;
  } catch (const std::bad_alloc&) {
    // Lack of memory becomes a result code here, so the save methods report it like every other
    // failed write.
    return kResultNoMemory;
  }
}

// What follows every successful save: nothing left to save, nothing to undo.
void ForgetEdits(KivData& layer) {
  // The edit count drives the star in the title and the save questions. The stacks may be missing,
  // hence the null tests.
  layer.SetEditCount(0);
  if (layer.UndoStack() != nullptr) layer.UndoStack()->Clear();
  if (layer.RedoStack() != nullptr) layer.RedoStack()->Clear();
}

}  // namespace

void CKivDoc::OpenFilesOfKind(int dataKind) {
  const FileKindEntry* entry = FindFileKindEntry(dataKind);
  // A kind without a table entry or without an opener is ignored silently.
  if (entry == nullptr || entry->opener == nullptr) return;
  const std::vector<std::string> paths = ChooseFilesOfKind(*entry, GetLastFolder(entry->folder));
  // An empty choice means that the dialog was cancelled. The opener also receives the kind.
  if (!paths.empty()) entry->opener(*this, paths, dataKind);
}

int CKivDoc::SniffFileKind(std::string_view path) { return SniffFileKindOfFile(path); }

void CKivDoc::MapFileCommands() {
  MapCommand(kOpenCommand, [this] { OnOpenUserLayer(); });
  MapCommand(kSaveCommand, [this] { OnSaveEditLayer(); });
  MapCommand(kSaveAsCommand, [this] { OnSaveEditLayerAs(); });
}

void CKivDoc::OnOpenUserLayer() {
  platform::OpenFileRequest request;
  request.title = kOpenTitle;
  request.filter = kOpenFilter;
  request.folder = GetLastFolder(kFolderGen);
  request.multiSelect = true;
  const std::vector<std::string> paths = platform::Ui().ChooseFilesToOpen(request);
  if (!paths.empty()) OpenUserLayers(paths);
}

void CKivDoc::OnSaveEditLayer() {
  if (editLayer_ != nullptr) SaveLayer(editLayer_);
}

void CKivDoc::OnSaveEditLayerAs() {
  if (editLayer_ != nullptr) SaveLayerAs(editLayer_);
}

// --- Opening -----------------------------------------------------------------------------

bool CKivDoc::OpenUserLayers(const std::vector<std::string>& paths) {
  WaitCursor wait;
  // OpenUserLayer returns nothing, so success is read from the growth of the list. With two layers
  // open and three files chosen, one of them refused, it grows from 2 to 4: the result is true,
  // and the view does not zoom because before was not 0.
  const std::size_t before = userLayers_.size();
  for (const std::string& path : paths) {
    // Caught for each file, so that one file too large for the memory does not keep the others
    // from opening.
    try {
      OpenUserLayer(path);
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
    }
  }
  if (userLayers_.size() == before) return false;
  AfterLayersOpened(before == 0);
  return true;
}

void CKivDoc::OpenUserLayer(const std::string& path) {
  // Asked before the file is read, so a declined second opening costs nothing.
  if (CheckAlreadyOpen(path, kDataKindGen)) return;
  const int kind = SniffFileKind(path);
  // The sniffer's answer for a shapefile is this background kind; as user layer such a file has to
  // come through the import menu.
  if (kind == kDataKindShpBackgroundGeographic) {
    ShowWarning(kShapefileRefused, path.c_str());
    return;
  }
  // Any other kind is passed over without a message.
  if (!IsBinaryKind(kind) && kind != kDataKindGen) return;

  // The layer belongs to this method until it is added to the list, so each early return below
  // frees it.
  auto layer = std::make_unique<Gen>();
  const ResultCode result = kind == kDataKindGen ? layer->Load(path) : layer->LoadBinaryFile(path);
  if (result != kResultSuccess) {
    ShowFileError(result, path);
    return;
  }
  // Has to come before RegisterImportedLayer, which marks the layer as geographic degrees without
  // testing its coordinates.
  if (!ConvertOpenedUserLayer(*layer)) return;
  RegisterImportedLayer(*layer, kind);
  if (layer->IsFileInUse(path)) {
    // A layer whose file is in use stays open for viewing. The read-only mark makes the save
    // methods refuse it and QuerySaveAll pass over it.
    layer->SetReadOnly(true);
  } else {
    layer->OpenFileHandle(path);
  }
  // After the move the local pointer is empty; the lines below may use only path.
  userLayers_.push_back(std::move(layer));
  // Layers opened while a work file loads do not enter the list of recent files.
  if (!workFileLoading && app_ != nullptr) app_->RecentFiles().Add(path);
  SetLastFolder(kFolderGen, GetFolderPart(path));
}

std::unique_ptr<KivDraw> CKivDoc::CreateUserLayerDrawer(Gen& layer) {
  MarkManager* marks = app_ != nullptr ? app_->GetMarkManager() : nullptr;
  FillPatterns* patterns = app_ != nullptr ? &app_->FillPatternBitmaps() : nullptr;
  // The drawer gets borrowed pointers, and marks and patterns are null when the document has no
  // application.
  return std::make_unique<GenDraw>(&layer, marks, patterns, host_);
}

// The order of the steps matters. The layer must arrive in degrees; it is marked and measured as
// such, and only then converted for a Web Mercator display. The nodes are built last, from the
// coordinates the layer will keep.
void CKivDoc::RegisterImportedLayer(Gen& layer, int dataKind) {
  AttachUserLayerDrawer(layer);
  layer.SetDataKind(dataKind);
  layer.SetCoordinateKind(kCoordGeographic);
  layer.SetUnit(kUnitDegree);
  // The layer is still in degrees here, whatever the display: it is measured as such.
  layer.UpdateMeasures(false);
  if (!IsGeographicDisplay()) {
    layer.ToWebMercator();
  }
  layer.BuildNodes();
}

// Searches from the end, where opened layers are added, and skips groups. For a list of A, B and a
// group it returns B. If there are only groups it returns the first entry, and null for an empty
// list.
KivData* CKivDoc::TopUserLayer() const {
  for (auto it = userLayers_.rbegin(); it != userLayers_.rend(); ++it) {
    if (!IsGroupEntry(**it)) return it->get();
  }
  return userLayers_.empty() ? nullptr : userLayers_.front().get();
}

void CKivDoc::AfterLayersOpened(bool zoomToFull) {
  SetEditLayer(TopUserLayer());
  // While a work file loads only the edit layer is set; selection, redraw and title are left
  // alone.
  if (workFileLoading) return;
  for (const auto& layer : userLayers_) layer->DeselectAll();
  // Making the pan tool current belongs here once the view has its tools.
  layerBitmapStale = true;
  emit DocumentChanged(kChangeExtent | (zoomToFull ? kChangeZoomToExtent : 0u) | kChangeLayers,
                       FRECT{});
  UpdateTitle();
}

// True means that the caller must not open the file. Kinds with ask set to false refuse a second
// opening at once. The others ask: Yes gives false and the file opens again, any other answer
// gives true. A kind without a list here is never held back.
bool CKivDoc::CheckAlreadyOpen(std::string_view path, int dataKind) {
  const LayerList* list = nullptr;
  bool ask = true;
  switch (dataKind) {
    case kDataKindGen: list = &userLayers_; break;
    case kDataKindReliefImages: list = &backgrounds_[kReliefImages]; ask = false; break;
    case kDataKindMapViewerImages: list = &backgrounds_[kMapViewerImages]; ask = false; break;
    case kDataKindGsiTileImages: list = &backgrounds_[kGsiTileImages]; ask = false; break;
    case kDataKindNormalisedImages: list = &backgrounds_[kNormalisedImages]; break;
    case kDataKindAlignedImages: list = &backgrounds_[kAlignedImages]; break;
    default: return false;
  }
  const bool open = std::any_of(list->begin(), list->end(), [path](const auto& layer) {
    // Only the letter case is ignored; two different spellings of the path to one file do not
    // match.
    return EqualsIgnoreCase(layer->PathName(), path);
  });
  if (!open) return false;
  if (!ask) return true;
  const std::string text = Fill(kAlreadyOpen, path);
  return platform::Ui().AskYesNo(text) != platform::Answer::Yes;
}

// --- Saving ------------------------------------------------------------------------------

namespace {

// The refusals every save starts with; kSaved when the layer may be saved.
int RefuseUnsavable(const KivData& layer) {
  // The empty layer is tested first, so a layer that is both empty and read-only gets the message
  // about having no data.
  if (layer.GetTotalObjectCount() == 0) {
    ShowWarning(kNothingToSave, layer.DisplayName().c_str());
    return CKivDoc::kSaveRefused;
  }
  if (layer.IsReadOnly()) {
    ShowWarning(kReadOnlyLayer, layer.DisplayName().c_str());
    return CKivDoc::kSaveRefused;
  }
  return CKivDoc::kSaved;
}

}  // namespace

int CKivDoc::SaveLayer(KivData* layer) {
  if (layer == nullptr) return kSaveRefused;
  if (int refused = RefuseUnsavable(*layer); refused != kSaved) return refused;
  const int kind = layer->DataKind();
  // A new layer has no file to write over, and an imported shapefile is in none of the formats
  // written in place. Both go to SaveLayerAs, which asks for a name. A kDataKindGenEx layer is
  // saved under its own path.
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
    ShowFileError(result, path);
    return kSaveFailed;
  }
  // Reached only after a successful write, so a failed save keeps the edit count and the undo
  // steps.
  ForgetEdits(*layer);
  UpdateTitle();
  return kSaved;
}

int CKivDoc::SaveLayerAs(KivData* layer) {
  if (layer == nullptr) return kSaveRefused;
  if (int refused = RefuseUnsavable(*layer); refused != kSaved) return refused;
  // A shapefile-backed layer can only be saved as a shapefile again and keeps its data kind.
  const bool shapefileBacked = layer->DataKind() == kDataKindGenEx;
  platform::SaveFileRequest request;
  request.folder = GetLastFolder(kFolderGen);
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
  // Cancelling the dialog counts as kSaveFailed, without a message. CloseUserLayer and
  // QuerySaveAll go on only after kSaved, so cancelling here also stops the closing.
  if (!choice || choice->path.empty()) return kSaveFailed;
  const std::string& path = choice->path;
  if (!layer->IsNewLayer() && layer->IsFileInUse(path)) {
    ShowWarning(kFileLocked, path.c_str());
    return kSaveRefused;
  }
  // The format follows the chosen filter entry and not the extension of the name.
  const bool binary = !shapefileBacked && choice->filterIndex == kSaveFilterBinary;
  const ResultCode result = WriteUserLayer(*layer, path, binary);
  if (result != kResultSuccess) {
    ShowFileError(result, path);
    return kSaveFailed;
  }
  ForgetEdits(*layer);
  // Name, new mark and data kind change only after the write has succeeded; after a failure the
  // layer still belongs to its former file.
  layer->SetPathName(path);
  layer->SetNewLayer(false);
  // The data kind follows the format written, so that the next save writes the same
  // format under this name.
  if (!shapefileBacked) layer->SetDataKind(binary ? kDataKindVlt : kDataKindGen);
  UpdateTitle();
  if (app_ != nullptr) app_->RecentFiles().Add(path);
  SetLastFolder(kFolderGen, GetFolderPart(path));
  return kSaved;
}

// True means that the caller may go on closing. Nothing is closed here.
bool CKivDoc::QuerySaveAll() {
  std::vector<KivData*> edited;
  std::vector<KivData*> imported;
  for (auto it = userLayers_.rbegin(); it != userLayers_.rend(); ++it) {
    KivData* layer = it->get();
    if (IsGroupEntry(*layer) || layer->IsReadOnly()) continue;
    if (layer->EditCount() != 0) edited.push_back(layer);
    // A read-only import cannot be saved; counting it would only make the close fail.
    if (IsImportedShapefileKind(layer->DataKind())) imported.push_back(layer);
  }
  auto askAndSave = [this](const std::vector<KivData*>& layers, const char* question) {
    // With nothing to ask about the answer is yes, and no dialog appears.
    if (layers.empty()) return true;
    const std::string text = Fill(question, std::to_string(layers.size()));
    const platform::Answer answer = platform::Ui().AskYesNoCancel(text);
    if (answer == platform::Answer::Cancel) return false;
    if (answer == platform::Answer::No) return true;
    for (KivData* layer : layers) {
      // Stops at the first layer that is not saved. If the second of three fails, the first is
      // already written, the third is untouched and the result is false.
      if (SaveLayer(layer) != kSaved) return false;
    }
    return true;
  };
  // A cancel or a failed save in the first question skips the second one.
  return askAndSave(edited, kAskSaveEdited) && askAndSave(imported, kAskSaveAllImported);
}

// --- Closing -----------------------------------------------------------------------------

void CKivDoc::CloseUserLayer(KivData* layer) {
  if (layer == nullptr) return;
  auto entry = std::find_if(userLayers_.begin(), userLayers_.end(),
                            [layer](const auto& p) { return p.get() == layer; });
  // The pointer is looked up by address before it is used, so one that is not in the list does
  // nothing.
  if (entry == userLayers_.end()) return;

  const char* question = nullptr;
  // Edits take precedence: an edited import gets the question about changes and is asked about
  // once. A layer with neither closes without a question.
  if (layer->EditCount() != 0) {
    question = kAskSaveModified;
  } else if (IsImportedShapefileKind(layer->DataKind()) && !layer->IsReadOnly()) {
    question = kAskSaveImported;
  }
  if (question != nullptr) {
    const std::string text = Fill(question, layer->DisplayName());
    const platform::Answer answer = platform::Ui().AskYesNoCancel(text);
    if (answer == platform::Answer::Cancel) return;
    // Edits are dropped only when the user said so: a refused save keeps the layer too.
    if (answer == platform::Answer::Yes && SaveLayer(layer) != kSaved) return;
  }

  // editLayer_ is a plain pointer and must be cleared before the layer is destroyed below.
  if (editLayer_ == layer) editLayer_ = nullptr;
  // Read now, because the layer cannot be asked for its group once it has been erased.
  KivData* group = layer->ParentGroup();
  if (group != nullptr) {
    std::vector<KivData*>& members = group->Members();
    // The group's members are plain pointers too, so the layer must leave them before it goes.
    members.erase(std::remove(members.begin(), members.end(), layer), members.end());
    layer->SetParentGroup(nullptr);
  }
  // This destroys the layer; the parameter must not be followed from here on.
  userLayers_.erase(entry);
  if (group != nullptr && group->Members().empty()) {
    // A group left without members closes along with its last one, so closing the single member of
    // a group removes two entries. It is searched afresh because the erase above may have
    // invalidated iterators.
    std::erase_if(userLayers_, [group](const auto& p) { return p.get() == group; });
  }

  // Chooses the next edit layer from what is left, or null when no layer remains.
  SetEditLayer(TopUserLayer());
  layerBitmapStale = true;
  emit DocumentChanged(kChangeLayers, FRECT{});
  UpdateTitle();
}

void CKivDoc::CloseAllLayers() {
  // Removes the entries one by one from the end, so that layers added later are destroyed before
  // earlier ones.
  auto clear = [](LayerList& list) {
    while (!list.empty()) list.pop_back();
  };
  clear(userLayers_);
  for (LayerList& list : backgrounds_) clear(list);
  // The edit layer and the drawing order hold plain pointers to layers just destroyed, so both are
  // emptied before the method returns. No question is asked and no change is announced here.
  editLayer_ = nullptr;
  vectorOrder_.clear();
}

// --- Title -------------------------------------------------------------------------------

std::string CKivDoc::MakeTitle(std::string_view applicationTitle) const {
  // Full paths are also used when there is no application to ask.
  const bool fullPath = app_ == nullptr || app_->Environment().titleFullpath != 0;
  auto name = [fullPath](const std::string& path) {
    return fullPath ? path : GetFileNamePart(path);
  };
  std::string title;
  // An edited layer C:/d/a.gen with short names and no work file gives "* a.gen - " followed by
  // the application title. Without an edit layer that part is left out.
  if (!userLayers_.empty() && editLayer_ != nullptr) {
    if (editLayer_->EditCount() != 0) title += "* ";
    title += name(editLayer_->PathName());
    title += " - ";
  }
  if (!workFilePath_.empty()) {
    title += name(workFilePath_);
    title += " - ";
  }
  title += applicationTitle;
  return title;
}

// Only announces that the title is out of date; MakeTitle builds the text.
void CKivDoc::UpdateTitle() { emit DocumentChanged(kChangeTitle, FRECT{}); }
