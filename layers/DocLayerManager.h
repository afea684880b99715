// DocLayerManager: one kind of data the document holds (the user layers, or one kind of
// background) seen through the operations the document runs over every kind: opening the
// files of its data kinds, the questions before the program closes, closing, drawing in the
// passes of the map composition, the full extent, snapping and the lines of work files.
//
// The document makes one manager per row of its manager table (DocManagerTable.h) and asks
// them in row order; an operation that a kind has nothing for keeps the answer given here.
// The vector backgrounds are drawn and snapped to in the document's vector order, which
// mixes the kinds: there the document hands each entry to the manager of its data kind.
// Everything else is asked of every manager once, without an entry.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/FPoint.h"
#include "common/VcCoord.h"
#include "common/WorkFileSyntax.h"
#include "layers/KivData.h"

struct ExtentUnion;
namespace platform {
class Dc;
}

// An ordered list of layers the document owns: drawn from the head, the tail lies on top.
using LayerList = std::vector<std::unique_ptr<KivData>>;

// One entry of a drawing order of backgrounds: a background kind number standing for a
// whole family of layers (vector order: 12, 14, 18, 25, 26, 27; raster order: elevation,
// published image, overlay and tile kinds), or a layer of a background list (shapefiles
// and drawings; images of kinds 50 and 51 and their groups).
struct DocOrderEntry {
  int kind = 0;
  KivData* layer = nullptr;

  // The data kind whose manager draws the entry: the layer's, else the family's.
  int DataKind() const;
};

// Where one composition draws: the surface, its transform, the whole target and the part to
// draw now, both in logical units.
class QImage;

struct MapDrawTarget {
  platform::Dc& dc;
  const VcTransform& transform;
  const RECT& client;
  const RECT& update;
  // The image dc paints when it is the screen composition of the update rectangle (pixel
  // (0, 0) at the update's top-left corner); none on printers and image output. A drawer
  // may then draw parts of the target on other threads and lay them back through dc.
  QImage* image = nullptr;
};

// Draws one layer through its drawer onto the target; a layer without drawer draws nothing.
void DrawLayerOnto(KivData& layer, const MapDrawTarget& target);
// Adds the extents of the layers of list shown at the current scale, from the tail of the
// list to its head; with skipGroups, user-layer group entries (data kind 30) are left out.
void AddShownExtents(const LayerList& list, bool skipGroups, ExtentUnion& all);
// True when a layer of list has path (case ignored) and, where ask is set, the user
// answered No to "%s は既に開いてます。\nさらに開きますか？".
bool RefuseReopening(const LayerList& list, std::string_view path, bool ask);

// While one lives (one reading of a work file), the question of RefuseReopening is asked
// once per file: a file named again gets the answer given the first time, so that a file
// repeating one line asks once, not once per line. The one made last holds; one thread.
class ReopenAnswers {
 public:
  ReopenAnswers();
  ~ReopenAnswers();
  ReopenAnswers(const ReopenAnswers&) = delete;
  ReopenAnswers& operator=(const ReopenAnswers&) = delete;

 private:
  friend bool RefuseReopening(const LayerList& list, std::string_view path, bool ask);
  ReopenAnswers* previous_;
  std::map<std::string, bool> refused_;  // by the file's path as asked and as resolved
};

// What an opener gives back for one file: the layer it read and the data kind it read the
// file as; no layer when nothing was opened, after the opener reported why.
struct OpenedLayer {
  std::unique_ptr<KivData> layer;
  int dataKind = 0;
  // Imports that make several new user layers from one file (one per geometry kind) hand
  // them here, already in degrees and without a file of their own.
  std::vector<std::unique_ptr<KivData>> imported{};
};
// What the user chose for a file before it is read that its bytes do not tell; the
// defaults choose nothing. The answers given for one file of a batch carry on to the next.
struct OpenOptions {
  bool tokyoDatum = false;        // data that names no datum is on the Tokyo datum
  int planeZone = 0;              // plane zone 1-19 for data that names none; 0: none chosen
  bool zoneFromFileName = false;  // a file title that starts with a zone number gives it
  bool applyToFollowing = false;  // the answers hold for the rest of the batch unasked
};

// Reads the file at path as data of dataKind with options. It keeps nothing: the manager
// of the kind registers what it returns.
using KindOpener = OpenedLayer (*)(const std::string& path, int dataKind, const OpenOptions& options);
// Asks the user how to read the file at path as data of dataKind, starting from the
// answers given so far in the batch (lastFile: no file follows); false skips the file.
using OptionsAsker = bool (*)(const std::string& path, int dataKind, bool lastFile, OpenOptions& answers);

// The best snapping candidate found so far: the point, its kind (1 vertex or point,
// 2 segment; 0 while none was found) and its squared distance from the point snapped.
struct SnapCandidate {
  FPOINT point{};
  int kind = 0;
  double distanceSq = 0.0;
};

class DocLayerManager {
 public:
  // Where a kind's data stands among the document's queries of what is open.
  enum class Role { kUserLayers, kVectorBackground, kRaster };
  // The passes of one composition in drawing order: the rasters; the areas, lines, and
  // points and names of the vector backgrounds, entry by entry of the vector order; the
  // user layers over everything.
  enum class Pass { kRaster, kAreas, kLines, kPoints, kUserLayers };

  virtual ~DocLayerManager() = default;

  // The geometry kind a vector background draws in pass: polygons in the area pass, lines
  // in the line pass, points in the point pass; 0 in the others.
  static int GeometryKindOfPass(Pass pass);

  // True when the kind holds nothing.
  virtual bool IsClosed() const = 0;

  // Opens paths (in selection order) as data of dataKind through opener and keeps what it
  // returns; true when something was added. Refreshing is the manager's part.
  virtual bool OpenFiles(const std::vector<std::string>& /*paths*/, int /*dataKind*/,
                         KindOpener /*opener*/) {
    return false;
  }
  // True when path must not be opened again as data of dataKind (where the kind asks, the
  // user answered No).
  virtual bool IsOpenAlready(std::string_view /*path*/, int /*dataKind*/) { return false; }
  // The save questions before the program closes: false when the user cancels or a save
  // he asked for did not succeed.
  virtual bool QuerySave() { return true; }
  // Deletes everything the kind holds; refreshes nothing.
  virtual void CloseAll() = 0;

  // Draws the kind's part of pass; entry is the vector-order entry in the three vector
  // passes, the raster-order entry in the raster pass (nullptr there: everything the kind
  // holds, in its own order), and nullptr in the user-layer pass.
  virtual void Draw(Pass /*pass*/, const DocOrderEntry* /*entry*/,
                    const MapDrawTarget& /*target*/) {}
  // The raster pass of one composition is over (every raster-order entry was handed to its
  // manager's Draw): a kind that gathers what the pass drew acts on it here.
  virtual void EndRasterPass(const MapDrawTarget& /*target*/) {}
  // Adds the extents of what the kind shows to the full extent.
  virtual void AddExtent(ExtentUnion& /*all*/) const {}

  // Printing: false when what the kind shows in the device rectangle for transform needs
  // translucency or pattern brushes (the page is then composed in a bitmap first).
  virtual bool CanPrintOpaque(const VcTransform& /*transform*/, const RECT& /*rect*/) const {
    return true;
  }
  // Printing: places the kind's labels again for the page's transform and rectangle.
  virtual void PrepareLabelAnchors(const VcTransform& /*transform*/, const RECT& /*rect*/) {}

  // Offers the kind's candidates for snapping point to best, which a candidate replaces
  // only when it is the first or strictly nearer. entry as for Draw; skipObject and
  // skipVertex name a vertex of the edit layer that is being moved (0 and 0: none).
  virtual void Snap(const FPOINT& /*point*/, const DocOrderEntry* /*entry*/, int /*skipObject*/,
                    int /*skipVertex*/, SnapCandidate& /*best*/) {}

  // Work files: the keys the kind reads, spelt as the key table spells them. Each key has
  // one owner: the document hands the key's lines to it alone, and keeps a line its owner
  // declines so that it is written back.
  virtual std::vector<std::string> WorkFileKeys() const { return {}; }
  // The kind's lines ("key=value") in the order it reads them back, and the reading of one
  // line of its keys; false when the line is not the kind's after all.
  virtual void WriteWorkFileLines(std::vector<std::string>& /*lines*/) const {}
  virtual bool ReadWorkFileLine(std::string_view /*key*/, std::string_view /*value*/) {
    return false;
  }
  // Why the line the kind just took was refused (a value out of range, reported with its
  // line number); empty when it was not. Asking clears it.
  virtual std::string TakeWorkLineRefusal() { return {}; }
  // The same for a work file being written to workFile, against which paths are made
  // relative; kinds that write no paths keep the form above.
  virtual void WriteWorkFileLinesFor(const std::string& /*workFile*/,
                                     std::vector<std::string>& lines) const {
    WriteWorkFileLines(lines);
  }
  // A line of a path key whose file exists: the path as written and the fields after it,
  // and the path resolved against the work file's folder. Kinds that need only the written
  // path keep the form above.
  virtual bool ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written,
                                    const std::string& /*resolved*/) {
    return ReadWorkFileLine(key, written.path);
  }
};
