// The document's side of the file link with the outside navigation application
// (WayfoldCommands.h).
#include "app/commands/WayfoldCommands.h"

#include <QDialog>

#include <sys/utsname.h>

#include <cstring>
#include <filesystem>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/commands/SearchCommands.h"
#include "app/document/UserLayerManager.h"
#include "attributes/ui/GenDataWindows.h"
#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/XmlParse.h"
#include "draw/GenDraw.h"
#include "draw/controls/ui/CKivFileNameDlg.h"
#include "fielddata/WayfoldLink.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/SearchConditionSet.h"
#include "platform/ByteSource.h"
#include "platform/Clipboard.h"

namespace {

constexpr const char* kNoFileTime = "ファイルの更新日時を取得できませんでした。";
constexpr const char* kNoWorkFile = "ワークファイルがありません。%s";
constexpr const char* kBadItem = "項目名が不正です。%s";
constexpr const char* kNothingFound = "該当するデータが見つかりませんでした。";
constexpr const char* kClipboardFailed = "クリップボードへのコピーに失敗しました。";
constexpr const char* kCannotOpen = "%s を開けませんでした。";
constexpr const char* kArchitecture = "wProcessorArchitecture = %d";
constexpr int kCentreCheck = 1022;
constexpr int kKeywordColumn = 3;

// The processor families by the numbers the link's path command knows: 0 asks for the
// 32-bit program, 9 for the 64-bit one; any other is reported.
constexpr int kArchitectureX86 = 0;
constexpr int kArchitectureX64 = 9;
// Serves only to be shown in the warning; the path dialog is not opened for it.
constexpr int kArchitectureArm64 = 12;
constexpr int kArchitectureUnknown = 0xFFFF;

// Asks the running system, not the build of this program. A failed call or an unlisted machine
// name gives kArchitectureUnknown, which the path command reports as 65535.
int NativeArchitecture() {
  utsname name{};
  if (::uname(&name) != 0) return kArchitectureUnknown;
  const std::string_view machine = name.machine;
  if (machine == "x86_64") return kArchitectureX64;
  if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return kArchitectureX86;
  if (machine == "aarch64") return kArchitectureArm64;
  return kArchitectureUnknown;
}

bool IsGroupLayer(const KivData& layer) { return DocCommandHost::IsUserGroupKind(layer.DataKind()); }

}  // namespace

// Runs again after the path has been changed, so it may overwrite earlier settings; only the ini
// path is kept once set. Without an ini file it returns before timerStarted is set, and
// SendSelectedKeywords then does nothing.
void WayfoldCommands::ReadWayfoldLinkSettings() {
  WayfoldLink& link = link_;
  if (link.iniPath.empty()) link.iniPath = (std::filesystem::path(GetModuleFolder()) / kWayfoldIniName).string();
  const WayfoldIni ini = ReadWayfoldIni(link.iniPath);
  if (!ini.exists) return;
  if (app_ != nullptr && app_->View() != nullptr) app_->View()->StartLinkTimer(ini.seconds);
  link.timerStarted = true;
  // Without a program path the link still counts as started, but the request and reply paths are
  // not updated.
  if (ini.path.empty()) return;
  link.wayfoldPath = ini.path;
  const std::string folder = WayfoldLinkFolder(ini.path, CurrentUserName(), GetFolderPart(link.iniPath));
  // The names are appended without a separator, so the folder has to end with one.
  link.requestPath = folder + kWayfoldRequestName;
  link.replyPath = folder + kWayfoldReplyName;
}

// Carries out one request: opens its work file, finds the layer by path and the column by name,
// selects the matching objects and shows them. Each stage needs the one before, so a failure
// returns at once, with a warning or silently, and what was already done, such as the opened work
// file, stays.
void WayfoldCommands::PollWayfoldLink() {
  WayfoldLink& link = link_;
  std::string bytes;
  switch (CheckWayfoldRequest(link, bytes)) {
    case WayfoldRequestState::None:
    case WayfoldRequestState::Unchanged: return;
    case WayfoldRequestState::NoTime: ShowWarning("%s", kNoFileTime); return;
    case WayfoldRequestState::New: break;
  }
  NavHandler handler;
  platform::SpanByteSource source({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (!ParseXmlSource(source, link.requestPath, handler)) return;
  const WayfoldRequest request = handler.Request();
  const int match = WayfoldMatchKind(request.op);
  const bool matchCase = WayfoldCaseSensitive(request.caseText);

  if (request.workFile.empty()) return;
  std::error_code error;
  if (!std::filesystem::is_regular_file(request.workFile, error)) {
    ShowWarning(kNoWorkFile, request.workFile.c_str());
    return;
  }
  // Only a path that differs from the last request's opens a file, so successive searches in the
  // same work file do not load it again.
  if (request.workFile != link.lastWorkFile) {
    link.lastWorkFile = request.workFile;
    doc_.OpenWorkFile(request.workFile);
  }

  KivData* found = nullptr;
  for (const auto& layer : doc_.Users().Layers()) {
    if (IsGroupLayer(*layer) || !layer->IsSelectableNow()) continue;
    // Paths read from files accept both separators.
    if (MakeRelativePath(request.workFile, layer->PathName()) == ToSlashPath(request.layerPath)) {
      found = layer.get();
      break;
    }
  }
  // A request may stop here on purpose or for lack of a match: the work file is open, nothing is
  // selected and no message appears.
  if (found == nullptr || request.itemName.empty() || request.value.empty()) return;

  int column = -1;
  // DBF fields and standard attributes are numbered separately, both from 0, so column means
  // nothing without this flag.
  bool dbf = false;
  auto* gen = dynamic_cast<Gen*>(found);
  if (gen != nullptr && gen->HasDbf()) {
    // The field count is not asked for; the first empty name ends the list.
    for (int i = 0;; ++i) {
      const std::string name = found->GetFieldName(false, i);
      if (name.empty()) break;
      if (name == request.itemName) {
        column = i;
        dbf = true;
        break;
      }
    }
  }
  // Standard names are tried only after the DBF fields, so a DBF field wins when both have the
  // same name.
  if (column < 0) {
    const auto& names = StandardAttributeNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (request.itemName == names[i]) {
        column = static_cast<int>(i);
        break;
      }
    }
  }
  if (column < 0) {
    ShowWarning(kBadItem, request.itemName.c_str());
    return;
  }

  SearchConditionSet set;
  set.quiet = 0;
  set.kind = 1;
  set.matchCase = matchCase ? 1 : 0;
  set.allLayers = 0;
  set.rows[0].item = column;
  set.rows[0].match = match;
  // When case is ignored the text is lowered here, and matchCase 0 tells the search so.
  set.rows[0].text = matchCase ? request.value : LowerSearchText(request.value);

  doc_.Users().SetEditLayer(found);
  doc_.UpdateTitle();
  // The old selection goes before the search, so after a search without hits nothing stays
  // selected.
  found->DeselectAll();
  int selected = 0;
  if (dbf) {
    // A layer that is no GenEx leaves the count at 0 and ends as nothing found.
    if (auto* table = dynamic_cast<GenEx*>(found)) selected = table->SelectByDbfCondition(set);
  } else {
    selected = found->SelectByTextCondition(set);
  }
  if (selected <= 0) {
    // Needed without hits too, because the deselection above has changed what is drawn.
    found->RedrawSelectionChange(nullptr);
    ShowWarning("%s", kNothingFound);
    return;
  }
  found->ShowSelectionWindow();
  auto* drawer = dynamic_cast<GenDraw*>(found->Drawer());
  // A missing drawer or one of another type turns into null through the casts, and the check
  // button is then skipped.
  if (auto* windows = drawer != nullptr ? dynamic_cast<GenDataWindows*>(drawer->DataWindows()) : nullptr) {
    windows->SyncCheckButton(nullptr, kCentreCheck, true);
  }
  found->RedrawSelectionChange(nullptr);
  doc_.Search().ShowLinkCondition(set);
}

// Needs an ini file that already exists, at the path set by ReadWayfoldLinkSettings; otherwise the
// command does nothing.
void WayfoldCommands::OnWayfoldPathSetting() {
  WayfoldLink& link = link_;
  std::error_code error;
  if (link.iniPath.empty() || !std::filesystem::is_regular_file(link.iniPath, error)) return;
  const int architecture = NativeArchitecture();
  if (architecture != kArchitectureX86 && architecture != kArchitectureX64) {
    ShowWarning(kArchitecture, architecture);
    return;
  }
  // The second argument is 1 for the 64-bit program and 0 for the 32-bit one.
  CKivFileNameDlg dialog(link.wayfoldPath, architecture == kArchitectureX64 ? 1 : 0,
                         app_ != nullptr ? static_cast<QWidget*>(app_->Frame()) : nullptr);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!WriteWayfoldPath(link.iniPath, dialog.GetPath())) {
    ShowWarning(kCannotOpen, link.iniPath.c_str());
    return;
  }
  // Reading the file back derives the request and reply paths from the new program path and starts
  // the view's timer with the interval in the file.
  ReadWayfoldLinkSettings();
}

// Collects the keyword column of the selected objects on all user layers that are a Gen and no
// group, then hands the joined text over twice: on the clipboard and in the reply file.
void WayfoldCommands::SendSelectedKeywords() {
  const WayfoldLink& link = link_;
  if (!link.timerStarted) return;
  std::vector<std::string> keywords;
  const auto& layers = doc_.Users().Layers();
  // Goes through the layers from last to first, which sets the order of the keywords.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    const auto& layer = *it;
    if (IsGroupLayer(*layer)) continue;
    const auto* gen = dynamic_cast<const Gen*>(layer.get());
    if (gen == nullptr) continue;
    std::vector<int> indices;
    gen->GetSelectedIndices(indices);
    for (int index : indices) {
      const std::optional<std::string> keyword = gen->GetAttributeText(index, kKeywordColumn);
      // Objects without a keyword are left out; repeated keywords are kept.
      if (keyword && !keyword->empty()) keywords.push_back(*keyword);
    }
  }
  // With nothing to send, the clipboard and the last reply stay as they are.
  if (keywords.empty()) return;
  const std::string text = JoinWayfoldKeywords(keywords);
  // A clipboard failure is only reported; the reply file is still written.
  if (!platform::PutClipboardText(text)) ShowWarning("%s", kClipboardFailed);
  // Without a reply path the clipboard is the only way out.
  if (link.replyPath.empty()) return;
  // The reply is UTF-8 without byte-order mark or line end, replaced whole.
  if (WriteFileReplacing(link.replyPath, text) != kResultSuccess) ShowWarning(kCannotOpen, link.replyPath.c_str());
}
