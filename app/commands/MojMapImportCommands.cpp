/*
 * Turns parsed map XML files into grouped user layers. ImportMojMapXml checks and reads each file
 * into its own handler, and BuildMojMapLayers then walks the product table, asks the handler for
 * the rows of each product and appends a layer for every product that yields objects. The new
 * layers are grouped and, if the user agrees, written out by SaveLayersToFolder. The steps that
 * concern the whole batch, such as AfterLayersOpened, run once after the last file.
 */
#include "app/commands/MojMapImportCommands.h"

#include <QMainWindow>

#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocLayerGroups.h"
#include "app/view/CKivView.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/DegreeRange.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/WebMercator.h"
#include "draw/controls/ui/CKivFileNameDlg.h"
#include "draw/controls/ui/CProgressDlg.h"
#include "fielddata/MojMapLayers.h"
#include "fielddata/ZmnHandler.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"

namespace {

// These texts are printf formats: the two with %s are given the path of the file concerned.
constexpr const char* kNotMapXml = "%s を開けませんでした。\n地図XMLファイル ではありません。";
constexpr const char* kNoReadableData = "%s\nVandrelokで読み込めるデータがありませんでした。";
constexpr const char* kAskSave = "読み込んだデータを保存しますか？";
constexpr const char* kSaveFolderName = "保存するフォルダ";
// Where arbitrary coordinates land when there is no map view to centre them on.
constexpr double kJapanCentreLon = 138.0;
constexpr double kJapanCentreLat = 36.0;

// The reading window over the main window, closed by the handler.
class ReadingWindow : public zmn::ZmnMessageWindow {
 public:
  // If there is no main window or the dialog cannot be created, the object stays without a window
  // and reading goes on unseen; Close allows for that.
  explicit ReadingWindow(const std::string& path) {
    CKivApp* app = CKivApp::Instance();
    QWidget* main = app != nullptr ? app->MainWindow() : nullptr;
    if (main == nullptr || !dialog_.Create(main)) return;
    dialog_.SetTitle(zmn::kZmnReadingCaption);
    dialog_.SetText(GetFileNamePart(path));
    // Messages are pumped once so that the window can paint before the reading occupies the
    // thread.
    CMessageDlg::PumpMessages();
  }
  void Close() override {
    if (dialog_.Window() != nullptr) dialog_.DestroyWindow();
  }

 private:
  CMessageDlg dialog_;
};

// The centre of the map view in degrees; the middle of Japan when there is no view.
FPOINT ViewCentre() {
  FPOINT centre{kJapanCentreLon, kJapanCentreLat};
  CKivApp* app = CKivApp::Instance();
  CKivView* view = app != nullptr ? app->View() : nullptr;
  if (view == nullptr) return centre;
  FRECT extent{};
  view->GetViewExtent(extent);
  // An extent without width or height has no useful centre, so the default stands. An extent of
  // 130 to 140 by 30 to 40 gives 135, 35.
  if (extent.xmax <= extent.xmin || extent.ymax <= extent.ymin) return centre;
  centre = {(extent.xmin + extent.xmax) / 2.0, (extent.ymin + extent.ymax) / 2.0};
  // The view's extent is in Web Mercator unless the display is geographic. The input is passed as
  // a copy because centre also receives the result.
  if (!CKivDoc::IsGeographicDisplay()) MercatorToLonLat(FPOINT(centre), centre);
  return centre;
}

// The rows, mapping and side table of a product.
struct ProductRows {
  std::vector<zmn::SourceRow> rows;
  AttributeMapping mapping;
  std::vector<std::string> header;
  std::vector<zmn::SourceRow> table;
};

// Only parcels and sheets fill the header and side table. An unknown product gives empty rows,
// which the caller skips.
ProductRows RowsOf(const zmn::ZmnHandler& handler, int product) {
  ProductRows out;
  switch (product) {
    case kMojControlPoints: handler.ControlPointRows(out.rows, out.mapping); break;
    case kMojBoundaryPoints: handler.BoundaryPointRows(out.rows, out.mapping); break;
    case kMojBoundaryLines: handler.BoundaryLineRows(out.rows, out.mapping); break;
    case kMojProvisionalLines: handler.ProvisionalLineRows(out.rows, out.mapping); break;
    case kMojParcels: handler.ParcelRows(out.rows, out.mapping, out.header, out.table); break;
    case kMojSheets: handler.SheetRows(out.rows, out.mapping, out.header, out.table); break;
    default: break;
  }
  return out;
}

}  // namespace

bool BuildMojMapLayers(CKivDoc& doc, const std::string& path, const zmn::ZmnHandler& handler) {
  if (handler.Empty()) {
    ShowWarning(kNoReadableData, path.c_str());
    return false;
  }
  MojLayerSpec spec;
  const int zone = handler.Zone();
  // Zones 1 to 19 need no placement. Any other number, such as 0, marks arbitrary coordinates,
  // which are laid around the view centre; that placement stays in spec and is shared by all
  // products of the file, so their layers keep fitting each other.
  if (zone < 1 || zone > 19) {
    const FPOINT centre = ViewCentre();
    // Data of one point, or all on one line, has no width or height to scale by.
    if (!PlaceArbitraryExtent(handler.GetExtent(), centre.x, centre.y, spec)) {
      ShowWarning(kNoReadableData, path.c_str());
      return false;
    }
  }
  const std::string dataName = MojDataName(handler.MapName(), GetFileTitlePart(path));

  UserLayerManager& users = doc.Users();
  std::vector<KivData*> made;
  // Handed to every BuildMojMapLayer call, so that one warning can cover the whole file.
  int outsideDegrees = 0;
  for (const MojProduct& product : kMojProducts) {
    ProductRows rows = RowsOf(handler, product.product);
    if (rows.rows.empty()) continue;
    auto layer = std::make_unique<Gen>();
    layer->SetGeometryKind(product.geometryKind);
    spec.product = product.product;
    spec.fileName = product.fileName;
    // A result of 0 is reported as lack of memory and costs only this product; the loop goes on
    // with the next.
    if (BuildMojMapLayer(*layer, spec, handler, rows.mapping, rows.rows, &outsideDegrees) == 0) {
      ShowFileError(kResultNoMemory, path);
      continue;
    }
    // A layer that ended up without objects is dropped here, freed by its unique_ptr.
    if (layer->ObjectRecordCount() == 0) continue;
    if (*product.tableName != '\0') {
      // The side table's header gets UserID in front of the handler's own columns. The rows are
      // moved out, so rows.table must not be used after the join.
      std::vector<std::string> header{"UserID"};
      header.insert(header.end(), rows.header.begin(), rows.header.end());
      layer->JoinCsvTable(product.tableName, std::move(header), std::move(rows.table));
    }
    // The plain pointer is noted before the move: afterwards the manager holds the layer, while
    // made serves the grouping and saving below.
    made.push_back(layer.get());
    users.AppendImportedLayer(std::move(layer), kDataKindGen);
  }
  // This comes before the test for an empty result, so the user learns of objects outside the
  // degree range even when no layer was left.
  if (outsideDegrees > 0) ShowWarning(kObjectsOutsideDegrees, path.c_str(), outsideDegrees);
  if (made.empty()) return false;
  KivData* group = doc.Groups().SetLayerGroup(nullptr, dataName, made, kDataKindUserGroup);
  doc.Groups().AfterLayerGroupChanged(group, kDataKindUserGroup);

  if (platform::Ui().AskYesNo(kAskSave) == platform::Answer::Yes) {
    CKivApp* app = CKivApp::Instance();
    CKivFolderNameDlg dialog(kSaveFolderName, MojProposedFolder(GetFolderPart(path), dataName),
                             app != nullptr ? app->MainWindow() : nullptr);
    if (dialog.exec() == QDialog::Accepted && !dialog.GetPath().empty()) {
      // The trailing separator is needed because SaveLayersToFolder simply joins folder and file
      // name.
      SaveLayersToFolder(doc, AddBackslash(dialog.GetPath()), made);
    }
  }
  return true;
}

void SaveLayersToFolder(CKivDoc& doc, const std::string& folder, const std::vector<KivData*>& layers) {
  std::error_code error;
  // The error_code overload does not throw. If the folder could not be made, the saves below fail
  // and are reported layer by layer.
  std::filesystem::create_directories(folder, error);
  for (KivData* layer : layers) {
    const std::string target = folder + GetFileNamePart(layer->PathName());
    // The Generate writer takes a layer shown in Web Mercator back to degrees itself.
    const ResultCode saved = layer->Save(target);
    if (saved != kResultSuccess) {
      ShowFileError(saved, target);
      continue;
    }
    // Path, new flag and edit count change only after a successful write; a layer that failed
    // keeps its old path and still counts as unsaved, and its joined table is not tried either.
    layer->SetPathName(target);
    layer->SetNewLayer(false);
    layer->SetEditCount(0);
    if (!layer->JoinedTablePath().empty()) {
      const std::string table = folder + GetFileNamePart(layer->JoinedTablePath());
      const ResultCode written = layer->WriteJoinedCsv(table, kJoinedCsvAllRows);
      if (written != kResultSuccess) {
        ShowFileError(written, table);
      } else {
        // The table has its own path and edit count, so a failed table write leaves these two as
        // they were although the layer itself is already marked as saved.
        layer->SetJoinedTablePath(table);
        layer->SetJoinedEditCount(0);
      }
    }
  }
  doc.UpdateTitle();
}

bool ImportMojMapXml(CKivDoc& doc, const std::vector<std::string>& paths) {
  UserLayerManager& users = doc.Users();
  // The layer count at the start serves twice: to tell whether anything was added, and whether the
  // document had no user layers before.
  const std::size_t before = users.Layers().size();
  for (const std::string& path : paths) {
    // The try block lies inside the loop, so running out of memory in one file does not end the
    // batch.
    try {
      const int kind = CKivDoc::SniffFileKind(path);
      // Kind 0 is passed over without a message from here; a file recognised as some other kind
      // gets the warning.
      if (kind == 0) continue;
      if (kind != kDataKindMapXml) {
        ShowWarning(kNotMapXml, path.c_str());
        continue;
      }
      zmn::ZmnHandler handler(std::make_unique<ReadingWindow>(path));
      if (zmn::ReadFile(path, handler) != kResultSuccess) continue;
      // The remembered folder moves only when the file really gave layers.
      if (BuildMojMapLayers(doc, path, handler)) doc.SetLastFolder(CKivDoc::kFolderZmn, GetFolderPart(path));
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
    }
  }
  if (users.Layers().size() == before) return false;
  users.AfterLayersOpened(before == 0);
  return true;
}

// Ignores its arguments and returns an empty result, as the layers are made elsewhere.
OpenedLayer OpenMojMapImport(const std::string& /*path*/, int /*dataKind*/, const OpenOptions& /*options*/) {
  return {};
}
