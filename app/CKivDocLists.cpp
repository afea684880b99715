// The document's commands of the list windows: 32821 shows the edit layer's attribute list,
// 32947 the list of its selected objects. Each menu item is checked while its window of the
// edit layer is visible.
#include "app/CKivDoc.h"
#include "app/UserLayerManager.h"
#include "draw/GenDraw.h"
#include "draw/LayerDataWindows.h"
#include "layers/KivData.h"

namespace {

constexpr int kAttrListCommand = 32821;
constexpr int kFindListCommand = 32947;

LayerDataWindows* WindowsOf(const KivData* layer) {
  if (layer == nullptr) return nullptr;
  auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
  return drawer != nullptr ? drawer->DataWindows() : nullptr;
}

}  // namespace

void CKivDoc::MapListCommands() {
  const auto editWindows = [this]() -> LayerDataWindows* {
    return users_->GetLayerCount() > 0 ? WindowsOf(users_->EditLayer()) : nullptr;
  };
  MapCommand(kAttrListCommand, [=] {
    if (LayerDataWindows* windows = editWindows()) windows->ShowAttrList(true);
  });
  MapUpdate(kAttrListCommand, [=, this](CommandUI& ui) {
    ui.Enable(users_->GetLayerCount() > 0);
    const LayerDataWindows* windows = editWindows();
    ui.SetCheck(windows != nullptr && windows->IsAttrListVisible() ? 1 : 0);
  });
  MapCommand(kFindListCommand, [=, this] {
    if (!users_->EditLayerHasSelection()) return;
    if (LayerDataWindows* windows = editWindows()) windows->ShowFindList();
  });
  MapUpdate(kFindListCommand, [=, this](CommandUI& ui) {
    ui.Enable(users_->EditLayerHasSelection());
    const LayerDataWindows* windows = editWindows();
    ui.SetCheck(windows != nullptr && windows->IsFindListVisible() ? 1 : 0);
  });
}
