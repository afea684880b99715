/*
 * Turns shapefiles into user layers. Each file is read, brought to degrees according to the chosen
 * data kind, copied into a new Gen and given attributes from its dBase table, by a fixed rule for
 * statistics and by a chooser or dialog for the rest. ImportShapefiles runs a batch through one
 * ShapefileImport, which carries a plane zone from file to file, and appends each finished layer
 * to the document. OpenShapefileImport does the same for one file and hands the layer back
 * instead. A failed file yields no layer, and only a statistics batch may stop there.
 */
#include "app/commands/ShpImportCommands.h"

#include <QApplication>
#include <QProgressDialog>

#include <memory>
#include <new>

#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "common/CoordinateCodes.h"
#include "common/DataKinds.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "layers/shp/Shp.h"
#include "formats/ui/CImportDbfDlg.h"
#include "platform/UiServices.h"

namespace {

// What the sniffer answers for a shapefile.
constexpr int kSniffedShapefile = kDataKindShpBackgroundGeographic;

constexpr const char* kNotShapefile = "%s を開けませんでした。\nシェープファイル ではありません。\n";
constexpr const char* kNotGeographic =
    "\"%s\" の読み込みを中止しました。\n\nこのファイルの座標形式は、経緯度（度単位）ではありません。\n\n平面直角座標系で開いてみて下さい。\n";
constexpr const char* kNoUtm = "\"%s\" の読み込みを中止しました。\n\nUTMの投影情報がありません。";
// A statistics import stops at a file whose conversion or copy failed; it says so.
constexpr const char* kLoadAbandoned = "\"%s\" の読み込みを中止しました。";
constexpr const char* kConverting = "データ変換中";

// Holds the one chooser of the program, created on first use, so it can be set at any time. While
// it is empty, the dialogs ask.
Gen::MappingChooser& Chooser() {
  static Gen::MappingChooser chooser;
  return chooser;
}

// The label-point pass under a progress dialog over the main window, when there is one.
Gen::ShapefileProgress MakeProgress(const std::string& path, std::unique_ptr<QProgressDialog>& dialog) {
  // Without a widget application or an active window no dialog may be made, so an empty callback
  // is returned and the pass runs without progress.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
      QApplication::activeWindow() == nullptr) {
    return {};
  }
  // The dialog is captured by reference, so the caller's pointer must outlive the callback. It is
  // created on the first report, when the total is known, and the callback returns false once the
  // user cancels.
  return [&dialog, path](int done, int total) {
    if (!dialog) {
      dialog = std::make_unique<QProgressDialog>(QString::fromUtf8(kConverting), QString::fromUtf8("キャンセル"), 0, total,
                                                 QApplication::activeWindow());
      dialog->setWindowTitle(QString::fromStdString(path));
      dialog->setWindowModality(Qt::WindowModal);
      dialog->setMinimumDuration(500);
    }
    dialog->setValue(done);
    return !dialog->wasCanceled();
  };
}

// What became of one file: a layer, a failure already reported, or a failure that stops a
// statistics import.
struct FileImport {
  std::unique_ptr<Gen> layer;
  bool stopsStatistics = false;
};

class ShapefileImport {
 public:
  ShapefileImport(int dataKind, int zone) : dataKind_(dataKind), heldZone_(zone) {}

  FileImport ImportFile(const std::string& path, bool lastFile) {
    FileImport result;
    std::unique_ptr<Shp> shp = Read(path, lastFile, result.stopsStatistics);
    if (!shp) return result;
    auto layer = std::make_unique<Gen>();
    std::unique_ptr<QProgressDialog> progress;
    ResultCode rc = layer->CopyFromShapefile(*shp, MakeProgress(path, progress));
    // Closes the progress dialog before a message or the mapping dialog can appear.
    progress.reset();
    if (rc != kResultSuccess) {
      if (dataKind_ == kDataKindStatistics) {
        ShowWarning(kLoadAbandoned, path.c_str());
        result.stopsStatistics = true;
      }
      return result;
    }
    if (dataKind_ == kDataKindStatistics) {
      rc = layer->SetStatisticsBoundaryAttributes();
    } else {
      const Gen::MappingChooser& chooser = Chooser();
      rc = layer->TakeOverDbfAttributes(chooser ? chooser : AskDbfAttributeMapping);
    }
    if (rc != kResultSuccess) {
      ShowFileError(rc, path);
      return result;
    }
    // The layer's table is the dBase table: classifications take their keys from it.
    layer->UseCsvSource();
    result.layer = std::move(layer);
    return result;
  }

 private:
  // The file read and brought to degrees on JGD2011; nothing after its message (or
  // silently where the conversions say nothing).
  std::unique_ptr<Shp> Read(const std::string& path, bool lastFile, bool& stops) {
    auto shp = std::make_unique<Shp>();
    // The header is read on its own first, so a file with the wrong kind of coordinates is refused
    // before its full contents are loaded. Statistics files skip this and meet their first check
    // in Load.
    if (dataKind_ != kDataKindStatistics) {
      Shp header;
      if (ResultCode rc = header.ReadMainHeader(path); rc != kResultSuccess) {
        ShowFileError(rc, path);
        return nullptr;
      }
      if (dataKind_ == kDataKindShpGeographic && !header.IsGeographicExtent()) {
        ShowWarning(kNotGeographic, path.c_str());
        return nullptr;
      }
    }
    if (ResultCode rc = shp->Load(path); rc != kResultSuccess) {
      ShowFileError(rc, path);
      // Set for each kind, but ImportShapefiles acts on it for statistics alone.
      stops = true;
      return nullptr;
    }
    switch (dataKind_) {
      case kDataKindShpGeographic:
        // The chosen kind decides here: the coordinates are taken as degrees whatever the file
        // says, and only the Tokyo datum needs a shift.
        shp->SetCoordinateKind(kCoordGeographic);
        shp->SetUnit(kUnitDegree);
        if (shp->Datum() == kDatumTokyo && !shp->ConvertTokyoDatum()) return nullptr;
        return shp;
      case kDataKindShpPlane: {
        // A datum of 0 means the file names none, and JGD2011 is assumed; a datum that is given is
        // kept.
        if (shp->Datum() == 0) shp->SetDatum(kDatumJgd2011);
        if (shp->PlaneZone() == 0 && !ChooseZone(*shp, path, lastFile)) return nullptr;
        shp->SetCoordinateKind(kCoordPlane);
        // Taken before the conversion, so the Tokyo shift goes by the datum the plane coordinates
        // came in. The shift itself follows the conversion, because it is applied to degrees in
        // each branch.
        const int datum = shp->Datum();
        if (!shp->PlaneToGeographic()) return nullptr;
        if (datum == kDatumTokyo && !shp->ConvertTokyoDatum()) return nullptr;
        return shp;
      }
      case kDataKindShpUtm:
        // Unlike a plane file, a UTM file gets no default and no question: datum, coordinate kind
        // and zone must all come with it.
        if (shp->Datum() == 0 || shp->CoordinateKind() != kCoordUtm || shp->UtmZone() == 0) {
          ShowWarning(kNoUtm, path.c_str());
          return nullptr;
        }
        if (!shp->UtmToGeographic()) return nullptr;
        if (shp->Datum() == kDatumTokyo && !shp->ConvertTokyoDatum()) return nullptr;
        return shp;
      case kDataKindStatistics:
        // Plane coordinates are converted; others pass through unchanged.
        if (shp->CoordinateKind() == kCoordPlane && !shp->PlaneToGeographic()) {
          ShowWarning(kLoadAbandoned, path.c_str());
          stops = true;
          return nullptr;
        }
        return shp;
      default:
        return nullptr;
    }
  }

  // The zone of a plane file without one in its projection file: the held zone, else the
  // question (with the offer to keep the answer when more files follow). False: skipped.
  bool ChooseZone(Shp& shp, const std::string& path, bool lastFile) {
    int zone = heldZone_;
    if (zone == 0) {
      bool keep = false;
      // The offer to keep the answer is made only while more files follow. If the first of three
      // files without a zone is answered with 9 and kept, the other two take 9 unasked. An answer
      // of 0 skips this file, and the next one asks again.
      zone = platform::Ui().AskPlaneZone(GetFileNamePart(path), !lastFile, lastFile ? nullptr : &keep);
      if (zone == 0) return false;
      if (keep) heldZone_ = zone;
    }
    return shp.SetPlaneZone(zone);
  }

  int dataKind_;
  // Starts as the caller's zone, where 0 means none is known; a zone named by the file itself
  // comes first.
  int heldZone_;
};

}  // namespace

// These kinds must match the cases in Read: one accepted here without a case there would produce
// no layer and no message.
bool IsShapefileImportKind(int dataKind) {
  return dataKind == kDataKindShpGeographic || dataKind == kDataKindShpPlane || dataKind == kDataKindShpUtm ||
         dataKind == kDataKindStatistics;
}

void SetDbfMappingChooser(Gen::MappingChooser chooser) { Chooser() = std::move(chooser); }

std::optional<AttributeMappingChoice> AskDbfAttributeMapping(const Gen& layer) {
  if (layer.GeometryKind() == kKindPolygon) {
    CImportDbfPolDlg dialog(layer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
  }
  CImportDbfDlg dialog(layer, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

OpenedLayer OpenShapefileImport(const std::string& path, int dataKind, const OpenOptions& /*options*/) {
  OpenedLayer opened;
  ShapefileImport import(dataKind, 0);
  // Passed as the last file, so a zone question comes without the offer to keep the answer. After
  // a failure the returned list is empty.
  FileImport file = import.ImportFile(path, true);
  if (file.layer) opened.imported.push_back(std::move(file.layer));
  return opened;
}

bool ImportShapefiles(CKivDoc& doc, const std::vector<std::string>& paths, int dataKind, int zone) {
  if (!IsShapefileImportKind(dataKind)) return false;
  UserLayerManager& users = doc.Users();
  // The count before the batch decides the result and tells AfterLayersOpened whether these are
  // the first user layers.
  const std::size_t before = users.Layers().size();
  ShapefileImport import(dataKind, zone);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    try {
      // The live list is passed, so layers appended earlier in this batch are considered too.
      if (RefuseReopening(users.Layers(), path, true)) continue;
      const int kind = CKivDoc::SniffFileKind(path);
      if (kind == 0) continue;
      if (kind != kSniffedShapefile) {
        ShowWarning(kNotShapefile, path.c_str());
        continue;
      }
      FileImport file = import.ImportFile(path, i + 1 == paths.size());
      if (!file.layer) {
        // Leaves the loop rather than the function: layers already appended stay, and the closing
        // steps below still run for them.
        if (dataKind == kDataKindStatistics && file.stopsStatistics) break;
        continue;
      }
      users.AppendImportedLayer(std::move(file.layer), dataKind);
      doc.SetLastFolder(dataKind == kDataKindStatistics ? CKivDoc::kFolderPlaza : CKivDoc::kFolderGenShp,
                        GetFolderPart(path));
    } catch (const std::bad_alloc&) {
      // Running out of memory costs only this file; the loop goes on with the next.
      ShowFileError(kResultNoMemory, path);
    }
  }
  if (users.Layers().size() == before) return false;
  users.AfterLayersOpened(before == 0);
  return true;
}
