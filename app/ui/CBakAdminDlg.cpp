/*
 * Shows the open entries of one background kind in a list and has the document's closer close the
 * chosen ones or the whole kind. FillList asks the closer for the lines and keeps each line's item
 * pointer in items_ at the index of its row, so that selected rows can be turned back into items.
 * Closing a selection refills the list and keeps the dialog open, while closing the whole kind
 * ends it with accept().
 */
#include "app/ui/CBakAdminDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

#include "app/document/CKivDoc.h"
#include "app/document/DataKindInfo.h"
#include "common/DataKinds.h"
#include "draw/controls/ui/DialogParts.h"

namespace {

constexpr int kInitialSize = 350;
constexpr int kMinimumWidth = 200;
constexpr int kMinimumHeight = 100;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

}  // namespace

CBakAdminDlg::CBakAdminDlg(CKivDoc& doc, int dataKind, QWidget* parent)
    : QDialog(parent), doc_(doc), dataKind_(dataKind) {
  setObjectName(Number(kTemplateId));
  setWindowTitle(FromUtf8(GetDataKindName(dataKind)));
  list_ = new QListWidget(this);
  list_->setObjectName("1011");
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setFont(PixelFont(kFaceGothic, 13));
  close_ = NumberedButton(FromUtf8("閉じる"), 1071, this);
  closeAll_ = NumberedButton(FromUtf8("全て閉じる"), 1072, this);
  for (QPushButton* b : {close_, closeAll_}) {
    b->setFixedSize(kButtonWidth, kButtonHeight);
    b->setAutoDefault(false);
  }
  connect(close_, &QPushButton::clicked, this, [this] { OnCloseSelected(); });
  connect(closeAll_, &QPushButton::clicked, this, [this] { OnCloseAll(); });
  // Once the user has chosen, "閉じる" stays enabled until the next fill, even when the
  // selection is cleared again; it then closes nothing.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { close_->setEnabled(true); });
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kInitialSize, kInitialSize);
  // Filling sets the enabled state of both buttons, so it must come after they are created.
  FillList();
}

void CBakAdminDlg::FillList() {
  std::vector<BackgroundCloser::BackgroundListLine> lines;
  doc_.Closer().FillBackgroundList(dataKind_, lines);
  // Filling is no choice of the user's: "閉じる" stays disabled until one. The list scrolls
  // sideways by itself when a line is wider than it.
  {
    const QSignalBlocker quiet(list_);
    list_->clear();
    items_.clear();
    // Both containers grow together: row n shows the text that belongs to items_[n]. Sorting the
    // list widget would break that pairing.
    for (const BackgroundCloser::BackgroundListLine& line : lines) {
      list_->addItem(FromUtf8(line.text));
      items_.push_back(line.item);
    }
  }
  close_->setEnabled(false);
  closeAll_->setEnabled(list_->count() > 0);
}

void CBakAdminDlg::OnCloseSelected() {
  std::vector<const void*> chosen;
  for (int row = 0; row < list_->count(); ++row) {
    if (list_->item(row)->isSelected()) chosen.push_back(items_[static_cast<std::size_t>(row)]);
  }
  if (chosen.empty()) return;
  doc_.Closer().CloseBackgroundLayers(dataKind_, chosen);
  FillList();
}

void CBakAdminDlg::OnCloseAll() {
  list_->selectAll();
  // Draws the full selection at once, before the closing call holds up the event loop.
  list_->repaint();
  doc_.Closer().CloseBackgroundKind(dataKind_);
  accept();
}

void CBakAdminDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int w = event->size().width();
  const int h = event->size().height();
  // At the first size of 350 by 350 the list takes 262 by 342 and the buttons start at x = 272,
  // which leaves 3 pixels to their right.
  list_->setGeometry(2, 3, std::max(0, w - 86 - 2), std::max(0, h - 5 - 3));
  close_->move(w - 78, 12);
  closeAll_->move(w - 78, 44);
}
