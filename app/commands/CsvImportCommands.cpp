/*
 * Turns coordinate tables into user layers in degrees. ImportCsvFiles collects the options for
 * each file and calls ImportCsv, which has BuildLayer read the table, show the mapping dialog and
 * convert the result, and then appends the layer to the document. BuildLayer never touches the
 * document, so a file that fails or is cancelled adds nothing to it. The notation is shared by all
 * geographic imports of the run and can be read and set from outside.
 */
#include "app/commands/CsvImportCommands.h"

#include <QApplication>

#include <memory>
#include <new>

#include "app/document/CKivDoc.h"
#include "app/document/UserLayerManager.h"
#include "common/CoordinateCodes.h"
#include "common/DataKinds.h"
#include "common/DegreeRange.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/SheetCorners.h"
#include "formats/csv/CoordinateCsv.h"
#include "formats/ui/CFileOptionDlg.h"
#include "formats/ui/CImportCsvDlg.h"
#include "layers/Gen.h"
#include "layers/GenDegreeRule.h"

namespace {

constexpr const char* kNoData = "%s にはデータがありません。";

// The notation of geographic tables lives for the running program only.
int& Notation() {
  static int notation = 0;
  return notation;
}

QWidget* DialogParent() { return QApplication::activeWindow(); }

// The layer of one file after the mapping dialog; none when the user cancelled or the
// layer was refused (after its message where there is one).
std::unique_ptr<Gen> BuildLayer(const std::string& path, int geometryKind, bool tokyoDatum, bool plane, int zone,
                                bool zoneFromFileName) {
  CsvRecords records;
  if (const ResultCode read = ReadCoordinateCsvFile(path, records); read != kResultSuccess) {
    ShowFileError(read, path);
    return nullptr;
  }
  if (records.empty()) {
    ShowWarning(kNoData, path.c_str());
    return nullptr;
  }
  // Plane tables have no notation, so the dialog gets -1 instead.
  CImportCsvDlg dialog(path, records, geometryKind, plane ? -1 : Notation(), DialogParent());
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  auto layer = std::make_unique<Gen>();
  layer->SetGeometryKind(geometryKind);
  if (plane) {
    if (layer->BuildCsvLayer(path, records, 0, dialog.Mapping(), dialog.SkipFirst(), dialog.Colour(),
                             dialog.Style()) != 1) {
      return nullptr;
    }
    if (zoneFromFileName) {
      // A zone found in the name wins over the one passed in: with zone 6 given, a parsed 9 makes
      // it 9, while a result below 1 leaves 6.
      const int named = ParseZoneNumber(GetFileTitlePart(path));
      if (named >= 1) zone = named;
    }
    // Datum, kind, unit and zone must be set before PlaneToGeographic, which takes no arguments
    // and has only the layer's own state to go by.
    layer->SetDatum(tokyoDatum ? kDatumTokyo : kDatumJgd2011);
    layer->SetCoordinateKind(kCoordPlane);
    layer->SetUnit(kUnitMetre);
    if (zone >= 1) layer->SetPlaneZone(zone);
    if (!layer->PlaneToGeographic()) return nullptr;
    // Rows whose coordinates leave the zone's domain, or lie far off, would make a layer
    // that no reopen takes: they are left out, said once.
    if (const int outside = DropObjectsOutsideDegrees(*layer); outside > 0) {
      ShowWarning(kObjectsOutsideDegrees, path.c_str(), outside);
      if (layer->ObjectRecordCount() == 0) return nullptr;
    }
  } else {
    // Kept as soon as the dialog is accepted, so the next file is offered it even if this one is
    // refused below.
    Notation() = dialog.Notation();
    if (layer->BuildCsvLayer(path, records, dialog.Notation(), dialog.Mapping(), dialog.SkipFirst(),
                             dialog.Colour(), dialog.Style()) != 1) {
      return nullptr;
    }
    // Here the extent decides for the whole file, whereas the plane branch drops single objects
    // and keeps the rest.
    if (!layer->IsGeographicExtent()) {
      ShowWarning(kNotGeographicFile, path.c_str());
      return nullptr;
    }
    layer->SetDatum(tokyoDatum ? kDatumTokyo : kDatumJgd2011);
  }
  // Both branches arrive here in degrees; for plane tables this replaces the plane kind and metres
  // set before the conversion. The Tokyo datum step comes after it, so it meets the same kind and
  // unit from either branch.
  layer->SetCoordinateKind(kCoordGeographic);
  layer->SetUnit(kUnitDegree);
  if (tokyoDatum && !layer->ConvertTokyoDatum()) return nullptr;
  return layer;
}

}  // namespace

int LastCsvNotation() { return Notation(); }
void SetLastCsvNotation(int notation) { Notation() = notation; }

bool ImportCsv(CKivDoc& doc, const std::string& path, int geometryKind, bool tokyoDatum, bool plane, int zone,
               bool zoneFromFileName) {
  std::unique_ptr<Gen> layer;
  try {
    layer = BuildLayer(path, geometryKind, tokyoDatum, plane, zone, zoneFromFileName);
  } catch (const std::bad_alloc&) {
    ShowFileError(kResultNoMemory, path);
    return false;
  }
  if (!layer) return false;
  UserLayerManager& users = doc.Users();
  users.AppendImportedLayer(std::move(layer), kDataKindGen);
  doc.SetLastFolder(CKivDoc::kFolderImport, GetFolderPart(path));
  // Counted after the append, so 1 means that there was no user layer before.
  users.AfterLayersOpened(users.GetLayerCount() == 1);
  return true;
}

bool ImportCsvFiles(CKivDoc& doc, const std::vector<std::string>& paths, bool plane, int zone) {
  // Declared outside the loop so that the answers for one file carry over to the next.
  FileOptions answers;
  answers.zone = zone;
  bool added = false;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    // The second argument marks the last file, after which there is nothing to apply the answers
    // to: with three files it is true at i = 2.
    const bool asked = AskFileOptions(answers, i + 1 == paths.size(), [&](FileOptions& options, bool hideApply) {
      const std::string name = GetFileNamePart(path);
      if (plane) {
        CFileXyCsvDlg dialog(name, options, hideApply, DialogParent());
        return dialog.exec() == QDialog::Accepted;
      }
      CFileBlCsvDlg dialog(name, options, hideApply, DialogParent());
      return dialog.exec() == QDialog::Accepted;
    });
    // Cancelling skips this file alone; the loop goes on with the next.
    if (!asked) continue;
    // With |= the import runs for every file, where a short-circuiting || would stop importing
    // after the first success. Geometry 0 means points, anything else a line; datum 1 means Tokyo.
    added |= ImportCsv(doc, path, answers.geometry == 0 ? kKindPoint : kKindLine, answers.datum == 1, plane,
                       answers.zone, answers.zoneFromFileName);
  }
  return added;
}

OpenedLayer OpenCsvImport(const std::string& /*path*/, int /*dataKind*/, const OpenOptions& /*options*/) {
  // Never called per file: the user layers' manager hands the batch to ImportCsvFiles.
  return {};
}
