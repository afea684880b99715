// The Help menu: the splash window shown while the program starts, the version dialog, the
// terms-of-use dialog and the commands that open the quick manual and web pages.
#pragma once

#include <QDialog>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <string>

class CKivApp;
class QTimer;

namespace help {

// The pages the Help commands open; the addresses are ours to choose, kept here only.
inline constexpr const char* kProductPage = "https://vandrelok.example/desk/latest/";
inline constexpr const char* kUserGuidePage = "https://vandrelok.example/desk/guide/";
// The national mapping authority's page on copying and using survey results.
inline constexpr const char* kSurveyProceduresPage = "https://www.gsi.go.jp/LAW/2930-index.html";
// The quick manual's folder beside the executable, and its start page.
inline constexpr const char* kManualFolder = "vandrelokdoc";
inline constexpr const char* kManualStartPage = "index.html";

// The version text of the splash window and the version dialog.
std::string VersionText();
// The quick manual's start page: <executable's folder>/vandrelokdoc/index.html.
std::string QuickManualPath();

}  // namespace help

// The splash window: shown once at the end of start-up, closed by its timer or by the first
// key or mouse-button press anywhere in the program, which it consumes.
class CSplashWnd : public QWidget {
 public:
  static constexpr int kTimerMs = 750;
  static constexpr int kWidth = 502;
  static constexpr int kHeight = 173;

  // Whether start-up may show it; off unless the program's main turns it on, so that tests
  // and embedded starts never see one.
  static void EnableSplashScreen(bool enable);
  // Shows the one splash window over the frame's client area; nothing when not allowed or
  // one is shown already.
  static void ShowSplashScreen(QWidget* frame);
  // The same once the widget painted has finished its first paint, so that the start draws
  // the map first: the splash shows over the drawn window a moment later. Nothing when not
  // allowed.
  static void ShowSplashScreenAfterFirstPaint(QWidget* frame, QWidget* painted);
  // The window shown now, or nullptr.
  static CSplashWnd* Current();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit CSplashWnd(QWidget* frame);
  ~CSplashWnd() override;
  void Finish();

  QImage picture_;
  QWidget* frame_;
};

// The version dialog (dialog 100).
class CAboutDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 100;
  static constexpr int kProductName = 1172;
  static constexpr int kVersion = 1171;
  static constexpr int kLatestButton = 1071;
  explicit CAboutDlg(QWidget* parent = nullptr);
};

// The terms of use and notes (dialog 562).
class CAppCopyrightDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 562;
  static constexpr int kTermsHeading = 1171;
  static constexpr int kTerms = 1121;
  static constexpr int kNotes = 1122;
  static constexpr int kManual = 1123;
  static constexpr int kEnvironment = 1124;
  explicit CAppCopyrightDlg(QWidget* parent = nullptr);
};
