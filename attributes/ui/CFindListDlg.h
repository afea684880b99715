// CFindListDlg: the search result list of one user layer: the objects selected when it was
// shown (typically by a search), one row each with the columns of the attribute list,
// sortable the same way and linked both ways with the map. Later selections on the map
// mark the listed rows but add none; the rows are listed again when the window is shown
// again. Check box 1022 "選択データを画面中央に表示" is shared with the layer's other
// windows.
#pragma once

#include "attributes/ui/AttrListWindow.h"

class CFindListDlg : public AttrListWindow {
 public:
  static constexpr int kTemplateId = 449;

  CFindListDlg(DataWindowHost& host, Gen& layer, GenDataWindows& owner, QWidget* parent = nullptr);

  // With rebuild the rows become the layer's selected objects, sorted; without, the rows of
  // objects no longer live are dropped and each row's flag follows its object's selection.
  // True when the map was moved to the selection.
  bool Refresh(bool rebuild);

 protected:
  void LayOut(int width, int height) override;
};
