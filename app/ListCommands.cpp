/*
 * Wires two commands, the attribute list and the find list, to the data windows of the edit
 * layer's drawer. Each command has an action and an update handler, and both look the windows up
 * anew on every call, so they follow a change of edit layer.
 */
#include "app/ListCommands.h"

#include "app/DocCommandHost.h"
#include "app/UserLayerManager.h"
#include "draw/GenDraw.h"
#include "draw/LayerDataWindows.h"
#include "layers/KivData.h"

namespace {

constexpr int kAttrListCommand = 32821;
constexpr int kFindListCommand = 32947;

// Null for no layer, for a drawer that is not a GenDraw, or when that drawer has no windows.
LayerDataWindows* WindowsOf(const KivData* layer) {
  if (layer == nullptr) return nullptr;
  auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
  return drawer != nullptr ? drawer->DataWindows() : nullptr;
}

}  // namespace

ListCommands::ListCommands(DocCommandHost& doc) : doc_(doc) {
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
  MapCommand(kFindListCommand, [=, this] {
    // Repeats the update handler's condition, so the command does nothing without a selection
    // however it is started.
    if (!doc_.Users().EditLayerHasSelection()) return;
    if (LayerDataWindows* windows = editWindows()) windows->ShowFindList();
  });
  MapUpdate(kFindListCommand, [=, this](CommandUI& ui) {
    ui.Enable(doc_.Users().EditLayerHasSelection());
    const LayerDataWindows* windows = editWindows();
    ui.SetCheck(windows != nullptr && windows->IsFindListVisible() ? 1 : 0);
  });
}
