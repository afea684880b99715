/*
 * Polls for the active modal widget with single-shot timers, which keep firing inside the dialog's
 * own event loop. OnDialog therefore has to be called before the code that opens the dialog and
 * blocks.
 */
#include "tests/support/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <vector>

namespace testsupport {

namespace {

// How long a dialog is waited for: polls of kPollMs each.
constexpr int kPollMs = 5;
// 2000 polls of 5 ms make about 10 s.
constexpr int kMaxPolls = 2000;

}  // namespace

void OnDialog(const std::string& name, std::function<void(QWidget*)> action) {
  auto polls = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [name, action, polls, weak = std::weak_ptr<std::function<void()>>(poll)] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog != nullptr && dialog->objectName() == QString::fromStdString(name)) {
      action(dialog);
      return;
    }
    if (++*polls > kMaxPolls) {
      ADD_FAILURE() << "dialog " << name << " did not show";
      if (dialog != nullptr) static_cast<QDialog*>(dialog)->reject();
      return;
    }
    // The function refers to itself weakly, as a strong reference would be a cycle.
    if (auto self = weak.lock()) QTimer::singleShot(kPollMs, *self);
  };
  // The timer keeps the function alive while it polls.
  QTimer::singleShot(0, [poll] { (*poll)(); });
  // Holds the strong reference; once the first timer's lambda is gone, weak.lock() would otherwise
  // fail and polling would stop.
  static std::vector<std::shared_ptr<std::function<void()>>> keep;
  keep.push_back(poll);
}

void Click(QWidget* dialog, const char* button) {
  auto* b = dialog->findChild<QPushButton*>(button);
  ASSERT_NE(b, nullptr) << button;
  b->click();
}

}  // namespace testsupport
