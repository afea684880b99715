// The commands of the edit layer's data windows: 32821 shows its attribute list, 32947 the
// list of its selected objects, 32822 its attribute card and 32864 (32872 over a shapefile-
// backed layer) the card of its joined table. Each menu item is checked while its window of
// the edit layer is visible.
#pragma once

#include "app/CommandTarget.h"

class DocCommandHost;

class ListCommands : public CommandTarget {
 public:
  explicit ListCommands(DocCommandHost& doc);

 private:
  DocCommandHost& doc_;
};
