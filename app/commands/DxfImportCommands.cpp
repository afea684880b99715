/*
 * Turns DXF drawings into user layers, one batch at a time. ImportDxfFiles asks the options once
 * and hands each path to ImportDxf, which loads the drawing into a temporary Dxf, converts its
 * coordinates and only then lets the builders copy lines and texts out of it. A file that fails is
 * passed over and the batch goes on.
 */
#include "app/commands/DxfImportCommands.h"

#include <QApplication>
#include <QCursor>

#include <memory>
#include <new>

#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/SheetCorners.h"
#include "formats/ui/CFileOptionDlg.h"
#include "layers/Gen.h"
#include "layers/dxf/Dxf.h"
#include "layers/dxf/DxfImport.h"

namespace {

constexpr const char* kNotDxf = "%s を開けませんでした。\nDXFファイル ではありません。\n";
constexpr const char* kNothingToImport = "%s\nユーザーレイヤに読み込めるデータがありませんでした。";

// The wait cursor while one file is read and converted.
class WaitCursor {
 public:
  // Override cursors belong to QApplication; under a plain QCoreApplication, or with no
  // application at all, nothing is set.
  WaitCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      shown_ = true;
    }
  }
  // Qt stacks override cursors, so restoring without having set one would take off somebody
  // else's.
  ~WaitCursor() {
    if (shown_) QApplication::restoreOverrideCursor();
  }
  // A copy would restore the same cursor twice.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool shown_ = false;
};

}  // namespace

int ImportDxf(CKivDoc& doc, const std::string& path, int unitCode, bool tokyo, int zone, bool zoneFromFileName) {
  WaitCursor wait;
  const int kind = CKivDoc::SniffFileKind(path);
  if (kind == 0) return 0;
  if (kind != kDataKindDxfBackground) {
    ShowWarning(kNotDxf, path.c_str());
    return 0;
  }
  Dxf dxf;
  const ResultCode rc = dxf.Load(path);
  if (rc != kResultSuccess) {
    ShowFileError(rc, path);
    return 0;
  }
  if (dxf.GetLineCount() == 0 && dxf.GetTextCount() == 0) {
    ShowWarning(kNothingToImport, path.c_str());
    return 0;
  }
  if (zoneFromFileName) {
    // A title that starts with 09 gives zone 9 in place of the zone passed in; a result of 0 keeps
    // the passed one.
    if (const int named = ParseZoneNumber(GetFileTitlePart(path)); named != 0) zone = named;
  }
  if (!dxf.ConvertFromPlane(unitCode, tokyo, zone)) return 0;
  UserLayerManager& users = doc.Users();
  int added = 0;
  // The builder fills a fresh layer. Any result but 1 lets the unique_ptr discard it; otherwise
  // ownership moves to the user layers' manager and the layer is counted.
  auto append = [&](int (*build)(Gen&, const Dxf&)) {
    auto layer = std::make_unique<Gen>();
    if (build(*layer, dxf) != 1) return;
    users.AppendImportedLayer(std::move(layer), kDataKindGen);
    doc.SetLastFolder(CKivDoc::kFolderDxf, GetFolderPart(path));
    ++added;
  };
  if (dxf.GetLineCount() > 0) append(BuildDxfLineLayer);
  if (dxf.GetTextCount() > 0) append(BuildDxfTextLayer);
  return added;
}

bool ImportDxfFiles(CKivDoc& doc, const std::vector<std::string>& paths, int zone) {
  UserLayerManager& users = doc.Users();
  const std::size_t before = users.Layers().size();
  FileOptions options;
  options.zone = zone;
  CFileXyDxfDlg dialog(options, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  const int unitCode = UnitIndexToCoordUnit(options.unit);
  if (unitCode < 0) return false;
  for (const std::string& path : paths) {
    // Caught per file, so running out of memory on one drawing is reported and the next is still
    // tried.
    try {
      if (RefuseReopening(users.Layers(), path, true)) continue;
      ImportDxf(doc, path, unitCode, options.datum == 1, options.zone, options.zoneFromFileName);
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
    }
  }
  // Compared by list size, not by ImportDxf's results, so layers appended before an exception
  // count as well.
  if (users.Layers().size() == before) return false;
  users.AfterLayersOpened(before == 0);
  return true;
}

OpenedLayer OpenDxfImport(const std::string& /*path*/, int /*dataKind*/, const OpenOptions& /*options*/) {
  // Never called per file: the user layers' manager hands the batch to ImportDxfFiles.
  return {};
}
