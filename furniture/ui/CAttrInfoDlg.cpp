/*
 * Shows one object's title, keyword, photo and contents text in a floating window with several
 * formats, and draws the same content scaled onto a page. Init loads the object's data and settles
 * the format, then Layout places the window and fills its controls. Later changes of format,
 * photo, style and size go through LayoutControls, which arranges the children from format_ and
 * photoShown_. currentStyle_ points at the normal or the enlarged style, and both statics paint
 * from it. Buttons and menu entries meet in OnCommand, while the caption and frame are painted and
 * hit-tested by the window itself.
 */
#include "furniture/ui/CAttrInfoDlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "common/FileUtil.h"
#include "draw/controls/ui/DialogParts.h"
#include "draw/ui/CCharSetDlg.h"
#include "furniture/InfoWindowRules.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "platform/Dc.h"

namespace {

// The system's button face, behind a photo and around the controls.
constexpr platform::Colour kButtonFace = 0xF0F0F0;
constexpr platform::Colour kCaptionFill = 0xD2D2D2;
constexpr platform::Colour kFrameDark = 0x404040;
constexpr platform::Colour kFrameShadow = 0xA0A0A0;
constexpr platform::Colour kWhite = 0xFFFFFF;
// Printed bands grow by one dot per this many dots per inch.
constexpr int kPrintBandDpi = 109;
// The keyword field's font: the application's proportional gothic of height −14.
constexpr int kKeywordPixels = 14;
constexpr int kTitlePixels = 12;
// The sizing frame's corners answer as corners this far along each edge.
constexpr int kCornerGrip = 12;

// Format-1 row: the keyword field, the two buttons and the body below them.
constexpr int kKeywordTop = 2;
constexpr int kKeywordHeight = 20;
// The three right-hand distances interlock: the field ends 81 pixels before the client's right
// edge, the contents button runs from 78 to 42 before it, and the link button fills the last 40.
constexpr int kKeywordRightGap = 81;
constexpr int kContentsButtonLeft = 78;
constexpr int kLinkButtonLeft = 40;
constexpr int kButtonTop = 1;
constexpr int kContentsButtonWidth = 36;
constexpr int kLinkButtonWidth = 40;
constexpr int kButtonHeight = 21;
constexpr int kFormat1BodyTop = 26;

int Trunc(double v) { return static_cast<int>(v); }
// Rounds halves away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
// alone would give -2.
int RoundHalfAway(double v) { return static_cast<int>(v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5)); }

QColor Colour(platform::Colour c) { return ToQColor(c); }

const GENATR* Attributes(const ObjectRef& target) { return target.GetAttributes(); }

// An object without attributes reads as empty fields, so callers need no null test. The field
// index is not checked and must be valid.
std::string Field(const ObjectRef& target, int field) {
  const GENATR* a = Attributes(target);
  return a != nullptr ? std::string(a->fields[field]) : std::string();
}

int HorizontalFlag(const FontInfo& style) {
  if (style.horzPlace == 1) return Qt::AlignHCenter;
  if (style.horzPlace == 2) return Qt::AlignRight;
  return Qt::AlignLeft;
}

}  // namespace

// A static of the window: the photo fitted and centred on the button face, or a text in
// the window's style (its colours, alignment and font), word-wrapped. Presses go through
// to the window, which drags, sizes and opens its menu from them.
class InfoStatic : public QWidget {
 public:
  explicit InfoStatic(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt no longer clears the background with this attribute, so both branches of paintEvent must
    // fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  const QImage* photo = nullptr;  // shown when set, else the text
  QString text;
  // Borrowed, like photo, from the window's own members; after a change there the static needs an
  // update() to show it.
  const FontInfo* style = nullptr;
  int alignment = Qt::AlignLeft | Qt::AlignTop;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (photo != nullptr && !photo->isNull()) {
      p.fillRect(rect(), Colour(kButtonFace));
      // Small photos are enlarged as well as large ones reduced. A 400 x 300 photo in a 200 x 200
      // static becomes 200 x 150 and starts 25 pixels down.
      const QSize fitted = photo->size().scaled(size(), Qt::KeepAspectRatio);
      const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(target, *photo);
      return;
    }
    const bool opaque = style != nullptr && style->backMode == FontInfo::kBackOpaque;
    // A style that is not opaque, or no style at all, shows the text on the button face.
    p.fillRect(rect(), opaque ? Colour(style->backColor) : Colour(kButtonFace));
    if (style != nullptr) p.setPen(Colour(style->textColor));
    p.setFont(font());
    p.drawText(rect(), alignment | Qt::TextWordWrap, text);
  }
};

CAttrInfoDlg::CAttrInfoDlg() : CLeadDlg(FloatingKind::kInfo) {
  // Init replaces these defaults when it is given a host; without one they stay in use.
  normalStyle_ = InfoWindowDefaultStyle(false);
  enlargedStyle_ = InfoWindowDefaultStyle(true);
  keyword_ = new QLineEdit(this);
  keyword_->setObjectName(Number(kKeywordField));
  keyword_->setReadOnly(true);
  keyword_->setFont(PixelFont(kFacePGothic, kKeywordPixels));
  contentsButton_ = NumberedButton(QString::fromUtf8(kContentsText), kContentsButton, this);
  linkButton_ = NumberedButton(QStringLiteral("リンク"), kLinkButton, this);
  // Without focus the buttons cannot take Space or Enter from the window's own key handling.
  for (QPushButton* b : {contentsButton_, linkButton_}) b->setFocusPolicy(Qt::NoFocus);
  body_ = new InfoStatic(this);
  body_->setObjectName(Number(kBodyStatic));
  contents_ = new InfoStatic(this);
  contents_->setObjectName(Number(kContentsStatic));
  connect(contentsButton_, &QPushButton::clicked, this, [this] { OnCommand(kContentsButton); });
  connect(linkButton_, &QPushButton::clicked, this, [this] { OnCommand(kLinkButton); });
  // A right click on the field or a button opens the window's menu too.
  for (QWidget* w : std::initializer_list<QWidget*>{keyword_, contentsButton_, linkButton_}) {
    // These children receive their own mouse events, and with the default policy the line edit
    // would show its edit menu instead.
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& at) { ShowMenuAt(w->mapToGlobal(at)); });
  }
  resize(InfoWindowSide(sizeIndex_), InfoWindowSide(sizeIndex_));
}

CAttrInfoDlg::~CAttrInfoDlg() = default;

QWidget* CAttrInfoDlg::BodyStatic() const { return body_; }
QWidget* CAttrInfoDlg::ContentsStatic() const { return contents_; }

void CAttrInfoDlg::Init(const ObjectRef& target, LeaderView* view, InfoWindowHost* host, int format,
                        int sizeIndex) {
  SetTarget(target, view);
  SetLeaderKind(kLeaderInfo);
  host_ = host;
  if (host_ != nullptr) {
    normalStyle_ = host_->InfoStyle(false);
    enlargedStyle_ = host_->InfoStyle(true);
  }
  currentStyle_ = &normalStyle_;
  MakeFonts();
  // Cleared first, so that a failed load does not leave the previous object's picture in the
  // window.
  photoImage_ = QImage();
  if (LoadInfoPhoto(Field(target, kAttrImageFile), photo_)) {
    photoImage_ = photo_.Bitmap().CreateDeviceBitmap();
  }
  photo_.FreeImage();  // the window keeps the picture it paints, not a second copy
  // The photo is shown at the start whenever one could be loaded; otherwise the body begins with
  // the contents text.
  photoShown_ = !photoImage_.isNull();
  isMaximised_ = false;
  previousFormat_ = 1;
  format_ = std::clamp(format, 1, kInfoFormatCount);
  sizeIndex_ = std::clamp(sizeIndex, 0, 3);
  contentsText_ = Field(target, kAttrContent);
  // Settled last, because the requested format is weighed against the photo and the contents text,
  // and both must be known by now.
  format_ = EffectiveInfoFormat(format_, photoShown_, !contentsText_.empty());
}

// Rebuilds both fonts from their styles and gives the statics the one that isMaximised_ selects.
// Call it after changing a style or that flag, and before LayoutControls, which measures the
// contents font.
void CAttrInfoDlg::MakeFonts() {
  normalFont_ = platform::QtFontOf(normalStyle_.font);
  enlargedFont_ = platform::QtFontOf(enlargedStyle_.font);
  normalFont_.setStyleStrategy(QFont::PreferDefault);
  enlargedFont_.setStyleStrategy(QFont::PreferDefault);
  const QFont& f = isMaximised_ ? enlargedFont_ : normalFont_;
  body_->setFont(f);
  contents_->setFont(f);
}

// Passes the style pointer along with the alignment, so it must run again whenever currentStyle_
// is pointed at the other style; otherwise the statics keep painting with the old colours.
void CAttrInfoDlg::ApplyAlignment() {
  const int vertical = currentStyle_->vertPlace == 1 ? Qt::AlignVCenter : Qt::AlignTop;
  for (InfoStatic* s : {body_, contents_}) {
    s->alignment = HorizontalFlag(*currentStyle_) | vertical;
    s->style = currentStyle_;
  }
}

void CAttrInfoDlg::UpdateContentsButton() {
  // The caption names what the next press brings up: the contents while the photo is shown, the
  // photo while the text is shown. A press makes sense just when both exist.
  contentsButton_->setText(QString::fromUtf8(photoShown_ ? kContentsText : kPhotoText));
  contentsButton_->setEnabled(HasPhoto() && !contentsText_.empty());
}

// Placing and filling the controls, as the window is created.
void CAttrInfoDlg::Layout() {
  const ObjectRef& target = Target();
  setWindowTitle(QString::fromStdString(Field(target, kAttrTitle)));
  const int s = InfoWindowSide(sizeIndex_);
  QRect outer;
  // The flag decides what the target's rectangle means: 1 ignores it and uses the right edge of
  // the host's view, 2 takes it as the full window rectangle, and other values take its corner as
  // position with the standard side length.
  switch (target.flag) {
    case 1: {
      const QRect client = host_ != nullptr ? host_->ViewClientOnScreen() : QRect();
      // Without a view rectangle the right edge is taken as s, which puts the window at x = 0, y =
      // 50.
      const int right = client.isNull() ? s : client.left() + client.width();
      outer = QRect(right - s, client.top() + 50, s, s);
      break;
    }
    case 2:
      // RECT excludes its right and bottom edges while QRect's corners are inclusive, hence the -
      // 1: left 100 and right 300 give a width of 200.
      outer = QRect(QPoint(target.rect.left, target.rect.top), QPoint(target.rect.right - 1, target.rect.bottom - 1));
      break;
    default:
      outer = QRect(target.rect.left + 2, target.rect.top, s, s);
      break;
  }
  // Makes ApplyFormat below see the same format before and after, since the first layout is not a
  // change of format.
  previousFormat_ = format_;
  setGeometry(outer);
  const std::string keyword = Field(target, kAttrKeyword);
  keyword_->setText(QString::fromStdString(keyword.empty() ? std::string(kKeywordPlaceholder) : keyword));
  keyword_->setEnabled(!keyword.empty());
  linkButton_->setEnabled(!Field(target, kAttrLinkFile).empty());
  UpdateContentsButton();
  // Without a picture at the start there is nothing to switch to.
  if (!photoShown_) contentsButton_->setEnabled(false);
  body_->text = QString::fromStdString(contentsText_);
  contents_->text = body_->text;
  ApplyAlignment();
  MakeFonts();
  ApplyFormat();
  // Repeated because ApplyFormat may have changed the height; the rectangle chosen above is the
  // one that counts.
  setGeometry(outer);
}

TrackingLimits CAttrInfoDlg::Limits() const {
  return FloatingTrackingLimits(FloatingKind::kInfo, 0, 0, format_);
}

QRect CAttrInfoDlg::CaptionRect() const {
  // Formats without a caption give a null rectangle, which painting and hit testing rely on.
  if (!InfoFormatOf(format_).caption) return {};
  return {kFrame, kFrame, width() - 2 * kFrame, kCaptionHeight};
}

// The caption's boxes from the right: 0 close, 1 maximise or restore.
QRect CAttrInfoDlg::CaptionBoxRect(int fromRight) const {
  const QRect c = CaptionRect();
  const int top = c.top() + (kCaptionHeight - kCaptionBox + 2) / 2;
  // QRect::right() is the last pixel inside, hence the + 1. Box 0 ends 2 pixels before the
  // caption's right end, and box 1 stands another 2 pixels to its left.
  return {c.right() - (fromRight + 1) * (kCaptionBox + 2) + 1, top, kCaptionBox, kCaptionBox - 2};
}

QRect CAttrInfoDlg::ClientArea() const {
  const int top = kFrame + (InfoFormatOf(format_).caption ? kCaptionHeight : 0);
  // In window coordinates; the size stops at zero when the window is smaller than its frame and
  // caption.
  return {kFrame, top, std::max(width() - 2 * kFrame, 0), std::max(height() - top - kFrame, 0)};
}

void CAttrInfoDlg::LayoutControls() {
  const QRect client = ClientArea();
  const int cx = client.width();
  const int cy = client.height();
  const QPoint o = client.topLeft();
  const bool format1 = format_ == 1;
  keyword_->setVisible(format1);
  contentsButton_->setVisible(format1);
  linkButton_->setVisible(format1);
  const bool both = InfoFormatOf(format_).photoAndContents;
  // Set on each layout, so switching photoShown_ takes effect here; with a null photo the body
  // paints its text.
  body_->photo = photoShown_ ? &photoImage_ : nullptr;
  if (format1) {
    keyword_->setGeometry(o.x(), o.y() + kKeywordTop, std::max(cx - kKeywordRightGap, 0), kKeywordHeight);
    contentsButton_->setGeometry(o.x() + cx - kContentsButtonLeft, o.y() + kButtonTop, kContentsButtonWidth,
                                 kButtonHeight);
    linkButton_->setGeometry(o.x() + cx - kLinkButtonLeft, o.y() + kButtonTop, kLinkButtonWidth, kButtonHeight);
    body_->setGeometry(o.x(), o.y() + kFormat1BodyTop, cx, std::max(cy - kFormat1BodyTop, 0));
  } else if (!both) {
    body_->setGeometry(o.x(), o.y(), std::max(cx - 1, 0), std::max(cy - 1, 0));
  } else {
    // One text line plus 4 pixels is kept free below the photo, however tall the photo is.
    const int t = QFontMetrics(contents_->font()).height() + 4;
    int h = 0;
    const int maxW = std::max(cx - 1, 0);
    const int maxH = std::max(cy - t - 1, 0);
    // With a client of 301 x 320 and a line height of 16, the photo may take 300 x 299. A 600 x
    // 400 photo then becomes 300 x 200, and the contents start at 202 with a height of 118.
    // Without a picture h stays 0.
    if (!photoImage_.isNull()) h = photoImage_.size().scaled(QSize(maxW, maxH), Qt::KeepAspectRatio).height();
    body_->setGeometry(o.x(), o.y(), maxW, h);
    contents_->setGeometry(o.x(), o.y() + h + 2, maxW, std::max(cy - h - 2, 0));
  }
  contents_->setVisible(both);
  body_->setVisible(true);
  body_->update();
  contents_->update();
}

void CAttrInfoDlg::ApplyFormat() {
  const int h = HeightAfterFormatChange(height(), previousFormat_, format_);
  resize(width(), std::max(h, Limits().minHeight));
  // Called directly because a resize to the same size sends no resize event, yet the new format
  // still needs its controls placed.
  LayoutControls();
  update();
}

void CAttrInfoDlg::SetFormat(int n) {
  // Choosing the current format again must stop here, or previousFormat_ would lose the format
  // that came before.
  if (n < 1 || n > kInfoFormatCount || n == format_) return;
  if (InfoFormatOf(n).photoAndContents) {
    // A format with both parts needs the photo in the body, since the text has its own static; a
    // photo switched off earlier is therefore switched on again.
    photoShown_ = true;
    UpdateContentsButton();
  }
  // Saved before format_ changes, because ApplyFormat works out the new height from the pair.
  previousFormat_ = format_;
  format_ = n;
  ApplyFormat();
}

void CAttrInfoDlg::TogglePhoto() {
  photoShown_ = !photoShown_;
  UpdateContentsButton();
  LayoutControls();
}

void CAttrInfoDlg::OpenLinkFile() {
  const std::string link = Field(Target(), kAttrLinkFile);
  // The opener says itself why it refused a target.
  if (!link.empty()) OpenLink(link);
}

void CAttrInfoDlg::ApplyStyle(const FontInfo& style) {
  // The host is told even if this window already has the style, and isMaximised_ tells it which of
  // the two styles is meant.
  if (host_ != nullptr) host_->SetInfoWindowStyle(style, isMaximised_);
  if (*currentStyle_ == style) return;
  *currentStyle_ = style;
  MakeFonts();
  ApplyAlignment();
  LayoutControls();
  update();
}

void CAttrInfoDlg::ResetStyle() { ApplyStyle(InfoWindowDefaultStyle(false)); }

void CAttrInfoDlg::SetMaximised(bool on) {
  if (on == isMaximised_) return;
  if (on) {
    // Taken before the window grows, as this is the geometry the restore returns to.
    restoreGeometry_ = geometry();
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    // The flag and currentStyle_ must change before the two calls below: MakeFonts chooses the
    // font by the flag, and ApplyAlignment hands out the style pointer.
    isMaximised_ = true;
    currentStyle_ = &enlargedStyle_;
    MakeFonts();
    ApplyAlignment();
    if (screen != nullptr) setGeometry(screen->availableGeometry());
  } else {
    isMaximised_ = false;
    currentStyle_ = &normalStyle_;
    MakeFonts();
    ApplyAlignment();
    if (!restoreGeometry_.isNull()) setGeometry(restoreGeometry_);
  }
  LayoutControls();
  update();
}

void CAttrInfoDlg::OnCommand(int id) {
  if (id >= kFirstFormatCommand && id < kFirstFormatCommand + kInfoFormatCount) {
    // Format commands are consecutive and formats count from 1, so kFirstFormatCommand + 2 selects
    // format 3.
    SetFormat(id - kFirstFormatCommand + 1);
    return;
  }
  switch (id) {
    case kContentsButton: TogglePhoto(); break;
    case kLinkButton: OpenLinkFile(); break;
    case kToggleLeaderCommand: OnToggleLeader(); break;
    case kCloseCommand: close(); break;
    case kTextSettingsCommand: {
      TextStyleTarget target;
      // The callbacks hold this window's pointer and the dialog is modal, so they are used while
      // exec runs. They go through currentStyle_, so the edit applies to whichever style is
      // active.
      target.change = [this](const FontInfo& style) { ApplyStyle(style); };
      target.reset = [this] { ResetStyle(); };
      target.current = [this] { return *currentStyle_; };
      CCharSetDlg2 dialog(this, std::move(target), true);
      dialog.exec();
      break;
    }
    default: break;
  }
}

void CAttrInfoDlg::FillWindowMenu(QMenu& menu) {
  menu.setTitle(QStringLiteral("情報ウィンドウ"));
  const bool photoFormats = HasPhoto() && !contentsText_.empty();
  for (int n = 1; n <= kInfoFormatCount; ++n) {
    QAction* a = menu.addAction(QStringLiteral("表示 %1").arg(n));
    // Each entry carries its command number as object name and ends in OnCommand, the same path
    // the buttons take.
    a->setObjectName(Number(kFirstFormatCommand + n - 1));
    a->setCheckable(true);
    a->setChecked(n == format_);
    // Formats from 4 up need both a photo and a contents text, and a maximised window keeps the
    // format it has.
    a->setEnabled(!isMaximised_ && (n < 4 || photoFormats));
    connect(a, &QAction::triggered, this, [this, n] { OnCommand(kFirstFormatCommand + n - 1); });
  }
  menu.addSeparator();
  QAction* leader = menu.addAction(QStringLiteral("引き出し線の表示"));
  leader->setObjectName(Number(kToggleLeaderCommand));
  leader->setCheckable(true);
  leader->setChecked(IsLeaderOn());
  // The view is tested before its settings are read, since a window may have been given none.
  leader->setEnabled(!isMaximised_ && View() != nullptr && View()->LeaderSettings().showInfoLeader);
  connect(leader, &QAction::triggered, this, [this] { OnCommand(kToggleLeaderCommand); });
  menu.addSeparator();
  QAction* text = menu.addAction(QStringLiteral("文字設定"));
  text->setObjectName(Number(kTextSettingsCommand));
  // With the photo in formats 1 to 3 no text is to be seen.
  text->setEnabled(!(photoShown_ && format_ <= 3));
  connect(text, &QAction::triggered, this, [this] { OnCommand(kTextSettingsCommand); });
  menu.addSeparator();
  QAction* closing = menu.addAction(QStringLiteral("閉じる"));
  closing->setObjectName(Number(kCloseCommand));
  connect(closing, &QAction::triggered, this, [this] { OnCommand(kCloseCommand); });
}

void CAttrInfoDlg::ShowMenuAt(const QPoint& global) {
  QMenu menu(this);
  FillWindowMenu(menu);
  menu.exec(global);
}

// Names the part of the window under a screen point, trying the caption boxes first, then corners
// before edges, then the caption. Points outside the window count as client.
int CAttrInfoDlg::DefaultHit(const QPoint& screenPoint) const {
  const QPoint p = mapFromGlobal(screenPoint);
  if (!rect().contains(p)) return kHitClient;
  const QRect caption = CaptionRect();
  if (format_ == 1 && !caption.isNull()) {
    if (CaptionBoxRect(0).contains(p)) return kHitClose;
    if (CaptionBoxRect(1).contains(p)) return kHitMaxButton;
  }
  // While maximised the frame offers no sizing, so points on it fall through to client.
  if (!isMaximised_) {
    const bool left = p.x() < kFrame;
    const bool right = p.x() >= width() - kFrame;
    const bool top = p.y() < kFrame;
    const bool bottom = p.y() >= height() - kFrame;
    const bool nearLeft = p.x() < kCornerGrip;
    const bool nearRight = p.x() >= width() - kCornerGrip;
    const bool nearTop = p.y() < kCornerGrip;
    const bool nearBottom = p.y() >= height() - kCornerGrip;
    // A corner reaches along both edges but stays within the frame's thickness. At x = 0, y = 10
    // lies in the top left corner, while y = 12 is already the left edge.
    if ((left && nearTop) || (top && nearLeft)) return kHitTopLeft;
    if ((right && nearTop) || (top && nearRight)) return kHitTopRight;
    if ((left && nearBottom) || (bottom && nearLeft)) return kHitBottomLeft;
    if ((right && nearBottom) || (bottom && nearRight)) return kHitBottomRight;
    if (left) return kHitLeft;
    if (right) return kHitRight;
    if (top) return kHitTop;
    if (bottom) return kHitBottom;
  }
  if (caption.contains(p)) return kHitCaption;
  return kHitClient;
}

void CAttrInfoDlg::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  const QRect all = rect();
  p.fillRect(all, Colour(kButtonFace));
  // The raised sizing frame.
  p.fillRect(QRect(0, all.height() - 1, all.width(), 1), Colour(kFrameDark));
  p.fillRect(QRect(all.width() - 1, 0, 1, all.height()), Colour(kFrameDark));
  p.fillRect(QRect(1, 1, 1, all.height() - 2), Colour(kWhite));
  p.fillRect(QRect(1, 1, all.width() - 2, 1), Colour(kWhite));
  p.fillRect(QRect(1, all.height() - 2, all.width() - 2, 1), Colour(kFrameShadow));
  p.fillRect(QRect(all.width() - 2, 1, 1, all.height() - 2), Colour(kFrameShadow));
  const QRect caption = CaptionRect();
  if (caption.isNull()) return;
  p.fillRect(caption, Colour(kCaptionFill));
  int textLeft = caption.left() + 3;
  int textRight = caption.right() - 2;
  if (format_ == 1) {
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
      const int side = kCaptionBox;
      icon.paint(&p, QRect(caption.left() + 2, caption.top() + (kCaptionHeight - side) / 2, side, side));
      textLeft += side + 2;
    }
    p.setPen(Colour(0));
    for (int i = 0; i < 2; ++i) {
      // The same rectangles serve DefaultHit, so the painted boxes and the places that react to a
      // press agree.
      const QRect box = CaptionBoxRect(i);
      p.fillRect(box, Colour(kButtonFace));
      // A one-pixel pen draws the outline one pixel beyond the rectangle's width and height, hence
      // the - 1.
      p.drawRect(box.adjusted(0, 0, -1, -1));
      const QRect glyph = box.adjusted(4, 3, -5, -3);
      if (i == 0) {
        p.drawLine(glyph.topLeft(), glyph.bottomRight());
        p.drawLine(glyph.topRight(), glyph.bottomLeft());
      } else {
        p.drawRect(glyph);
        p.drawLine(glyph.left(), glyph.top() + 1, glyph.right(), glyph.top() + 1);
      }
    }
    // The title ends 2 pixels before the maximise box, the leftmost of the two; a longer one is
    // elided below.
    textRight = CaptionBoxRect(1).left() - 2;
  }
  p.setPen(Colour(0));
  QFont title = PixelFont(kFaceUiGothic, kTitlePixels, true);
  p.setFont(title);
  const QRect textRect(QPoint(textLeft, caption.top()), QPoint(textRight, caption.bottom()));
  const QString elided = QFontMetrics(title).elidedText(windowTitle(), Qt::ElideRight, textRect.width());
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
}

void CAttrInfoDlg::resizeEvent(QResizeEvent* event) {
  CLeadDlg::resizeEvent(event);
  LayoutControls();
}

void CAttrInfoDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  if (event->button() == Qt::RightButton) {
    // With the host's attribute tool active a right press edits the object instead of opening the
    // menu.
    if (host_ != nullptr && host_->IsAttributeToolActive()) {
      host_->EditObjectAttributes(Target());
    } else {
      ShowMenuAt(global);
    }
    return;
  }
  if (event->button() == Qt::LeftButton) {
    const int hit = HitTest(global);
    // The caption boxes act on the press itself, and the return keeps the base class from starting
    // a drag with it.
    if (hit == kHitClose) {
      OnCommand(kCloseCommand);
      return;
    }
    if (hit == kHitMaxButton) {
      SetMaximised(!isMaximised_);
      return;
    }
    // A maximised window stays where it is.
    if (isMaximised_) return;
  }
  CLeadDlg::mousePressEvent(event);
}

void CAttrInfoDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int hit = HitTest(event->globalPosition().toPoint());
  // Double clicks elsewhere are swallowed here and do not reach the base class.
  if (hit == kHitCaption) SetMaximised(!isMaximised_);
}

void CAttrInfoDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The leader is invalidated while the window still exists, before it is destroyed.
      InvalidateLeader();
      DestroyWindow();
      return;
    case Qt::Key_Shift:
    case Qt::Key_Space:
    case Qt::Key_Muhenkan:
      // Passed to the host, so these keys still reach its tools while this window has the keyboard
      // focus.
      if (host_ != nullptr) host_->ForwardToolKey(*event);
      return;
    default:
      CLeadDlg::keyPressEvent(event);
  }
}

// --- Printing and images --------------------------------------------------------------------

void CAttrInfoDlg::DrawScaled(platform::Dc& dc, const RECT& page, double m, int dpi) {
  QPainter* p = dc.Painter();
  // A surface without a painter gets nothing drawn.
  if (p == nullptr) return;
  LogFont titleFont;
  titleFont.faceName = kFacePGothic;
  titleFont.weight = 700;
  titleFont.charSet = 128;
  // Trunc cuts toward zero: at m = 2 this is 0.5 - 26 = -25.5, which gives -25.
  titleFont.height = Trunc(0.5 - 13 * m);
  LogFont keywordFont = titleFont;
  keywordFont.weight = 400;
  keywordFont.height = Trunc(0.5 - 14 * m);
  // Pages use the normal style, even while the window on screen is maximised with the enlarged
  // one.
  LogFont contentsFont = normalStyle_.font;
  contentsFont.height = Trunc(contentsFont.height * m + 0.5);
  // Whole-number division: 300 dpi gives bands of 2 dots and 600 dpi gives 5. Below 109 dpi d is 0
  // and the bands have no width.
  const int d = dpi / kPrintBandDpi;

  RECT r = page;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  dc.FillRect(r.left, r.top, r.right, r.bottom, kButtonFace);
  // The raised frame.
  dc.FillRect(r.left, r.bottom - d, r.left + width, r.bottom, kFrameDark);
  dc.FillRect(r.right - d, r.top, r.right, r.top + height, kFrameDark);
  dc.FillRect(r.left + d, r.top + d, r.left + 2 * d, r.top + height - d, kWhite);
  dc.FillRect(r.left + d, r.top + d, r.left + width - d, r.top + 2 * d, kWhite);
  dc.FillRect(r.left + d, r.bottom - 2 * d, r.left + width - d, r.bottom - d, kFrameShadow);
  dc.FillRect(r.right - 2 * d, r.top + d, r.right - d, r.top + height - d, kFrameShadow);
  // From here r is the space still free inside the frame; each part drawn below moves r.top down
  // past itself.
  r = {r.left + 3 * d, r.top + 3 * d, r.right - 3 * d, r.bottom - 3 * d};

  p->save();
  p->setBackgroundMode(Qt::TransparentMode);
  p->setPen(Qt::black);
  auto oneLine = [p](const QRect& box, const LogFont& font, const std::string& text) {
    const QFont f = platform::QtFontOf(font);
    p->setFont(f);
    // Measured for the painter's device, because text widths at screen resolution would elide at
    // the wrong place on a printer.
    const QString elided = QFontMetrics(f, p->device()).elidedText(QString::fromStdString(text), Qt::ElideRight,
                                                                   box.width());
    p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
  };
  if (InfoFormatOf(format_).caption) {
    const int f = Trunc(16 * m + 0.5);
    // QRect's corners are inclusive, hence the - 1 here, and the + 1 below turns them back into
    // the exclusive edges FillRect is given.
    const QRect band(QPoint(r.left + d, r.top + d), QPoint(r.right - d - 1, r.top + d + f - 1));
    dc.FillRect(band.left(), band.top(), band.right() + 1, band.bottom() + 1, kCaptionFill);
    oneLine(band.adjusted(2 * d, 2 * d, -2 * d, -2 * d), titleFont, Field(Target(), kAttrTitle));
    // Leaves d above and d below the band. At m = 2.5 and d = 2 the band is 40 dots high and r.top
    // moves by 44.
    r.top += 2 * d + f;
  }
  if (format_ == 1) {
    const int g = Trunc(20 * m + 0.5);
    const QRect box(QPoint(r.left + d, r.top + d), QPoint(r.right - d - 1, r.top + d + g - 1));
    // Shadow along the top and left and white along the bottom and right make the keyword field
    // look sunken.
    dc.FillRect(box.left(), box.top(), box.left() + d, box.top() + g - d, kFrameShadow);
    dc.FillRect(box.left(), box.top(), box.right() + 1, box.top() + d, kFrameShadow);
    dc.FillRect(box.left(), box.bottom() + 1 - d, box.right() + 1, box.bottom() + 1, kWhite);
    dc.FillRect(box.right() + 1 - d, box.top(), box.right() + 1, box.bottom() + 1, kWhite);
    oneLine(box.adjusted(4 * d, 2 * d, -4 * d, -2 * d), keywordFont, Field(Target(), kAttrKeyword));
    r.top += g + 3 * d;
  }
  // Measured after the caption and keyword have taken their share, so the photo is fitted and
  // centred in what remains.
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  bool drawText = false;
  // Reads r.top at the moment of the call, so it must run before r.top is moved past the photo.
  // Returns the height actually used, which may be less than maxH.
  auto drawPhoto = [&](int maxW, int maxH, bool centredVertically) {
    const QSize fitted = photoImage_.size().scaled(QSize(std::max(maxW, 0), std::max(maxH, 0)), Qt::KeepAspectRatio);
    const int x = (w - fitted.width()) / 2 + r.left;
    const int y = centredVertically ? (h - fitted.height()) / 2 + r.top : r.top;
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->drawImage(QRect(QPoint(x, y), fitted), photoImage_);
    return fitted.height();
  };
  if (InfoFormatOf(format_).photoAndContents) {
    int photoHeight = 0;
    // Room for a line of contents is held back: at m = 2.5, 17 * m is 42.5 and 43 dots stay free.
    if (!photoImage_.isNull()) photoHeight = drawPhoto(w, h - RoundHalfAway(17 * m), false);
    r.top += 2 * d + photoHeight;
    drawText = true;
  } else if (photoShown_ && !photoImage_.isNull()) {
    drawPhoto(w, h, true);
  } else {
    drawText = true;
  }
  // A photo may leave no height for the text, and then neither background nor text is drawn.
  if (drawText && r.bottom > r.top) {
    dc.FillRect(r.left, r.top, r.right, r.bottom, normalStyle_.backColor);
    p->setPen(Colour(normalStyle_.textColor));
    p->setFont(platform::QtFontOf(contentsFont));
    const QRect box(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    const QString text = QString::fromStdString(contentsText_);
    if (normalStyle_.vertPlace == 1) {
      // Vertically centred text is set on a single line, where Qt treats line breaks as spaces;
      // text placed at the top wraps at the box width.
      p->drawText(box, HorizontalFlag(normalStyle_) | Qt::AlignVCenter | Qt::TextSingleLine, text);
    } else {
      p->drawText(box, HorizontalFlag(normalStyle_) | Qt::AlignTop | Qt::TextWordWrap, text);
    }
  }
  p->restore();
  // Set after the restore, so that the restore cannot undo it; later drawing on this surface finds
  // a white background colour.
  dc.SetBackgroundColour(kWhite);
}
