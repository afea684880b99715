// The handlers of the view's Edit commands and of the View menu's zoom tools: each starts its
// tool with its pending operation and prompt, or gives the pan tool back when chosen again
// while it runs; the rules of which tool and when live in ViewToolCommands.h.
#pragma once

#include "app/view/ViewCommandHost.h"
#include "app/commands/ViewToolCommands.h"

class CKivDoc;

ViewCommands ViewEditToolCommands(ViewCommandHost& view);
// Runs Edit command id (ViewToolCommands.h); the T key's command runs the one it stands for.
void RunEditToolCommand(ViewCommandHost& view, int id);
// The edit layer of doc as the Edit commands see it (all false without a document).
viewcmd::EditLayerState EditLayerStateOf(const CKivDoc* doc);
