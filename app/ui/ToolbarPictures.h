// The pictures of the toolbar buttons, 16 x 15 pixels like the buttons of every toolbar.
//
// A button whose meaning the desktop's icon theme covers (new, open, save, undo, zoom ...)
// takes that theme's 16-pixel picture; the others, and every button when the theme is not
// installed, get a picture drawn here: a frame with one character that names the command.
#pragma once

#include <QIcon>

// The folder of the icon theme whose pictures the buttons use.
inline constexpr const char* kIconThemeFolder = "/usr/share/icons/Adwaita/16x16";

// The picture of the toolbar button of command id.
QIcon ToolbarPicture(int id);

// The picture drawn in code for id, whether or not the theme has one.
QIcon DrawnToolbarPicture(int id);
