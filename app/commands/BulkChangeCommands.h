// The bulk changes of the edit layer's selected objects: 32823 "属性情報の一括変更" opens the
// dialog of the layer's geometry kind and, after OK, clears the selection; 32865
// "結合CSVの一括変更" and 32875 "DBFの一括変更" set one column of the joined table (or one
// dBase field) of the selected objects and keep the selection. Each change is one undo
// group of the layer's own.
#pragma once

#include "app/CommandTarget.h"

class CKivApp;
class DocCommandHost;

class BulkChangeCommands : public CommandTarget {
 public:
  BulkChangeCommands(DocCommandHost& doc, CKivApp* app);

  void OnBulkChange();
  void OnBulkChangeTable();

 private:
  DocCommandHost& doc_;
  CKivApp* app_;
};
