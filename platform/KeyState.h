// Which keys the user holds down right now, for code that must not depend on the window
// with the keyboard focus: snapping reads Tab (snapping to segments off) and the
// No-convert key (snapping off), tools read the modifiers.
//
// One application-wide event filter, installed once after the Qt application exists,
// watches every key press and release (and the modifiers of mouse events) wherever they
// are delivered. Releases that never arrive because another application took the focus
// are covered by forgetting every key when the application is deactivated. Standard C++
// interface, so layer code can ask without Qt headers.
#pragma once

namespace platform {

enum class HeldKey {
  kTab,
  kNoConvert,  // the input method's 無変換 key
  kShift,
  kControl,
  kAlt,
};

// True while the key is held down (as far as the filter has seen; false before it is
// installed).
bool IsKeyHeld(HeldKey key);

// Installs the filter on the running Qt application; later calls do nothing. False when
// there is no application object yet.
bool InstallKeyStateFilter();

// Forgets every key (also done when the application loses the focus).
void ResetKeyState();

}  // namespace platform
