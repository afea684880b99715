/*
 * Shows a map title as a rendered picture in a floating window and edits it in place. A change of
 * text, frame or style goes through a setter that compares, stores and calls Relayout, which
 * measures the content and renders a new picture. The editor keeps no values of its own: its
 * controls write straight into the title, so undoing a cancelled edit falls to OnChangeTitle,
 * which saves the values beforehand, and to CreateTitle, which discards the new title. Colours and
 * fonts picked in the editor also become the registry's default style.
 */
#include "furniture/ui/CTitleDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/Messages.h"
#include "common/Numbers.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/DialogParts.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kEmptyTitleText = "タイトルを入力して下さい。";
// The window's size is the picture's proportion plus this many pixels each way.
constexpr int kFitAllowance = 2;

// The rectangle of size that keeps the corner or edge opposite the handle of geometry.
QRect KeepOpposite(const QRect& geometry, const QSize& size, int handle) {
  // The handles not named here keep the left or top edge; kHitLeft therefore changes the left edge
  // but leaves the top where it is.
  const bool movesLeft = handle == kHitTopLeft || handle == kHitBottomLeft || handle == kHitLeft;
  const bool movesTop = handle == kHitTopLeft || handle == kHitTopRight;
  const int left = movesLeft ? geometry.right() + 1 - size.width() : geometry.left();
  const int top = movesTop ? geometry.bottom() + 1 - size.height() : geometry.top();
  return {QPoint(left, top), size};
}

// Line breaks of the edit (LF) and of the system's texts (CR LF).
QString ToEditText(const std::string& text) {
  QString shown = FromUtf8(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

}  // namespace

// --- CTitleDlg ---------------------------------------------------------------------------

CTitleDlg::CTitleDlg(FurnitureRegistry* furniture, const FontInfo& style)
    : CFloatingWnd(FloatingKind::kTitle), furniture_(furniture) {
  setObjectName(Number(kTemplateId));
  content_.style = style;
}

// The comparison matters beyond speed: the editor's accept and a cancelled OnChangeTitle set
// values that are often already in place, and an equal value then costs no new layout. The offset
// 0 keeps the window where it stands.
void CTitleDlg::SetText(const std::string& text) {
  if (text == content_.text) return;
  content_.text = text;
  Relayout(0);
}

void CTitleDlg::SetFrame(bool on) {
  if (on == content_.hasFrame) return;
  content_.hasFrame = on;
  Relayout(0);
}

void CTitleDlg::SetStyle(const FontInfo& style) {
  if (style == content_.style) return;
  content_.style = style;
  Relayout(0);
}

void CTitleDlg::SetFixed() { isFixed_ = !isFixed_; }

// The window caption follows the title's text. Layout() passes kFirstOffset here, while the
// setters pass 0, so only a first layout shifts the window down.
void CTitleDlg::Relayout(int offset) {
  setWindowTitle(FromUtf8(content_.text));
  const TitleLayout layout = MeasureTitle(content_);
  move(pos() + QPoint(0, offset));
  SetPicture(RenderTitlePicture(content_, layout));
}

// The size is cut to the tracking limits before the fit, because setGeometry is given the stored
// size directly; a limit of 0 or less means no limit. Fitting as if from the bottom-right handle
// keeps the top-left corner of the stored rectangle.
void CTitleDlg::PlaceAt(const QRect& rect) {
  const TrackingLimits limits = Limits();
  QSize size = rect.size();
  if (limits.maxWidth > 0) size.setWidth(std::min(size.width(), limits.maxWidth));
  if (limits.maxHeight > 0) size.setHeight(std::min(size.height(), limits.maxHeight));
  setGeometry(QRect(rect.topLeft(), size));
  UserResized(kHitBottomRight);
}

void CTitleDlg::DrawScaled(platform::Dc& dc, const RECT& rect, int dpi) const {
  DrawScaledTitle(dc, rect, dpi, content_, Picture().size());
}

// Fits the window to the picture's proportion, with the allowance taken off before and added back
// after. For a 200x50 picture, a 102x42 window gives w 100 and height 25, so it becomes 102x27; a
// 102x22 window has only h 20, so the width shrinks to 80 and the window becomes 82x22. Without a
// picture there is no proportion to divide by, and nothing changes.
void CTitleDlg::UserResized(int handle) {
  const QImage& picture = Picture();
  if (picture.isNull()) return;
  const int w = width() - kFitAllowance;
  const int h = height() - kFitAllowance;
  int fittedW = w;
  int fittedH = RoundToInt(static_cast<double>(w) * picture.height() / picture.width());
  if (fittedH > h) {
    fittedH = h;
    fittedW = RoundToInt(static_cast<double>(h) * picture.width() / picture.height());
  }
  const QSize size(fittedW + kFitAllowance, fittedH + kFitAllowance);
  if (size != this->size()) setGeometry(KeepOpposite(geometry(), size, handle));
  update();
}

// The copies must be taken before the editor opens, since it changes the title while the user
// types. After OK the title already holds the new values and only the list needs refreshing.
void CTitleDlg::OnChangeTitle() {
  const FontInfo savedStyle = content_.style;
  const std::string savedText = content_.text;
  const bool savedFrame = content_.hasFrame;
  CTitleCreateDlg editor(this, furniture_, parentWidget());
  if (editor.exec() == QDialog::Accepted) {
    if (furniture_ != nullptr) furniture_->RefreshTitleList();
    return;
  }
  if (content_.style != savedStyle) {
    SetStyle(savedStyle);
    if (furniture_ != nullptr) furniture_->SetDefaultTitleStyle(savedStyle);
  }
  SetText(savedText);
  SetFrame(savedFrame);
}

void CTitleDlg::RunCommand(int command) {
  switch (command) {
    case kChangeCommand: OnChangeTitle(); break;
    case kFixCommand: SetFixed(); break;
    case kHideCommand:
      hide();
      if (furniture_ != nullptr) furniture_->RefreshTitleList();
      break;
    case kCloseCommand:
      // Only the window goes here; the object stays in the registry's list, whose lookups skip
      // titles without a window, until CloseTitles deletes it.
      DestroyWindow();
      if (furniture_ != nullptr) furniture_->RefreshTitleList();
      break;
    default: break;
  }
}

void CTitleDlg::FillWindowMenu(QMenu& menu) {
  auto add = [&](const char* text, int command) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setObjectName(Number(command));
    // The command is captured by value because the handler runs after this function has returned.
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    return action;
  };
  add("タイトル変更", kChangeCommand);
  QAction* fix = add("位置固定", kFixCommand);
  fix->setCheckable(true);
  // setChecked emits toggled but not triggered, so setting the mark while the menu is built does
  // not run the command.
  fix->setChecked(LastHit() == kHitSysMenu);
  add("非表示", kHideCommand);
  add("閉じる", kCloseCommand);
}

// --- CTitleCreateDlg ---------------------------------------------------------------------

CTitleCreateDlg::CTitleCreateDlg(CTitleDlg* title, FurnitureRegistry* furniture, QWidget* parent)
    : QDialog(parent), title_(title), furniture_(furniture) {
  // The title is read and written throughout the dialog's life without a null check, so it must
  // exist and outlive the dialog; the registry may be null.
  setObjectName(Number(kTemplateId));
  setWindowTitle(QStringLiteral("タイトル"));
  setFont(PointFont(kFaceShellDlg, 9));

  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName(Number(kTextEdit));
  edit_->setTabChangesFocus(true);
  font_ = NumberedButton(FromUtf8(title_->Style().font.faceName), kFontButton, this);
  textColour_ = new ColorButton(this);
  textColour_->setObjectName(Number(kTextColour));
  backColour_ = new ColorButton(this);
  backColour_->setObjectName(Number(kBackColour));
  frame_ = new QCheckBox(QStringLiteral("タイトルの枠線"), this);
  frame_->setObjectName(Number(kFrameCheck));
  auto* ok = NumberedButton(QStringLiteral("OK"), 1, this);
  ok->setDefault(true);
  auto* cancel = NumberedButton(QStringLiteral("ｷｬﾝｾﾙ"), 2, this);

  auto* styleRow = new QHBoxLayout;
  styleRow->addWidget(new QLabel(QStringLiteral("フォント"), this));
  styleRow->addWidget(font_, 1);
  styleRow->addWidget(new QLabel(QStringLiteral("文字の色"), this));
  styleRow->addWidget(textColour_);
  styleRow->addWidget(new QLabel(QStringLiteral("背景の色"), this));
  styleRow->addWidget(backColour_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(frame_);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_, 1);
  layout->addLayout(styleRow);
  layout->addLayout(buttons);

  // Opening: the title's values into the controls.
  textColour_->SetColour(title_->Style().textColor);
  backColour_->SetColour(title_->Style().backColor);
  edit_->setPlainText(ToEditText(title_->Text()));
  frame_->setChecked(title_->HasFrame());

  // Connected only after the controls are filled; otherwise loading the values would already write
  // back into the title and update the default style from half-filled colour buttons.
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] { title_->SetText(EditText()); });
  connect(frame_, &QCheckBox::toggled, this, [this](bool on) { title_->SetFrame(on); });
  connect(textColour_, &ColorButton::ColourChanged, this, [this] { TakeColours(); });
  connect(backColour_, &ColorButton::ColourChanged, this, [this] { TakeColours(); });
  connect(font_, &QPushButton::clicked, this, [this] { OnFont(); });
  connect(ok, &QPushButton::clicked, this, &CTitleCreateDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Puts a CR before each LF, so "a", LF, "b" comes back as four bytes. Going byte by byte is sound
// for UTF-8, where the LF byte never occurs inside a multi-byte character.
std::string CTitleCreateDlg::EditText() const {
  const std::string text = edit_->toPlainText().toStdString();
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Serves both colour buttons and starts from the title's current style, so the font is carried
// over. An unchanged pair of colours leaves the default style alone.
void CTitleCreateDlg::TakeColours() {
  FontInfo style = title_->Style();
  style.textColor = textColour_->GetColour();
  style.backColor = backColour_->GetColour();
  if (style == title_->Style()) return;
  title_->SetStyle(style);
  if (furniture_ != nullptr) furniture_->SetDefaultTitleStyle(style);
}

// Only the font part of the copy is replaced, so the colours survive; an empty answer from the
// chooser leaves title, default style and button text as they were.
void CTitleCreateDlg::OnFont() {
  FontInfo style = title_->Style();
  const std::optional<platform::LogFont> chosen = platform::Ui().ChooseFont(style.font);
  if (!chosen) return;
  style.font = *chosen;
  if (style != title_->Style()) {
    title_->SetStyle(style);
    if (furniture_ != nullptr) furniture_->SetDefaultTitleStyle(style);
  }
  font_->setText(FromUtf8(style.font.faceName));
}

void CTitleCreateDlg::accept() {
  const std::string text = EditText();
  // Only a text of no characters is refused; spaces or a lone line break pass. The title itself
  // may be empty while the editor is open, because typing is applied at once.
  if (text.empty()) {
    ShowWarning("%s", kEmptyTitleText);
    return;
  }
  title_->SetText(text);
  title_->SetFrame(frame_->isChecked());
  QDialog::accept();
}

// --- Creating a title ----------------------------------------------------------------------

CTitleDlg* CreateTitle(FurnitureRegistry& furniture, QWidget* mainWindow) {
  // The window has to exist before the editor opens, as the editor shows its changes on it. Until
  // OK this function owns the title and deletes it on the other two paths.
  auto* title = new CTitleDlg(&furniture, furniture.defaultTitleStyle);
  if (!title->CreateWindow(mainWindow)) {
    delete title;
    return nullptr;
  }
  CTitleCreateDlg editor(title, &furniture, mainWindow);
  if (editor.exec() != QDialog::Accepted) {
    title->DestroyWindow();
    delete title;
    return nullptr;
  }
  title->show();
  // From here the registry owns the title: CloseTitles destroys its window and deletes it.
  furniture.titleWindows.push_back(title);
  return title;
}
