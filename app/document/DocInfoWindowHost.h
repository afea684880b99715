// The document's and the map view's side of the information windows (InfoWindowHost):
// the document's two text styles, the view's client area and attribute tool, the
// attribute form of a window's object and the keys that belong to the map's tool.
#pragma once

#include <memory>

class CKivApp;
class CKivDoc;
class InfoWindowHost;

std::unique_ptr<InfoWindowHost> MakeInfoWindowHost(CKivDoc& doc, CKivApp* app);
