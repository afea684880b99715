/*
 * Keeps four status bar panes in step with the map view through command update handlers that
 * Commands() binds to the pane ids. The scale, coordinate and elevation handlers pass text to the
 * CommandUI, while the scale bar handler paints a pixmap and puts it on the pane's label itself.
 * The current tool supplies the cursor position for coordinates and elevation. Without a tool
 * manager the handlers set no live value, and the scale bar also forgets its cached resolution.
 */
#include "app/view/ViewStatusPanes.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include <string>

#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/view/ViewFeedback.h"
#include "tools/VcTool.h"
#include "tools/VcTrack.h"

ViewCommands ViewStatusPanes::Commands() {
  return {
      {commands::kIndicatorScaleBar, nullptr, [this](CommandUI& ui) { OnUpdateScaleBarPane(ui); }},
      {commands::kIndicatorScale, nullptr, [this](CommandUI& ui) { OnUpdateScalePane(ui); }},
      {commands::kIndicatorCoordinates, nullptr, [this](CommandUI& ui) { OnUpdateCoordinatePane(ui); }},
      {commands::kIndicatorElevation, nullptr, [this](CommandUI& ui) { OnUpdateElevationPane(ui); }},
  };
}

void ViewStatusPanes::OnUpdateScalePane(CommandUI& ui) {
  VcTrack* track = view_.Track();
  CMainFrame* frame = view_.Frame();
  if (track == nullptr || frame == nullptr || frame->StatusBar() == nullptr) return;
  CKivStatusBar* bar = frame->StatusBar();
  const QFontMetrics metrics(bar->Pane(CKivStatusBar::kScalePane)->font());
  // ScalePaneText gets a way to measure strings in the pane's own font, so the metrics must come
  // from that label and not from the bar.
  ui.SetText(ScalePaneText(track->ScaleDenominator(), [&metrics](const std::string& s) {
    return metrics.horizontalAdvance(QString::fromStdString(s));
  }));
  ui.Enable();
  ui.SetCheck(bar->IsCursorOverScalePane());
}

void ViewStatusPanes::OnUpdateCoordinatePane(CommandUI& ui) {
  if (view_.Track() == nullptr) return;
  // Enabling comes before the position is asked for, so the pane stays enabled with its old text
  // when there is no tool or the tool has no position.
  ui.Enable();
  FPOINT p;
  VcTool* tool = view_.Track()->CurrentTool();
  if (tool == nullptr || !tool->GetCursorPosition(p)) return;  // the pane keeps its text
  std::string text;
  view_.FormatCursorCoordinates(p, text);
  ui.SetText(text);
}

void ViewStatusPanes::OnUpdateElevationPane(CommandUI& ui) {
  if (view_.Track() == nullptr) return;
  ui.Enable();
  FPOINT p;
  VcTool* tool = view_.Track()->CurrentTool();
  if (tool == nullptr || !tool->GetCursorPosition(p)) return;  // the pane keeps its text
  ui.SetText(view_.GetDocument()->FormatElevationText(p));
}

void ViewStatusPanes::OnUpdateScaleBarPane(CommandUI& ui) {
  CKivStatusBar* bar = view_.Frame() != nullptr ? view_.Frame()->StatusBar() : nullptr;
  if (view_.Track() == nullptr) {
    const CommandRow* row = commands::Find(commands::kIndicatorScaleBar);
    if (row != nullptr && row->text != nullptr) ui.SetText(row->text);
    // Zeroed because the pane now shows the table's text: a later real resolution differs from 0
    // and the bar is painted again.
    scaleBarResolution_ = 0.0;
    return;
  }
  ui.SetText("");
  ui.Enable();
  if (bar == nullptr) return;
  QLabel* pane = bar->Pane(1);
  const QSize size = pane->contentsRect().size();
  const QRect area = QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1);
  if (area.width() < ScaleBar::kMinimumPaneWidth) return;
  const double resolution = view_.GetGroundResolution();
  // An exact comparison of doubles is enough here, since the stored value is a copy of what the
  // same call returned earlier.
  if (resolution == scaleBarResolution_ && scaleBarPicture_.size() == size) return;
  scaleBarResolution_ = resolution;

  QPixmap picture(size);
  const QColor face = bar->palette().color(QPalette::Button);
  picture.fill(face);
  // QRect::right() is one less than left plus width, so the edges are computed. A pane of 100 by
  // 20 pixels gives a rect from (1, 1) to (99, 19).
  const RECT rect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  const ScaleBar scaleBar = MakeScaleBar(rect, resolution);
  if (scaleBar.drawn) {
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const int bottom = rect.bottom;
    painter.drawRect(scaleBar.leftEnd, bottom - 2, scaleBar.rightEnd - scaleBar.leftEnd, 2);
    for (int x : {scaleBar.leftEnd, scaleBar.rightEnd}) {
      // The ticks end on row bottom - 2, the upper of the bar's two rows, so they join it.
      painter.drawRect(x, bottom - 1 - ScaleBar::kTickHeight, 1, ScaleBar::kTickHeight);
    }
    painter.setFont(bar->font());
    painter.setPen(Qt::black);
    // The opaque background in the pane's own colour blanks whatever the label covers.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(face);
    const QString label = QString::fromStdString(scaleBar.label);
    const QFontMetrics metrics(bar->font());
    // Centred between the ends, then 4 pixels to the right: ends at 10 and 90 with a label 30 wide
    // give 50 - 15 + 4 = 39.
    const int x = (scaleBar.leftEnd + scaleBar.rightEnd) / 2 - metrics.horizontalAdvance(label) / 2 + 4;
    // drawText takes the baseline, so the ascent is added to bring the top of the text to the top
    // of the area.
    painter.drawText(x, rect.top + metrics.ascent(), label);
  }
  scaleBarPicture_ = picture;
  pane->setPixmap(picture);
}
