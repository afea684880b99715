// LegendListBox: a list of legend items, each 21 pixels high with its style sample and its
// text. The items are owned by the window that fills the list; the list keeps pointers to
// them, which must stay valid while the list shows them.
#pragma once

#include <QListWidget>

#include "common/FPoint.h"

struct Legend;

class LegendListBox : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kItemHeight = 21;

  explicit LegendListBox(QWidget* parent = nullptr);

  // Appends an item (not owned); returns its index.
  int AddLegend(const Legend* item);
  // The item at index, nullptr when there is none.
  const Legend* GetLegend(int index) const;
};

// Where an item's sample and text stand inside its row rectangle (left, top): lines have a
// long sample, marks and fills a square one.
RECT LegendSampleRect(int left, int top, int kind);
int LegendTextLeft(int left, int kind);
