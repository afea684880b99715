/*
 * Builds a floating window of clickable entries from a LinkMenuContent and turns clicks into
 * opened links. A setter that changes content_ calls Relayout, which deletes the old controls,
 * measures the texts and lets the virtual BuildWindow paint the background and make new controls;
 * the button type replaces only that step. Entries remember just their index and look the item up
 * when clicked, so the controls must be rebuilt whenever the items change. CreateLinkMenu runs the
 * editor on the live menu before the document's lists learn of it.
 */
#include "furniture/ui/CLinkMenuDlg.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <utility>

#include "common/FileUtil.h"
#include "draw/controls/ui/CHrefStatic.h"
#include "draw/controls/ui/DialogParts.h"
#include "furniture/ui/CLinkmenuCreateDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "platform/Dc.h"
#include "tools/ToolModifierKey.h"

namespace {

QFont FontOf(const FontInfo& style) { return platform::QtFontOf(style.font); }

// The height is the font's line height whatever the text, so an empty name measures 0 wide but
// still a full line high.
TextExtent Measure(const QFont& font, const std::string& text) {
  const QFontMetrics metrics(font);
  const QString shown = FromUtf8(text);
  return {metrics.horizontalAdvance(shown), metrics.height()};
}

// Right and bottom are exclusive, so the size is a plain difference; dx and dy shift the rectangle
// past a frame. With dx = 3, left 10 and right 60 become x = 13 and width 50.
QRect ToQRect(const RECT& r, int dx, int dy) {
  return QRect(r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top);
}

bool IsEnterOrEscape(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Escape;
}

// An entry of the text type. It takes the press itself, so that a press on an entry is a
// click and never the start of a drag of the menu, and asks its menu for the link at the
// moment of the click (the work file's folder may have changed since the layout).
class MenuLinkLabel : public CHrefStatic {
 public:
  MenuLinkLabel(QWidget* parent, std::function<std::string()> link) : CHrefStatic(parent), link_(std::move(link)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The link must be set before the base class handles the release, so that it works with the
    // fresh one.
    SetLink(link_());
    CHrefStatic::mouseReleaseEvent(event);
  }

 private:
  // Refers to the menu that owns this label; the label is a child of that menu and so does not
  // outlive it.
  std::function<std::string()> link_;
};

}  // namespace

// --- CLinkMenuDlg --------------------------------------------------------------------------

CLinkMenuDlg::CLinkMenuDlg(FurnitureRegistry* furniture, LinkMenuType type)
    : CFloatingWnd(type == LinkMenuType::kText ? FloatingKind::kLinkMenu : FloatingKind::kLinkButtonMenu),
      furniture_(furniture),
      content_(DefaultLinkMenu(type)),
      type_(type) {
  setObjectName(Number(type == LinkMenuType::kText ? kTextTemplateId : CLinkBtnMenuDlg::kButtonTemplateId));
  toolkeys::RouteToolModifierKeys(this);
}

// An equal title returns early, which spares deleting and rebuilding every control. The offset 0
// leaves the menu where it stands. The two style setters work the same way.
void CLinkMenuDlg::SetTitle(const std::string& title) {
  if (title == content_.title) return;
  content_.title = title;
  Relayout(0);
}

void CLinkMenuDlg::SetTitleStyle(const FontInfo& style) {
  if (style == content_.titleStyle) return;
  content_.titleStyle = style;
  Relayout(0);
}

void CLinkMenuDlg::SetItemStyle(const FontInfo& style) {
  if (style == content_.itemStyle) return;
  content_.itemStyle = style;
  Relayout(0);
}

// Unlike the title and the styles, the items are not compared: this rebuilds the menu even for an
// identical list.
void CLinkMenuDlg::SetItems(std::vector<LinkMenuItem> items) {
  content_.items = std::move(items);
  Relayout(0);
}

void CLinkMenuDlg::AddItem(LinkMenuItem item) {
  content_.items.push_back(std::move(item));
  Relayout(0);
}

void CLinkMenuDlg::RemoveItem(int index) {
  if (index < 0 || index >= static_cast<int>(content_.items.size())) return;
  content_.items.erase(content_.items.begin() + index);
  Relayout(0);
}

void CLinkMenuDlg::MoveItemUp(int index) {
  // Index 0 has no upper neighbour and is turned away together with the indexes outside the list.
  if (index <= 0 || index >= static_cast<int>(content_.items.size())) return;
  std::swap(content_.items[static_cast<std::size_t>(index)], content_.items[static_cast<std::size_t>(index - 1)]);
  Relayout(0);
}

void CLinkMenuDlg::MoveItemDown(int index) {
  // The last entry has no lower neighbour: with three items, index 2 gives 3 >= 3 and nothing
  // happens.
  if (index < 0 || index + 1 >= static_cast<int>(content_.items.size())) return;
  std::swap(content_.items[static_cast<std::size_t>(index)], content_.items[static_cast<std::size_t>(index + 1)]);
  Relayout(0);
}

bool CLinkMenuDlg::EditItem(int index) {
  if (index < 0 || index >= static_cast<int>(content_.items.size())) return false;
  // The dialog works on a copy, so Cancel leaves the menu's own item untouched and needs no
  // rebuild.
  LinkMenuItem item = content_.items[static_cast<std::size_t>(index)];
  CLinkmenuItemDlg dialog(item, parentWidget());
  if (dialog.exec() != QDialog::Accepted) return false;
  content_.items[static_cast<std::size_t>(index)] = item;
  Relayout(0);
  return true;
}

// Replaces everything with a single layout, where calling the separate setters could rebuild the
// controls up to four times.
void CLinkMenuDlg::SetContent(const LinkMenuContent& content) {
  if (content == content_) return;
  content_ = content;
  Relayout(0);
}

// Deletes at once rather than through deleteLater, so none of the controls may be in the middle of
// handling its own event. Emptying the list and resetting the pointer make a repeated call do
// nothing.
void CLinkMenuDlg::DestroyControls() {
  for (QWidget* control : itemControls_) delete control;
  itemControls_.clear();
  delete titleControl_;
  titleControl_ = nullptr;
}

// The old controls go first, because BuildWindow appends to itemControls_ and sets titleControl_
// anew. Texts are measured with the same fonts the controls get later, so the rectangles fit them.
void CLinkMenuDlg::Relayout(int offset) {
  DestroyControls();
  setWindowTitle(FromUtf8(content_.title));
  // Stays empty for an empty title, and the layout then receives nullptr. Measuring the empty text
  // instead would still report a line's height.
  std::optional<TextExtent> title;
  if (!content_.title.empty()) title = Measure(FontOf(content_.titleStyle), content_.title);
  const QFont itemFont = FontOf(content_.itemStyle);
  std::vector<TextExtent> items;
  for (const LinkMenuItem& item : content_.items) items.push_back(Measure(itemFont, item.name));
  // Moves relative to the present position: the setters pass 0, Layout passes kFirstOffset.
  move(pos() + QPoint(0, offset));
  BuildWindow(title ? &*title : nullptr, items);
  // Qt does not show children added to an already visible parent by itself, so each new control is
  // shown explicitly.
  for (QWidget* control : itemControls_) control->show();
  if (titleControl_ != nullptr) titleControl_->show();
  update();
}

QLabel* CLinkMenuDlg::MakeTitleControl(const RECT& rect, int dx, int dy) {
  auto* label = new QLabel(FromUtf8(content_.title), this);
  label->setObjectName(Number(kTitleControl));
  // Without this a title containing markup such as <b> would be rendered as rich text instead of
  // shown literally.
  label->setTextFormat(Qt::PlainText);
  label->setFont(FontOf(content_.titleStyle));
  label->setAttribute(Qt::WA_TranslucentBackground);
  // Presses on the title move the menu: the title is part of the drag handle.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ToQColor(content_.titleStyle.textColor));
  label->setPalette(palette);
  label->setGeometry(ToQRect(rect, dx, dy));
  return label;
}

void CLinkMenuDlg::BuildWindow(const TextExtent* title, const std::vector<TextExtent>& items) {
  const LinkMenuLayout layout = LayoutTextLinkMenu(title, items);
  // The whole window shows the item style's background inside a thin border.
  QImage picture(std::max(1, layout.width), std::max(1, layout.height), QImage::Format_RGB32);
  picture.fill(ToQColor(content_.itemStyle.backColor));
  {
    QPainter painter(&picture);
    painter.setPen(QColor(100, 100, 100));
    // A one-pixel pen draws the right and lower edges at x + width and y + height, hence the - 1:
    // a picture 100 pixels wide gets its border at columns 0 and 99.
    painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
  }
  SetPicture(std::move(picture));
  if (layout.hasTitle) titleControl_ = MakeTitleControl(layout.titleRect, 0, 0);
  const QFont itemFont = FontOf(content_.itemStyle);
  for (std::size_t i = 0; i < content_.items.size(); ++i) {
    const int index = static_cast<int>(i);
    // Captures the index, not a reference to the item, which would dangle once the vector
    // reallocates.
    auto* link = new MenuLinkLabel(this, [this, index] {
      // linkFolder may be unset, and calling an empty std::function throws; an empty string then
      // stands for "no folder".
      return ResolveMenuLink(content_.items[static_cast<std::size_t>(index)], linkFolder ? linkFolder() : std::string());
    });
    link->setText(FromUtf8(content_.items[i].name));
    link->setFont(itemFont);
    link->SetColours(content_.itemStyle.textColor, kHoverColour);
    // The tooltip shows the link as stored, not the resolved one that a click uses.
    link->SetToolTipText(content_.items[i].link);
    QPalette palette = link->palette();
    palette.setColor(QPalette::Button, ToQColor(content_.itemStyle.backColor));
    link->setPalette(palette);
    link->setGeometry(ToQRect(layout.itemRects[i], 0, 0));
    itemControls_.push_back(link);
  }
}

// The button type's clicks arrive here. The link is resolved at this moment, so the present answer
// of linkFolder counts, not the one at layout time.
void CLinkMenuDlg::OpenItem(int index) {
  if (index < 0 || index >= static_cast<int>(content_.items.size())) return;
  OpenLink(ResolveMenuLink(content_.items[static_cast<std::size_t>(index)], linkFolder ? linkFolder() : std::string()));
}

void CLinkMenuDlg::RunCommand(int command) {
  switch (command) {
    case kChangeCommand:
      // The last argument is false for a menu that already exists; CreateLinkMenu passes true for
      // a new one.
      RunLinkMenuEditor(*this, parentWidget(), false);
      if (furniture_ != nullptr) furniture_->RefreshLinkMenuList();
      break;
    case kHideCommand:
      hide();
      if (furniture_ != nullptr) furniture_->RefreshLinkMenuList();
      break;
    case kCloseCommand:
      // Removes the entry controls, then the window. The object and its content_ remain, so
      // pointers to the menu held by the registry still point to an object.
      DestroyControls();
      DestroyWindow();
      if (furniture_ != nullptr) furniture_->RefreshLinkMenuList();
      break;
    default: break;
  }
}

void CLinkMenuDlg::FillWindowMenu(QMenu& menu) {
  auto add = [&](const char* text, int command) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setObjectName(Number(command));
    // The command is captured by value because it is a parameter of add and is gone by the time
    // the user picks the action.
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
  };
  add("リンクメニュー変更", kChangeCommand);
  add("非表示", kHideCommand);
  add("閉じる", kCloseCommand);
}

bool CLinkMenuDlg::event(QEvent* event) {
  // Taken before any shortcut sees it, so that the key-down comes to the menu, which drops it.
  if (event->type() == QEvent::ShortcutOverride && IsEnterOrEscape(static_cast<const QKeyEvent&>(*event))) {
    event->accept();
    return true;
  }
  return CFloatingWnd::event(event);
}

void CLinkMenuDlg::keyPressEvent(QKeyEvent* event) {
  // Completes what event() begins: an accepted ShortcutOverride comes back as an ordinary key
  // press, and accepting that without acting ends it here. Left unaccepted, it would travel on to
  // the parent widget. Key presses that a focused entry does not accept come up here as well.
  if (IsEnterOrEscape(*event)) {
    event->accept();
    return;
  }
  CFloatingWnd::keyPressEvent(event);
}

void CLinkMenuDlg::closeEvent(QCloseEvent* event) {
  // Qt's own close is refused, so the close command stays the single way out, with the controls
  // removed and the list window refreshed.
  event->ignore();
  RunCommand(kCloseCommand);
}

// --- CLinkBtnMenuDlg -----------------------------------------------------------------------

void CLinkBtnMenuDlg::BuildWindow(const TextExtent* title, const std::vector<TextExtent>& items) {
  // The layout covers the client area only. The frame is added outside it, so a layout 120 wide
  // gives a picture of 126, and every control below is shifted by kFrameWidth to match.
  const LinkMenuLayout layout = LayoutButtonLinkMenu(title, items);
  // The client area inside a dialog frame of the system's dialog colour.
  const int w = layout.width + 2 * kFrameWidth;
  const int h = layout.height + 2 * kFrameWidth;
  QImage picture(w, h, QImage::Format_RGB32);
  picture.fill(palette().color(QPalette::Window));
  {
    QPainter painter(&picture);
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(0, 0, w - 1, 0);
    painter.drawLine(0, 0, 0, h - 1);
    // Light upper and left edges with dark lower and right ones make the frame look raised. The
    // dark lines come last and therefore own the two corners they share with the light ones.
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
  }
  SetPicture(std::move(picture));
  if (layout.hasTitle) titleControl_ = MakeTitleControl(layout.titleRect, kFrameWidth, kFrameWidth);
  const QFont itemFont = FontOf(content_.itemStyle);
  const int place = content_.itemStyle.horzPlace;
  // Any place other than 1 or 2 falls back to left.
  const QString align = place == 1 ? QStringLiteral("center") : place == 2 ? QStringLiteral("right") : QStringLiteral("left");
  for (std::size_t i = 0; i < content_.items.size(); ++i) {
    const int index = static_cast<int>(i);
    auto* button = new QPushButton(FromUtf8(content_.items[i].name), this);
    button->setObjectName(Number(kFirstLinkButtonCommand + index));
    button->setFont(itemFont);
    // The buttons take the focus through the Tab key only; a click on one leaves the focus where
    // it was.
    button->setFocusPolicy(Qt::TabFocus);
    // QPushButton has no alignment property of its own, so the text is placed through a style
    // sheet.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: %1; padding-left: 4px; padding-right: 4px; }").arg(align));
    button->setGeometry(ToQRect(layout.itemRects[i], kFrameWidth, kFrameWidth));
    connect(button, &QPushButton::clicked, this, [this, index] { OpenItem(index); });
    itemControls_.push_back(button);
  }
}

// --- Creation ------------------------------------------------------------------------------

CLinkMenuDlg* CreateLinkMenu(FurnitureRegistry& furniture, LinkMenuType type, QWidget* mainWindow,
                             std::function<std::string()> linkFolder) {
  if (mainWindow == nullptr) return nullptr;
  CLinkMenuDlg* menu = type == LinkMenuType::kText ? new CLinkMenuDlg(&furniture) : new CLinkBtnMenuDlg(&furniture);
  // Set before the window and the editor exist, so that entries opened while the editor is still
  // up already resolve relative links.
  menu->linkFolder = std::move(linkFolder);
  if (!menu->CreateWindow(mainWindow)) {
    delete menu;
    return nullptr;
  }
  // The editor works on the menu's real window. On Cancel the menu is in neither of the registry's
  // lists yet, so destroying and deleting it leaves no pointer behind there.
  if (!RunLinkMenuEditor(*menu, mainWindow, true)) {
    menu->DestroyWindow();
    delete menu;
    return nullptr;
  }
  menu->show();
  (type == LinkMenuType::kText ? furniture.linkMenuWindows : furniture.linkButtonMenuWindows).push_back(menu);
  return menu;
}
