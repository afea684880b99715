/*
 * Runs the graph and colour classification dialogs on the edit layer, hides either display again,
 * and copies class styles into the objects. Each command stops quietly when there is no suitable
 * edit layer. While a dialog is open it repaints through RepaintLayer, which it receives as a
 * callback; after OK its legend fonts go to the document, a visible legend is refreshed and the
 * view gets its default tool back. The host may be something other than a CKivDoc, and
 * application, view and frame may be null; the steps that need them are then skipped.
 */
#include "app/commands/ThematicCommands.h"

#include <optional>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/document/DocCommandHost.h"
#include "app/document/UserLayerManager.h"
#include "layers/Gen.h"
#include "layers/DrawSetting.h"
#include "draw/GenDraw.h"
#include "thematic/ui/CGraphDlg.h"
#include "thematic/ui/CRankClassDlg.h"
#include "thematic/ui/CRankToAtrDlg.h"
#include "thematic/ui/CRankUniqueDlg.h"

namespace {

constexpr int kGraphShowCommand = 32891;
constexpr int kGraphHideCommand = 32892;
constexpr int kRankClassCommand = 32893;
constexpr int kRankUniqueCommand = 32894;
constexpr int kRankOffCommand = 32895;
constexpr int kRankToAttributesCommand = 32896;

// One choice for all layers, for the rest of the run.
int& Remembered() {
  // All four parts are on at first. Callers get a reference, so RankToAttributes stores a new
  // choice by assigning to the call.
  static int flags = Gen::kTransferColour | Gen::kTransferStyle | Gen::kTransferBoundaryColour |
                     Gen::kTransferBoundaryStyle;
  return flags;
}

}  // namespace

ThematicCommands::ThematicCommands(DocCommandHost& doc, CKivApp* app) : doc_(doc), app_(app) {
  MapCommand(kGraphShowCommand, [this] { GraphShow(); });
  MapCommand(kGraphHideCommand, [this] { GraphHide(); });
  MapCommand(kRankClassCommand, [this] { RankClass(); });
  MapCommand(kRankUniqueCommand, [this] { RankUnique(); });
  MapCommand(kRankOffCommand, [this] { RankOff(); });
  MapCommand(kRankToAttributesCommand, [this] { RankToAttributes(); });
}

// Makes the classification record before handing the layer out, because the rank dialogs need one.
// An edit layer that is not a Gen gives nullptr, just like an empty layer list.
Gen* ThematicCommands::PrepareEditLayer() {
  if (doc_.Users().Layers().empty()) return nullptr;
  auto* layer = dynamic_cast<Gen*>(doc_.Users().EditLayer());
  if (layer != nullptr) layer->EnsureRankSetting();
  return layer;
}

// Goes on only when the layer's drawer is a GenDraw; no classification record is made here, as
// graphs do not use PrepareEditLayer.
void ThematicCommands::GraphShow() {
  if (doc_.Users().Layers().empty()) return;
  auto* layer = dynamic_cast<Gen*>(doc_.Users().EditLayer());
  if (layer == nullptr || dynamic_cast<GenDraw*>(layer->Drawer()) == nullptr) return;
  ShowGraphDialog(*layer);
}

void ThematicCommands::GraphHide() {
  KivData* layer = doc_.Users().Layers().empty() ? nullptr : doc_.Users().EditLayer();
  if (layer == nullptr) return;
  auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
  // The settings and the data stay with the drawer for the next dialog.
  if (drawer == nullptr || !drawer->HideGraphDisplay()) return;
  // Reached only when HideGraphDisplay returned true. The image is marked stale before the
  // notification, so that a repaint it causes does not reuse the old picture.
  doc_.SetLayerImageStale();
  doc_.Notify(DocCommandHost::kChangeLayers, FRECT{});
}

void ThematicCommands::ShowGraphDialog(Gen& layer) {
  // With another kind of host the dialog starts from default fonts, and its font choice is not
  // stored.
  auto* document = dynamic_cast<CKivDoc*>(&doc_);
  FontInfo title;
  FontInfo items;
  if (document != nullptr) document->GetGraphLegendFonts(&title, &items);
  QWidget* owner = app_ != nullptr ? app_->Frame() : nullptr;
  // The callback holds layer by reference, so the layer must stay alive until the modal dialog has
  // closed.
  CGraphDlg dialog(layer, title, items, [this, &layer] { RepaintLayer(layer); }, owner);
  if (dialog.exec() != QDialog::Accepted) return;
  if (document != nullptr) document->SetGraphLegendFonts(dialog.TitleStyle(), dialog.ItemStyle());
  // The legend follows the new settings, where the user left the old one.
  if (auto* drawer = dynamic_cast<GenDraw*>(layer.Drawer()); drawer != nullptr && drawer->GraphsShown()) {
    drawer->ShowGraphLegend();
  }
  if (app_ == nullptr) return;
  if (CKivView* view = app_->View()) view->SetDefaultTool();
  if (CMainFrame* frame = app_->Frame()) frame->activateWindow();
}

void ThematicCommands::RankClass() {
  if (Gen* layer = PrepareEditLayer()) ShowRankClassDialog(*layer);
}

void ThematicCommands::RankUnique() {
  if (Gen* layer = PrepareEditLayer()) ShowRankUniqueDialog(*layer);
}

// Works on the drawer directly instead of through PrepareEditLayer, so hiding never creates a
// record.
void ThematicCommands::RankOff() {
  KivData* layer = doc_.Users().Layers().empty() ? nullptr : doc_.Users().EditLayer();
  if (layer == nullptr) return;
  auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
  // The record stays with the layer for the next dialog.
  if (drawer == nullptr || !drawer->HideRankDisplay()) return;
  doc_.SetLayerImageStale();
  doc_.Notify(DocCommandHost::kChangeLayers, FRECT{});
}

// With a view only the given layer is invalidated; without one the whole layer image is marked
// stale and the change is announced.
void ThematicCommands::RepaintLayer(KivData& layer) {
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  if (view != nullptr) {
    view->InvalidateLayer(layer);
  } else {
    doc_.SetLayerImageStale();
    doc_.Notify(DocCommandHost::kChangeLayers, FRECT{});
  }
}

// Shared run of the four rank dialogs. A class used as Dialog must take these constructor
// arguments and offer TitleStyle and ItemStyle.
template <typename Dialog>
void ThematicCommands::RunDialog(Gen& layer) {
  auto* document = dynamic_cast<CKivDoc*>(&doc_);
  FontInfo title;
  FontInfo items;
  if (document != nullptr) document->GetRankLegendFonts(&title, &items);
  RankDialogHooks hooks;
  hooks.repaint = [this](KivData& l) { RepaintLayer(l); };
  QWidget* owner = app_ != nullptr ? app_->Frame() : nullptr;
  Dialog dialog(layer, title, items, hooks, owner);
  if (dialog.exec() != QDialog::Accepted) return;
  if (document != nullptr) document->SetRankLegendFonts(dialog.TitleStyle(), dialog.ItemStyle());
  // Asked after the dialog has closed, so the legend is refreshed only if the classes are shown at
  // that point.
  if (auto* drawer = dynamic_cast<GenDraw*>(layer.Drawer()); drawer != nullptr && layer.AreClassesShown()) {
    drawer->ShowRankLegend();
  }
  if (app_ == nullptr) return;
  if (CKivView* view = app_->View()) view->SetDefaultTool();
  if (CMainFrame* frame = app_->Frame()) frame->activateWindow();
}

void ThematicCommands::ShowRankClassDialog(Gen& layer) {
  if (layer.GeometryKind() == kKindPolygon) {
    RunDialog<CRankClassPolDlg>(layer);
  } else {
    RunDialog<CRankClassDlg>(layer);
  }
}

void ThematicCommands::ShowRankUniqueDialog(Gen& layer) {
  if (layer.GeometryKind() == kKindPolygon) {
    RunDialog<CRankUniquePolDlg>(layer);
  } else {
    RunDialog<CRankUniqueDlg>(layer);
  }
}

int ThematicCommands::RememberedFlags() { return Remembered(); }

void ThematicCommands::RankToAttributes(const FlagsChooser& chooser) {
  if (!doc_.IsEditLayerRankShown()) return;
  auto* layer = dynamic_cast<Gen*>(doc_.Users().EditLayer());
  if (layer == nullptr) return;
  QWidget* owner = app_ != nullptr ? app_->Frame() : nullptr;
  // Stays empty on cancel, which keeps a cancel apart from a choice of 0 flags: 0 is remembered
  // and passed on, a cancel changes nothing.
  std::optional<int> flags;
  if (chooser) {
    flags = chooser(layer->GeometryKind(), Remembered(), owner);
  } else {
    CRankToAtrDlg dialog(layer->GeometryKind(), Remembered(), owner);
    if (dialog.exec() == QDialog::Accepted) flags = dialog.Flags();
  }
  if (!flags) return;
  // Stored before the transfer, so the choice is kept even when TransferClassStyles returns 0 and
  // the command ends without a notification.
  Remembered() = *flags;
  if (layer->TransferClassStyles(*flags) == 0) return;
  // The objects now carry the styles they are shown with: the map stays as it is.
  doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
  layer->RefreshDataWindows(nullptr);
}
