/*
 * Draws one elevation legend at several scales from the same two members: content_, set by the
 * owner beforehand, and layout_, measured from it in Layout. Layout renders the natural-size
 * picture, RenderEnlargedClient a given client size, and DrawScaled a print or image rectangle;
 * the latter two reuse the stored layout_, so Layout has to run before them. The menu entries
 * carry command numbers that go through RunCommand.
 */
#include "raster/ui/CDemLegendDlg.h"

#include <QKeyEvent>
#include <QMenu>

#include "draw/controls/ui/DialogParts.h"
#include "platform/Dc.h"
#include "tools/ToolModifierKey.h"

CDemLegendDlg::CDemLegendDlg() : CScaledLegendWnd(FloatingKind::kElevationLegend) {
  setObjectName(Number(kTemplateId));
  // The map tool's Shift and Space gestures work while the legend has the focus.
  toolkeys::RouteToolModifierKeys(this);
}

void CDemLegendDlg::Layout() {
  setWindowTitle(FromUtf8(content_.subtitle));
  layout_ = MeasureDemLegend(content_);
  // Later layouts leave the window where the user has moved it.
  if (!placed_) {
    move(pos() + QPoint(0, kFirstOffset));
    placed_ = true;
  }
  SetClientPicture(RenderDemLegend(content_, layout_));
}

QImage CDemLegendDlg::RenderEnlargedClient(const QSize& client) const {
  // At least one pixel each way, since an image of zero width or height would be null.
  QImage picture(std::max(1, client.width()), std::max(1, client.height()), QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  platform::Dc dc(&picture);
  // A new QImage has undefined pixels, so the white ground is painted first.
  dc.FillRect(0, 0, picture.width(), picture.height(), 0xFFFFFF);
  DrawDemLegendScaled(dc, content_, layout_, NaturalClient(), 1, 1, picture.width() - 1, picture.height() - 1,
                      kEnlargedDpi);
  return picture;
}

void CDemLegendDlg::DrawScaled(platform::Dc& dc, const RECT& rect, int dpi, bool frame) const {
  DrawDemLegendPage(dc, content_, layout_, NaturalClient(), rect, dpi, frame);
}

void CDemLegendDlg::RunCommand(int command) {
  switch (command) {
    case kReliefCommand:
      // The callback is optional; without one the command does nothing.
      if (showRelief_) showRelief_(content_.dataKind, content_.method);
      break;
    case kHideCommand: hide(); break;
    case kNaturalSizeCommand: RestoreNaturalSize(); break;
    // The owner makes a new legend at its next update.
    case kCloseCommand: DestroyWindow(); break;
    default: break;
  }
}

void CDemLegendDlg::FillWindowMenu(QMenu& menu) {
  auto add = [&](const char* text, int command) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setObjectName(Number(command));
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    return action;
  };
  menu.setTitle(QStringLiteral("凡例（標高）"));
  add(content_.method == 1 ? "段彩の設定" : "段彩・陰影の設定", kReliefCommand);
  add("非表示", kHideCommand);
  // Greyed while there is nothing to restore.
  add("通常のサイズに戻す", kNaturalSizeCommand)->setEnabled(size() != NaturalSize());
  add("閉じる", kCloseCommand);
}

void CDemLegendDlg::keyPressEvent(QKeyEvent* event) {
  // Esc and Enter never close the legend.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  CScaledLegendWnd::keyPressEvent(event);
}
