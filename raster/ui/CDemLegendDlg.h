// CDemLegendDlg: the floating legend of one elevation background (template 471): the class
// colours of its relief with the boundaries between them under the kind's titles. The
// background's owner re-creates it whenever the relief changes; it does not follow the
// setting by itself. Its menu ("凡例（標高）") opens the relief dialog, hides, restores the
// natural size and closes.
#pragma once

#include <functional>

#include "furniture/DemLegend.h"
#include "furniture/ui/CScaledLegendWnd.h"

class CDemLegendDlg : public CScaledLegendWnd {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 471;
  static constexpr int kReliefCommand = 32975;
  static constexpr int kHideCommand = 32976;
  static constexpr int kNaturalSizeCommand = 32977;
  static constexpr int kCloseCommand = 32978;
  static constexpr int kFirstOffset = 50;
  static constexpr int kEnlargedDpi = 109;

  CDemLegendDlg();

  // Before the window is created.
  void SetContents(DemLegendContent content) { content_ = std::move(content); }
  const DemLegendContent& Contents() const { return content_; }
  const DemLegendLayout& DemLayout() const { return layout_; }
  // The relief dialog of (data kind, method), run by the menu's first command.
  void SetReliefDialog(std::function<void(int dataKind, int method)> show) { showRelief_ = std::move(show); }

  // Measures, moves 50 pixels down on the first layout and renders the natural picture.
  void Layout() override;
  // Printing and image output: the legend in rect at dpi, framed when asked.
  void DrawScaled(platform::Dc& dc, const RECT& rect, int dpi, bool frame) const;
  void RunCommand(int command);

 protected:
  QImage RenderEnlargedClient(const QSize& client) const override;
  void FillWindowMenu(QMenu& menu) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  DemLegendContent content_;
  DemLegendLayout layout_;
  bool placed_ = false;
  std::function<void(int, int)> showRelief_;
};
