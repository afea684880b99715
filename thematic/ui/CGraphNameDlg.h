// CGraphNameDlg: the floating graph legend of a user layer (template 471): its title, a
// colour box per item with the field name, and the size key. It reads the drawer's live
// graph settings when it lays out and draws; the ratio of the key's two sizes is fixed when
// it is made. Its menu ("凡例（グラフ）") reopens the graph dialog, hides, restores the
// natural size and closes.
#pragma once

#include <functional>
#include <string>

#include "furniture/GraphLegend.h"
#include "furniture/ui/CScaledLegendWnd.h"

class CGraphNameDlg : public CScaledLegendWnd {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 471;
  static constexpr int kGraphCommand = 32971;
  static constexpr int kHideCommand = 32972;
  static constexpr int kNaturalSizeCommand = 32973;
  static constexpr int kCloseCommand = 32974;
  static constexpr int kFirstOffset = 50;
  static constexpr int kEnlargedDpi = 109;

  // content.graph must outlive the window (the drawer owns both). openDialog runs the
  // menu's first command.
  CGraphNameDlg(GraphLegendContent content, std::string caption, std::function<void()> openDialog);

  const GraphLegendContent& Contents() const { return content_; }
  const GraphLegendLayout& GraphLayout() const { return layout_; }

  void Layout() override;
  void DrawScaled(platform::Dc& dc, const RECT& rect, int dpi, bool frame) const;
  void RunCommand(int command);

 protected:
  QImage RenderEnlargedClient(const QSize& client) const override;
  void FillWindowMenu(QMenu& menu) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  GraphLegendContent content_;
  GraphLegendLayout layout_;
  std::string caption_;
  bool placed_ = false;
  std::function<void()> openDialog_;
};
