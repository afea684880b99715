// Shift and Space pressed while a floating window (a search dialog, a list, a card) has the
// focus still reach the map view's current tool, so that the tools' pan and zoom gestures
// work without first clicking back into the map.
//
// The view installs one handler for the whole program. A window asks for the routing with
// RouteToolModifierKeys: from then on the key-downs and key-ups of Shift and Space that
// reach the window or any control in it are offered to the handler first, and consumed when
// it takes them. A window may exempt some of them (Space typed into a text field).
#pragma once

#include <functional>

class QKeyEvent;
class QObject;
class QWidget;

namespace toolkeys {

// Takes a key-down or key-up of Shift or Space; true when the tool used it.
using Handler = std::function<bool(const QKeyEvent& event)>;
// The view's handler; an empty one turns the routing off.
void SetHandler(Handler handler);

// True for the keys the routing hands over (Shift and Space, presses and releases).
bool IsToolModifierKey(const QKeyEvent& event);
// Offers event to the handler; true when it was consumed.
bool HandleToolModifierKey(const QKeyEvent& event);

// Messages that stay with the window: receiver is the control the key went to.
using Exemption = std::function<bool(const QObject* receiver, const QKeyEvent& event)>;
// Routes the tool modifier keys of window and its controls to the handler for as long as the
// window exists.
void RouteToolModifierKeys(QWidget* window, Exemption exempt = {});

}  // namespace toolkeys
