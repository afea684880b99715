// CRankNameDlg: the floating colour-class legend of a user layer (template 471), the twin of
// the graph legend in all window behaviour. It reads the layer's live classification when it
// lays out and draws, so a changed classification reaches it through a new window. Its menu
// ("凡例（色分け）") reopens the classification dialog of its method, hides, restores the
// natural size and closes; it can save its picture as an image file (the KML and KMZ
// export's legend image).
#pragma once

#include <functional>
#include <string>

#include "common/Messages.h"
#include "furniture/RankLegend.h"
#include "furniture/ui/CScaledLegendWnd.h"

class CRankNameDlg : public CScaledLegendWnd {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 471;
  static constexpr int kClassCommand = 32966;
  static constexpr int kUniqueCommand = 32967;
  static constexpr int kHideCommand = 32968;
  static constexpr int kNaturalSizeCommand = 32969;
  static constexpr int kCloseCommand = 32970;
  static constexpr int kFirstOffset = 50;
  static constexpr int kEnlargedDpi = 109;

  // content.rank must outlive the window (the layer owns it, the layer's drawer the window).
  // openDialog runs the menu's first two commands with the command number.
  CRankNameDlg(RankLegendContent content, std::string caption, std::function<void(int command)> openDialog);

  const RankLegendContent& Contents() const { return content_; }
  const RankLegendLayout& RankLayout() const { return layout_; }

  // Measures, moves 50 pixels down on the first layout and renders the natural picture.
  void Layout() override;
  void DrawScaled(platform::Dc& dc, const RECT& rect, int dpi, bool frame) const;
  // The natural picture at the present client size as an image file, its format by the
  // path's extension; kResultSuccess when written.
  ResultCode SaveImage(const std::string& path) const;
  void RunCommand(int command);

 protected:
  QImage RenderEnlargedClient(const QSize& client) const override;
  void FillWindowMenu(QMenu& menu) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  RankLegendContent content_;
  RankLegendLayout layout_;
  std::string caption_;
  bool placed_ = false;
  std::function<void(int)> openDialog_;
};
