// ViewImageAlign: the view's side of placing map images by hand. It starts the move, scale
// and rotate tools from their commands, runs undo and redo on the current image's own
// stacks, and serves the tools' hand-overs: the images they may take, the current image and
// the dialogs of typed rotation, scaling and the aspect mode. It keeps the aspect mode the
// scale command starts with for the run; the images and the current one are the document's.
#pragma once

#include <vector>

#include "app/view/ViewCommandHost.h"
#include "tools/VcToolHosts.h"

class ViewImageAlign : public VcImageAlignHost {
 public:
  explicit ViewImageAlign(ViewCommandHost& view) : view_(view) {}

  // The commands of the menu and tool bar "画像位置合せ": undo and redo of the current map
  // image's position (33046, 33047), the move, scale and rotate tools (33041, 33043, 33042)
  // and saving the moved positions (33044).
  ViewCommands Commands();

  std::vector<ImgMap*> AlignableImages() const override;
  ImgMap* CurrentImage() const override;
  void SetCurrentImage(ImgMap* image) override;
  void BeginImageRotate() override;
  void BeginImageZoom() override;
  void RunImageNumericInput() override;
  bool ChooseImageAspect(int& mode) override;
  void OnImageMove();
  void OnImageZoom();
  void OnImageRotate();
  void OnImageUndo();
  void OnImageRedo();

 private:
  ViewCommandHost& view_;
};
