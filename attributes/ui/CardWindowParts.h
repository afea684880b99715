// What the two card windows of a layer (its attributes, its joined table) share: the foot
// under the list with the position, the stepping buttons and the two check boxes shared
// with the layer's other windows, and the stepping through the rows of the live objects.
#pragma once

#include <QString>

#include <vector>

#include "layers/AttrListRow.h"

class DataWindowHost;
class Gen;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

// The control numbers both cards use.
struct CardControlIds {
  static constexpr int kListId = 1011;
  static constexpr int kPositionId = 1121;
  static constexpr int kPreviousButton = 1071;
  static constexpr int kNextButton = 1072;
  static constexpr int kInfoWindowCheck = 1021;
  static constexpr int kCentreCheck = 1022;
};

// The read-only position "n/m" (centred), 前へ and 次へ, "情報ウィンドウの表示" and
// "選択データを画面中央に表示", made in that order.
struct CardFoot {
  QLineEdit* position = nullptr;
  QPushButton* previous = nullptr;
  QPushButton* next = nullptr;
  QCheckBox* info = nullptr;
  QCheckBox* centre = nullptr;

  // The list over the foot in a client area of cx by cy.
  void LayOut(QWidget* list, int cx, int cy) const;
};
CardFoot MakeCardFoot(QWidget* window);

// "%d/%d": the current position from 1 (0 for none) and the row count.
QString CardPositionText(int current, int count);
// The last row whose object is selected; -1 when none is.
int LastSelectedRow(const std::vector<AttrListRow>& rows);
// The row 前へ (next false) or 次へ steps to among count rows: wrapping at both ends, the
// first one for 次へ and the last one for 前へ when no row is current.
int CardStepTarget(int current, int count, bool next);
// Centres the map on the layer's selection; false when there is none or the map did not
// move.
bool CentreMapOnSelection(DataWindowHost& host, const Gen& layer);
