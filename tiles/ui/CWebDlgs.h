// The windows of the web sites: the choice of the web map opened at a clicked point
// (CWebMapDlg, 568), the floating window of download sites (CWebDownLoadDlg, 567) and the
// notes on the use of downloaded data (CWebNoteDlg, 566). The links open through the desktop.
#pragma once

#include <QDialog>
#include <QWidget>

#include <functional>

class QButtonGroup;
class CHrefStatic;

class CWebMapDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 568;
  static constexpr int kFirstRadio = 1301;

  // selection: the process's choice, shown at the start and written back by OK.
  explicit CWebMapDlg(int* selection, QWidget* parent = nullptr);
  void accept() override;
  QButtonGroup* Services() const { return services_; }

 private:
  int* selection_;
  QButtonGroup* services_ = nullptr;
};

// The link colours of both link windows (COLORREF).
inline constexpr unsigned kWebLinkColour = 0x803214;       // RGB(20, 50, 128)
inline constexpr unsigned kWebLinkHoverColour = 0xE00000;  // RGB(0, 0, 224)
inline constexpr unsigned kWebHeadingColour = 0x4040C0;    // RGB(192, 64, 64)

class CWebDownLoadDlg : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 567;
  static constexpr int kGsiDownloadButton = 1071;
  // The cursor's distance to the window's top-left corner when it is made.
  static constexpr int kLeftOfCursor = 200;
  static constexpr int kAboveCursor = 10;

  // gsiDownload: the GSI tile download, run after the window hid itself.
  CWebDownLoadDlg(std::function<void()> gsiDownload, QWidget* parent);
  CHrefStatic* Link(int id) const;
  void OnGsiDownload();

 private:
  std::function<void()> gsiDownload_;
};

class CWebNoteDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 566;
  explicit CWebNoteDlg(QWidget* parent = nullptr);
  CHrefStatic* Link(int id) const;
};
