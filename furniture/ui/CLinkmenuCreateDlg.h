// The link-menu editors: CLinkmenuCreateDlg (text type), CLinkmenu2CreateDlg (button type)
// and CLinkmenuItemDlg (one item's name and link).
//
// The menu editors work on the live menu window: every change (title, fonts, colours,
// alignment, items and their order) is applied at once. Whether Cancel undoes anything is
// the caller's choice (RunLinkMenuEditor). The name and link entered last are kept, one
// pair per menu type, while the program runs, as the start of the next new item.
#pragma once

#include <QDialog>

#include "furniture/LinkMenu.h"

class CLinkMenuDlg;
class ColorButton;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CLinkmenuCreateDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 472;
  static constexpr int kTitleEdit = 1121;
  static constexpr int kTitleFont = 1079;
  static constexpr int kTitleColour = 1080;
  static constexpr int kList = 1011;
  static constexpr int kAdd = 1071;
  static constexpr int kDelete = 1072;
  static constexpr int kChange = 1073;
  static constexpr int kUp = 1074;
  static constexpr int kDown = 1075;
  static constexpr int kItemFont = 1076;
  static constexpr int kItemColour = 1077;
  static constexpr int kBackColour = 1078;

  CLinkmenuCreateDlg(CLinkMenuDlg* menu, QWidget* parent = nullptr);

  // Refills the item list and selects index; -1: no selection, and the buttons that need
  // one are disabled.
  void FillList(int index);

  void OnAdd();
  void OnDelete();
  void OnChange();
  void OnUp();
  void OnDown();
  void OnTitleFont();
  void OnItemFont();
  void accept() override;

  // The last name and link entered for new items of a type (kept while the program runs).
  static LinkMenuItem& LastEntered(LinkMenuType type);

 protected:
  CLinkmenuCreateDlg(CLinkMenuDlg* menu, QWidget* parent, LinkMenuType type);
  void TakeColours();
  int Selection() const;

  CLinkMenuDlg* menu_;
  LinkMenuType type_;
  QLineEdit* title_ = nullptr;
  QPushButton* titleFont_ = nullptr;
  ColorButton* titleColour_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* buttons_[5] = {};
  QPushButton* itemFont_ = nullptr;
  ColorButton* itemColour_ = nullptr;
  ColorButton* backColour_ = nullptr;
  QComboBox* align_ = nullptr;
};

class CLinkmenu2CreateDlg : public CLinkmenuCreateDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 482;
  static constexpr int kAlign = 1231;

  CLinkmenu2CreateDlg(CLinkMenuDlg* menu, QWidget* parent = nullptr)
      : CLinkmenuCreateDlg(menu, parent, LinkMenuType::kButton) {}
};

class CLinkmenuItemDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 483;
  static constexpr int kNameEdit = 1121;
  static constexpr int kLinkEdit = 1122;
  static constexpr int kBrowse = 1071;

  // On OK item takes the name and link; on Cancel it is unchanged.
  CLinkmenuItemDlg(LinkMenuItem& item, QWidget* parent = nullptr);

  void OnBrowse();
  void accept() override;

 private:
  LinkMenuItem& item_;
  QLineEdit* name_ = nullptr;
  QLineEdit* link_ = nullptr;
};

// Runs the editor of the menu's type over it. A new menu (isNew) is left as the editor made
// it; for an existing one Cancel gives back title, styles and items as they were. True for
// OK.
bool RunLinkMenuEditor(CLinkMenuDlg& menu, QWidget* parent, bool isNew);
