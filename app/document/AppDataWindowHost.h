// The application's side of the user layers' list windows: their parent, the map view's
// centring and repaints, and the document's edits and bookkeeping after a change made from
// a window. One object serves every layer; the user-layer manager owns it.
#pragma once

#include <memory>

class CKivApp;
class CKivDoc;
class DataWindowHost;

std::unique_ptr<DataWindowHost> MakeDataWindowHost(CKivDoc& doc, CKivApp* app);
