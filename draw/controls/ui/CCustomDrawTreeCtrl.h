// CCustomDrawTreeCtrl: a tree over an item model that paints every item itself: the label
// in the window text colour (grey when the item is disabled, bold when the model's font is
// bold) on a light gradient box when the item is selected or under the mouse, as the
// system's list views show them.
//
// Items are model indexes of column 0. An item's data, by which FindItemByData finds it, is
// the pointer the model gives for kItemDataRole (as a quintptr).
//
// Selection follows the tree controls of the system: the caret (the current index) is one
// item, and an item's selected state lives in the selection model. Moving the caret, by the
// mouse, the keys or SelectCaret, deselects the old caret item and selects the new one, with
// the parent told before (it may refuse) and after (see TreeNotify). The view's own
// selection handling is switched off; derived trees manage the selected states.
//
// Painting mode 1 (labels): an item's paint rectangle runs from the left of its label to the
// right end of the row; mode 2 (full row), chosen for full-row-select trees without lines,
// covers the whole row.
#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

#include <functional>
#include <vector>

class QStyleOptionViewItem;

// What a tree tells its parent window (the codes of the tree notifications).
struct TreeNotify {
  static constexpr int kSelChanging = -401;  // a non-zero answer refuses the change
  static constexpr int kSelChanged = -402;
  static constexpr int kClick = -2;
  static constexpr int kRClick = -5;

  int code = 0;
  QModelIndex itemOld;  // the item deselected, or the caret before a caret change
  QModelIndex itemNew;  // the item selected, or the new caret; the clicked item
};

class CCustomDrawTreeCtrl : public QTreeView {
  Q_OBJECT

 public:
  // The model role that carries an item's data pointer.
  static constexpr int kItemDataRole = Qt::UserRole + 0x7D;

  // Hit-test flags, as a point relates to an item.
  static constexpr unsigned kHitNowhere = 0x1;
  static constexpr unsigned kHitOnItemIcon = 0x2;
  static constexpr unsigned kHitOnItemLabel = 0x4;
  static constexpr unsigned kHitOnItemIndent = 0x8;
  static constexpr unsigned kHitOnItemButton = 0x10;
  static constexpr unsigned kHitOnItemRight = 0x20;
  static constexpr unsigned kHitOnItemStateIcon = 0x40;

  // Item state bits (GetItemState): the caret, selected, bold, expanded, the check picture.
  static constexpr unsigned kStateFocused = 0x1;
  static constexpr unsigned kStateSelected = 0x2;
  static constexpr unsigned kStateBold = 0x10;
  static constexpr unsigned kStateExpanded = 0x20;
  static constexpr unsigned kStateImageMask = 0xF000;
  static constexpr int kStateImageShift = 12;

  explicit CCustomDrawTreeCtrl(QWidget* parent = nullptr);
  ~CCustomDrawTreeCtrl() override;

  // The parent window's handler of the tree's notifications; its answer matters only for
  // kSelChanging.
  using NotifyHandler = std::function<int(CCustomDrawTreeCtrl& tree, const TreeNotify& notify)>;
  void SetNotifyHandler(NotifyHandler handler) { notify_ = std::move(handler); }

  // The height of every row in pixels.
  void SetItemHeight(int pixels);
  int ItemHeight() const { return itemHeight_; }

  int PaintingMode() const { return paintingMode_; }
  bool CustomDrawOn() const { return customDraw_; }
  void SetCustomDraw(bool on) { customDraw_ = on; }
  bool HotTrackingOn() const { return hotTracking_; }
  void SetHotTracking(bool on) { hotTracking_ = on; }
  QModelIndex HotItem() const { return hot_; }
  // Full-row selection without lines paints whole rows (mode 2).
  void SetFullRowSelect(bool on);
  void SetHasLines(bool on);

  // The first item whose data is value, among the top-level items and their direct
  // children, in order; deeper items are not searched. Invalid when none is found.
  QModelIndex FindItemByData(const void* value) const;
  static const void* ItemData(const QModelIndex& item);

  // The item under a point of the viewport and how the point relates to it.
  QModelIndex HitTest(const QPoint& point, unsigned* flags) const;
  // Whether a point lies in the item's bounds.
  bool IsPointOnItem(const QModelIndex& item, const QPoint& point) const;

  // The item's state bits for mask (see the constants above).
  virtual unsigned GetItemState(const QModelIndex& item, unsigned mask) const;

  // Makes item the caret, as the tree's own navigation does: the old caret is deselected and
  // item selected; the parent may refuse (false). An invalid item removes the caret.
  bool SelectCaret(const QModelIndex& item);

  // Drawing (called from the view's painting), in the order of their use.
  virtual void DrawItem(QPainter& painter, const QModelIndex& item,
                        const QStyleOptionViewItem& option);
  virtual void DrawItemBackground(QPainter& painter, const QRect& rect, const QModelIndex& item,
                                  const QStyleOptionViewItem& option);
  // Draws the label into rect (or only measures it); the size taken.
  virtual QSize DrawItemText(QPainter* painter, const QRect& rect, const QModelIndex& item,
                             bool measureOnly) const;
  // The rectangle an item's painting covers (viewport coordinates).
  virtual QRect GetItemPaintRect(const QModelIndex& item) const;
  // The item's bounds for hit tests and band selection: its paint rectangle.
  virtual QRect GetItemBounds(const QModelIndex& item) const;
  // Repaints the caret item.
  virtual void RedrawSelection();
  // The label rectangle (text only) of an item.
  QRect LabelRect(const QModelIndex& item) const;
  // The width kept free left of the label for the check picture, and the picture's index
  // of an item (0 none).
  virtual int StateImageWidth() const { return 0; }
  virtual int StateImageIndex(const QModelIndex&) const { return 0; }

  // The visible items from the top in display order, and the neighbours of an item among
  // them (invalid at the ends).
  std::vector<QModelIndex> VisibleItems() const;
  QModelIndex NextVisible(const QModelIndex& item) const;
  QModelIndex PreviousVisible(const QModelIndex& item) const;

  // Sends a notification to the parent window; its answer (0 without a handler).
  int Notify(int code, const QModelIndex& itemOld, const QModelIndex& itemNew);

 protected:
  virtual void Init();
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // Selected states change only through the tree's own rules.
  void SetSelectedDirect(const QModelIndex& item, bool selected);
  bool IsSelectedDirect(const QModelIndex& item) const;
  // Paint rectangles of a set of items repainted.
  void InvalidateItem(const QModelIndex& item);
  // Qt moves the caret itself (keys, presses); while this is set the tree's own code does.
  bool settingCaret_ = false;

 private:
  void UpdatePaintingMode();
  void TrackHot(const QPoint& point);

  NotifyHandler notify_;
  int itemHeight_ = 18;
  bool customDraw_ = true;
  bool hotTracking_ = true;
  bool fullRowSelect_ = false;
  bool hasLines_ = true;
  int paintingMode_ = 1;
  QPersistentModelIndex hot_;
};
