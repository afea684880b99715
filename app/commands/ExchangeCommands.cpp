/*
 * Moves layers between the user layer list and foreign formats. Export checks the edit layer, asks
 * for the format and the path, then runs the format's option dialog and writer, with Cancel kept
 * apart from failure. GPX import reads a file into a handler and builds one layer for each product
 * whose mapping dialog is accepted, while a GPS log takes a shorter way to a single layer. Openers
 * may run under a wait cursor, so dialogs here are run through a helper that puts the arrow over
 * it. The KML settings are shared by the whole run.
 */
#include "app/commands/ExchangeCommands.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/document/FileKindDispatch.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "draw/GenDraw.h"
#include "draw/LayerDataWindows.h"
#include "common/FileUtil.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "formats/FormatDriver.h"
#include "layers/gpx/GpxExport.h"
#include "formats/gpx/GpxFormat.h"
#include "layers/gpx/GpxLayerBuild.h"
#include "formats/gpx/ui/CExportGpxDlg.h"
#include "formats/gpx/ui/CImportGpxDlg.h"
#include "formats/gpx/ui/CImportGpxMenuDlg.h"
#include "layers/kml/KmlExport.h"
#include "app/ui/GenLegendWindows.h"
#include "formats/geojson/ui/CExportGeoJsonDlg.h"
#include "formats/kml/ui/CExportKmlDlg.h"
#include "formats/ui/CImportMenuDlg.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "platform/UiServices.h"

namespace gpx = formats::gpx;

namespace {

constexpr const char* kExportQuestion = "他形式で書き出すレイヤは ［ %s ］です。\n\n続行しますか？";
constexpr const char* kNotGpx = "%s を開けませんでした。\nGPXファイル ではありません。";
constexpr const char* kNoReadableData = "%s\nVandrelokで読み込めるデータがありませんでした。";
// Binary layer files before version 4 are not exported.
constexpr int kDataKindOldBinary = 1;

// One row of the export table: the file dialog's filter, extension and default name for a data
// kind. The geographic and plane variants of a format share these texts but stay separate rows,
// because the kind later selects the coordinates written.
struct ExportFormat {
  int dataKind;
  const char* extension;
  const char* filter;
  const char* defaultName = nullptr;  // filled with the layer title; none: the title itself
};

// The formats the export command writes in this program.
constexpr ExportFormat kExportFormats[] = {
    {kDataKindShpGeographic, "shp", "シェープファイル (*.shp)|*.shp||"},
    {kDataKindShpPlane, "shp", "シェープファイル (*.shp)|*.shp||"},
    {kDataKindKml, "kml", "Google Earth KMLファイル (*.kml)|*.kml||"},
    {kDataKindKmz, "kmz", "Google Earth KMZファイル (*.kmz)|*.kmz||"},
    {kDataKindGeoJson, "geojson", "GeoJSONファイル (*.geojson, *.json)|*.geojson;*.json||"},
    {kDataKindGpx, "gpx", "GPXファイル (*.gpx, *.tour)|*.gpx;*.tour||"},
    {kDataKindCsvGeographic, "csv", "カンマ区切りテキストファイル (*.csv, *.txt)|*.csv;*.txt||", "export_%s"},
    {kDataKindCsvPlane, "csv", "カンマ区切りテキストファイル (*.csv, *.txt)|*.csv;*.txt||", "export_%s"},
};

// Gives nullptr for a kind without a row, which callers use both as "not available" and as "menu
// cancelled".
const ExportFormat* FindExportFormat(int dataKind) {
  for (const ExportFormat& f : kExportFormats) {
    if (f.dataKind == dataKind) return &f;
  }
  return nullptr;
}

std::string Format(const char* format, const std::string& text) {
  // The first call only measures. "export_%s" with "roads" gives 12, so the string gets 12
  // characters and the second call is told 13 to make room for the terminator. A negative result,
  // an encoding error, ends as an empty string.
  const int n = std::snprintf(nullptr, 0, format, text.c_str());
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, text.c_str());
  return out;
}

QWidget* DialogParent() { return QApplication::activeWindow(); }

// Sets the cursor while it lives, over any cursor set before (the openers run under the
// wait cursor, and their dialogs want the ordinary one), when there is a screen.
class ScopedCursor {
 public:
  explicit ScopedCursor(Qt::CursorShape shape)
      : shown_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (shown_) QApplication::setOverrideCursor(shape);
  }
  ~ScopedCursor() {
    if (shown_) QApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time and take away one set by somebody else.
  ScopedCursor(const ScopedCursor&) = delete;
  ScopedCursor& operator=(const ScopedCursor&) = delete;

 private:
  bool shown_;
};

// Runs a modal dialog with the ordinary cursor.
int RunDialog(QDialog& dialog) {
  // The cursors are stacked: the arrow covers the caller's wait cursor, which shows again on
  // return.
  ScopedCursor arrow(Qt::ArrowCursor);
  return dialog.exec();
}

// The option dialogs and the export of one format; Cancel gives nullopt.
std::optional<ResultCode> ExportAs(Gen& layer, int dataKind, const std::string& path) {
  if (dataKind == kDataKindShpGeographic || dataKind == kDataKindShpPlane) {
    ScopedCursor wait(Qt::WaitCursor);
    return layer.ExportShapefile(path, dataKind == kDataKindShpPlane);
  }
  if (dataKind == kDataKindKml || dataKind == kDataKindKmz) {
    // A reference to the shared settings, so choices made in the dialog are still there at the
    // next KML or KMZ export.
    KmlExportOptions& options = DocumentKmlOptions();
    const bool points = layer.GeometryKind() == kKindPoint;
    // A shapefile-backed layer offers its dBase fields for the names and the balloons.
    if (const auto* shapefileBacked = dynamic_cast<const GenEx*>(&layer);
        shapefileBacked != nullptr && layer.DataKind() == kDataKindGenEx) {
      CExportKmlDlg2 dialog(options, points, shapefileBacked->Table(), DialogParent());
      if (RunDialog(dialog) != QDialog::Accepted) return std::nullopt;
      options.dbf = &shapefileBacked->Table();
    } else {
      options.dbf = nullptr;
      CExportKmlDlg dialog(options, points, DialogParent());
      if (RunDialog(dialog) != QDialog::Accepted) return std::nullopt;
    }
    // The title and the container flag follow the file being written, so they are set anew at each
    // export and do not carry over from the last one.
    options.title = GetFileTitlePart(path);
    options.kmz = dataKind == kDataKindKmz ? 1 : 0;
    ScopedCursor wait(Qt::WaitCursor);
    const KmlLegendImage legend = ColourClassLegendWriter(layer);
    const ResultCode result = dataKind == kDataKindKmz ? ExportKmz(layer, path, options, legend)
                                                       : ExportKml(layer, path, options, legend);
    // The table belongs to the layer, which may close before the next export.
    options.dbf = nullptr;
    return result;
  }
  if (dataKind == kDataKindGeoJson) {
    // The dialog is handed both lists, and after OK the writer gets the same two.
    std::vector<int> items;
    std::vector<int> columns;
    CExportGeoJsonDlg dialog(layer, items, columns, DialogParent());
    if (RunDialog(dialog) != QDialog::Accepted) return std::nullopt;
    ScopedCursor wait(Qt::WaitCursor);
    return layer.ExportGeoJson(path, items, columns);
  }
  if (dataKind == kDataKindCsvGeographic || dataKind == kDataKindCsvPlane) {
    // The CSV writer shows its own failures.
    const int written = layer.WriteAttributeCsv(path, dataKind == kDataKindCsvGeographic ? kCsvLatLon : kCsvPlaneXY,
                                                false);
    return written == 1 ? kResultSuccess : kResultReported;
  }
  if (dataKind == kDataKindGpx) {
    gpx::GpxLayerOptions options;
    // The attribute list's order (its sort, its selected-only view) when it is shown.
    std::vector<AttrListRow> listRows;
    const auto* drawer = dynamic_cast<const GenDraw*>(layer.Drawer());
    // The rows count as listed only if the drawer is a GenDraw, its data windows exist and they
    // supply rows. In all other cases the dialog gets nullptr instead of an empty list.
    const bool listed = drawer != nullptr && drawer->DataWindows() != nullptr &&
                        drawer->DataWindows()->AttrListRows(listRows);
    CExportGpxDlg dialog(options, layer, DialogParent(), listed ? &listRows : nullptr);
    if (RunDialog(dialog) != QDialog::Accepted) return std::nullopt;
    ScopedCursor wait(Qt::WaitCursor);
    // The rows are read from the dialog after it has closed, so the dialog object has to live
    // until the export is done.
    return gpx::ExportGpx(layer, path, options, dialog.Rows());
  }
  return std::nullopt;
}

}  // namespace

KmlExportOptions& DocumentKmlOptions() {
  // Made on the first call and kept until the program ends.
  static KmlExportOptions options;
  return options;
}

bool IsExportFormatAvailable(int dataKind) { return FindExportFormat(dataKind) != nullptr; }

bool CanExportEditLayer(const CKivDoc& doc) {
  const KivData* edit = doc.Users().EditLayer();
  return doc.Users().GetLayerCount() > 0 && edit != nullptr &&
         edit->DataKind() != kDataKindOldBinary && edit->GeometryKind() != kKindText;
}

void RunImportMenu(CKivDoc& doc) {
  CImportMenuDlg menu([](int kind) {
    // Offers just the kinds that have an opener in the dispatch table.
    const FileKindEntry* entry = FindFileKindEntry(kind);
    return entry != nullptr && entry->opener != nullptr;
  }, DialogParent());
  const int kind = menu.exec();
  if (kind == CImportMenuDlg::kCancelResult || kind <= 0) return;
  doc.OpenFilesOfKind(kind);
}

void RunExportEditLayer(CKivDoc& doc) {
  if (!CanExportEditLayer(doc)) return;
  // The edit layer is held as a more general type; one that is not a Gen has no exporters, so the
  // command ends quietly.
  auto* layer = dynamic_cast<Gen*>(doc.Users().EditLayer());
  if (layer == nullptr) return;
  const std::string name = layer->DisplayName().empty() ? GetFileNamePart(layer->PathName()) : layer->DisplayName();
  if (platform::Ui().AskYesNo(Format(kExportQuestion, name)) != platform::Answer::Yes) return;
  CExportMenuDlg menu(layer->GeometryKind(), IsExportFormatAvailable, DialogParent());
  const int kind = menu.exec();
  // The menu's result is looked up again, so Cancel or a kind outside the table stops here before
  // a path is asked for.
  const ExportFormat* format = FindExportFormat(kind);
  if (format == nullptr) return;
  platform::SaveFileRequest request;
  request.filter = format->filter;
  request.folder = doc.GetLastFolder(CKivDoc::kFolderExport);
  // For a layer titled "roads" the CSV kinds propose "export_roads" and the other kinds "roads".
  request.defaultName = format->defaultName != nullptr ? Format(format->defaultName, GetFileTitlePart(layer->PathName()))
                                                       : GetFileTitlePart(layer->PathName());
  request.defaultExtension = format->extension;
  const std::optional<platform::SaveFileChoice> chosen = platform::Ui().ChooseFileToSave(request);
  if (!chosen) return;
  // Two levels of outcome: no value means cancelled, a value is the code of an export that ran.
  std::optional<ResultCode> result;
  try {
    result = ExportAs(*layer, kind, chosen->path);
  } catch (const std::bad_alloc&) {
    // Running out of memory is turned into a code so that it is reported in the same way as other
    // failures. The wait cursor has been restored by then, as the stack is unwound.
    result = kResultNoMemory;
  }
  if (!result) return;
  if (*result == kResultSuccess) {
    // The folder is remembered only after a successful export.
    doc.SetLastFolder(CKivDoc::kFolderExport, GetFolderPart(chosen->path));
  } else {
    ShowFileError(*result, chosen->path);
  }
}

// --- GPX import --------------------------------------------------------------------------

namespace {

// The sniffer wants the XML declaration and the root on lines of their own; a GPX document
// written on one line is GPX all the same.
bool LooksLikeGpx(const std::string& path) {
  std::FILE* f = OpenRegularFileForReading(path);
  if (f == nullptr) return false;
  std::vector<std::uint8_t> head(gpx::kGpxIdentifyBytes);
  // Shrinks the buffer to the bytes really read, so a file shorter than the probe length is not
  // judged with trailing zeros.
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  return gpx::Identify(head);
}

// The mapping dialog of one product; on OK a new layer built from it, else none.
std::unique_ptr<Gen> BuildProduct(const gpx::GpxHandler& handler, gpx::GpxLayerOptions& options) {
  // The same rows go to the dialog and to the builder, because the mapping chosen in one is
  // applied by the other.
  const std::vector<gpx::SourceRow> rows = handler.MakeRows(options.kind);
  AttributeMapping mapping;
  // Polygons need four style values, for fill and boundary; other geometry fills in just the
  // colour and the line or point style.
  if (gpx::ProductGeometryKind(options.kind) == kKindPolygon) {
    CImportGpxPolDlg dialog(rows, DialogParent());
    dialog.SetGpxItems(options, handler.ColumnNames(options.kind));
    if (RunDialog(dialog) != QDialog::Accepted) return nullptr;
    mapping = dialog.Mapping();
    options.style1 = static_cast<int>(dialog.FillColour());
    options.style2 = static_cast<int>(dialog.BoundaryColour());
    options.style3 = dialog.FillPattern();
    options.style4 = dialog.BoundaryStyle();
  } else {
    CImportGpxDlg dialog(rows, DialogParent());
    dialog.SetGpxItems(options, handler.ColumnNames(options.kind));
    if (RunDialog(dialog) != QDialog::Accepted) return nullptr;
    mapping = dialog.Mapping();
    options.style1 = static_cast<int>(dialog.Colour());
    options.style3 = dialog.Style();
  }
  auto layer = std::make_unique<Gen>();
  const ResultCode result = gpx::BuildGpxLayer(*layer, options, handler, mapping, rows);
  // A product without usable data gets a warning of its own instead of the file error text.
  if (result == kResultNoData) {
    ShowWarning(kNoReadableData, options.LayerName().c_str());
    return nullptr;
  }
  if (result != kResultSuccess) {
    ShowFileError(result, options.LayerName());
    return nullptr;
  }
  // Gives the layer a path name; no file is written here.
  layer->SetPathName(ReplaceExtension(options.LayerName(), ".gen"));
  return layer;
}

}  // namespace

bool BuildGpsLogLayers(CKivDoc& doc, const std::vector<gpx::GpsLogPoint>& fixes, int kind,
                       const std::string& name) {
  const std::vector<gpx::SourceRow> rows = gpx::MakeGpsLogRows(fixes, kind);
  // With no rows there is nothing to map, so the dialog is not shown.
  if (rows.empty()) return false;
  CImportGpxDlg dialog(rows, DialogParent());
  dialog.SetGpsLogItems(kind);
  if (RunDialog(dialog) != QDialog::Accepted) return false;
  auto layer = std::make_unique<Gen>();
  if (gpx::BuildGpsLogLayer(*layer, fixes, kind, dialog.Mapping(), rows, dialog.Colour(), dialog.Style()) !=
      kResultSuccess) {
    // The unfinished layer is freed with its unique_ptr, and the document has not been touched
    // yet.
    return false;
  }
  layer->SetPathName(ReplaceExtension(name, ".gen"));
  UserLayerManager& users = doc.Users();
  users.AppendImportedLayer(std::move(layer), kDataKindGen);
  // The count is taken after the append, so 1 means that the list was empty before.
  users.AfterLayersOpened(users.GetLayerCount() == 1);
  return true;
}

OpenedLayer OpenGpxFile(const std::string& path, int /*dataKind*/, const OpenOptions& /*options*/) {
  OpenedLayer opened;
  const int kind = SniffFileKindOfFileWithDrivers(path);
  if (kind == 0) return opened;
  // The general sniffer can miss a GPX document written on one line, so the file's head gets a
  // second test before it is refused.
  if (kind != kDataKindGpx && !LooksLikeGpx(path)) {
    ShowWarning(kNotGpx, path.c_str());
    return opened;
  }
  gpx::GpxHandler handler;
  const ResultCode read = gpx::ReadFile(path, handler);
  if (read != kResultSuccess) {
    ShowFileError(read, path);
    return opened;
  }
  if (handler.Empty()) {
    ShowWarning(kNoReadableData, path.c_str());
    return opened;
  }
  gpx::GpxLayerOptions options;
  CImportGpxMenuDlg menu(DialogParent());
  menu.SetSource(options, path, static_cast<int>(handler.Waypoints().size()),
                 static_cast<int>(handler.Routes().size()), static_cast<int>(handler.Tracks().size()));
  if (RunDialog(menu) != QDialog::Accepted) return opened;
  for (int product = 1; product <= gpx::kGpxProductCount; ++product) {
    // Products are numbered from 1 but their flags are stored from 0: product 3 is chosen by
    // products[2].
    if (options.products[static_cast<std::size_t>(product - 1)] == 0) continue;
    options.kind = product;
    // A product cancelled or failed is skipped, and the remaining ones are still offered.
    if (std::unique_ptr<Gen> layer = BuildProduct(handler, options)) opened.imported.push_back(std::move(layer));
  }
  // The new layers are ordinary user layers, so the result carries their kind instead of the GPX
  // kind. It is set even if no product was accepted, in which case the imported list is empty.
  opened.dataKind = kDataKindGen;
  return opened;
}
