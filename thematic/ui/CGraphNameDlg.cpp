/*
 * Shows a floating graph legend as a picture that can be rescaled, drawn from one content record.
 * Layout measures the content and keeps the result, and the drawing methods reuse that stored
 * measurement, so Layout has to run again when the content changes. Menu entries are built on
 * request and carry a command number to RunCommand.
 */
#include "thematic/ui/CGraphNameDlg.h"

#include <QKeyEvent>
#include <QMenu>

#include "draw/controls/ui/DialogParts.h"
#include "platform/Dc.h"
#include "tools/ToolModifierKey.h"

CGraphNameDlg::CGraphNameDlg(GraphLegendContent content, std::string caption, std::function<void()> openDialog)
    : CScaledLegendWnd(FloatingKind::kGraphLegend),
      content_(std::move(content)),
      caption_(std::move(caption)),
      openDialog_(std::move(openDialog)) {
  setObjectName(Number(kTemplateId));
  // The map tool's Shift and Space gestures work while the legend has the focus.
  toolkeys::RouteToolModifierKeys(this);
}

void CGraphNameDlg::Layout() {
  setWindowTitle(FromUtf8(caption_));
  layout_ = MeasureGraphLegend(content_);
  // The downward shift is made on the first call only, so later calls measure and draw again
  // without moving the legend from where the user put it.
  if (!placed_) {
    move(pos() + QPoint(0, kFirstOffset));
    placed_ = true;
  }
  SetClientPicture(RenderGraphLegend(content_, layout_));
}

QImage CGraphNameDlg::RenderEnlargedClient(const QSize& client) const {
  // Each side is at least 1 because QImage gives a null image for an empty size; the test below
  // then covers a failed allocation.
  QImage picture(std::max(1, client.width()), std::max(1, client.height()), QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  platform::Dc dc(&picture);
  DrawGraphLegendPage(dc, content_, layout_, RECT{0, 0, picture.width(), picture.height()}, kEnlargedDpi, false);
  return picture;
}

void CGraphNameDlg::DrawScaled(platform::Dc& dc, const RECT& rect, int dpi, bool frame) const {
  DrawGraphLegendPage(dc, content_, layout_, rect, dpi, frame);
}

void CGraphNameDlg::RunCommand(int command) {
  switch (command) {
    case kGraphCommand:
      if (openDialog_) openDialog_();
      break;
    case kHideCommand: hide(); break;
    case kNaturalSizeCommand: RestoreNaturalSize(); break;
    // The graphs stay shown; the drawer keeps the object until it makes the next one.
    case kCloseCommand: DestroyWindow(); break;
    default: break;
  }
}

void CGraphNameDlg::FillWindowMenu(QMenu& menu) {
  auto add = [&](const char* text, int command) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setObjectName(Number(command));
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    return action;
  };
  menu.setTitle(QStringLiteral("凡例（グラフ）"));
  QAction* graphs = add("グラフ表示", kGraphCommand);
  graphs->setCheckable(true);
  // setChecked does not emit triggered, so marking the entry does not open the dialog.
  graphs->setChecked(true);
  add("非表示", kHideCommand);
  add("通常のサイズに戻す", kNaturalSizeCommand)->setEnabled(size() != NaturalSize());
  add("閉じる", kCloseCommand);
}

void CGraphNameDlg::keyPressEvent(QKeyEvent* event) {
  // Esc and Enter never close the legend.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting the event keeps the key from passing on to a parent widget.
    event->accept();
    return;
  }
  CScaledLegendWnd::keyPressEvent(event);
}
