/*
 * Binds each menu command to a pair of lambdas, one that opens a data window of the edit layer and
 * one that sets the enabled and checked state of its menu item. Both find the windows afresh at
 * every call by going from the edit layer to its drawer and from there to the drawer's windows.
 * Nothing is cached, so a change of edit layer needs no notice here.
 */
#include "app/commands/ListCommands.h"

#include "app/document/DocCommandHost.h"
#include "app/document/UserLayerManager.h"
#include "draw/GenDraw.h"
#include "draw/LayerDataWindows.h"
#include "layers/KivData.h"

namespace {

constexpr int kAttrListCommand = 32821;
constexpr int kFindListCommand = 32947;
constexpr int kAttrCardCommand = 32822;
constexpr int kCsvCardCommand = 32864;
constexpr int kDbfCardCommand = 32872;

// Null when there is no layer, when its drawer is not a GenDraw, or when the drawer has no data
// windows; callers test only the final pointer.
LayerDataWindows* WindowsOf(const KivData* layer) {
  if (layer == nullptr) return nullptr;
  auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
  return drawer != nullptr ? drawer->DataWindows() : nullptr;
}

}  // namespace

ListCommands::ListCommands(DocCommandHost& doc) : doc_(doc) {
  // This lambda is local to the constructor but used by handlers that run later, so they must
  // capture it by value; a reference would dangle.
  const auto editWindows = [this]() -> LayerDataWindows* {
    return doc_.Users().GetLayerCount() > 0 ? WindowsOf(doc_.Users().EditLayer()) : nullptr;
  };
  MapCommand(kAttrListCommand, [=] {
    if (LayerDataWindows* windows = editWindows()) windows->ShowAttrList(true);
  });
  MapUpdate(kAttrListCommand, [=, this](CommandUI& ui) {
    ui.Enable(doc_.Users().GetLayerCount() > 0);
    const LayerDataWindows* windows = editWindows();
    ui.SetCheck(windows != nullptr && windows->IsAttrListVisible() ? 1 : 0);
  });
  MapCommand(kAttrCardCommand, [=] {
    if (LayerDataWindows* windows = editWindows()) windows->ShowAttrCard(true);
  });
  MapUpdate(kAttrCardCommand, [=, this](CommandUI& ui) {
    ui.Enable(doc_.Users().GetLayerCount() > 0 && !doc_.Users().IsEditLayerSpecialLayout());
    const LayerDataWindows* windows = editWindows();
    ui.SetCheck(windows != nullptr && windows->IsAttrCardVisible() ? 1 : 0);
  });
  // The same card shows the joined CSV or the dBase table of a shapefile-backed layer.
  for (const int id : {kCsvCardCommand, kDbfCardCommand}) {
    MapCommand(id, [=, this] {
      // The handler tests the table itself and does not rely on the menu item being disabled.
      if (doc_.Users().IsEditLayerCsvEmpty()) return;
      if (LayerDataWindows* windows = editWindows()) windows->ShowCsvCard(true);
    });
    MapUpdate(id, [=, this](CommandUI& ui) {
      // The layer count comes first, so the joined table is asked about only when a layer exists.
      // The result also gates the check mark below.
      const bool joined = doc_.Users().GetLayerCount() > 0 && !doc_.Users().IsEditLayerCsvEmpty();
      ui.Enable(joined);
      const LayerDataWindows* windows = editWindows();
      ui.SetCheck(joined && windows != nullptr && windows->IsCsvCardVisible() ? 1 : 0);
    });
  }
  MapCommand(kFindListCommand, [=, this] {
    // Without a selection there is nothing to list, so the command ends before looking for a
    // window.
    if (!doc_.Users().EditLayerHasSelection()) return;
    if (LayerDataWindows* windows = editWindows()) windows->ShowFindList();
  });
  MapUpdate(kFindListCommand, [=, this](CommandUI& ui) {
    ui.Enable(doc_.Users().EditLayerHasSelection());
    const LayerDataWindows* windows = editWindows();
    ui.SetCheck(windows != nullptr && windows->IsFindListVisible() ? 1 : 0);
  });
}
