// The view's select commands: the select tools with their pending operations and the target
// layer prompt, the lasso of the information windows, the search by distance, the attribute
// mode and the information tooltip settings.
#pragma once

#include "app/view/ViewCommandHost.h"

ViewCommands ViewSelectionCommands(ViewCommandHost& view);
// Asks for the layers the select commands work on when the setting asks and the user layer
// count is not 1; Cancel gives the pan tool back and keeps the target.
void AskSelectionTarget(ViewCommandHost& view);
