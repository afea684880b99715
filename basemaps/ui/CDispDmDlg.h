// The display dialogs of the DM background: the main dialog CDispDmDlg (template 701) with
// a switch and a detail button per code group and the scale range, and one class dialog
// per group (templates 702-714), built from a table of rows: a show check box, a colour
// button, a line-style list or a mark button per class row, text-style buttons and the
// switch that draws the texts as recorded.
//
// None has OK or Cancel: every change takes the document's current record, changes what
// the dialog shows and hands the copy back, which redraws only when something differs.
// The dialogs keep no copy between changes.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include "basemaps/dm/DmDispSetting.h"

class QCheckBox;
class QComboBox;
class ColorButton;
class MarkButton;
struct TextStyleTarget;

// What the dialogs change the settings through.
struct DmDispTarget {
  std::function<DmDispSetting()> get;                 // the current record
  std::function<void(const DmDispSetting&)> set;      // hands a changed copy back
  std::function<bool(int group)> groupEmpty;           // no open file has data of the group
  // Runs the text-settings dialog over one style (none: the buttons are off).
  std::function<void(QWidget* parent, const TextStyleTarget& target)> textStyle;
  // Runs a class dialog modally (none: exec).
  std::function<void(QDialog& dialog)> runModal;
};

class CDispDmDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 701;

  CDispDmDlg(DmDispTarget target, QWidget* parent = nullptr);

  void OnGroupClicked();
  void OnAllOn();
  void OnAllOff();
  // Opens the class dialog of group g (its index).
  void OnDetail(int g);
  void OnScale(QComboBox* box, double denominator);

 private:
  DmDispTarget target_;
  std::vector<QCheckBox*> groups_;
  QCheckBox* scaleRange_ = nullptr;
  QComboBox* smallest_ = nullptr;
  QComboBox* largest_ = nullptr;
};

// One class dialog: the rows of one group's table.
class CDispDmClassDlg : public QDialog {
 public:
  CDispDmClassDlg(DmDispTarget target, int group, QWidget* parent = nullptr);

  int Group() const { return group_; }
  // Reads every control into a copy of the current record and hands it back.
  void Apply();
  // Opens the text settings of text style index.
  void OnTextStyle(int index);

 private:
  struct RowControls {
    int row = 0;
    QCheckBox* show = nullptr;
    ColorButton* colour = nullptr;
    QComboBox* style = nullptr;
    MarkButton* mark = nullptr;
  };

  DmDispTarget target_;
  int group_;
  std::vector<RowControls> rows_;
  QCheckBox* recorded_ = nullptr;
  int recordSwitch_ = -1;
};

// The template number of group g's class dialog.
int DmClassDialogTemplate(int g);
