// The commands on the edit layer's joined CSV table: join, release, the two saves of the
// table and the save of the selected attribute records, with the save question asked
// before a modified table is released.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "draw/GenDraw.h"
#include "layers/DrawSetting.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kCsvFilter = "カンマ区切りテキストファイル (*.csv, *.txt)|*.csv;*.txt||";
constexpr const char* kJoinFilter =
    "UserID に関連付け（*.csv, *.txt）|*.csv;*.txt|キーワード に関連付け(*.csv, *.txt)|*.csv;*.txt||";
constexpr const char* kJoinTitle = "表データの選択（UserID（整数）／キーワード（文字列） ←→ CSV１列目）";
constexpr const char* kSaveJoinedTitle = "結合しているCSVデータの保存";
constexpr const char* kSaveAttributesTitle = "選択・検索した属性情報を保存";
constexpr const char* kCsvExtension = "csv";
constexpr const char* kSelectedNameSuffix = "_1";

// A message of the system with its %s places filled in order (texts of any length).
std::string Fill(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string text(format);
  std::size_t from = 0;
  for (std::string_view value : values) {
    const std::size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    from = at + value.size();
  }
  return text;
}

Gen* AsGen(KivData* layer) { return dynamic_cast<Gen*>(layer); }

// The windows over the table a layer joined are made again for the next table.
void CloseJoinedTableWindows(Gen& layer) {
  auto* drawer = dynamic_cast<GenDraw*>(layer.Drawer());
  if (drawer != nullptr && drawer->DataWindows() != nullptr) drawer->DataWindows()->CloseCsvWindows();
}

}  // namespace

bool UserLayerManager::CanJoinCsv() const {
  const KivData* edit = ActiveEditLayer();
  return edit != nullptr && edit->AttributeLayout() == 0 && edit->GeometryKind() != kKindText;
}

// The drawer's settings follow a new table: graphs and colour classes made from the old
// one are switched off, and the map is redrawn when one was shown.
static void ResetThematicDisplay(CKivDoc& doc, KivData& layer) {
  DrawSetting settings = layer.GetDrawSettings();
  const std::int32_t shown = DrawSetting::kGraphsShown | DrawSetting::kClassesShown;
  const bool wasShown = (settings.thematicFlags & shown) != 0;
  auto* drawer = dynamic_cast<GenDraw*>(layer.Drawer());
  // Both displays go off with their legends before the records they read are reset.
  if (drawer != nullptr) {
    drawer->HideGraphDisplay();
    drawer->HideRankDisplay();
  }
  // What the key fields named belonged to the old table.
  layer.ResetRankSetting();
  if (drawer != nullptr) {
    drawer->SetGraphSettings(GraphSetting::Reset());
    drawer->BuildGraphData();
  }
  if (!wasShown) return;
  settings = layer.GetDrawSettings();
  settings.thematicFlags &= ~shown;
  layer.SetDrawSettings(settings);
  doc.SetLayerImageStale();
  emit doc.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
}

void UserLayerManager::OnJoinCsv() {
  if (!CanJoinCsv()) return;
  Gen* layer = AsGen(editLayer_);
  if (layer == nullptr) return;
  const std::string question =
      Fill("結合するレイヤは ［ %s ］です。\n\n続行しますか？", {layer->DisplayName()});
  if (platform::Ui().AskYesNo(question) != platform::Answer::Yes) return;
  if (!ConfirmSaveJoinedCsv(layer)) return;

  platform::OpenFileRequest request;
  request.title = kJoinTitle;
  request.filter = kJoinFilter;
  request.folder = doc_.GetLastFolder(CKivDoc::kFolderCsv);
  request.multiSelect = false;
  request.filterIndex = layer->JoinType() == kJoinByKeyword ? 1 : 0;
  const std::optional<platform::OpenFileChoice> choice = platform::Ui().ChooseFileToOpen(request);
  if (!choice.has_value() || choice->path.empty()) return;

  layer->UnjoinCsv();
  // Undo records name rows of the table released: replayed over another table they would
  // write into other objects' rows.
  layer->ForgetUndoHistory();
  CloseJoinedTableWindows(*layer);
  layer->SetJoinType(choice->filterIndex == 1 ? kJoinByKeyword : kJoinByUserId);
  const ResultCode loaded = layer->LoadJoinCsv(choice->path);
  ResetThematicDisplay(doc_, *layer);
  // A file that could not be read was reported by the reader: no second message.
  if (loaded == kResultSuccess && !layer->AnyObjectJoined()) {
    platform::Ui().Warning(Fill("表データ［ %s ］には、\nレイヤ［ %s ］と結合するデータがありませんでした。",
                                {choice->path, layer->DisplayName()}),
                           true);
  }
  if (loaded != kResultSuccess || !layer->AnyObjectJoined()) {
    layer->UnjoinCsv();
  } else {
    layer->UseCsvSource();
  }
  doc_.SetLastFolder(CKivDoc::kFolderCsv, GetFolderPart(choice->path));
  layer->RefreshDataWindows(nullptr);
  doc_.UpdateTitle();
}

void UserLayerManager::OnUnjoinCsv() {
  Gen* layer = AsGen(editLayer_);
  if (layer == nullptr || IsEditLayerCsvEmpty()) return;
  if (!ConfirmSaveJoinedCsv(layer)) return;
  layer->UnjoinCsv();
  layer->ForgetUndoHistory();
  CloseJoinedTableWindows(*layer);
  ResetThematicDisplay(doc_, *layer);
  layer->RefreshDataWindows(nullptr);
  doc_.UpdateTitle();
}

void UserLayerManager::OnSaveJoinedCsv(bool allRows) {
  if (editLayer_ == nullptr || IsEditLayerCsvEmpty()) return;
  if (IsEditLayerReadOnly()) {
    ShowWarning("読み取り専用レイヤは保存できません。");
    return;
  }
  if (!allRows && !EditLayerHasSelection()) return;
  SaveJoinedCsv(editLayer_, allRows);
}

int UserLayerManager::SaveJoinedCsv(KivData* layer, bool allRows) {
  if (layer == nullptr) return kSaveFailed;
  const std::string& current = layer->JoinedTablePath();
  platform::SaveFileRequest request;
  request.title = kSaveJoinedTitle;
  request.filter = kCsvFilter;
  request.folder = doc_.GetLastFolder(CKivDoc::kFolderCsv);
  request.defaultExtension = kCsvExtension;
  if (!current.empty()) {
    request.defaultName = GetFileTitlePart(current) + (allRows ? "" : kSelectedNameSuffix) +
                          GetExtensionPart(current);
  }
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  if (!choice.has_value() || choice->path.empty()) return kSaveFailed;
  const ResultCode written =
      layer->WriteJoinedCsv(choice->path, allRows ? kJoinedCsvAllRows : kJoinedCsvSelectedRows);
  if (written != kResultSuccess) {
    ShowFileError(written, choice->path);
    return kSaveFailed;
  }
  if (allRows) {
    layer->SetJoinedTablePath(choice->path);
    layer->RefreshDataWindows(nullptr);
  }
  doc_.SetLastFolder(CKivDoc::kFolderCsv, GetFolderPart(choice->path));
  return kSaved;
}

bool UserLayerManager::ConfirmSaveJoinedCsv(KivData* layer) {
  if (layer == nullptr || layer->JoinedEditCount() == 0 || layer->GetJoinedRowCount() <= 0) return true;
  const std::string question = Fill(
      "結合CSV  %s\nは変更されています。保存しますか？\n\n保存しない場合は、編集結果が消えてしまいます。",
      {layer->JoinedTablePath()});
  const platform::Answer answer = platform::Ui().AskYesNoCancel(question);
  if (answer == platform::Answer::Cancel) return false;
  if (answer == platform::Answer::Yes) return SaveJoinedCsv(layer, true) == kSaved;
  return true;
}

void UserLayerManager::OnSaveSelectedAttributes() {
  Gen* layer = AsGen(editLayer_);
  if (layer == nullptr || !EditLayerHasSelection()) return;
  platform::SaveFileRequest request;
  request.title = kSaveAttributesTitle;
  request.filter = kCsvFilter;
  request.defaultExtension = kCsvExtension;
  const std::optional<platform::SaveFileChoice> choice = platform::Ui().ChooseFileToSave(request);
  if (!choice.has_value() || choice->path.empty()) return;
  // The writer reports its own failures.
  layer->WriteAttributeCsv(choice->path, kCsvNoCoordinates, true);
}
