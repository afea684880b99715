/*
 * Sends made-up key, mouse and deactivation events through Qt and checks which keys IsKeyHeld
 * reports after them. The filter and the state it keeps are reached through free functions and
 * shared by both tests, so each installs the filter and then resets the state before sending
 * anything. The widget is only a target for delivery; nothing is read back from it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/KeyState.h"

namespace {

using platform::HeldKey;
using platform::IsKeyHeld;

// sendEvent delivers before it returns, so the caller can query the key state on its next line,
// and the event may live on the stack.
void Send(QObject* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
          bool autoRepeat = false) {
  QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
  QCoreApplication::sendEvent(to, &event);
}

TEST(KeyState, FollowsKeysDeliveredAnywhere) {
  ASSERT_TRUE(platform::InstallKeyStateFilter());
  ASSERT_TRUE(platform::InstallKeyStateFilter()) << "a second install is harmless";
  platform::ResetKeyState();
  QWidget window;
  struct Step {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    bool tab, noConvert, shift, control;
    const char* note;
  };
  const QEvent::Type kDown = QEvent::KeyPress;
  const QEvent::Type kUp = QEvent::KeyRelease;
  // The rows build on one another: the flags are the state after all rows so far, so No-convert
  // stays expected from its press in the third row until its release in the last. Moving or
  // removing a row changes what later rows must expect.
  static const Step kSteps[] = {
      {kDown, Qt::Key_Tab, Qt::NoModifier, false, true, false, false, false, "Tab down"},
      {kUp, Qt::Key_Tab, Qt::NoModifier, true, true, false, false, false,
       "an auto-repeat release keeps it down"},
      {kDown, Qt::Key_Muhenkan, Qt::NoModifier, false, true, true, false, false, "No-convert"},
      {kUp, Qt::Key_Tab, Qt::NoModifier, false, false, true, false, false, "Tab up"},
      {kDown, Qt::Key_Shift, Qt::NoModifier, false, false, true, true, false, "Shift down"},
      {kDown, Qt::Key_Backtab, Qt::ShiftModifier, false, true, true, true, false,
       "Shift+Tab arrives as Backtab"},
      {kUp, Qt::Key_Backtab, Qt::ShiftModifier, false, false, true, true, false, "Backtab up"},
      {kUp, Qt::Key_Shift, Qt::ShiftModifier, false, false, true, false, false,
       "Shift up, though the event still names it"},
      {kDown, Qt::Key_A, Qt::ControlModifier, false, false, true, false, true,
       "Ctrl learnt from a key's modifiers"},
      {kUp, Qt::Key_Muhenkan, Qt::NoModifier, false, false, false, false, false,
       "No-convert up; no modifier left"},
  };
  for (const Step& s : kSteps) {
    Send(&window, s.type, s.key, s.modifiers, s.autoRepeat);
    EXPECT_EQ(IsKeyHeld(HeldKey::kTab), s.tab) << s.note;
    EXPECT_EQ(IsKeyHeld(HeldKey::kNoConvert), s.noConvert) << s.note;
    EXPECT_EQ(IsKeyHeld(HeldKey::kShift), s.shift) << s.note;
    EXPECT_EQ(IsKeyHeld(HeldKey::kControl), s.control) << s.note;
  }
}

TEST(KeyState, MouseModifiersAndDeactivation) {
  ASSERT_TRUE(platform::InstallKeyStateFilter());
  platform::ResetKeyState();
  QWidget window;
  // No key event comes before this one, so Control and Alt can only have been learnt from the
  // modifiers the mouse event carries.
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                   Qt::ControlModifier | Qt::AltModifier);
  QCoreApplication::sendEvent(&window, &move);
  EXPECT_TRUE(IsKeyHeld(HeldKey::kControl));
  EXPECT_TRUE(IsKeyHeld(HeldKey::kAlt));

  Send(&window, QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  ASSERT_TRUE(IsKeyHeld(HeldKey::kTab));
  // Another application takes the focus; the release goes there.
  QEvent deactivate(QEvent::ApplicationDeactivate);
  // Deactivation goes to the application object, not to the window as the key events do.
  QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
  EXPECT_FALSE(IsKeyHeld(HeldKey::kTab));
  EXPECT_FALSE(IsKeyHeld(HeldKey::kControl));
}

}  // namespace
