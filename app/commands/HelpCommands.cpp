/*
 * Draws and runs the start-up splash, builds the version and terms dialogs, and connects the Help
 * commands to them, to web pages and to the local manual. The splash is a single window tracked by
 * g_splash: it is created directly or after a widget's first paint, listens to the whole
 * application for a key or mouse press, and ends through Finish from either that press or its
 * timer. The dialogs are modal and live only while their command runs. The manual's path is worked
 * out in one place, which both the command and its enabled state use.
 */
#include "app/commands/HelpCommands.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

#include "app/CKivApp.h"
#include "app/CommandTable.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "draw/controls/ui/DialogParts.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tiles/ui/CWebDlgs.h"

namespace help {

std::string VersionText() { return std::string("Version ") + CKivApp::kVersion; }

// Built from the program's own folder and not the working directory, so it does not matter where
// the program was started from.
std::string QuickManualPath() {
  return (std::filesystem::path(GetModuleFolder()) / kManualFolder / kManualStartPage).string();
}

}  // namespace help

namespace {

// Checked by both ways of showing the splash; while it is false no window and no watcher is made.
bool g_splashAllowed = false;
// Does not own the window, which deletes itself on close. Finish and the destructor both clear it,
// so it does not outlive the splash.
CSplashWnd* g_splash = nullptr;

// Where the version text stands on the splash picture, and its colour (a dark blue).
constexpr int kVersionX = 80;
// The baseline of the text, not its top: drawText with a point puts the letters above this height,
// here 23 pixels from the picture's lower edge (173 - 150).
constexpr int kVersionY = 150;
constexpr QRgb kVersionColour = qRgb(0x00, 0x00, 0xC0);
// The application font the version text is drawn in.
constexpr int kVersionFont = 13;

// The splash picture is drawn here rather than shipped: a soft sky-to-sea band with the
// product's name.
QImage SplashPicture() {
  // A new QImage holds undefined pixels; the gradient fill over the whole rectangle below is what
  // initialises them.
  QImage image(CSplashWnd::kWidth, CSplashWnd::kHeight, QImage::Format_RGB32);
  QPainter p(&image);
  // Both ends share x = 0, so the colour changes only from top to bottom.
  QLinearGradient sky(0, 0, 0, CSplashWnd::kHeight);
  sky.setColorAt(0.0, QColor(236, 244, 252));
  sky.setColorAt(0.7, QColor(196, 220, 240));
  sky.setColorAt(1.0, QColor(120, 168, 208));
  p.fillRect(image.rect(), sky);
  p.setPen(QColor(40, 72, 120));
  p.setFont(PixelFont(kFacePGothic, 40, true));
  p.drawText(QRect(0, 30, CSplashWnd::kWidth, 70), Qt::AlignCenter,
             QString::fromUtf8(CKivApp::kApplicationName));
  p.setFont(PixelFont(kFacePGothic, 14));
  p.drawText(QRect(0, 96, CSplashWnd::kWidth, 24), Qt::AlignCenter,
             QStringLiteral("日本の地図データを作る・見る・印刷する"));
  p.setPen(QPen(QColor(40, 72, 120), 1));
  // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height. Shrunk
  // from 502 x 173 to 501 x 172, the border falls on the last column (501) and last row (172)
  // instead of outside the picture.
  p.drawRect(image.rect().adjusted(0, 0, -1, -1));
  return image;
}

// Only presses count: mouse moves, wheel turns and releases fall to the default and leave the
// splash up. The non-client case covers a press on a window's title bar or border.
bool EndsSplash(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
      return true;
    default:
      return false;
  }
}

// The number becomes the object name, by which the box can be found in its dialog. The parent owns
// the box.
QPlainTextEdit* ReadOnlyBox(int id, const QString& text, QWidget* parent) {
  auto* box = new QPlainTextEdit(text, parent);
  box->setObjectName(Number(id));
  box->setReadOnly(true);
  // The boxes stand out from the dialog in one soft grey.
  QPalette palette = box->palette();
  // Base is the background behind the text. The palette is a copy, so only this box changes.
  palette.setColor(QPalette::Base, QColor(230, 228, 224));
  box->setPalette(palette);
  return box;
}

QLabel* Heading(int id, const QString& text, const QFont& bold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(Number(id));
  label->setFont(bold);
  return label;
}

}  // namespace

// --- Splash window ------------------------------------------------------------------------

void CSplashWnd::EnableSplashScreen(bool enable) { g_splashAllowed = enable; }

CSplashWnd* CSplashWnd::Current() { return g_splash; }

void CSplashWnd::ShowSplashScreen(QWidget* frame) {
  if (!g_splashAllowed || g_splash != nullptr || frame == nullptr) return;
  // No delete is needed here: closing the window deletes it, and as a child of the frame it also
  // goes when the frame is destroyed.
  g_splash = new CSplashWnd(frame);
  g_splash->show();
}

namespace {

// Watches one widget for its first paint and then shows the splash from the event loop,
// after that paint has finished; it goes with the frame if the frame goes first.
class FirstPaintWatcher : public QObject {
 public:
  FirstPaintWatcher(QWidget* frame, QWidget* painted) : QObject(frame), frame_(frame) {
    painted->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      // Taken off at the first paint, so that later paints cannot queue a second splash.
      watched->removeEventFilter(this);
      // The filter runs before the widget handles its paint, so the zero timer puts the splash off
      // until control is back in the event loop. With frame_ as the context, the call is dropped
      // if the frame is destroyed first.
      QTimer::singleShot(0, frame_, [frame = frame_] { CSplashWnd::ShowSplashScreen(frame); });
      // Deletion has to wait, because this object's own eventFilter is still running.
      deleteLater();
    }
    // False lets the paint go on to the widget; true would leave it undrawn.
    return false;
  }

 private:
  QWidget* frame_;
};

}  // namespace

void CSplashWnd::ShowSplashScreenAfterFirstPaint(QWidget* frame, QWidget* painted) {
  if (!g_splashAllowed || frame == nullptr || painted == nullptr) return;
  // The pointer need not be kept: the frame is the watcher's parent, and the watcher deletes
  // itself after the first paint.
  new FirstPaintWatcher(frame, painted);
}

CSplashWnd::CSplashWnd(QWidget* frame)
    : QWidget(frame, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(SplashPicture()),
      frame_(frame) {
  // Makes close() in Finish also free the window.
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::ArrowCursor);
  setFixedSize(picture_.size());
  // Centred on the frame's client area, in screen coordinates.
  const QPoint centre = frame->mapToGlobal(frame->rect().center());
  // Half the size is taken off the centre in whole pixels: for a centre at (800, 450) the window
  // goes to (800 - 251, 450 - 86) = (549, 364).
  move(centre.x() - width() / 2, centre.y() - height() / 2);
  // Tied to this window, so the timer does not fire once the splash has been destroyed.
  QTimer::singleShot(kTimerMs, this, [this] { Finish(); });
  // A filter on the application object sees events bound for other widgets too, which is how a
  // press in any of the program's windows reaches the splash.
  qApp->installEventFilter(this);
}

// Repeats the clean-up of Finish for a splash destroyed along with its frame, where Finish may not
// have run. After Finish both steps do nothing.
CSplashWnd::~CSplashWnd() {
  qApp->removeEventFilter(this);
  if (g_splash == this) g_splash = nullptr;
}

// Called by the timer or from inside eventFilter. The filter and g_splash go first, so Current()
// already returns nullptr while the window closes. Qt defers the deletion that close() brings, so
// the object lasts until the calling filter has returned. A second call before then does no harm.
void CSplashWnd::Finish() {
  qApp->removeEventFilter(this);
  if (g_splash == this) g_splash = nullptr;
  if (frame_ != nullptr) frame_->update();
  close();
}

void CSplashWnd::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.drawImage(0, 0, picture_);
  const CKivApp* app = CKivApp::Instance();
  // Falls back to the widget's own font when there is no application object to supply one.
  p.setFont(app != nullptr ? app->Font(kVersionFont) : font());
  p.setPen(QColor(kVersionColour));
  p.drawText(kVersionX, kVersionY, QString::fromStdString(help::VersionText()));
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event) {
  // The press that ends the splash goes no further: it was meant for the splash.
  if (g_splash == this && EndsSplash(event->type())) {
    Finish();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// --- Version dialog -----------------------------------------------------------------------

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("VandrelokDeskのバージョン情報"));
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
  auto* name = new QLabel(QStringLiteral("VandrelokDesk"), this);
  name->setObjectName(Number(kProductName));
  auto* version = new QLabel(QString::fromStdString(help::VersionText()), this);
  version->setObjectName(Number(kVersion));
  QPushButton* latest = NumberedButton(QStringLiteral("Vandrelok最新版"), kLatestButton, this);
  QPushButton* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  // Opens the page and leaves the dialog up; only OK accepts and closes it.
  connect(latest, &QPushButton::clicked, this, [] { OpenLink(help::kProductPage); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(name);
  texts->addWidget(version);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(latest);
  // Passing this makes the row the dialog's layout; the two columns become its children when they
  // are added.
  auto* row = new QHBoxLayout(this);
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
  row->addLayout(buttons);
}

// --- Terms-of-use dialog ------------------------------------------------------------------

CAppCopyrightDlg::CAppCopyrightDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("著作権や制限事項等について"));
  QFont bold = font();
  bold.setBold(true);

  // Fills both %1 places of the terms, since one arg() call replaces every occurrence of the
  // marker.
  const QString maker = QString::fromUtf8(platform::Settings::kOrganization);
  const QString terms =
      QStringLiteral("VandrelokDesk の著作権は %1 が保有します。\n"
                     "本ソフトウェアは無保証で提供されます。本ソフトウェアの使用によって生じた"
                     "いかなる損害についても、%1 は責任を負いません。\n"
                     "本ソフトウェアで作成した地図を公表する場合は、背景に使用した地図データの"
                     "出典を明示し、その提供元の利用条件に従ってください。\n\n"
                     "本ソフトウェアは次のライブラリを使用しています。\n"
                     "・libjpeg: This software is based in part on the work of the Independent "
                     "JPEG Group.\n"
                     "・libtiff: Copyright (c) 1988-1997 Sam Leffler, Copyright (c) 1991-1997 "
                     "Silicon Graphics, Inc.\n"
                     "・libpng: Copyright (c) The PNG Reference Library Authors.\n"
                     "・zlib: Copyright (C) Jean-loup Gailly and Mark Adler.")
          .arg(maker);
  const QString notes = QStringLiteral(
      "1．データの座標形式\n"
      "本ソフトウェアは、投影していない経緯度（度単位）の座標でデータを扱います。\n\n"
      "2．データの座標参照系（測地系）\n"
      "データは日本測地系2011（JGD2011）によるものとして扱います。\n\n"
      "3．CD起動時の問題\n"
      "本ソフトウェアはCD-ROMからも起動できますが、CD-ROM上の画像の位置合せ結果は"
      "CD-ROMに保存できません。\n\n"
      "4．表示データとメモリの関係\n"
      "表示速度は搭載メモリの量に左右されます。必要なデータだけを読み込んでください。");
  // The folder name is written out in this text as well as in help::kManualFolder, so the two must
  // be changed together.
  const QString manual = QStringLiteral(
      "vandrelokdoc フォルダには HTML 形式の簡易マニュアルが入っています。"
      "ヘルプメニューから開けるよう、このフォルダはプログラムの実行ファイルと同じ"
      "フォルダに置いてください。");
  // The system runs on Linux; the Windows versions of the original wording would be wrong here.
  const QString environment = QStringLiteral(
      "OS:\t\tLinux（Debian 12 以降）\n画面解像度:\t1024 x 768以上\nネットワークカード:\t必須");

  auto* grid = new QVBoxLayout(this);
  grid->addWidget(Heading(kTermsHeading, QStringLiteral("著作権"), bold, this));
  // The last arguments are stretch factors: extra height is shared 3:3:1:1 among the four boxes,
  // the two long texts getting the larger parts.
  grid->addWidget(ReadOnlyBox(kTerms, terms, this), 3);
  // The heading numbers run on from kTermsHeading (1171). The version dialog uses 1171 and 1172
  // for other controls, so a number identifies a control only within its own dialog.
  grid->addWidget(Heading(1172, QStringLiteral("制限事項"), bold, this));
  grid->addWidget(ReadOnlyBox(kNotes, notes, this), 3);
  grid->addWidget(Heading(1173, QStringLiteral("簡易マニュアルについて"), bold, this));
  grid->addWidget(ReadOnlyBox(kManual, manual, this), 1);
  grid->addWidget(Heading(1174, QStringLiteral("動作環境等"), bold, this));
  grid->addWidget(ReadOnlyBox(kEnvironment, environment, this), 1);
  // The built-in data sources the program draws from.
  grid->addWidget(new QLabel(
      QStringLiteral("海岸線・都道府県界：Natural Earth（パブリックドメイン）を加工して作成\n"
                     "地理院タイル：国土地理院"),
      this));
  QPushButton* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(ok, 0, Qt::AlignRight);
  resize(560, 620);
}

// --- The commands ------------------------------------------------------------------------

void CKivApp::MapHelpCommands() {
  MapCommand(commands::kAppAbout, [this] { OnAppAbout(); });
  MapCommand(commands::kAppTerms, [this] { OnAppTerms(); });
  MapCommand(commands::kQuickManual, [this] { OnQuickManual(); });
  // The one command here with an update handler: it depends on a file that may not be there.
  MapUpdate(commands::kQuickManual, [this](CommandUI& ui) { OnUpdateQuickManual(ui); });
  MapCommand(commands::kUserGuide, [] { OpenLink(help::kUserGuidePage); });
  MapCommand(commands::kSurveyProcedures, [] { OpenLink(help::kSurveyProceduresPage); });
  MapCommand(commands::kDownloadNotes, [this] {
    CWebNoteDlg dialog(MainWindow());
    dialog.exec();
  });
}

void CKivApp::OnAppAbout() {
  // On the stack, as exec() returns only when the dialog is closed; it must not be set to delete
  // itself on close.
  CAboutDlg dialog(MainWindow());
  dialog.exec();
}

void CKivApp::OnAppTerms() {
  CAppCopyrightDlg dialog(MainWindow());
  dialog.exec();
}

void CKivApp::OnQuickManual() {
  const std::string path = help::QuickManualPath();
  std::error_code ec;
  // A manual that is not there is ours to report, in our words, before the opener refuses it.
  if (!std::filesystem::is_regular_file(path, ec) || !OpenLink(path)) {
    platform::Ui().Warning("ヘルプがありません。", true);
  }
}

void CKivApp::OnUpdateQuickManual(CommandUI& ui) const {
  // The error_code form reports a path that cannot be examined as false instead of throwing. The
  // file is looked up anew at each update, so a manual folder added while the program runs enables
  // the command.
  std::error_code ec;
  ui.Enable(std::filesystem::is_regular_file(help::QuickManualPath(), ec));
}
