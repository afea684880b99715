// Check lists: list boxes whose items carry a check box, an enabled flag and a value of the
// owner (an object pointer, compared by identity only).
//
//   CheckListBox   the layer and legend lists: the item whose value is the document's edit
//                  layer is drawn bold; an item without a value shows only its check box.
//   CheckListBox2  the field lists: every item shows its text, nothing is bold.
//
// Disabled items are grey and cannot be checked or selected with the mouse. A click on the
// check box of an enabled item toggles it; when the item is selected in a list of several
// selected items, the new state goes to every selected (enabled) item and the selection
// stays, otherwise the click also selects the item. Every such change emits CheckChanged.
// A second click of a double click toggles again, and Space toggles the current item (and
// with it the selection it belongs to), as a click on its box does.
#pragma once

#include <QListWidget>

#include <string>

class CheckListBase : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kCheckBoxWidth = 16;  // the check box part at the left of each item
  static constexpr int kMinItemHeight = 16;
  static constexpr int kTextIndent = 2;

  // Appends an enabled, unchecked item without a value; returns its index.
  int AddString(const std::string& text);

  // The owner's value of an item: nullptr when it has none or the index is out of range.
  void SetItemData(int index, const void* value);
  const void* GetItemData(int index) const;

  // 0 unchecked, 1 checked; -1 for an index out of range.
  int GetCheck(int index) const;
  void SetCheck(int index, int check);

  void Enable(int index, bool enabled);
  bool IsEnabled(int index) const;

  // Whether the item's text is drawn bold, and whether an item without a value shows its
  // text.
  virtual bool DrawsBold(const void* value) const = 0;
  virtual bool ShowsItemsWithoutValue() const = 0;

 signals:
  void CheckChanged();

 protected:
  explicit CheckListBase(QWidget* parent);
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Toggles the check of row, and of every selected enabled row when row is selected in an
  // extended selection. False when row is disabled or out of range.
  bool ToggleFrom(int row);
  bool OnCheckBox(const QPoint& pos, int row) const;
};

class CheckListBox : public CheckListBase {
  Q_OBJECT

 public:
  explicit CheckListBox(QWidget* parent = nullptr) : CheckListBase(parent) {}
  // The document's edit layer (ControlHost) at drawing time.
  bool DrawsBold(const void* value) const override;
  bool ShowsItemsWithoutValue() const override { return false; }
};

class CheckListBox2 : public CheckListBase {
  Q_OBJECT

 public:
  explicit CheckListBox2(QWidget* parent = nullptr) : CheckListBase(parent) {}
  bool DrawsBold(const void*) const override { return false; }
  bool ShowsItemsWithoutValue() const override { return true; }
};
