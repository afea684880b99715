// The field calculations over the dBase table of a shapefile-backed edit layer, numeric
// (32873) and string (32874): the dialog runs modally over the layer; after OK the title,
// the layer's extent on the map and its data windows are brought up to date.
#pragma once

#include "app/CommandTarget.h"

class CKivApp;
class DocCommandHost;

class DbfCommands : public CommandTarget {
 public:
  DbfCommands(DocCommandHost& doc, CKivApp* app);

 private:
  DocCommandHost& doc_;
  CKivApp* app_;
};
