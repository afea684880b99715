// The commands on the dBase table of a shapefile-backed edit layer: the field calculations,
// numeric (32873) and string (32874), whose dialog runs modally over the layer (after OK the
// title, the layer's extent on the map and its data windows are brought up to date), and the
// records of the selected objects written to a CSV file (32879).
#pragma once

#include "app/CommandTarget.h"

class CKivApp;
class DocCommandHost;

class DbfCommands : public CommandTarget {
 public:
  DbfCommands(DocCommandHost& doc, CKivApp* app);

 private:
  void OnWriteSelectedCsv();

  DocCommandHost& doc_;
  CKivApp* app_;
};
