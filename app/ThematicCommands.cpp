/*
 * Copies the class styles shown on the edit layer into its objects. The handler gets the flags
 * from the chooser or, without one, from the dialog, remembers them, lets the layer do the
 * transfer, and then tells the document and the data windows. Cancelling leaves the remembered
 * flags as they were.
 */
#include "app/ThematicCommands.h"

#include <optional>

#include "app/CKivApp.h"
#include "app/CMainFrame.h"
#include "app/DocCommandHost.h"
#include "app/UserLayerManager.h"
#include "layers/Gen.h"
#include "thematic/ui/CRankToAtrDlg.h"

namespace {

constexpr int kRankToAttributesCommand = 32896;

// One choice for all layers, for the rest of the run.
int& Remembered() {
  static int flags = Gen::kTransferColour | Gen::kTransferStyle | Gen::kTransferBoundaryColour |
                     Gen::kTransferBoundaryStyle;
  return flags;
}

}  // namespace

ThematicCommands::ThematicCommands(DocCommandHost& doc, CKivApp* app) : doc_(doc), app_(app) {
  MapCommand(kRankToAttributesCommand, [this] { RankToAttributes(); });
}

int ThematicCommands::RememberedFlags() { return Remembered(); }

void ThematicCommands::RankToAttributes(const FlagsChooser& chooser) {
  if (!doc_.IsEditLayerRankShown()) return;
  // Null both when there is no edit layer and when it is not a Gen.
  auto* layer = dynamic_cast<Gen*>(doc_.Users().EditLayer());
  if (layer == nullptr) return;
  QWidget* owner = app_ != nullptr ? app_->Frame() : nullptr;
  std::optional<int> flags;
  if (chooser) {
    flags = chooser(layer->GeometryKind(), Remembered(), owner);
  } else {
    CRankToAtrDlg dialog(layer->GeometryKind(), Remembered(), owner);
    if (dialog.exec() == QDialog::Accepted) flags = dialog.Flags();
  }
  if (!flags) return;
  // Stored ahead of the transfer, so the choice is kept even when the transfer returns 0.
  Remembered() = *flags;
  if (layer->TransferClassStyles(*flags) == 0) return;
  // The objects now carry the styles they are shown with: the map stays as it is.
  doc_.Notify(DocCommandHost::kChangeTitle, FRECT{});
  layer->RefreshDataWindows(nullptr);
}
