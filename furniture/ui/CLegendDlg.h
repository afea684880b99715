// CLegendDlg: a legend over the map view: a heading and a column of items, each a style
// sample and its name, composed freely by the user in the legend editor (CLegendCreateDlg).
//
// The window keeps a thin border. Its corners size it keeping the proportions of its
// picture, with no upper limit: enlarged beyond its natural size both ways it renders a
// sharp picture at the new size, otherwise the natural picture is stretched. The legend
// owns its items. Every change lays the legend out again at once.
#pragma once

#include <QImage>

#include <string>
#include <vector>

#include "furniture/MapLegend.h"
#include "furniture/ui/CFloatingWnd.h"

class FurnitureRegistry;

class CLegendDlg : public CFloatingWnd {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 471;
  static constexpr int kChangeCommand = 32962;
  static constexpr int kHideCommand = 32963;
  static constexpr int kNaturalSizeCommand = 32964;
  static constexpr int kCloseCommand = 32965;
  static constexpr int kFirstOffset = 50;

  // furniture: the document's side (the list window); may be null in tests.
  explicit CLegendDlg(FurnitureRegistry* furniture);

  const LegendContent& Content() const { return content_; }
  const std::vector<Legend>& Items() const { return content_.items; }
  bool HasLineItem() const { return hasLineItem_; }
  bool UsesEnlargedPicture() const { return usesEnlargedPicture_; }
  // The client part of the natural picture (the window's natural size less the border).
  QSize NaturalClient() const;

  // Each replaces the value when it differs (styles as whole records) and lays out again.
  void SetTitle(const std::string& title);
  void SetTitleStyle(const FontInfo& style);
  void SetItemStyle(const FontInfo& style);
  // Takes the items and lays out again.
  void SetItems(std::vector<Legend> items);
  // Heading, styles and items at once (a line read back), laid out once.
  void SetContent(const LegendContent& content);
  void AppendItem(const Legend& item);
  // An index outside the list does nothing; the first item does not move up nor the last
  // one down.
  void RemoveItem(int index);
  void MoveItemUp(int index);
  void MoveItemDown(int index);
  // The item editor over item index; true on OK (Cancel gives the item back as it was).
  bool EditItem(int index);

  void Relayout(int offset);
  // Takes a stored window rectangle (screen coordinates) as a resize by the user would:
  // the size keeps the picture's proportion.
  void PlaceAt(const QRect& rect);
  void Layout() override { Relayout(kFirstOffset); }
  // The proportion is kept by the window's own fit after the resize (the picture's
  // proportion less the 2-pixel border allowance), not by the frame's.
  bool KeepsAspect() const override { return false; }
  const QImage& ShownPicture() const override;

  // The legend for printing and image output in rect at dpi, with a frame when asked.
  void DrawScaled(platform::Dc& dc, const RECT& rect, int dpi, bool frame) const;
  // The legend's line under key, the rectangle in client coordinates of owner (the main
  // window) and the visibility; ends in a line feed.
  std::string PrintLine(const char* key, const QWidget* owner) const;
  // The window rectangle in client coordinates of owner (screen coordinates without one).
  RECT WindowRectIn(const QWidget* owner) const;

  // "凡例変更": the editor over the legend; Cancel puts heading, styles and items back.
  void OnChangeLegend();
  // "通常のサイズに戻す": the natural size, top-left corner kept.
  void RestoreNaturalSize();
  // The window menu's commands by number (32962-32965).
  void RunCommand(int command);

 protected:
  void FillWindowMenu(QMenu& menu) override;
  void UserResized(int handle) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  FurnitureRegistry* furniture_;
  LegendContent content_;
  bool hasLineItem_ = false;
  bool usesEnlargedPicture_ = false;
  QImage enlarged_;
};

// Creates a legend through the editor: on OK the window is shown and appended to the
// legends; on Cancel it is gone. The legend, or nullptr.
CLegendDlg* CreateLegend(FurnitureRegistry& furniture, QWidget* mainWindow);
