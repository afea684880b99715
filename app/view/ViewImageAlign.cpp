// The map view's side of placing map images by hand: the commands that start the tools,
// undo and redo on the current image's own stacks, and the dialogs the tools hand over to.
#include "app/view/ViewImageAlign.h"

#include <QApplication>

#include "app/document/CKivDoc.h"
#include "app/CommandTarget.h"
#include "raster/ImgMap.h"
#include "raster/ui/ImageAlignDialogs.h"
#include "tools/ImageAlignTools.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

constexpr int kImageMoveCommand = 33041;
constexpr int kImageRotateCommand = 33042;
constexpr int kImageZoomCommand = 33043;
constexpr int kImageSaveCommand = 33044;
constexpr int kImageUndoCommand = 33046;
constexpr int kImageRedoCommand = 33047;

constexpr const char* kMovePrompt = "地図画像を移動・変形します。";
constexpr const char* kZoomPickPrompt = "地図画像を拡大・縮小します。左ボタンクリックで地図画像を選択";
constexpr const char* kRotatePickPrompt = "地図画像を回転します。左ボタンクリックで地図画像を選択";
constexpr const char* kRotatePrompt = "左ボタンドラッグで回転、右ボタンクリックで終了";
constexpr const char* kZoomPrompt = "左ドラッグで拡大・縮小、右クリックで終了";

// The aspect mode the scale command starts with, one for the whole program.
int& RememberedAspectMode() {
  // Set only when BeginImageZoom's dialog is accepted; a cancelled dialog leaves the earlier
  // choice.
  static int mode = CImageAspectDlg::kUniform;
  return mode;
}

}  // namespace

// Without a document the tools get an empty list rather than an error.
std::vector<ImgMap*> ViewImageAlign::AlignableImages() const {
  const CKivDoc* doc = view_.GetDocument();
  return doc != nullptr ? doc->ImageAlign().AlignableImages() : std::vector<ImgMap*>{};
}

ImgMap* ViewImageAlign::CurrentImage() const {
  const CKivDoc* doc = view_.GetDocument();
  return doc != nullptr ? doc->ImageAlign().CurrentImage() : nullptr;
}

void ViewImageAlign::SetCurrentImage(ImgMap* image) {
  if (CKivDoc* doc = view_.GetDocument()) doc->ImageAlign().SetCurrentImage(image);
}

// Second stage of rotation: OnImageRotate starts the picking tool, and this call replaces it with
// the rotating tool.
void ViewImageAlign::BeginImageRotate() {
  VcTrack* track = view_.Track();
  if (track == nullptr) return;
  track->SetTool(tool::kImageRot);
  view_.ShowPrompt(kRotatePrompt);
}

void ViewImageAlign::BeginImageZoom() {
  VcTrack* track = view_.Track();
  if (track == nullptr) return;
  // The mode is asked for before the tool changes, so a cancel never leaves the scaling tool
  // running without a chosen mode.
  CImageAspectDlg dialog(QApplication::activeWindow(), RememberedAspectMode());
  if (dialog.exec() != QDialog::Accepted) {
    // The pick starts again and the marks of the picked image go.
    OnImageZoom();
    if (ImgMap* image = CurrentImage()) view_.RedrawBackgroundInRects({image->Extent()});
    return;
  }
  RememberedAspectMode() = dialog.Mode();
  track->SetTool(tool::kImageZoom);
  // Has to follow SetTool, since the mode goes to the tool that has just become current.
  if (auto* zoom = dynamic_cast<VcToolImageZoom*>(track->CurrentTool())) zoom->SetAspectMode(dialog.Mode());
  view_.ShowPrompt(kZoomPrompt);
}

// mode is both the dialog's starting value and its result; on cancel it stays untouched and false
// is returned. The mode remembered for the scale command is not changed here.
bool ViewImageAlign::ChooseImageAspect(int& mode) {
  CImageAspectDlg dialog(QApplication::activeWindow(), mode);
  if (dialog.exec() != QDialog::Accepted) return false;
  mode = dialog.Mode();
  return true;
}

void ViewImageAlign::RunImageNumericInput() {
  ImgMap* image = CurrentImage();
  if (image == nullptr) return;
  // Corners, undo group and snapshot are all taken before the dialog opens, because its preview
  // already works on the image. The snapshot is what a cancel replays.
  image->SaveCorners();
  image->UndoStack()->BeginGroup(kImageRotZoomGroup, true);
  image->Undo().SnapshotImage();
  const ImageRedraw redraw = [this](const FRECT& r) { view_.RedrawBackgroundInRects({r}); };
  bool accepted = false;
  // The operation set by the command that started the pick chooses the dialog: scaling for
  // kImageOpZoom, rotation for anything else.
  if (view_.ViewMode() == kImageOpZoom) {
    CImageZoomDlg dialog(QApplication::activeWindow(), *image, redraw);
    accepted = dialog.exec() == QDialog::Accepted;
  } else {
    CImageRotDlg dialog(QApplication::activeWindow(), *image, redraw);
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (accepted) {
    // Acceptance marks the document's raster image stale, renews the full extent and counts one
    // edit before the whole view is repainted.
    if (CKivDoc* doc = view_.GetDocument()) doc->SetRasterImageStale();
    view_.UpdateFullExtent(false);
    image->AddEdits(1);
    view_.InvalidateAll();
    return;
  }
  // Cancelled: the position before the dialog comes back and the preview can be redone.
  std::vector<FRECT> rects;
  // Unlike OnImageUndo this leaves the edit count alone, as the one edit is added only on
  // acceptance.
  if (image->Undo().ReplayImage(rects)) view_.RedrawBackgroundInRects(rects);
}

// The command works as a switch: run again while its tool is active, it returns to the default
// tool. Moving has no separate picking stage, so its tool starts at once with mode 0.
void ViewImageAlign::OnImageMove() {
  if (view_.Track() != nullptr && view_.Track()->ToolIndex() == tool::kImageMove) {
    view_.SetDefaultTool();
    return;
  }
  view_.StartTool(0, tool::kImageMove, kMovePrompt);
}

void ViewImageAlign::OnImageZoom() {
  // Only the scaling tool itself is switched off. During the pick the tool is still kImageSel, so
  // running the command again starts the pick anew.
  if (view_.Track() != nullptr && view_.Track()->ToolIndex() == tool::kImageZoom) {
    view_.SetDefaultTool();
    return;
  }
  view_.StartTool(kImageOpZoom, tool::kImageSel, kZoomPickPrompt);
}

void ViewImageAlign::OnImageRotate() {
  // Switches off as in OnImageZoom: only once the rotating tool has replaced the pick.
  if (view_.Track() != nullptr && view_.Track()->ToolIndex() == tool::kImageRot) {
    view_.SetDefaultTool();
    return;
  }
  view_.StartTool(kImageOpRotate, tool::kImageSel, kRotatePickPrompt);
}

void ViewImageAlign::OnImageUndo() {
  ImgMap* image = CurrentImage();
  if (image == nullptr) return;
  std::vector<FRECT> rects;
  // With nothing to replay the method leaves before the count changes, so the count stays in step
  // with the stack. After two edits one undo gives 1, and a redo gives 2 again.
  if (!image->Undo().ReplayImage(rects)) return;
  image->AddEdits(-1);
  view_.RedrawBackgroundInRects(rects);
}

void ViewImageAlign::OnImageRedo() {
  ImgMap* image = CurrentImage();
  if (image == nullptr) return;
  std::vector<FRECT> rects;
  // Mirror of OnImageUndo: the count rises only if a step was really replayed.
  if (!image->Redo().ReplayImage(rects)) return;
  image->AddEdits(1);
  view_.RedrawBackgroundInRects(rects);
}

ViewCommands ViewImageAlign::Commands() {
  // Both helpers are copied into the command entries, which outlive this call. They also hold this
  // object's pointer, so it must live as long as the commands are used.
  auto canAlign = [this] {
    const CKivDoc* doc = view_.GetDocument();
    return doc != nullptr && doc->ImageAlign().HasImageToAlign();
  };
  auto tool = [this] { return view_.Track() != nullptr ? view_.Track()->ToolIndex() : -1; };
  return {
      {kImageMoveCommand, [this] { OnImageMove(); },
       [canAlign, tool](CommandUI& ui) {
         ui.Enable(canAlign());
         ui.SetCheck(tool() == tool::kImageMove);
       }},
      {kImageZoomCommand, [this] { OnImageZoom(); },
       [this, canAlign, tool](CommandUI& ui) {
         ui.Enable(canAlign());
         // Scaling and rotation share the picking tool, so the tool alone cannot tell which button
         // to check; the view mode decides. The button stays checked through both the pick and the
         // operation.
         ui.SetCheck(view_.ViewMode() == kImageOpZoom &&
                     (tool() == tool::kImageSel || tool() == tool::kImageZoom));
       }},
      {kImageRotateCommand, [this] { OnImageRotate(); },
       [this, canAlign, tool](CommandUI& ui) {
         ui.Enable(canAlign());
         ui.SetCheck(view_.ViewMode() == kImageOpRotate &&
                     (tool() == tool::kImageSel || tool() == tool::kImageRot));
       }},
      {kImageUndoCommand, [this] { OnImageUndo(); },
       [this](CommandUI& ui) {
         const ImgMap* image = CurrentImage();
         // Depends on the current image's own stack, so picking another image can change what is
         // enabled.
         ui.Enable(image != nullptr && image->GetUndoCount() > 0);
       }},
      {kImageRedoCommand, [this] { OnImageRedo(); },
       [this](CommandUI& ui) {
         const ImgMap* image = CurrentImage();
         ui.Enable(image != nullptr && image->GetRedoCount() > 0);
       }},
      // The document's save of moved positions, run from here on its behalf.
      {kImageSaveCommand,
       [this] {
         if (CKivDoc* doc = view_.GetDocument()) doc->ImageAlign().SaveImagePositions();
       },
       [this](CommandUI& ui) {
         const CKivDoc* doc = view_.GetDocument();
         // Enabled by the number of moved images in the whole document, not by the current image.
         ui.Enable(doc != nullptr && doc->ImageAlign().CountMovedImages() > 0);
       }},
  };
}
