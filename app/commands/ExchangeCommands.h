// The exchange commands of the File menu: "他形式を編集レイヤに読み込み" (the import menu, then the
// file dialog and opener of the chosen kind) and "他形式で編集レイヤを書き出し" (the export
// menu, the save dialog and the option dialog of the chosen format, then the export); and
// the opener of GPX files, which asks which products of the file become layers.
#pragma once

#include <string>
#include <vector>

#include "layers/DocLayerManager.h"
#include "formats/gpx/GpxWriter.h"

class CKivDoc;
struct KmlExportOptions;

// Command 32774.
void RunImportMenu(CKivDoc& doc);
// Command 32775; enabled when CanExportEditLayer.
void RunExportEditLayer(CKivDoc& doc);
// At least one user layer, and an edit layer that is neither text nor an old binary file.
bool CanExportEditLayer(const CKivDoc& doc);
// Whether the export command writes the format of dataKind in this program.
bool IsExportFormatAvailable(int dataKind);

// The KML settings of the run: the last choices of the KML options dialog.
KmlExportOptions& DocumentKmlOptions();

// The GPS log as a new user layer when navigation ends: kind 1 a point per fix (needs one
// fix), kind 2 one line of all fixes (needs two). The mapping dialog of the log chooses the
// attribute items and the style; on OK the layer, named name with ".gen", is appended and
// becomes the edit layer. True when a layer was added.
bool BuildGpsLogLayers(CKivDoc& doc, const std::vector<formats::gpx::GpsLogPoint>& fixes, int kind,
                       const std::string& name);

// The opener of GPX files (data kind 23): the read menu, then the mapping dialog of each
// product chosen; one new user layer per product accepted.
OpenedLayer OpenGpxFile(const std::string& path, int dataKind,
                        const OpenOptions& options = {});
