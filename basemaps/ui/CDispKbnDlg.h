// The display dialogs of the fundamental-geospatial-data backgrounds: the item dialog
// CDispKbnDlg (template 721, "基盤地図") with a shape switch, a name switch, a detail button
// and a text-settings button per feature item and the scale range; and one class dialog per
// item (templates 722-738) with a check box, a colour button and a line-style list, a brush
// list or a mark button per class. Both are built from row tables.
//
// None has OK or Cancel: every change takes the background's current record, changes what
// the control shows and hands the copy back, which redraws only when something differs.
// The text settings dialog edits the item's text style live and puts back the style it
// started from when it is cancelled.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

#include "basemaps/fgd/KbnDispSetting.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class ColorButton;
class MarkButton;
struct TextStyleTarget;

// What the dialogs change the settings through.
struct KbnDispTarget {
  std::function<KbnDispSetting()> get;             // the current record
  std::function<void(const KbnDispSetting&)> set;  // hands a changed copy back
  std::function<bool(int featureType)> lacksType;   // no sheet of the background has it
  // Runs the text-settings dialog over one style (none: the buttons are off).
  std::function<void(QWidget* parent, const TextStyleTarget& target)> textStyle;
  // Runs a class dialog modally (none: exec).
  std::function<void(QDialog& dialog)> runModal;
};

class CDispKbnDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 721;
  static constexpr int kItemCount = 23;

  CDispKbnDlg(KbnDispTarget target, QWidget* parent = nullptr);

  // Any shape or name box, or the scale switch.
  void OnSwitchClicked();
  void OnAllShapesOn();
  void OnAllShapesOff();
  void OnAllNamesOn();
  void OnAllNamesOff();
  // A detail button (1071-1093) opens its item's class dialog; a text button (1094-1111)
  // the text settings of its item's names.
  void OnItemButton(int id);
  void OnScale(QComboBox* box, double denominator);
  // The name index that the text button last pressed selected (-1 before any).
  int EditedNameIndex() const { return editedName_; }

 private:
  void SetShapeBoxes(bool on);
  void SetNameBoxes(bool on);

  KbnDispTarget target_;
  std::vector<QCheckBox*> shapeBoxes_;  // per item row
  std::vector<QCheckBox*> nameBoxes_;   // per item row, nullptr for items without names
  QCheckBox* scaleLimited_ = nullptr;
  QComboBox* minScale_ = nullptr;
  QComboBox* maxScale_ = nullptr;
  int editedName_ = -1;
};

// The class dialog of one item, opened by its detail button (1071-1093).
class CDispKbnClassDlg : public QDialog {
 public:
  CDispKbnClassDlg(KbnDispTarget target, int detailButton, QWidget* parent = nullptr);

  // Reads every row's controls into a copy of the current record and hands it back.
  void Apply();

 private:
  enum class Kind { kLine, kBrush, kMark };
  struct RowControls {
    int entry = 0;  // index into KbnDispSetting::classStyle
    QCheckBox* shown = nullptr;
    ColorButton* colour = nullptr;
    QComboBox* style = nullptr;
    MarkButton* mark = nullptr;
  };

  KbnDispTarget target_;
  Kind kind_ = Kind::kLine;
  std::vector<RowControls> rows_;
};

// The template number of the class dialog a detail button opens; 0 for other numbers.
int KbnClassDialogTemplate(int detailButton);
