// The map view's side of placing map images by hand: the commands that start the tools,
// undo and redo on the current image's own stacks, and the dialogs the tools hand over to.
#include <QApplication>

#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "app/CommandTarget.h"
#include "app/ViewImageAlignCommands.h"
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
  // A function-local static, so the choice outlives the dialog. It changes only when
  // BeginImageZoom's dialog is accepted; a cancelled one leaves it as it was.
  static int mode = CImageAspectDlg::kUniform;
  return mode;
}

}  // namespace

// Without a document the list is empty and CurrentImage gives null, so callers need no check of
// their own for a missing document.
std::vector<ImgMap*> CKivView::AlignableImages() const {
  return doc_ != nullptr ? doc_->ImageAlign().AlignableImages() : std::vector<ImgMap*>{};
}

ImgMap* CKivView::CurrentImage() const { return doc_ != nullptr ? doc_->ImageAlign().CurrentImage() : nullptr; }

void CKivView::SetCurrentImage(ImgMap* image) {
  if (doc_ != nullptr) doc_->ImageAlign().SetCurrentImage(image);
}

// The second step of a rotation, after the pick that OnImageRotate starts. Only the tool is
// exchanged here, not the mode given to StartTool, so the pending operation still says rotation.
void CKivView::BeginImageRotate() {
  if (!track_) return;
  track_->SetTool(tool::kImageRot);
  ShowPrompt(kRotatePrompt);
}

// The second step of scaling. The aspect mode is asked before the tool changes, so a cancelled
// dialog never leaves the scale tool without a mode.
void CKivView::BeginImageZoom() {
  if (!track_) return;
  CImageAspectDlg dialog(QApplication::activeWindow(), RememberedAspectMode());
  if (dialog.exec() != QDialog::Accepted) {
    // The pick starts again and the marks of the picked image go.
    OnImageZoom();
    if (ImgMap* image = CurrentImage()) RedrawBackgroundInRect(image->Extent());
    return;
  }
  RememberedAspectMode() = dialog.Mode();
  track_->SetTool(tool::kImageZoom);
  // The mode can be handed over only after SetTool, because CurrentTool then returns the tool that
  // was just made current. The cast skips the step if that tool is of another type.
  if (auto* zoom = dynamic_cast<VcToolImageZoom*>(track_->CurrentTool())) zoom->SetAspectMode(dialog.Mode());
  ShowPrompt(kZoomPrompt);
}

// mode preselects the dialog's choice and is written only on acceptance, so after a false return
// the caller's value is unchanged. The remembered mode of BeginImageZoom is not touched.
bool CKivView::ChooseImageAspect(int& mode) {
  CImageAspectDlg dialog(QApplication::activeWindow(), mode);
  if (dialog.exec() != QDialog::Accepted) return false;
  mode = dialog.Mode();
  return true;
}

void CKivView::RunImageNumericInput() {
  ImgMap* image = CurrentImage();
  if (image == nullptr) return;
  // The state before the dialog has to be recorded before it opens, since the dialogs get the
  // image itself and preview on it. The snapshot belongs to the group just begun, which the cancel
  // path replays.
  image->SaveCorners();
  image->UndoStack()->BeginGroup(kImageRotZoomGroup, true);
  image->Undo().SnapshotImage();
  const ImageRedraw redraw = [this](const FRECT& r) { RedrawBackgroundInRect(r); };
  bool accepted = false;
  // The mode set by OnImageZoom or OnImageRotate decides the dialog. Any mode other than scaling
  // opens the rotation dialog.
  if (viewMode_ == kImageOpZoom) {
    CImageZoomDlg dialog(QApplication::activeWindow(), *image, redraw);
    accepted = dialog.exec() == QDialog::Accepted;
  } else {
    CImageRotDlg dialog(QApplication::activeWindow(), *image, redraw);
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (accepted) {
    if (doc_ != nullptr) doc_->SetRasterImageStale();
    UpdateFullExtent(false);
    // Keeps the edit count in step with the stacks: accepting adds 1, OnImageUndo takes it off and
    // OnImageRedo adds it again. A cancelled dialog adds nothing, as the image returns to where it
    // began.
    image->AddEdits(1);
    InvalidateAll();
    return;
  }
  // Cancelled: the position before the dialog comes back and the preview can be redone.
  std::vector<FRECT> rects;
  if (image->Undo().ReplayImage(rects)) RedrawBackgroundInRects(rects);
}

// Choosing the command again while its tool is current switches the tool off. Moving needs no pick
// step, so the tool starts at once with mode 0.
void CKivView::OnImageMove() {
  if (track_ && track_->ToolIndex() == tool::kImageMove) {
    SetDefaultTool();
    return;
  }
  StartTool(0, tool::kImageMove, kMovePrompt);
}

// Only the scale tool itself switches the command off. While an image is still being picked, the
// command starts the pick afresh, which BeginImageZoom uses after a cancel.
void CKivView::OnImageZoom() {
  if (track_ && track_->ToolIndex() == tool::kImageZoom) {
    SetDefaultTool();
    return;
  }
  // Scaling and rotation share the selection tool, so the mode passed here is what tells them
  // apart later.
  StartTool(kImageOpZoom, tool::kImageSel, kZoomPickPrompt);
}

void CKivView::OnImageRotate() {
  if (track_ && track_->ToolIndex() == tool::kImageRot) {
    SetDefaultTool();
    return;
  }
  StartTool(kImageOpRotate, tool::kImageSel, kRotatePickPrompt);
}

void CKivView::OnImageUndo() {
  ImgMap* image = CurrentImage();
  if (image == nullptr) return;
  std::vector<FRECT> rects;
  // When the replay reports false, neither the edit count nor the screen is touched. Otherwise
  // rects holds the areas to repaint.
  if (!image->Undo().ReplayImage(rects)) return;
  image->AddEdits(-1);
  RedrawBackgroundInRects(rects);
}

void CKivView::OnImageRedo() {
  ImgMap* image = CurrentImage();
  if (image == nullptr) return;
  std::vector<FRECT> rects;
  if (!image->Redo().ReplayImage(rects)) return;
  image->AddEdits(1);
  RedrawBackgroundInRects(rects);
}

// The handlers hold the view by reference, so the table must not outlive it. The document and
// current image are looked up at each call, so a change of either is noticed.
ViewCommands ViewImageAlignCommands(CKivView& view) {
  auto canAlign = [&view] {
    const CKivDoc* doc = view.GetDocument();
    return doc != nullptr && doc->ImageAlign().HasImageToAlign();
  };
  auto tool = [&view] { return view.Track() != nullptr ? view.Track()->ToolIndex() : -1; };
  return {
      {kImageMoveCommand, [&view] { view.OnImageMove(); },
       [canAlign, tool](CommandUI& ui) {
         ui.Enable(canAlign());
         ui.SetCheck(tool() == tool::kImageMove);
       }},
      {kImageZoomCommand, [&view] { view.OnImageZoom(); },
       [&view, canAlign, tool](CommandUI& ui) {
         ui.Enable(canAlign());
         // The tool alone is not enough: during a pick for rotation it is also kImageSel, and
         // without the test of the pending operation both commands would show a check mark.
         ui.SetCheck(view.PendingOperation() == kImageOpZoom &&
                     (tool() == tool::kImageSel || tool() == tool::kImageZoom));
       }},
      {kImageRotateCommand, [&view] { view.OnImageRotate(); },
       [&view, canAlign, tool](CommandUI& ui) {
         ui.Enable(canAlign());
         ui.SetCheck(view.PendingOperation() == kImageOpRotate &&
                     (tool() == tool::kImageSel || tool() == tool::kImageRot));
       }},
      {kImageUndoCommand, [&view] { view.OnImageUndo(); },
       [&view](CommandUI& ui) {
         const ImgMap* image = view.CurrentImage();
         ui.Enable(image != nullptr && image->GetUndoCount() > 0);
       }},
      {kImageRedoCommand, [&view] { view.OnImageRedo(); },
       [&view](CommandUI& ui) {
         const ImgMap* image = view.CurrentImage();
         ui.Enable(image != nullptr && image->GetRedoCount() > 0);
       }},
      // The document's save of moved positions, run from here on its behalf.
      {kImageSaveCommand,
       [&view] {
         if (CKivDoc* doc = view.GetDocument()) doc->ImageAlign().SaveImagePositions();
       },
       [&view](CommandUI& ui) {
         const CKivDoc* doc = view.GetDocument();
         ui.Enable(doc != nullptr && doc->ImageAlign().CountMovedImages() > 0);
       }},
  };
}
