// Driving the program's modal dialogs from a test: an action waits for a dialog by its
// objectName and runs once the dialog shows (the dialog's own event loop runs the action).
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace testsupport {

// Runs action on the next modal dialog whose objectName is name, once it shows; a dialog
// that does not show within about ten seconds fails the test (and the one showing instead
// is rejected).
void OnDialog(const std::string& name, std::function<void(QWidget*)> action);

// Clicks the push button whose objectName is button; fails the test when there is none.
void Click(QWidget* dialog, const char* button);

}  // namespace testsupport
