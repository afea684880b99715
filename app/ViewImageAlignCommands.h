// The commands of the menu and tool bar "画像位置合せ": undo and redo of the current map
// image's position (33046, 33047), the move, scale and rotate tools (33041, 33043, 33042)
// and saving the moved positions (33044).
#pragma once

#include "app/ViewCommandHost.h"

class CKivView;

ViewCommands ViewImageAlignCommands(CKivView& view);
