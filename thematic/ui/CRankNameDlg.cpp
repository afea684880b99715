/*
 * Shows a colour-class legend in a floating window and gives its menu commands their effect.
 * Layout measures the content, stores the result in layout_ and renders the natural picture from
 * it; the enlarged and the page drawing reuse that stored measurement, so Layout has to run before
 * them. SaveImage works from the finished picture instead and only resamples it. Menu actions all
 * end in RunCommand, which either acts on the window or hands the command number to the callback.
 */
#include "thematic/ui/CRankNameDlg.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "draw/controls/ui/DialogParts.h"
#include "platform/Dc.h"
#include "raster/Ras.h"
#include "thematic/RankSetting.h"
#include "tools/ToolModifierKey.h"

CRankNameDlg::CRankNameDlg(RankLegendContent content, std::string caption, std::function<void(int)> openDialog)
    : CScaledLegendWnd(FloatingKind::kRankLegend),
      content_(std::move(content)),
      caption_(std::move(caption)),
      openDialog_(std::move(openDialog)) {
  setObjectName(Number(kTemplateId));
  // The map tool's Shift and Space gestures work while the legend has the focus.
  toolkeys::RouteToolModifierKeys(this);
}

void CRankNameDlg::Layout() {
  // Measuring comes before rendering because the renderer reads layout_. The downward move happens
  // on the first layout alone, so later layouts leave the window where the user put it.
  setWindowTitle(FromUtf8(caption_));
  layout_ = MeasureRankLegend(content_);
  if (!placed_) {
    move(pos() + QPoint(0, kFirstOffset));
    placed_ = true;
  }
  SetClientPicture(RenderRankLegend(content_, layout_));
}

QImage CRankNameDlg::RenderEnlargedClient(const QSize& client) const {
  // A client side of zero is raised to one pixel, since a QImage without area would be null.
  QImage picture(std::max(1, client.width()), std::max(1, client.height()), QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  platform::Dc dc(&picture);
  dc.FillRect(0, 0, picture.width(), picture.height(), 0xFFFFFF);
  // The drawing stays one pixel inside the white ground: a client of 200 by 100 is drawn from (1,
  // 1) to (199, 99).
  DrawRankLegendScaled(dc, content_, layout_, 1, 1, picture.width() - 1, picture.height() - 1, kEnlargedDpi);
  return picture;
}

void CRankNameDlg::DrawScaled(platform::Dc& dc, const RECT& rect, int dpi, bool frame) const {
  DrawRankLegendPage(dc, content_, layout_, rect, dpi, frame);
}

ResultCode CRankNameDlg::SaveImage(const std::string& path) const {
  // The natural picture at the size the user sees, as the window shows it when shrunk.
  const QImage& natural = Picture();
  // A null picture means there is nothing to write yet, for example before Layout has set one.
  if (natural.isNull()) return kResultWriteFailed;
  const QSize shown = size();
  // The stretch ignores the aspect ratio so that the file has exactly the window's width and
  // height.
  QImage picture = natural.size() == shown || shown.isEmpty()
                       ? natural
                       : natural.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  Ras image;
  if (!image.Bitmap().CreateFromBitmap(picture.convertToFormat(QImage::Format_RGB888))) return kResultNoMemory;
  return image.WriteImageFile(path, 0, 0);
}

void CRankNameDlg::RunCommand(int command) {
  switch (command) {
    case kClassCommand:
    case kUniqueCommand:
      // Calling an empty std::function would throw, so without a callback the two dialog commands
      // do nothing.
      if (openDialog_) openDialog_(command);
      break;
    case kHideCommand: hide(); break;
    case kNaturalSizeCommand: RestoreNaturalSize(); break;
    // The classes stay shown; the drawer keeps the object until it makes the next one.
    case kCloseCommand: DestroyWindow(); break;
    default: break;
  }
}

void CRankNameDlg::FillWindowMenu(QMenu& menu) {
  auto add = [&](const char* text, int command) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setObjectName(Number(command));
    // The lambda copies command because it runs long after this function's locals are gone.
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    return action;
  };
  menu.setTitle(QStringLiteral("凡例（色分け）"));
  // A legend without a classification is marked as one by ranges, so exactly one of the two
  // entries is checked.
  const bool ranges = content_.rank == nullptr || content_.rank->type == RankSetting::kByValueRanges;
  QAction* byClass = add("色分け表示（クラス）", kClassCommand);
  QAction* byValue = add("色分け表示（種別）", kUniqueCommand);
  byClass->setCheckable(true);
  byValue->setCheckable(true);
  byClass->setChecked(ranges);
  byValue->setChecked(!ranges);
  add("非表示", kHideCommand);
  add("通常のサイズに戻す", kNaturalSizeCommand)->setEnabled(size() != NaturalSize());
  add("閉じる", kCloseCommand);
}

void CRankNameDlg::keyPressEvent(QKeyEvent* event) {
  // Esc and Enter never close the legend.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting the key here keeps it from the base class and from any parent widget.
    event->accept();
    return;
  }
  CScaledLegendWnd::keyPressEvent(event);
}
