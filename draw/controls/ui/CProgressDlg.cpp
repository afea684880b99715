/*
 * Runs three modeless windows on one base: Create disables the owner, makes a ProgressWindow, has
 * the virtual BuildWindow fill it and shows it, and DestroyWindow undoes all this. Controls are
 * not kept as members but looked up by an object name made from their control number, so the
 * setters change nothing on screen while no window exists. A range set before Create is stored and
 * reaches the bar in BuildWindow, whereas a title or text set that early is lost. A cancel click
 * arrives only when SetPos or IsCancelled pumps events, and waits in cancelled_ until IsCancelled
 * reads it.
 */
#include "draw/controls/ui/CProgressDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

#include "draw/controls/ui/DialogParts.h"

namespace {

// The dialog window of the progress templates: its cancel (button, Esc, close box) calls
// the cancel handler when there is one, else it behaves as any dialog's cancel.
class ProgressWindow : public QDialog {
 public:
  explicit ProgressWindow(Qt::WindowFlags flags) : QDialog(nullptr, flags) {}
  std::function<void()> onCancel;

  // Esc arrives here through QDialog. With a handler set, QDialog::reject is not reached, so the
  // window is not hidden and the operation can finish its current step.
  void reject() override {
    if (onCancel) {
      onCancel();
      return;
    }
    QDialog::reject();
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (onCancel) {
      // Qt hides a window whose close event stays accepted, so the event must be ignored for the
      // dialog to remain open.
      event->ignore();
      onCancel();
      return;
    }
    QDialog::closeEvent(event);
  }
};

QLabel* TextLine(QWidget* parent, Qt::Alignment alignment) {
  auto* label = new QLabel(parent);
  label->setObjectName(Number(CMessageDlg::kTextControl));
  label->setAlignment(alignment | Qt::AlignVCenter);
  return label;
}

QProgressBar* ProgressBar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(Number(CProgressDlg2::kProgressControl));
  bar->setTextVisible(false);
  return bar;
}

}  // namespace

CMessageDlg::~CMessageDlg() { DestroyWindow(); }

bool CMessageDlg::Create(QWidget* parent) {
  if (window_) return false;
  owner_ = parent != nullptr ? parent->window() : nullptr;
  // Only an enabled owner is disabled, and the flag remembers it. A second dialog over the same
  // owner finds it disabled, leaves its own flag false and so does not enable the owner too early
  // when it goes.
  if (owner_ && owner_->isEnabled()) {
    owner_->setEnabled(false);
    ownerDisabled_ = true;
  }
  Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  if (HasSystemMenu()) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  auto* window = new ProgressWindow(flags);
  window_ = window;
  window->setFont(PointFont(kFaceUiGothic, 9));
  BuildWindow(window);
  // winId forces the native window into being. Before that windowHandle is null and the transient
  // parent, which keeps the dialog above its owner, could not be set ahead of show.
  window->winId();
  if (owner_ && owner_->windowHandle() != nullptr && window->windowHandle() != nullptr) {
    window->windowHandle()->setTransientParent(owner_->windowHandle());
  }
  window->show();
  if (!window->isVisible()) {
    DestroyWindow();
    return false;
  }
  return true;
}

void CMessageDlg::DestroyWindow() {
  // The owner is enabled while the dialog still exists, so it can take the activation when the
  // dialog goes. owner_ is a QPointer and reads null if the owner was deleted meanwhile.
  if (ownerDisabled_ && owner_) owner_->setEnabled(true);
  ownerDisabled_ = false;
  if (window_) {
    QDialog* window = window_;
    // Cleared before the delete, so code that runs during destruction already sees Window() as
    // null.
    window_ = nullptr;
    delete window;
  }
}

void CMessageDlg::SetTitle(const std::string& text) {
  if (window_) window_->setWindowTitle(FromUtf8(text));
}

void CMessageDlg::SetText(const std::string& text) {
  if (!window_) return;
  if (auto* label = window_->findChild<QLabel*>(Number(kTextControl))) label->setText(FromUtf8(text));
}

void CMessageDlg::PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void CMessageDlg::BuildWindow(QDialog* window) {
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(TextLine(window, Qt::AlignHCenter));
  window->resize(280, 60);
}

void CProgressDlg2::BuildWindow(QDialog* window) {
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(TextLine(window, Qt::AlignLeft));
  QProgressBar* bar = ProgressBar(window);
  layout->addWidget(bar);
  window->resize(314, 75);
  // The range, the step and the first position, as the dialog starts.
  bar->setRange(low_, high_);
  // Must follow setRange, because QProgressBar ignores a value outside its range: with a range of
  // 500 to 600, setting 500 first would be dropped against the default 0 to 100.
  bar->setValue(low_);
}

void CProgressDlg2::SetRange(int low, int high) {
  low_ = low;
  high_ = high;
  if (QProgressBar* bar = Bar()) bar->setRange(low, high);
}

void CProgressDlg2::SetPos(int position) {
  // The bar is looked up only after the events have run, since a handler among them may destroy
  // the window.
  PumpMessages();
  if (QProgressBar* bar = Bar()) bar->setValue(position);
}

QProgressBar* CProgressDlg2::Bar() const {
  return Window() != nullptr ? Window()->findChild<QProgressBar*>(Number(kProgressControl)) : nullptr;
}

void CProgressDlg::BuildWindow(QDialog* window) {
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(TextLine(window, Qt::AlignLeft));
  QProgressBar* bar = ProgressBar(window);
  layout->addWidget(bar);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), kCancelButton, window);
  cancel->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  window->resize(280, 100);
  bar->setRange(RangeLow(), RangeHigh());
  bar->setValue(RangeLow());
  // The cast holds because Create, the caller of BuildWindow, passes a ProgressWindow.
  auto* progressWindow = static_cast<ProgressWindow*>(window);
  progressWindow->onCancel = [this] { OnCancel(); };
  QObject::connect(cancel, &QPushButton::clicked, window, [this] { OnCancel(); });
}

// Several presses between two calls count as one request: the first call returns true, the next
// false.
bool CProgressDlg::IsCancelled() {
  PumpMessages();
  const bool cancelled = cancelled_;
  cancelled_ = false;
  return cancelled;
}

QPushButton* CProgressDlg::CancelButton() const {
  return Window() != nullptr ? Window()->findChild<QPushButton*>(Number(kCancelButton)) : nullptr;
}
