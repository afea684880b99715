// The three scale dialogs:
//   CScaleComboDlg  the scale list that opens over the status bar's scale pane (template
//                   406): a drop-down with an edit field and nothing else;
//   CScaleSetDlg    the scale settings of the View menu with the screen resolution
//                   (template 407, "縮尺の設定");
//   CScaleDpiDlg    the screen-resolution calculator from the screen's width in pixels and
//                   millimetres (template 408, "dpiの算出").
// Each ends with OK only for values the rules of ScaleSettings.h accept; refusals are shown
// in a warning box and keep the dialog open. The caller reads the result after OK and
// applies it to the view.
#pragma once

#include <QDialog>
#include <QRect>

class QComboBox;
class QLineEdit;

class CScaleComboDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 406;
  static constexpr int kScaleCombo = 1231;

  // scale: the current denominator; pane: the scale pane's rectangle on the screen, which
  // the popup covers.
  CScaleComboDlg(int scale, const QRect& pane, QWidget* parent = nullptr);

  QComboBox* Combo() const { return combo_; }
  bool Accepted() const { return accepted_; }
  // The chosen denominator (1 to 370,000,000) once the popup ended with OK; the opening
  // scale before.
  int Scale() const { return scale_; }

  void done(int result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QComboBox* combo_ = nullptr;
  bool accepted_ = false;
  int scale_;
};

class CScaleSetDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 407;
  static constexpr int kScaleCombo = 1231;
  static constexpr int kDpiEdit = 1121;
  static constexpr int kDpiButton = 1071;

  CScaleSetDlg(int scale, int dpi, QWidget* parent = nullptr);

  int Scale() const { return scale_; }
  int Dpi() const { return dpi_; }

  // "dpiの算出": the calculator; its result goes into the resolution field on OK.
  void OnCalculateDpi();
  void accept() override;

 private:
  QComboBox* scaleCombo_ = nullptr;
  QLineEdit* dpiEdit_ = nullptr;
  int scale_;
  int dpi_;
};

class CScaleDpiDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 408;
  static constexpr int kPixelsEdit = 1121;
  static constexpr int kMillimetresEdit = 1122;

  explicit CScaleDpiDlg(QWidget* parent = nullptr);

  int Dpi() const { return dpi_; }
  void accept() override;

 private:
  QLineEdit* pixels_ = nullptr;
  QLineEdit* millimetres_ = nullptr;
  int dpi_ = 0;
};
