// CLinkMenuDlg and CLinkBtnMenuDlg: the link menus over the map. The text type shows a title
// and a column of link texts on the item style's background colour; the button type a
// title and a column of equally sized push buttons. A click on an entry hands its link (its
// name when the link is empty) to the desktop through OpenLink, which opens web addresses
// and existing files only and never starts a program; a relative link is taken relative to
// the folder the menu's linkFolder names (the work file's).
//
// Every change of the contents lays the menu out again at once, so the editors can work on
// the live window. Link menus are never printed. Closing destroys the window (the object
// stays in the document's list until the document closes all furniture).
//
// Keys: Enter and Esc do nothing in a menu (they neither open an entry nor reach a shortcut
// of the main window); Shift and Space go to the map's current tool first, so that its pan
// and zoom gestures work while a menu has the focus. A menu takes no text, so the input
// method never holds its keys back: the Space bar reaches it as Space.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "furniture/LinkMenu.h"
#include "furniture/ui/CFloatingWnd.h"

class FurnitureRegistry;
class QLabel;

class CLinkMenuDlg : public CFloatingWnd {
  Q_OBJECT

 public:
  static constexpr int kTextTemplateId = 471;
  static constexpr int kTitleControl = 1171;
  static constexpr int kChangeCommand = 32992;
  static constexpr int kHideCommand = 32993;
  static constexpr int kCloseCommand = 32994;
  // A new menu is placed this far below where it was created.
  static constexpr int kFirstOffset = 50;
  // The text type's hover colour (COLORREF): red 224.
  static constexpr std::uint32_t kHoverColour = 224;

  // furniture: the document's side (list window); may be null in tests.
  explicit CLinkMenuDlg(FurnitureRegistry* furniture) : CLinkMenuDlg(furniture, LinkMenuType::kText) {}

  LinkMenuType Type() const { return type_; }
  const LinkMenuContent& Content() const { return content_; }
  const std::string& Title() const { return content_.title; }
  const std::vector<LinkMenuItem>& Items() const { return content_.items; }

  // Each relays the menu out when it changed something.
  void SetTitle(const std::string& title);
  void SetTitleStyle(const FontInfo& style);
  void SetItemStyle(const FontInfo& style);
  void SetItems(std::vector<LinkMenuItem> items);
  void AddItem(LinkMenuItem item);
  // Zero-based; nothing for an index outside the list (or the first / last item).
  void RemoveItem(int index);
  void MoveItemUp(int index);
  void MoveItemDown(int index);
  // Runs the item dialog on the item; true when it ended with OK.
  bool EditItem(int index);
  // Everything at once (a work-file line, a cancelled editor).
  void SetContent(const LinkMenuContent& content);

  // Rebuilds the controls and the window's size; offset moves the window down.
  void Relayout(int offset);
  void Layout() override { Relayout(kFirstOffset); }
  void DestroyControls();

  // The folder relative links are taken from; empty: none.
  std::function<std::string()> linkFolder;
  // Hands entry index's link to the desktop (as a click on the entry does).
  void OpenItem(int index);
  // The controls of the entries, in order (hyperlink labels or push buttons).
  const std::vector<QWidget*>& ItemControls() const { return itemControls_; }
  QLabel* TitleControl() const { return titleControl_; }

  // The window menu's commands by number (32992-32994).
  void RunCommand(int command);

 protected:
  CLinkMenuDlg(FurnitureRegistry* furniture, LinkMenuType type);
  void FillWindowMenu(QMenu& menu) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The window for a layout: background, frame and the entry controls.
  virtual void BuildWindow(const TextExtent* title, const std::vector<TextExtent>& items);
  QLabel* MakeTitleControl(const RECT& rect, int dx, int dy);
  FurnitureRegistry* furniture_;
  LinkMenuContent content_;
  QLabel* titleControl_ = nullptr;
  std::vector<QWidget*> itemControls_;

 private:
  LinkMenuType type_;
};

class CLinkBtnMenuDlg : public CLinkMenuDlg {
  Q_OBJECT

 public:
  static constexpr int kButtonTemplateId = 481;
  // Width of the dialog frame drawn around the client area.
  static constexpr int kFrameWidth = 3;

  explicit CLinkBtnMenuDlg(FurnitureRegistry* furniture) : CLinkMenuDlg(furniture, LinkMenuType::kButton) {}

 protected:
  void BuildWindow(const TextExtent* title, const std::vector<TextExtent>& items) override;
};

// A new link menu of the type through its editor (the main window as parent): on OK it is
// shown and appended to the document's list of its type; on Cancel it is gone. The menu, or
// nullptr.
CLinkMenuDlg* CreateLinkMenu(FurnitureRegistry& furniture, LinkMenuType type, QWidget* mainWindow,
                             std::function<std::string()> linkFolder = {});
