// The commands on the dBase table of a shapefile-backed edit layer: the field calculations,
// numeric (32873) and string (32874), whose dialog runs modally over the layer (after OK the
// title, the layer's extent on the map and its data windows are brought up to date), and the
// records of the selected objects written to a CSV file (32879), and the field definitions
// of the table edited (32878), a CSV file's columns joined to it (32880) and released again
// (32881), and the transfers between the attributes and the tables (32866 and 32876 into
// the attributes, 32877 into the dBase table). Changing the fields is refused while the layer has undo or redo history,
// since those records hold whole records of the old layout; it is never undoable itself.
// A release and the transfers, asked about by nothing, empty both stacks.
#pragma once

#include "app/CommandTarget.h"

#include <vector>

class CKivApp;
class GenEx;
class DocCommandHost;

class DbfCommands : public CommandTarget {
 public:
  DbfCommands(DocCommandHost& doc, CKivApp* app);

 private:
  void OnWriteSelectedCsv();
  void OnEditFields();
  void OnJoinCsv();
  void OnReleaseCsv();
  // The transfers: the joined table (the dBase table of a shapefile-backed layer) into the
  // attributes, and the attributes into the dBase table.
  void OnTransferToAttributes();
  void OnTransferToDbf();
  // After the table's fields changed: the table's windows rebuilt, the data windows
  // refreshed, the layer modified.
  void AfterFieldsChanged(GenEx& layer, const std::vector<int>* mapping);

  DocCommandHost& doc_;
  CKivApp* app_;
};
