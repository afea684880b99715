// ManagerHost: what a manager of the document's data (DocLayerManager.h) asks of the
// document that holds it. The document implements it; a test of a manager implements it
// with a few fields, so that a manager runs without the application.
//
// Managers never paint or talk to the view themselves: they say what changed, and the host
// marks its map images stale and sends its change notification.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/FPoint.h"

class DocLayerManager;
class KivData;
struct DocOrderEntry;
struct SysEnvSettings;

class ManagerHost {
 public:
  // What changed, for LayersChanged and BackgroundChanged.
  enum Change : unsigned {
    kChangeLayers = 1u << 0,       // what is drawn changed
    kChangeExtent = 1u << 1,       // the full extent changed
    kChangeZoomToExtent = 1u << 2, // ... and the map is to show all of it
  };

  virtual ~ManagerHost() = default;

  // True when the document holds no data of any kind.
  virtual bool IsEmpty() const = 0;
  // True while a work file is read: opening then skips every refresh, the reader does one.
  virtual bool IsWorkFileLoading() const = 0;
  // The document's work file (empty when it has none); paths read from it are relative to
  // its folder.
  virtual const std::string& WorkFilePath() const = 0;
  // The drawing order of the vector backgrounds, which managers join and leave.
  virtual std::vector<DocOrderEntry>& VectorOrder() = 0;
  // The drawing order of the rasters, which openers join: a kind standing for a whole
  // background once, on top (AddRasterBackgroundKind); an image of kind 50 or 51, or a group
  // of them, with an entry of its own, on top (AddRasterBackgroundLayer). A background that
  // closes leaves it (RemoveRasterBackground; an absent entry changes nothing). A host
  // without rasters keeps no order.
  virtual void AddRasterBackgroundKind(int /*dataKind*/) {}
  virtual void AddRasterBackgroundLayer(KivData* /*layer*/) {}
  virtual void RemoveRasterBackground(const DocOrderEntry& /*entry*/) {}
  // The manager that answers for dataKind; nullptr for kinds without one.
  virtual DocLayerManager* ManagerOfKind(int dataKind) const = 0;
  // The application's environment options, which layers take when they are opened.
  virtual const SysEnvSettings& Environment() const = 0;
  // The folder of the file dialog of dataKind starts in folder the next time.
  virtual void SetLastFolderOfKind(int dataKind, const std::string& folder) = 0;
  // Ends the current mouse tool for the default one.
  virtual void SetDefaultTool() = 0;
  // The display switch of a background kind in the display items.
  virtual bool IsBackgroundShown(int dataKind) const = 0;
  // The snap mode of a family of backgrounds that snaps as a whole (Digital Map 2500 and
  // 25000): bit 1 vertices, bit 2 segments; 0 for every other kind.
  virtual int FamilySnapMode(int /*dataKind*/) const { return 0; }
  virtual void SetBackgroundShown(int dataKind, bool shown) = 0;
  // changes (Change bits) in the layers and vector backgrounds, or in the rasters under
  // them; area: where, in map coordinates (empty: everywhere).
  virtual void LayersChanged(unsigned changes, const FRECT& area) = 0;
  virtual void BackgroundChanged(unsigned changes, const FRECT& area) = 0;
  // Runs task once the event being handled is over (a paint must not wait for downloads).
  virtual void Defer(std::function<void()> task) = 0;
  // Makes layers (listed first to last) a new group of kind named name, as the group
  // dialog does; the group, or nullptr when none was made (a host without groups).
  virtual KivData* MakeGroup(const std::string& /*name*/, const std::vector<KivData*>& /*layers*/, int /*kind*/) {
    return nullptr;
  }
};
