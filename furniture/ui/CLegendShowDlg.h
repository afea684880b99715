// CLegendShowDlg: the list window of the document's titles (title mode) or legends (legend
// mode), with a check mark for "shown" and the buttons "作成", "変更" and "削除". It is the
// one place where a hidden title or legend is shown again. Closing it hides it; the
// document's close-all destroys it.
#pragma once

#include <QWidget>

class CheckListBox;
class FurnitureRegistry;
class QPushButton;

class CLegendShowDlg : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 474;
  static constexpr int kList = 1011;
  static constexpr int kCreate = 1071;
  static constexpr int kChange = 1072;
  static constexpr int kDelete = 1073;
  enum Mode { kLegendMode = 0, kTitleMode = 1 };

  // The window is a tool window of mainWindow, placed near the cursor.
  CLegendShowDlg(FurnitureRegistry& furniture, Mode mode, QWidget* mainWindow);

  Mode ListMode() const { return mode_; }
  CheckListBox* List() const { return list_; }

  // Rebuilds the entries from the document's windows that still have a window.
  void Refill();
  void OnCreate();
  void OnChange();
  void OnDelete();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ApplyChecks();
  int Selection() const;

  FurnitureRegistry& furniture_;
  Mode mode_;
  QWidget* mainWindow_;
  CheckListBox* list_ = nullptr;
  QPushButton* buttons_[3] = {};
  QSize buttonSize_{70, 23};
  bool filling_ = false;
};

// The document's commands 32951 "タイトル作成・表示" and 32961 "凡例作成・表示": the list
// window of the kind, made on first use, shown or activated.
CLegendShowDlg* ShowFurnitureList(FurnitureRegistry& furniture, CLegendShowDlg::Mode mode, QWidget* mainWindow);

// What the list windows' commands do with a window that exists: shown when hidden, given
// back its place when the user minimised it, and activated.
void BringListWindowUp(QWidget* list);
