// The small modeless windows that tell the user a long operation is running, on the user-
// interface thread inside the operation itself:
//   CProgressDlg   a message line, a progress bar and a cancel button (template 102);
//   CProgressDlg2  a message line and a progress bar, no cancel (template 103);
//   CMessageDlg    a message line only (template 104).
//
// Use (every long operation follows it):
//   CProgressDlg progress;
//   progress.Create(mainWindow);          // disables the owner while the dialog exists
//   progress.SetTitle("..."); progress.SetRange(0, n);
//   for (int i = 0; i < n; ++i) {
//     ... one step ...
//     progress.SetText("... %d / %d"); progress.SetPos(i + 1);
//     if (progress.IsCancelled()) break;  // stop after the current step
//   }
//   progress.DestroyWindow();             // or let the destructor do it
//
// SetPos and IsCancelled dispatch the pending events of the thread, so the screen repaints
// and the cancel button can be pressed while the operation runs. The owner (the top-level
// window of the parent given to Create) is disabled by Create when it was enabled and
// enabled again when the dialog is destroyed, however that happens; an owner that was
// already disabled stays so. The dialog window itself is a separate top-level window kept
// above its owner, so that disabling the owner leaves the cancel button usable.
#pragma once

#include <QDialog>
#include <QPointer>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

// What the three dialogs share: the owner handling, the caption and the message line.
class CMessageDlg {
 public:
  static constexpr int kTemplateId = 104;
  static constexpr int kTextControl = 1362;

  CMessageDlg() = default;
  virtual ~CMessageDlg();
  CMessageDlg(const CMessageDlg&) = delete;
  CMessageDlg& operator=(const CMessageDlg&) = delete;

  // Creates the visible dialog over parent's top-level window and disables that window when
  // it was enabled. False when the dialog cannot be made (the owner is left as it was).
  bool Create(QWidget* parent);
  // Enables the owner again (when this dialog disabled it) and destroys the window.
  void DestroyWindow();

  void SetTitle(const std::string& text);
  void SetText(const std::string& text);

  // The window, nullptr before Create and after DestroyWindow.
  QDialog* Window() const { return window_; }
  QWidget* Owner() const { return owner_; }
  bool OwnerDisabled() const { return ownerDisabled_; }

  // Dispatches every pending event of the thread.
  static void PumpMessages();

 protected:
  // Builds the controls of the template into the new window.
  virtual void BuildWindow(QDialog* window);
  // The caption and frame of the window: system menu with the cancel template only.
  virtual bool HasSystemMenu() const { return false; }

 private:
  QPointer<QDialog> window_;
  QPointer<QWidget> owner_;
  bool ownerDisabled_ = false;
};

class CProgressDlg2 : public CMessageDlg {
 public:
  static constexpr int kTemplateId = 103;
  static constexpr int kProgressControl = 1361;

  // Stores the range and gives it to the bar.
  void SetRange(int low, int high);
  // Dispatches the pending events, then moves the bar.
  void SetPos(int position);

  int RangeLow() const { return low_; }
  int RangeHigh() const { return high_; }
  int Step() const { return step_; }
  QProgressBar* Bar() const;

 protected:
  void BuildWindow(QDialog* window) override;

 private:
  int low_ = 0;
  int high_ = 100;
  int step_ = 1;
};

class CProgressDlg : public CProgressDlg2 {
 public:
  static constexpr int kTemplateId = 102;
  static constexpr int kCancelButton = 2;

  // Dispatches the pending events, then returns the cancel request and clears it. A request
  // is never lost: it stays until read, however often cancel was pressed.
  bool IsCancelled();
  // The cancel button, Esc and the window's close box only set the request; the dialog
  // stays open.
  void OnCancel() { cancelled_ = true; }

  QPushButton* CancelButton() const;

 protected:
  void BuildWindow(QDialog* window) override;
  bool HasSystemMenu() const override { return true; }

 private:
  bool cancelled_ = false;
};
