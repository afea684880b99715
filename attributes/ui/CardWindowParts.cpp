/*
 * Supplies the foot of the card windows and the arithmetic of their stepping. Positions are
 * 0-based rows with -1 for none, and only CardPositionText turns them into numbers counted from 1.
 */
#include "attributes/ui/CardWindowParts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

#include "attributes/ui/DataWindowHost.h"
#include "draw/controls/ui/DialogParts.h"
#include "layers/Gen.h"

CardFoot MakeCardFoot(QWidget* window) {
  CardFoot foot;
  foot.position = new QLineEdit(window);
  foot.position->setObjectName(Number(CardControlIds::kPositionId));
  foot.position->setReadOnly(true);
  foot.position->setAlignment(Qt::AlignCenter);
  foot.previous = NumberedButton(QStringLiteral("前へ"), CardControlIds::kPreviousButton, window);
  foot.next = NumberedButton(QStringLiteral("次へ"), CardControlIds::kNextButton, window);
  foot.info = new QCheckBox(QStringLiteral("情報ウィンドウの表示"), window);
  foot.info->setObjectName(Number(CardControlIds::kInfoWindowCheck));
  foot.centre = new QCheckBox(QStringLiteral("選択データを画面中央に表示"), window);
  foot.centre->setObjectName(Number(CardControlIds::kCentreCheck));
  return foot;
}

void CardFoot::LayOut(QWidget* list, int cx, int cy) const {
  // The list ends at cy - 65, 3 pixels above the position and buttons; the check boxes follow at
  // cy - 40 and cy - 20.
  list->setGeometry(2, 3, cx - 4, cy - 68);
  position->setGeometry(cx - 173, cy - 62, 85, 19);
  previous->setGeometry(cx - 84, cy - 62, 40, 20);
  next->setGeometry(cx - 42, cy - 62, 40, 20);
  info->setGeometry(6, cy - 40, 210, 20);
  centre->setGeometry(6, cy - 20, 210, 20);
}

QString CardPositionText(int current, int count) {
  // Two ints of up to 11 characters, the slash and the terminator need 24, so 32 is enough. Row 0
  // of 5 reads 1/5, and -1 reads 0/5.
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", current + 1, count);
  return QString::fromLatin1(text);
}

int LastSelectedRow(const std::vector<AttrListRow>& rows) {
  // Searches from the end, so the first hit is the last selected row; an empty list starts at -1
  // and skips the loop.
  for (int r = static_cast<int>(rows.size()) - 1; r >= 0; --r) {
    if (rows[static_cast<std::size_t>(r)].selected != 0) return r;
  }
  return -1;
}

int CardStepTarget(int current, int count, bool next) {
  // With 5 rows, next goes from 4 to 0 and previous from 0 to 4. With none, the results are 0 and
  // -1, neither of them a row.
  const int last = count - 1;
  if (next) return current < 0 || current >= last ? 0 : current + 1;
  return current <= 0 ? last : current - 1;
}

bool CentreMapOnSelection(DataWindowHost& host, const Gen& layer) {
  FRECT extent;
  // The host is asked only when there is an extent, so without a selection the map stays put.
  return layer.GetSelectionExtent(extent) && host.CentreOnRect(extent);
}
