// RankUniqueListBox: the classes of a unique-value classification, one row per class, several
// selectable. Each row is a Legend owned by the dialog that fills the list; the list keeps a
// pointer to it as the item's data, which must stay valid while the list shows it.
//
// The first row is the heading row (style kLegendNoStyle): grey, without a sample and never
// highlighted. Every other row shows its style sample at the left (long for line rows), then
// value 1, value 2 (with two keys) and the legend name in equal columns with grey lines
// between them.
#pragma once

#include <QListWidget>

struct Legend;

class RankUniqueListBox : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kItemHeight = 22;

  explicit RankUniqueListBox(QWidget* parent = nullptr);

  // Appends a row (not owned); returns its index.
  int AddRow(const Legend* row);
  // The row at index, nullptr when there is none.
  const Legend* Row(int index) const;
};

// Where the texts of a row begin, from the row's left edge: line rows have a long sample.
int RankUniqueTextLeft(int left, int kind);
