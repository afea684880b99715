/*
 * Shows the terrain profile of one map object in a window, with a marker that can be dragged along
 * the graph and is followed on the map. Init takes the samples and must succeed before Create
 * makes the window; BuildBitmap then renders the graph once into an image, which painting copies
 * before adding the marker on top. The marker is held as a sample index together with its pixel in
 * that image, so a new size or display mode has to recompute the pixel and new samples have to
 * reset the index. CloseWindow releases all of this, after which Init and Create are needed again.
 */
#include "furniture/ui/CLeadProfDlg.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

#include "common/Messages.h"
#include "draw/controls/ui/CTipWnd.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kDefaultTitle = "地形断面図";
constexpr const char* kTitleFormat = "%s_地形断面図";
constexpr platform::Colour kMarkerRed = platform::Rgb(255, 0, 0);
constexpr platform::Colour kBlack = 0x000000;
// The marker circle's box around its centre, and the square repainted when it moves.
constexpr int kMarkerBefore = 5;
constexpr int kMarkerAfter = 6;
constexpr int kMarkerRepaintBefore = 7;
constexpr int kMarkerRepaintAfter = 8;
// Printed frame: its band width grows by one dot per this many dots per inch.
constexpr int kPrintBandDpi = 109;
constexpr platform::Colour kFaceColour = platform::Rgb(212, 208, 200);
constexpr platform::Colour kDarkShadow = platform::Rgb(64, 64, 64);
constexpr platform::Colour kShadow = platform::Rgb(128, 128, 128);
constexpr platform::Colour kCaptionColour = platform::Rgb(192, 192, 192);
constexpr platform::Colour kWhite = 0xFFFFFF;

QRgb ToQRgb(platform::Colour c) {
  return qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c));
}

// Tests a square, not a circle, and the limit is exclusive: with a reach of 5, an offset of 4 on
// both axes is near and an offset of 5 on either is not.
bool Near(const POINT& a, int x, int y, int reach) {
  return std::abs(a.x - x) < reach && std::abs(a.y - y) < reach;
}

}  // namespace

void DrawProfileMarker(platform::Dc& dc, const POINT& p) {
  platform::Pen pen;
  pen.colour = kBlack;
  dc.SelectPen(pen);
  dc.SelectBrush(platform::Brush{platform::BrushKind::Solid, kMarkerRed, 0, nullptr});
  dc.Ellipse(p.x - kMarkerBefore, p.y - kMarkerBefore, p.x + kMarkerAfter, p.y + kMarkerAfter);
}

CLeadProfDlg::CLeadProfDlg() : CLeadDlg(FloatingKind::kProfile) {}

CLeadProfDlg::~CLeadProfDlg() = default;

bool CLeadProfDlg::Init(const ObjectRef& target, LeaderView* view, int displayMode,
                        const ProfileElevationSource* source) {
  SetTarget(target, view);
  markerShown_ = true;
  graphValid_ = true;
  bitmapValid_ = false;
  // Has to follow SetTarget, which puts the kind back to kLeaderInfo.
  SetLeaderKind(kLeaderProfile);
  displayMode_ = displayMode;
  markerSample_ = -1;
  source_ = source;
  // On failure the user has already been warned by ComputeProfile, so the caller only needs to
  // give up.
  if (!ComputeProfile()) return false;
  title_ = kDefaultTitle;
  if (const Gen* layer = target.layer) {
    const GENATR* record = layer->GetAttributes(target.index);
    if (record != nullptr) {
      const std::string name = record->fields[kAttrTitle];
      if (!name.empty()) {
        char text[1024];
        // A name too long for the buffer is cut by snprintf. Without a record or a name the
        // default title stays.
        std::snprintf(text, sizeof text, kTitleFormat, name.c_str());
        title_ = text;
      }
    }
  }
  return true;
}

// Builds into a local list and replaces profile_ only on success, so a failure leaves the former
// profile standing. After a success, indices taken from the old samples no longer apply: Init and
// Recalculate reset the marker, and BuildBitmap refills graphPoints_.
bool CLeadProfDlg::ComputeProfile() {
  std::vector<ProfileSample> samples;
  const Gen* layer = Target().layer;
  if (layer == nullptr || source_ == nullptr ||
      !BuildProfileSamples(*layer, Target().index, *source_, samples)) {
    ShowWarning("%s", kNoDataMessage);
    return false;
  }
  profile_ = std::make_unique<CProfile>(std::move(samples), displayMode_);
  return true;
}

bool CLeadProfDlg::Create(QWidget* owner, const QPoint& topLeft) {
  if (!CreateWindow(owner)) return false;
  // A window of its own with a caption and a sizing border, unlike the other floating
  // windows; it still stays over the main window.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  setWindowTitle(QString::fromStdString(title_));
  tip_ = std::make_unique<CTipWnd2>();
  tip_->Create(this);
  // Sized before BuildBitmap, which takes the image's size from the window. Until that first build
  // bitmapValid_ is false, so resize events do not render anything.
  resize(kInitialWidth, kInitialHeight);
  move(topLeft);
  BuildBitmap();
  return true;
}

// Renders the graph at the window's present size and brings the graph points and the marker's
// pixel into line with it. It must be called after any change of size, display mode or samples.
void CLeadProfDlg::BuildBitmap() {
  if (!profile_) return;
  const QSize size = this->size().isEmpty() ? QSize(kInitialWidth, kInitialHeight) : this->size();
  bitmap_ = QImage(size, QImage::Format_RGB32);
  bitmap_.fill(Qt::white);
  {
    platform::Dc dc(&bitmap_);
    graphValid_ = profile_->Draw(dc, RECT{0, 0, size.width(), size.height()}, false);
  }
  bitmapValid_ = true;
  graphPoints_.clear();
  const std::vector<ProfileSample>& samples = profile_->Samples();
  for (const CProfile::GraphPoint& gp : profile_->GraphPoints()) {
    // The profile's points refer to samples by address; the difference from the start of the list
    // turns that into an index.
    graphPoints_.push_back({static_cast<int>(gp.sample - samples.data()), gp.pixel});
  }
  // An existing marker keeps its sample and only its pixel is looked up again: the first graph
  // point at or beyond its distance, or the last point if there is none. With points at 0, 50 and
  // 100, a marker at 60 takes the pixel of 100, and one at 120 does too.
  if (markerSample_ >= 0) {
    const int distance = samples[static_cast<std::size_t>(markerSample_)].distance;
    if (!graphPoints_.empty()) {
      markerPixel_ = graphPoints_.back().pixel;
      for (const GraphPoint& gp : graphPoints_) {
        if (samples[static_cast<std::size_t>(gp.sample)].distance >= distance) {
          markerPixel_ = gp.pixel;
          break;
        }
      }
    }
  } else if (!graphPoints_.empty()) {
    // Without a marker, as after Init or Recalculate, it starts at the first point of the graph.
    // An empty graph leaves it unset.
    markerSample_ = graphPoints_.front().sample;
    markerPixel_ = graphPoints_.front().pixel;
  }
  update();
}

bool CLeadProfDlg::MarkerWorld(FPOINT& out) const {
  if (!profile_ || markerSample_ < 0) return false;
  const ProfileSample& s = profile_->Samples()[static_cast<std::size_t>(markerSample_)];
  out = {s.x, s.y};
  return true;
}

// Gives an index that MoveMarker accepts, or -1 when there is no profile or no sample is found.
int CLeadProfDlg::FindNearestSample(const FPOINT& point) const {
  if (!profile_) return -1;
  const ProfileSample* s = profile_->FindNearestSample(point);
  return s == nullptr ? -1 : static_cast<int>(s - profile_->Samples().data());
}

std::string CLeadProfDlg::MarkerInfo() const {
  if (!profile_ || markerSample_ < 0) return {};
  return profile_->Samples()[static_cast<std::size_t>(markerSample_)].FormatInfo();
}

void CLeadProfDlg::RepaintMapAroundMarker() {
  FPOINT world;
  if (View() != nullptr && MarkerWorld(world)) View()->RepaintAroundWorldPoint(world, kMarkerReach);
}

// Uses repaint, which paints before it returns, and not update: callers switch markerShown_ off
// just for this call, and a delayed paint would find it on again. For a marker at x 100 the
// columns 93 to 108 are painted, a little more than the circle's box from 95 to 106.
void CLeadProfDlg::RepaintWindowMarker() {
  repaint(QRect(QPoint(markerPixel_.x - kMarkerRepaintBefore, markerPixel_.y - kMarkerRepaintBefore),
                QPoint(markerPixel_.x + kMarkerRepaintAfter, markerPixel_.y + kMarkerRepaintAfter)));
}

// Erases the marker in the window and on the map at its old place, then shows it at the new one.
// The old sample and pixel must stay in force until both erasing repaints are done. An index
// outside the samples is ignored.
void CLeadProfDlg::MoveMarker(int sample) {
  if (!profile_ || sample < 0 || sample >= static_cast<int>(profile_->Samples().size())) return;
  markerShown_ = false;
  RepaintWindowMarker();
  RepaintMapAroundMarker();
  markerShown_ = true;
  markerSample_ = sample;
  POINT p;
  // If the sample has no place on the graph, markerPixel_ keeps its former value, while the map
  // still follows the new sample.
  if (profile_->SampleToGraph(profile_->Samples()[static_cast<std::size_t>(sample)], p)) {
    markerPixel_ = p;
    RepaintWindowMarker();
  }
  RepaintMapAroundMarker();
}

void CLeadProfDlg::ShowMarkerTip(const QPoint& screen) {
  if (!tip_) return;
  const std::string text = MarkerInfo();
  if (text.empty()) {
    HideTip();
    return;
  }
  tip_->ShowAt(screen, std::nullopt, text);
}

void CLeadProfDlg::HideTip() { HideTipWindow(tip_.get()); }

void CLeadProfDlg::Recalculate() {
  markerShown_ = false;
  // Done while the old samples are still there, as they give the marker's place on the map.
  RepaintMapAroundMarker();
  markerShown_ = true;
  if (!ComputeProfile()) {
    // The former profile no longer matches the object, so the window is closed instead of showing
    // it.
    CloseWindow();
    return;
  }
  // The old index means nothing in the new samples; BuildBitmap picks the first graph point
  // instead.
  markerSample_ = -1;
  BuildBitmap();
  RepaintMapAroundMarker();
}

void CLeadProfDlg::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (!bitmapValid_) {
    painter.fillRect(rect(), Qt::white);
    return;
  }
  if (bitmap_.size() == size()) {
    painter.drawImage(0, 0, bitmap_);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An image of another size is stretched over the window.
    painter.drawImage(rect(), bitmap_);
  }
  // A sample without an elevation has no height to draw at, so the marker is left out. The tests
  // before it guard the access to the samples.
  const bool onGraph = profile_ && markerSample_ >= 0 &&
                       profile_->Samples()[static_cast<std::size_t>(markerSample_)].HasElevation();
  if (markerShown_ && graphValid_ && onGraph) {
    platform::Dc dc(&painter);
    DrawProfileMarker(dc, markerPixel_);
  }
}

void CLeadProfDlg::resizeEvent(QResizeEvent* event) {
  CLeadDlg::resizeEvent(event);
  // Only an image already built is renewed; before Create builds the first one there is nothing to
  // replace.
  if (bitmapValid_) BuildBitmap();
}

void CLeadProfDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    if (isMinimized()) return;
    QMenu menu(this);
    FillMenu(menu);
    menu.exec(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (!graphValid_ || !Near(markerPixel_, p.x(), p.y(), kMarkerReach)) return;
  // With the mouse grabbed, the drag goes on when the pointer leaves the window. Each grab is
  // matched by a release in mouseReleaseEvent or in CloseWindow.
  grabMouse();
  dragging_ = true;
  lastMouse_ = p;
}

void CLeadProfDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (!dragging_) {
    if (Near(markerPixel_, p.x(), p.y(), kMarkerReach) && graphValid_) {
      // A tip already on screen is left alone, so that it is not shown again with each small
      // movement.
      if (tip_ && (tip_->Window() == nullptr || !tip_->Window()->isVisible())) {
        ShowMarkerTip(mapToGlobal(QPoint(markerPixel_.x + kMarkerReach, markerPixel_.y)));
      }
    } else {
      HideTip();
    }
    return;
  }
  // A move event at an unchanged position would only make the marker flicker.
  if (p == lastMouse_ || graphPoints_.empty()) return;
  markerShown_ = false;
  RepaintWindowMarker();
  RepaintMapAroundMarker();
  markerShown_ = true;
  lastMouse_ = p;
  HideTip();
  // Only the horizontal distance counts, so the pointer need not stay on the curve. On a tie the
  // earlier point wins: with points at x 110 and 120 and the pointer at 115, it is 110.
  const GraphPoint* best = &graphPoints_.front();
  for (const GraphPoint& gp : graphPoints_) {
    if (std::abs(gp.pixel.x - p.x()) < std::abs(best->pixel.x - p.x())) best = &gp;
  }
  markerSample_ = best->sample;
  markerPixel_ = best->pixel;
  RepaintWindowMarker();
  ShowMarkerTip(mapToGlobal(QPoint(markerPixel_.x + kMarkerReach, markerPixel_.y)));
  FPOINT world;
  if (View() == nullptr || !MarkerWorld(world)) return;
  // When the view has moved its centre to reach the marker, the small repaint around it is
  // skipped.
  if (View()->EnsurePointVisible(world)) return;
  View()->RepaintAroundWorldPoint(world, kMarkerReach);
}

void CLeadProfDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (dragging_) releaseMouse();
  dragging_ = false;
}

void CLeadProfDlg::keyPressEvent(QKeyEvent* event) {
  // These keys are taken here so that they do not reach the base class's handling.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  CLeadDlg::keyPressEvent(event);
}

void CLeadProfDlg::closeEvent(QCloseEvent* event) {
  // The base class's handler is not called: CloseWindow does its work and also drops the profile
  // and the tip.
  event->ignore();
  CloseWindow();
}

// The order matters. The mouse is released and the line's band repainted before the window goes,
// and the map around the marker is repainted before the profile is dropped, because the marker's
// world position comes from its samples. The object itself remains.
void CLeadProfDlg::CloseWindow() {
  if (dragging_) releaseMouse();
  dragging_ = false;
  InvalidateLeader();
  HideTip();
  DestroyWindow();
  markerShown_ = false;
  RepaintMapAroundMarker();
  profile_.reset();
  markerSample_ = -1;
  graphPoints_.clear();
  bitmapValid_ = false;
  tip_.reset();
}

void CLeadProfDlg::FillMenu(QMenu& menu) {
  menu.setTitle(QStringLiteral("地形断面図"));
  auto add = [&](int id, const char* text) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    // The command number is also kept as the action's name, so that an entry can be found without
    // its text.
    action->setObjectName(QString::number(id));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
  };
  QAction* one = add(kDisplay1Command, "表示 1");
  one->setCheckable(true);
  one->setChecked(displayMode_ == CProfile::kGraphAndGradient);
  QAction* two = add(kDisplay2Command, "表示 2");
  two->setCheckable(true);
  two->setChecked(displayMode_ == CProfile::kGraphOnly);
  menu.addSeparator();
  QAction* leader = add(kToggleLeaderCommand, "引き出し線の表示");
  leader->setCheckable(true);
  // The tick shows the window's own switch, while the entry is enabled by the document's switch
  // for profile lines: with that one off, turning this one over would show nothing.
  leader->setChecked(IsLeaderOn());
  leader->setEnabled(View() != nullptr && View()->LeaderSettings().showProfileLeader);
  add(kCsvCommand, "CSV書き出し");
  menu.addSeparator();
  add(kCloseCommand, "閉じる");
}

void CLeadProfDlg::OnCommand(int id) {
  switch (id) {
    case kDisplay1Command:
    case kDisplay2Command:
      // Kept in the window as well as in the profile, so that a profile built later by Recalculate
      // opens in the same mode. BuildBitmap then renders it and leaves the marker on its sample.
      displayMode_ = id == kDisplay1Command ? CProfile::kGraphAndGradient : CProfile::kGraphOnly;
      if (profile_) profile_->SetDisplayMode(displayMode_);
      BuildBitmap();
      break;
    case kToggleLeaderCommand: OnToggleLeader(); break;
    case kCsvCommand: WriteCsv(); break;
    case kCloseCommand: CloseWindow(); break;
    default: break;
  }
}

void CLeadProfDlg::WriteCsv() {
  if (!profile_) return;
  platform::SaveFileRequest request;
  request.title = "地形断面図データのCSV書き出し";
  request.filter = "CSVファイル (*.csv)|*.csv||";
  request.defaultExtension = "csv";
  request.defaultName = title_;
  request.confirmOverwrite = true;
  const auto choice = platform::Ui().ChooseFileToSave(request);
  // No choice means the user cancelled, which is not reported as an error.
  if (!choice) return;
  const ResultCode code = profile_->WriteCsv(choice->path);
  if (code != kResultSuccess) ShowFileError(code, choice->path);
}

void CLeadProfDlg::DrawScaled(platform::Dc& dc, const RECT& page, double magnification, int dpi) {
  if (!profile_) return;
  // Whole-number division: 600 dpi gives bands of 5 dots and 300 dpi gives 2, while below 109 dpi
  // the result is 0 and the frame's bands vanish.
  const int b = dpi / kPrintBandDpi;
  RECT r = page;
  dc.FillRect(r.left, r.top, r.right, r.bottom, kFaceColour);
  // The raised frame: dark bands along the bottom and right, then inside them white along
  // the left and top and grey along the inner bottom and right.
  dc.FillRect(r.left, r.bottom - b, r.right, r.bottom, kDarkShadow);
  dc.FillRect(r.right - b, r.top, r.right, r.bottom, kDarkShadow);
  dc.FillRect(r.left + b, r.top + b, r.right - b, r.top + 2 * b, kWhite);
  dc.FillRect(r.left + b, r.top + b, r.left + 2 * b, r.bottom - b, kWhite);
  dc.FillRect(r.left + b, r.bottom - 2 * b, r.right - b, r.bottom - b, kShadow);
  dc.FillRect(r.right - 2 * b, r.top + b, r.right - b, r.bottom - b, kShadow);
  // Two band widths are taken by the frame and one is left as a margin in the face colour: 15 dots
  // on each side at 600 dpi.
  r = {r.left + 3 * b, r.top + 3 * b, r.right - 3 * b, r.bottom - 3 * b};
  // Rounded to the nearest dot: a magnification of 2.6 gives 41.6 and so 42.
  const int captionHeight = static_cast<int>(16 * magnification + 0.5);
  const RECT caption{r.left + b, r.top + b, r.right - b, r.top + b + captionHeight};
  dc.FillRect(caption.left, caption.top, caption.right, caption.bottom, kCaptionColour);
  if (QPainter* painter = dc.Painter()) {
    QFont font(QString::fromStdString(platform::FontFamilyForFace("ＭＳ Ｐゴシック")));
    // At least 1, since Qt does not accept a pixel size of zero, which a very small magnification
    // would give.
    font.setPixelSize(std::max(1, static_cast<int>(13 * magnification)));
    // The painter is shared with the rest of the page, so its font and pen are restored after the
    // title.
    painter->save();
    painter->setFont(font);
    painter->setPen(QColor(ToQRgb(kBlack)));
    const QRect text(caption.left + 2 * b, caption.top, caption.right - caption.left - 4 * b,
                     caption.bottom - caption.top);
    const QString elided = QFontMetrics(font).elidedText(QString::fromStdString(title_),
                                                         Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    painter->restore();
  }
  RECT client{r.left, r.top + 2 * b + captionHeight, r.right, r.bottom};
  // The graph's area starts three band widths plus the caption's height below the inner frame,
  // which leaves two widths clear under the caption.
  client = {client.left + b, client.top + b, client.right - b, client.bottom - b};
  dc.FillRect(client.left, client.top, client.right, client.bottom, kWhite);
  // Set before Draw, which is told by its last argument that this is a page. The profile is drawn
  // afresh at the page's resolution instead of enlarging the window's image, and the marker is not
  // drawn here.
  profile_->SetPrintScale(magnification);
  profile_->Draw(dc, client, true);
}
