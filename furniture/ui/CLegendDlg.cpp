/*
 * Holds one legend's content and shows it in a floating window, at its natural size or scaled in
 * proportion. The setters change content_ and end in Relayout, which measures and renders the
 * picture again; UserResized leaves the content alone, fits the window to the legend's proportions
 * and renders an enlarged picture where needed. Both maintain usesEnlargedPicture_ and enlarged_,
 * from which paintEvent chooses what to draw. The editors change this window directly, so
 * OnChangeLegend restores a saved copy on Cancel and CreateLegend discards the new window.
 */
#include "furniture/ui/CLegendDlg.h"

#include <QMenu>
#include <QPainter>

#include <algorithm>

#include "common/Numbers.h"
#include "draw/controls/ui/DialogParts.h"
#include "furniture/ui/CLegendCreateDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "platform/ui/WindowUtil.h"

namespace {

// QRect::right() is left + width - 1, hence the + 1. With left 100, width 300 and a new width of
// 240, dragging the left edge gives 399 + 1 - 240 = 160, so the right edge stays at 400.
QRect KeepOpposite(const QRect& geometry, const QSize& size, int handle) {
  const bool movesLeft = handle == kHitTopLeft || handle == kHitBottomLeft || handle == kHitLeft;
  const bool movesTop = handle == kHitTopLeft || handle == kHitTopRight;
  const int left = movesLeft ? geometry.right() + 1 - size.width() : geometry.left();
  const int top = movesTop ? geometry.bottom() + 1 - size.height() : geometry.top();
  return {QPoint(left, top), size};
}

constexpr int kBorders = 2 * kLegendBorder;

}  // namespace

CLegendDlg::CLegendDlg(FurnitureRegistry* furniture) : CFloatingWnd(FloatingKind::kLegend), furniture_(furniture) {
  setObjectName(Number(kTemplateId));
}

QSize CLegendDlg::NaturalClient() const { return NaturalSize() - QSize(kBorders, kBorders); }

void CLegendDlg::SetTitle(const std::string& title) {
  // Relayout renders the whole legend, so an equal value returns early here and in the two style
  // setters.
  if (title == content_.title) return;
  content_.title = title;
  Relayout(0);
}

void CLegendDlg::SetTitleStyle(const FontInfo& style) {
  if (style == content_.titleStyle) return;
  content_.titleStyle = style;
  Relayout(0);
}

void CLegendDlg::SetItemStyle(const FontInfo& style) {
  if (style == content_.itemStyle) return;
  content_.itemStyle = style;
  Relayout(0);
}

void CLegendDlg::SetItems(std::vector<Legend> items) {
  content_.items = std::move(items);
  Relayout(0);
}

void CLegendDlg::SetContent(const LegendContent& content) {
  content_ = content;
  Relayout(0);
}

void CLegendDlg::AppendItem(const Legend& item) {
  content_.items.push_back(item);
  Relayout(0);
}

void CLegendDlg::RemoveItem(int index) {
  if (index < 0 || index >= static_cast<int>(content_.items.size())) return;
  content_.items.erase(content_.items.begin() + index);
  Relayout(0);
}

void CLegendDlg::MoveItemUp(int index) {
  if (index <= 0 || index >= static_cast<int>(content_.items.size())) return;
  std::swap(content_.items[static_cast<std::size_t>(index)], content_.items[static_cast<std::size_t>(index - 1)]);
  Relayout(0);
}

void CLegendDlg::MoveItemDown(int index) {
  if (index < 0 || index + 1 >= static_cast<int>(content_.items.size())) return;
  std::swap(content_.items[static_cast<std::size_t>(index)], content_.items[static_cast<std::size_t>(index + 1)]);
  Relayout(0);
}

bool CLegendDlg::EditItem(int index) {
  if (index < 0 || index >= static_cast<int>(content_.items.size())) return false;
  Legend& item = content_.items[static_cast<std::size_t>(index)];
  // The dialog gets the entry in content_ itself, so a copy is kept to put back on Cancel.
  const Legend saved = item;
  CLegendItemDlg editor(&item, parentWidget() != nullptr ? parentWidget() : this);
  const bool ok = editor.exec() == QDialog::Accepted;
  if (ok) {
    LegendItemMemory::Get().lastItem = item;
  } else {
    item = saved;
  }
  Relayout(0);
  return ok;
}

void CLegendDlg::Relayout(int offset) {
  setWindowTitle(FromUtf8(content_.title));
  const LegendLayout layout = MeasureLegend(content_);
  hasLineItem_ = layout.hasLineItem;
  move(pos() + QPoint(0, offset));
  // The enlarged picture shows the old content, so it is dropped before the new natural picture is
  // set.
  usesEnlargedPicture_ = false;
  enlarged_ = QImage();
  SetPicture(FrameLegendPicture(RenderLegendClient(content_, layout.client)));
}

void CLegendDlg::PlaceAt(const QRect& rect) {
  setGeometry(rect);
  // The bottom right handle keeps the top left corner of rect in place while the size is fitted to
  // the legend's proportions.
  UserResized(kHitBottomRight);
}

const QImage& CLegendDlg::ShownPicture() const {
  return usesEnlargedPicture_ && !enlarged_.isNull() ? enlarged_ : Picture();
}

void CLegendDlg::UserResized(int handle) {
  const QSize natural = NaturalClient();
  if (natural.width() <= 0 || natural.height() <= 0) return;
  const int w = width() - kBorders;
  const int h = height() - kBorders;
  int fittedW = w;
  // Fits the width first and falls back to the height if that is too tall. For a natural client of
  // 200 x 100 and a window client of 300 x 120, the height would be 150 > 120, so the result is
  // 240 x 120.
  int fittedH = RoundToInt(static_cast<double>(w) * natural.height() / natural.width());
  if (fittedH > h) {
    fittedH = h;
    fittedW = RoundToInt(static_cast<double>(h) * natural.width() / natural.height());
  }
  const QSize size(fittedW + kBorders, fittedH + kBorders);
  if (size != this->size()) setGeometry(KeepOpposite(geometry(), size, handle));
  // Rendering larger is needed only when both sides exceed the natural size; otherwise the base
  // class paints.
  if (size.width() > NaturalSize().width() && size.height() > NaturalSize().height()) {
    enlarged_ = FrameLegendPicture(RenderEnlargedLegendClient(content_, QSize(fittedW, fittedH), natural));
    usesEnlargedPicture_ = true;
  } else {
    enlarged_ = QImage();
    usesEnlargedPicture_ = false;
  }
  update();
}

void CLegendDlg::paintEvent(QPaintEvent* event) {
  // An enlarged picture of another size than the window is not drawn; the base class paints until
  // UserResized has made a matching one.
  if (!usesEnlargedPicture_ || enlarged_.size() != size()) {
    CFloatingWnd::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, enlarged_);
}

void CLegendDlg::DrawScaled(platform::Dc& dc, const RECT& rect, int dpi, bool frame) const {
  DrawScaledLegend(dc, rect, dpi, frame, content_, NaturalClient());
}

RECT CLegendDlg::WindowRectIn(const QWidget* owner) const {
  const QRect r = platform::WindowFrameRect(*this, owner);
  // Left plus width gives the exclusive edge a RECT expects: left 10 and width 100 end at 110,
  // where QRect::right() would say 109.
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

std::string CLegendDlg::PrintLine(const char* key, const QWidget* owner) const {
  return FormatLegendLine(key, content_, WindowRectIn(owner), isVisible());
}

void CLegendDlg::OnChangeLegend() {
  // The editor changes this window while it is open, so the content is copied beforehand and put
  // back piece by piece on Cancel.
  const LegendContent saved = content_;
  CLegendCreateDlg editor(this, parentWidget());
  if (editor.exec() == QDialog::Accepted) {
    Relayout(0);
    if (furniture_ != nullptr) furniture_->RefreshLegendList();
    return;
  }
  SetItems(saved.items);
  SetItemStyle(saved.itemStyle);
  SetTitleStyle(saved.titleStyle);
  SetTitle(saved.title);
}

void CLegendDlg::RestoreNaturalSize() {
  if (size() == NaturalSize()) return;
  usesEnlargedPicture_ = false;
  enlarged_ = QImage();
  resize(NaturalSize());
  update();
}

void CLegendDlg::RunCommand(int command) {
  switch (command) {
    case kChangeCommand: OnChangeLegend(); break;
    case kHideCommand:
      hide();
      if (furniture_ != nullptr) furniture_->RefreshLegendList();
      break;
    case kNaturalSizeCommand: RestoreNaturalSize(); break;
    case kCloseCommand:
      DestroyWindow();
      if (furniture_ != nullptr) furniture_->RefreshLegendList();
      break;
    default: break;
  }
}

void CLegendDlg::FillWindowMenu(QMenu& menu) {
  auto add = [&](const char* text, int command) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setObjectName(Number(command));
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    return action;
  };
  add("凡例変更", kChangeCommand);
  add("非表示", kHideCommand);
  // Disabled at the natural size, where RestoreNaturalSize would return at once.
  add("通常のサイズに戻す", kNaturalSizeCommand)->setEnabled(size() != NaturalSize());
  add("閉じる", kCloseCommand);
}

CLegendDlg* CreateLegend(FurnitureRegistry& furniture, QWidget* mainWindow) {
  auto* legend = new CLegendDlg(&furniture);
  if (!legend->CreateWindow(mainWindow)) {
    delete legend;
    return nullptr;
  }
  // The editor needs an existing legend window to work on, so the window is created first. It
  // joins legendWindows only after OK; on Cancel it is destroyed and the caller gets null, as it
  // does when the window cannot be created.
  CLegendCreateDlg editor(legend, mainWindow);
  if (editor.exec() != QDialog::Accepted) {
    legend->DestroyWindow();
    delete legend;
    return nullptr;
  }
  legend->show();
  furniture.legendWindows.push_back(legend);
  return legend;
}
