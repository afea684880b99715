// The program's icon: our own picture, kept as res/vandrelokdesk.svg and compiled into the
// program, shown as the windows' icon and handed to the desktop with the desktop entry.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

// The name the desktop entry gives as its icon, and the file name in the icon theme.
inline constexpr const char* kProgramIconName = "vandrelokdesk";

// The SVG text of the icon.
QByteArray ProgramIconSvg();
// The icon drawn at side x side pixels on a transparent background; a null image when the
// picture cannot be drawn.
QImage RenderProgramIcon(int side);
// The icon at the sizes window systems ask for.
QIcon ProgramIcon();
