// CLinkMenuShowDlg: the list window of the document's link menus, text-type menus first,
// then button-type menus, each row with a check box for "shown". It creates menus of
// either type, changes one and deletes the selected ones. Checking or unchecking a
// selected row does the same to every selected row. Closing hides it; the document's
// close-all destroys it.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CFloatingWnd;
class FurnitureRegistry;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CLinkMenuShowDlg : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 484;
  static constexpr int kList = 1011;
  static constexpr int kCreateText = 1071;
  static constexpr int kCreateButton = 1072;
  static constexpr int kChange = 1073;
  static constexpr int kDelete = 1074;
  static constexpr int kTitleColumnWidth = 210;
  static constexpr int kTypeColumnWidth = 60;

  // The window is a tool window of mainWindow, placed near the cursor. linkFolder is handed
  // to every menu made here.
  CLinkMenuShowDlg(FurnitureRegistry& furniture, QWidget* mainWindow, std::function<std::string()> linkFolder);

  QTreeWidget* List() const { return list_; }
  // The window of a row.
  CFloatingWnd* WindowOf(int row) const;

  void Refill();
  void OnCreateText();
  void OnCreateButton();
  void OnChange();
  void OnDelete();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnItemChanged(QTreeWidgetItem* item);
  void UpdateButtons();

  FurnitureRegistry& furniture_;
  QWidget* mainWindow_;
  std::function<std::string()> linkFolder_;
  QTreeWidget* list_ = nullptr;
  QPushButton* buttons_[4] = {};
  int wideWidth_ = 80;
  int narrowWidth_ = 50;
  int buttonHeight_ = 37;
  // Off while rows are changed by the window itself.
  bool notify_ = true;
};

// The document's command 32991 "リンクメニュー作成・表示": the list window, made on first
// use, shown or activated.
CLinkMenuShowDlg* ShowLinkMenuList(FurnitureRegistry& furniture, QWidget* mainWindow,
                                   std::function<std::string()> linkFolder);
