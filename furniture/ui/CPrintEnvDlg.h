// CPrintEnvDlg: the print settings dialog the print command opens (template 552, "印刷設定"):
// print mode, scale, page numbers, margins, a picture of the pages over the map, printer
// setup, preview and the index map of the pages.
//
// The dialog keeps its own mode, scale, page-number flag and margins; a value the checks
// refuse is never taken. Every refresh writes them into the view's PrintSetting at once,
// so cancelling does not undo what was refreshed. Margins are raised to the printer's own.
#pragma once

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>
#include <string>

#include "common/FPoint.h"
#include "furniture/PrintPages.h"
#include "furniture/PrintSetting.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QWidget;

class CPrintEnvDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 552;
  static constexpr int kFirstMode = 1301;  // 1301-1303: modes 0-2
  static constexpr int kScaleCombo = 1231;
  static constexpr int kPageCount = 1171;
  static constexpr int kPageNumbers = 1021;
  static constexpr int kIndexMap = 1073;
  static constexpr int kPicture = 1172;
  static constexpr int kFirstMargin = 1121;  // 1121-1124: top, bottom, left, right
  static constexpr int kPrint = 1;
  static constexpr int kPrinterSetup = 1071;
  static constexpr int kPreview = 1072;
  // The commands the dialog's buttons send to the main window.
  static constexpr int kPrinterSetupCommand = 57606;
  static constexpr int kPrintCommand = 57607;
  static constexpr int kPreviewCommand = 57609;
  // The resolution taken until a printer is read.
  static constexpr int kDefaultPrinterDpi = 600;

  // setting and printer must outlive the dialog. setting: the view's print settings; extent: the print extent the pages cover;
  // rangePicture: the map of that extent (modes 0 and 1); hardCopy: the screen hard copy
  // (mode 2).
  CPrintEnvDlg(PrintSetting& setting, const PrinterDevice& printer, const FRECT& extent,
               QImage rangePicture, QImage hardCopy, QWidget* parent = nullptr);

  // Sends a command to the main window (printer setup, print, preview).
  std::function<void(int command)> sendCommand;
  // Receives the path the pages' Generate index map is to be written to after printing.
  std::function<void(const std::string& path)> setIndexMapPath;

  int Mode() const { return mode_; }
  int Scale() const { return scale_; }
  const Margins& MarginValues() const { return margins_; }
  double PageCount() const;

  // The checks of the scale and margin boxes; on success their values are taken.
  bool Validate();
  // Reads the controls, counts the pages, enables what the mode allows, raises the margins
  // to the printer's and writes the settings into the view.
  void Refresh();
  void OnPrint();
  void OnPreview();
  void OnPrinterSetup();
  // "インデックス図の作成": the index picture written to a chosen image file, then the
  // question for the Generate file of the pages.
  void OnIndexMap();
  // The index picture: the pages over the map at a fixed size in a 16-pixel white border.
  QImage IndexPicture() const;
  // Paints the picture of the pages into area (the picture frame less 2 pixels a side).
  void PaintPagePicture(QPainter& painter, const QRect& area) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Paper {
    PageGrid grid;
    double width = 0.0;   // the paper of all pages, printer dots
    double height = 0.0;
  };
  Paper PaperOfPages() const;
  void ShowScale();
  void ShowMargins();
  void ValidateAndRefresh();
  void EndWith(int command);

  PrintSetting& setting_;
  const PrinterDevice& printer_;
  FRECT extent_;
  QImage rangePicture_;
  QImage hardCopy_;
  int mode_;
  int scale_;
  int pageNumbers_;
  Margins margins_;
  int printerDpi_ = kDefaultPrinterDpi;
  bool validating_ = false;

  QButtonGroup* modes_ = nullptr;
  QComboBox* scaleCombo_ = nullptr;
  QLabel* pageCount_ = nullptr;
  QCheckBox* pageNumbersBox_ = nullptr;
  QPushButton* indexMap_ = nullptr;
  QWidget* picture_ = nullptr;
  std::array<QLineEdit*, 4> marginEdits_{};
};
