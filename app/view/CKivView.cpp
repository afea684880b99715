/*
 * Shows the map in a scrolling window, hands mouse, wheel and key input to the current tool, and
 * repaints the parts a change touches. Navigation goes through track_, which exists only once
 * OnInitialUpdate has run; until then methods do nothing or return a default. World coordinates,
 * logical pixels (counted from the scroll area's origin) and client pixels (logical minus the
 * scroll bar values) meet here. A repaint request turns a world rectangle into logical and then
 * client pixels; Qt answers with paintEvent, which leads to OnDraw and DrawMap. When layers or
 * background change, the document's image has to be marked stale as well as the window
 * invalidated.
 */
#include "app/view/CKivView.h"
#include "app/document/MapDrawAside.h"

#include "furniture/ui/CLeadProfDlg.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QScrollBar>
#include <QTimerEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <utility>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/LeaderWindows.h"
#include "app/commands/WayfoldCommands.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/commands/EditCommands.h"
#include "app/commands/PrintCommands.h"
#include "app/StartupStamps.h"
#include "app/document/UserLayerManager.h"
#include "app/commands/ViewEditToolCommands.h"
#include "app/commands/ViewImageCommands.h"
#include "app/commands/ViewOverlayCommands.h"
#include "app/commands/ViewScaleCommands.h"
#include "app/commands/ViewMeasureCommands.h"
#include "app/commands/ViewWebCommands.h"
#include "app/commands/WebServiceCommands.h"
#include "draw/ShadeOutside.h"
#include "app/commands/ViewSelectionCommands.h"
#include "common/Dms.h"
#include "common/WebMercator.h"
#include "raster/CDib.h"
#include "draw/BlDraw.h"
#include "draw/GpsDraw.h"
#include "fielddata/GpsNmea.h"
#include "draw/GyoDraw.h"
#include "draw/KivDraw.h"
#include "draw/MeshDraw.h"
#include "draw/WtzDraw.h"
#include "furniture/HoverText.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/ObjectRef.h"
#include "layers/Gen.h"
#include "platform/Dc.h"
#include "tools/ToolModifierKey.h"
#include "tools/VcTool.h"

namespace {

// Beyond these latitudes the coordinate pane shows its placeholder.
constexpr double kMaxShownLatitude = 90.0;
// Lower than the limit for plain coordinates because Mercator y grows without bound towards 90
// degrees.
constexpr double kMaxShownMercatorLatitude = 89.0;

// Key codes of the tool keys, as the tools know them.
constexpr int kKeyBackspace = 8;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeySpace = 32;
// HandleToolKey recognises an arrow key by the range kKeyLeft to kKeyDown, so these four codes
// have to stay consecutive, 37 to 40.
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyDelete = 46;

// The tool that picks map areas of backgrounds keeps the arrow keys for itself.
constexpr int kAreaPickTool = 46;
// The tools that enter vertices one by one and drop the last one on Backspace.
constexpr int kVertexTools[] = {13, 14, 26, 28, 33, 40, 41};

// Keys outside the table give 0, which keyPressEvent takes as "not a tool key" and passes on to
// Qt.
int KeyCodeOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Backspace: return kKeyBackspace;
    case Qt::Key_Shift: return kKeyShift;
    case Qt::Key_Control: return kKeyControl;
    case Qt::Key_Space: return kKeySpace;
    case Qt::Key_Left: return kKeyLeft;
    case Qt::Key_Up: return kKeyUp;
    case Qt::Key_Right: return kKeyRight;
    case Qt::Key_Down: return kKeyDown;
    case Qt::Key_Delete: return kKeyDelete;
    default: return 0;
  }
}

// Packs the buttons still held and the modifiers into one flag word. On a release Qt has already
// taken the released button out of buttons(), so the flags lack it; the mouse handlers therefore
// ask event->button() which button the event is about.
unsigned MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  unsigned flags = 0;
  if (buttons & Qt::LeftButton) flags |= kMouseLeftButton;
  if (buttons & Qt::RightButton) flags |= kMouseRightButton;
  if (buttons & Qt::MiddleButton) flags |= kMouseMiddleButton;
  if (modifiers & Qt::ShiftModifier) flags |= kMouseShift;
  if (modifiers & Qt::ControlModifier) flags |= kMouseCtrl;
  return flags;
}

// Rounds to the nearest pixel instead of cutting off: 10.6 becomes 11.
POINT ToPoint(const QPointF& p) {
  const QPoint q = p.toPoint();
  return {q.x(), q.y()};
}

}  // namespace

// PrintJob is built from *printSource_ and ViewPrintRange from *printJob_, so the class has to
// declare these members in that order: C++ initialises members as declared, not as listed here.
// track_ stays empty until OnInitialUpdate.
CKivView::CKivView(CKivApp* app, CKivDoc* doc, QWidget* parent)
    : QAbstractScrollArea(parent),
      app_(app),
      doc_(doc),
      coastline_(std::make_unique<GyoDraw>()),
      frames_(std::make_unique<WtzDraw>()),
      mesh_(std::make_unique<MeshDraw>()),
      graticule_(std::make_unique<BlDraw>()),
      gps_(std::make_unique<ViewGps>(*this, *this)),
      printSource_(MakeViewPrintSource(*this)),
      printJob_(std::make_unique<PrintJob>(*printSource_)),
      reshape_(std::make_unique<ViewReshape>(*this)),
      infoTip_(std::make_unique<ViewInfoTip>(*this)),
      profileMarkers_(std::make_unique<ViewProfileMarkers>(*this)),
      printRange_(std::make_unique<ViewPrintRange>(*this, *printJob_)),
      statusPanes_(std::make_unique<ViewStatusPanes>(*this)),
      toolHandlers_(std::make_unique<ViewToolHandlers>(*this)),
      editTools_(std::make_unique<ViewEditTools>(*this, app)),
      marker_(std::make_unique<ViewMarker>(*this)),
      areaPick_(std::make_unique<ViewAreaPick>(*this)),
      imageAlign_(std::make_unique<ViewImageAlign>(*this)) {
  setObjectName("view");
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  // The view erases only while drawing is blocked; afterwards the map covers every pixel.
  viewport()->setAutoFillBackground(false);
  // Qt then keeps the old pixels before a paint, so any part of the update area that a paint skips
  // goes on showing the previous picture. That is why paintEvent fills the area even when it
  // cannot draw a map.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt reports moves only while a button is down, and the info tip and the
  // tools' hover feedback would stand still.
  viewport()->setMouseTracking(true);

  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    bar->setSingleStep(kLineScroll);
    // Lets eventFilter see the wheel and the mouse release on the bars, which do not reach the
    // view's own handlers.
    bar->installEventFilter(this);
    // Stays set from the first drag of the thumb until another scroll bar action or OnEndScroll
    // clears it; DrawMap passes it on in the paint state.
    QObject::connect(bar, &QScrollBar::sliderMoved, this, [this](int) { scrollTracking_ = true; });
    QObject::connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
      if (action != QAbstractSlider::SliderMove) scrollTracking_ = false;
      // A page is kPageScroll pixels; the page step itself sizes the thumb to the window.
      if (action == QAbstractSlider::SliderPageStepAdd) {
        // Qt sends actionTriggered after moving the slider position but before value() follows.
        // value() is therefore still the position before the page step, and setting the slider
        // position here replaces Qt's own step instead of adding to it.
        bar->setSliderPosition(bar->value() + kPageScroll);
      } else if (action == QAbstractSlider::SliderPageStepSub) {
        bar->setSliderPosition(bar->value() - kPageScroll);
      }
    });
  }

  if (doc_ != nullptr) {
    // The document now holds pointers into this view, to the view itself and to its coastline; the
    // destructor takes both back.
    doc_->AttachDrawerHost(this);
    doc_->Composition().AttachCoastlineMap(coastline_.get());
    // With this as the context object Qt drops the connection when the view is destroyed, so the
    // destructor need not disconnect it.
    QObject::connect(doc_, &CKivDoc::DocumentChanged, this,
                     [this](unsigned what, const FRECT& rect) { OnDocumentChanged(what, rect); });
    QObject::connect(doc_, &CKivDoc::MapDrawnAside, this, [this] { viewport()->update(); });
  }

  MapViewCommands(ViewScaleCommands(*this));
  MapViewCommands(ViewEditToolCommands(*this));
  MapViewCommands(ViewSelectionCommands(*this));
  MapViewCommands(ViewMeasureCommands(*this));
  MapViewCommands(ViewWebCommands(*this));
  MapViewCommands(PrintCommands(*this));
  MapViewCommands(ViewImageCommands(*this));
  MapViewCommands(imageAlign_->Commands());
  MapViewCommands(ViewOverlayCommands(*this));
  MapViewCommands(marker_->Commands());

  MapViewCommands(statusPanes_->Commands());
  MapViewCommands(gps_->Commands());
}

// Takes back the pointers the document and the key handler hold to this view. The host and the
// coastline are detached only while they are still this view's, so that another view which has
// attached itself in the meantime keeps its place.
CKivView::~CKivView() {
  linkTimer_.stop();
  if (doc_ != nullptr && doc_->Host() == this) doc_->AttachDrawerHost(nullptr);
  if (doc_ != nullptr && doc_->Composition().CoastlineMap() == coastline_.get()) doc_->Composition().AttachCoastlineMap(nullptr);
  // Leader windows that outlive the view draw nothing more.
  if (doc_ != nullptr) DetachLeaderView(doc_->Furniture().leaderWindows, this);
  // The handler captures this, so it must not outlive the view. OnInitialUpdate sets it together
  // with track_, which is why track_ tells whether there is one to remove.
  if (track_) toolkeys::SetHandler({});
}

// Second stage of construction. Until it has run GetTransform returns nothing, painting only fills
// the background, and tools, wheel and navigation do nothing. track_ has to be made first because
// the steps after it use it, the key handler included.
void CKivView::OnInitialUpdate(CMainFrame* frame) {
  frame_ = frame;
  track_ = std::make_unique<VcTrack>(*this);
  track_->UpdateFullExtent(true);
  toolkeys::SetHandler([this](const QKeyEvent& event) { return HandleToolModifierKey(event); });
  // The tool manager starts with the pan tool current; its cursor shows from the start.
  track_->UpdateCursor();
}

// Registers the rows of one command table. The handler and the update function are each tested on
// their own, so a row may have either or both and no id is mapped to an empty function.
void CKivView::MapViewCommands(const ViewCommands& commands) {
  for (const ViewCommand& command : commands) {
    // A row without a handler only keeps its pane or button up to date.
    if (command.run) MapCommand(command.id, command.run);
    if (command.update) MapUpdate(command.id, command.update);
  }
}

// Null when the view runs without an application, so callers have to test the result.
const SysEnvSettings* CKivView::Environment() const {
  return app_ != nullptr ? &app_->Settings().Env() : nullptr;
}

bool CKivView::ContinuousExec() const {
  return app_ != nullptr && app_->Settings().Env().continuousExec != 0;
}

// Gives the last left press in client pixels, not logical ones. Before the first such press it
// returns false and leaves client as it was.
bool CKivView::LastPressPoint(POINT& client) const {
  if (!hasPress_) return false;
  client = lastPress_;
  return true;
}

VcTool* CKivView::CurrentTool() const { return track_ ? track_->CurrentTool() : nullptr; }

// --- Navigation -------------------------------------------------------------------------

double CKivView::GetScaleDenominator() const { return track_ ? track_->ScaleDenominator() : 1.0; }

void CKivView::SetScaleDenominator(double denominator) {
  if (track_) track_->SetScaleDenominator(denominator);
}

int CKivView::GetScreenDpi() const { return track_ ? track_->Dpi() : VcTrack::kDefaultDpi; }

// Empty before OnInitialUpdate, and later whenever track_ has no transform to give; callers have
// to test it before converting coordinates.
std::optional<VcTransform> CKivView::GetTransform() const {
  return track_ ? track_->GetTransform() : std::nullopt;
}

bool CKivView::WebMercator() const { return track_ && track_->WebMercator(); }

bool CKivView::UpdateFullExtent(bool move) { return track_ && track_->UpdateFullExtent(move); }

bool CKivView::SetViewArea(const FRECT& r) { return track_ && track_->ZoomToExtent(r); }

void CKivView::ClearViewHistory() {
  if (track_) track_->ClearBackHistory();
}

// Moves the map only when p lies outside the visible world rectangle, and returns whether it did.
// The edge counts as visible: with x from 0 to 100 on show, a point at 100 leaves the map alone
// and one at 100.5 recentres it.
bool CKivView::EnsurePointVisible(const FPOINT& p) {
  if (!track_) return false;
  FRECT e;
  GetViewExtent(e);
  if (p.x < e.xmin || p.y < e.ymin || p.x > e.xmax || p.y > e.ymax) {
    track_->MoveCentreTo(p);
    return true;
  }
  return false;
}

// Reads the extent that the present scroll position and window size show and makes its middle the
// map centre: an extent of x 130 to 132 gives 131. OnEndScroll uses it too, to turn a scrolled
// position into the new centre.
void CKivView::RecentreAfterResize() {
  if (!track_ || !track_->GetTransform()) return;
  FRECT e;
  GetViewExtent(e);
  track_->MoveCentreTo({(e.xmin + e.xmax) / 2.0, (e.ymin + e.ymax) / 2.0});
}

bool CKivView::CentreOnRect(const FRECT& r) {
  return CentreOnPoint({(r.xmin + r.xmax) / 2.0, (r.ymin + r.ymax) / 2.0});
}

// Asking for the same point again does nothing while the view still shows what the last call left.
// Once the user has panned or zoomed the extent differs, and the same point recentres the map
// again. The return value tells whether the map was moved.
bool CKivView::CentreOnPoint(const FPOINT& p) {
  if (!track_) return false;
  FRECT e;
  GetViewExtent(e);
  if (p == lastCentre_ && e == lastCentreExtent_) return false;
  lastCentre_ = p;
  track_->MoveCentreTo(p);
  recentred_ = true;
  // Read again because e holds the extent from before the move; storing that one would make an
  // identical next call move the map once more.
  GetViewExtent(lastCentreExtent_);
  return true;
}

// Reading the flag also clears it: after a move by CentreOnPoint the first call returns true and
// the next one false, so one move is reported to one caller only.
bool CKivView::TakeRecentred() {
  const bool was = recentred_;
  recentred_ = false;
  return was;
}

// Follows the scroll bars, since LogicalClientRect contains their values. out is reset first, so
// without track_ the caller gets an empty FRECT and not its old contents.
void CKivView::GetViewExtent(FRECT& out) const {
  out = FRECT{};
  if (track_) track_->DeviceRectToWorld(LogicalClientRect(), out);
}

// Measured at the middle y of the view, because the ground length of a pixel changes with
// latitude. Returns 1.0 while there is no track_.
double CKivView::GetGroundResolution(double scale) const {
  if (!track_) return 1.0;
  FRECT e;
  GetViewExtent(e);
  return track_->MetresPerPixel((e.ymin + e.ymax) / 2.0, scale);
}

bool CKivView::FormatCursorCoordinates(const FPOINT& world, std::string& text) const {
  FPOINT p = world;
  double limit = kMaxShownLatitude;
  if (WebMercator()) {
    MercatorToLonLat(world, p);
    limit = kMaxShownMercatorLatitude;
  }
  // Written as a negated "within the limit" so that NaN also ends in the placeholder: any
  // comparison with NaN is false, and a plain "greater than" test would let it through. A latitude
  // of 89.5 is shown on a plain map but not on a Mercator one.
  if (!(std::fabs(p.y) <= limit)) {
    text = kNoCoordinatesText;
    return false;
  }
  text = FormatLatLonDms(p, 2);
  return true;
}

// --- Status panes -----------------------------------------------------------------------

// --- Painting ---------------------------------------------------------------------------

RECT CKivView::DrawingRect(const RECT& clip, const RECT& client, bool fullRedraw) {
  if (fullRedraw) return client;
  // The margin never reaches beyond the client area. A clip near the full size can thus grow to
  // exactly client, and OnDraw then counts the paint as one of the whole map.
  return {std::max(clip.left - kClipMargin, client.left), std::max(clip.top - kClipMargin, client.top),
          std::min(clip.right + kClipMargin, client.right),
          std::min(clip.bottom + kClipMargin, client.bottom)};
}

void CKivView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect update = event->rect();
  // OnDraw and DrawMap use doc_ without testing it; they rely on this test.
  const bool blocked = app_ == nullptr || app_->DrawingBlocked() || doc_ == nullptr;
  if (blocked || !GetTransform()) {
    painter.fillRect(update, viewport()->palette().color(QPalette::Base));
    return;
  }
  if (update.isEmpty()) return;
  const int x = horizontalScrollBar()->value();
  const int y = verticalScrollBar()->value();
  // From here on everything draws in logical pixels. With the horizontal bar at 300, an update
  // starting at client x 20 gives a clip starting at 320, and the translation by -300 puts it back
  // at 20 on the screen.
  painter.translate(-x, -y);
  const RECT clip{update.left() + x, update.top() + y, update.left() + update.width() + x,
                  update.top() + update.height() + y};
  OnDraw(painter, clip);
}

// Draws from the bottom up: the map, crossing circles, leader lines, profile markers, the location
// marker and last the tool's feedback, so each covers the ones before it. Expects a painter
// already shifted to logical pixels and a clip in the same pixels.
void CKivView::OnDraw(QPainter& painter, const RECT& clip) {
  const std::optional<VcTransform> transform = GetTransform();
  if (!transform) return;
  const RECT client = LogicalClientRect();
  // Kept for others: DrawMap compares it to decide whether names need placing again, and
  // OnMouseMove hands it to the info tip. It is the extent of the last paint, not necessarily the
  // present one.
  GetViewExtent(clientExtent_);
  const RECT drawing = DrawingRect(clip, client, fullRedraw_);
  // Holds for one paint only. It is cleared before drawing starts, so a request made while drawing
  // counts for the next paint.
  fullRedraw_ = false;
  bool wholeMapPainted = false;
  // Qt stacks override cursors, so this needs exactly one restore after drawing; waitCursor_ must
  // not change in between.
  if (waitCursor_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  {
    platform::Dc dc(&painter);
    VcTool* tool = CurrentTool();
    // A pan shows its moved snapshot over the whole client area; the map is not needed.
    if (tool == nullptr || !tool->CoversView()) {
      // While the layers are drawn aside the paint shows what it has; the finished map
      // comes with a paint of its own.
      if (DrawMap(dc, *transform, client, drawing) && drawing == client) wholeMapPainted = true;
    }
    if (!crossingCircles_.empty()) {
      // Drawn once: the next repaint of their area shows the map without them.
      DrawCrossingCircles(dc, *track_, crossingCircles_);
      crossingCircles_.clear();
    }
    // The leader lines are never part of the cached map: every paint draws them over it.
    if (tool == nullptr || !tool->CoversView()) doc_->Leaders().DrawAllLeaderLines(&dc);
    if (tool == nullptr || !tool->CoversView()) doc_->Leaders().DrawProfileMarkers(dc, *transform);
    if (marker_->IsMarkerShown() && (tool == nullptr || !tool->CoversView())) marker_->DrawLocationMarker(dc);
    if (tool != nullptr) tool->PaintFeedback(dc);
  }
  if (waitCursor_) QGuiApplication::restoreOverrideCursor();
  // Counted only if the layers were complete and the drawn rectangle was the entire client area; a
  // partial paint or one with layers still being drawn does not count.
  if (wholeMapPainted) {
    ++wholeMapPaints_;
    startupstamps::MapPainted();
  }
}

bool CKivView::DrawMap(platform::Dc& dc, const VcTransform& transform, const RECT& map,
                       const RECT& clip) {
  // map is the whole area the transform covers and clip the part to draw. The composition draws
  // first; the frames, mesh, graticule and GPS drawing go over it on each call. The result speaks
  // only of the composition: false means its layers are not finished yet.
  ViewPaintState state;
  state.scrollTracking = scrollTracking_;
  state.shade = [this](QImage& image, const VcTransform& t, const RECT& update) {
    // Where the two overlap, the print range shade lies over the download area.
    doc_->WebServices().DrawDownloadArea(image, t, update);
    printRange_->DrawPrintRangeShade(image, t, update);
  };
  // Printed and exported maps show the prefecture names where the window last placed them.
  if (transform.outputMode == kOutputScreen && clientExtent_ != namesPlacedFor_) {
    // Placed anew only when the visible extent differs from the one they were last placed for, so
    // partial repaints of an unmoved map find each name where it was.
    coastline_->PlaceNames(transform, map);
    namesPlacedFor_ = clientExtent_;
  }
  const bool finished = doc_->Composition().DrawMap(dc, transform, map, clip, state);
  frames_->Draw(dc, transform, clip);
  mesh_->Draw(dc, transform, map, clip);
  graticule_->Draw(dc, transform, map, clip, track_ ? track_->ArcSecondsPerPixel() : 0.0);
  gps_->GpsDrawer().Draw(dc, &transform);
  return finished;
}

void CKivView::SetMercatorDisplay(bool on) {
  if (track_) track_->SetWebMercator(on);
  if (!on) return;
  // Each overlay drawer is switched separately because it is drawn outside the composition. A new
  // drawer called from DrawMap has to be switched here too, or it would not line up with the
  // Mercator map.
  coastline_->ToMercator();
  mesh_->ToMercator();
  graticule_->SetMercatorMode();
  frames_->SetMercator();
  gps_->GpsDrawer().SetMercator();
}

FRECT CKivView::GetCoastlineExtent() const { return coastline_->Extent(); }

// --- Repaint operations -------------------------------------------------------------------

void CKivView::OnDocumentChanged(unsigned what, const FRECT& rect) {
  // An FRECT left at its defaults stands for the whole map. what is a set of bits, so one change
  // can run several of the branches below.
  const bool everywhere = rect == FRECT{};
  // Comes first because it can change the transform with which the repaints below convert their
  // world rectangles to pixels.
  if ((what & CKivDoc::kChangeExtent) != 0) {
    UpdateFullExtent((what & CKivDoc::kChangeZoomToExtent) != 0);
  }
  if ((what & CKivDoc::kChangeLayers) != 0) {
    if (everywhere) {
      RedrawAll();
    } else {
      RedrawLayersInRect(rect);
    }
  }
  if ((what & CKivDoc::kChangeEditLayerObjects) != 0) InvalidateEditLayerRect(rect);
  if ((what & CKivDoc::kChangeEditLayerData) != 0 && doc_ != nullptr) {
    if (KivData* edit = doc_->Users().EditLayer()) InvalidateDataExtent(*edit);
  }
  // The window is repainted but the layer image is not marked stale.
  if ((what & CKivDoc::kChangeMarks) != 0) InvalidateAll();
}

// Adds the fixed margin on every side and the label margin side by side. A device rectangle of
// {100, 100, 200, 150} with margin 5 and label margin {10, 0, 20, 0} gives {85, 95, 225, 155}. If
// the conversion fails no margin is added, so an empty rectangle stays empty and
// InvalidateLogicalRect drops it.
RECT CKivView::WorldRectToRepaint(const VcCoord& coord, const FRECT& r, int margin,
                                  const RECT& labelMargin) {
  RECT d{};
  if (!coord.WorldRectToDevice(r, d)) return d;
  return {d.left - margin - labelMargin.left, d.top - margin - labelMargin.top,
          d.right + margin + labelMargin.right, d.bottom + margin + labelMargin.bottom};
}

bool CKivView::SquaresAroundPoints(const VcCoord& coord, const std::vector<FPOINT>& points,
                                   int dx, int dy, std::vector<RECT>& out) {
  out.clear();
  // False means "too many to do one by one", and the caller then repaints the whole window.
  // Exactly kMaxPointSquares points still get their squares.
  if (static_cast<int>(points.size()) > kMaxPointSquares) return false;
  for (const FPOINT& p : points) {
    POINT d;
    // A point that has no place on the device is left out; the result is still true.
    if (!coord.WorldToDevice(p, d)) continue;
    d.x += dx;
    d.y += dy;
    out.push_back({d.x - kPointSquareHalfSize, d.y - kPointSquareHalfSize,
                   d.x + kPointSquareHalfSize, d.y + kPointSquareHalfSize});
  }
  return true;
}

// Only a Gen layer can ask for this; every other kind is repainted by rectangles.
bool CKivView::NeedsFullRedraw(const KivData& layer) {
  if (const auto* gen = dynamic_cast<const Gen*>(&layer)) return gen->NeedsFullRedraw();
  return false;
}

// The invalidations by rectangle end here. right and bottom are exclusive, and empty or reversed
// rectangles are dropped. With the bar at 250, logical x 300 to 340 becomes client x 50 to 90. The
// paint is only queued, so several calls in a row can share one.
void CKivView::InvalidateLogicalRect(const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const int x = horizontalScrollBar()->value();
  const int y = verticalScrollBar()->value();
  viewport()->update(QRect(r.left - x, r.top - y, r.right - r.left, r.bottom - r.top));
}

// For changes in the layers themselves. InvalidateAll alone repaints without marking the layer
// image stale, which suits things drawn over the map.
void CKivView::RedrawAll() {
  if (doc_ != nullptr) doc_->SetLayerImageStale();
  InvalidateAll();
}

void CKivView::InvalidateWorldRect(const FRECT& r, int margin) {
  if (track_) InvalidateLogicalRect(WorldRectToRepaint(*track_, r, margin));
}

void CKivView::InvalidateWorldRects(const std::vector<FRECT>& rects, int margin) {
  for (const FRECT& r : rects) InvalidateWorldRect(r, margin);
}

void CKivView::RedrawLayersInRect(const FRECT& r) {
  if (doc_ != nullptr) doc_->SetLayerImageStale();
  InvalidateWorldRect(r, kLayerRepaintMargin);
}

void CKivView::RedrawLayersInRects(const std::vector<FRECT>& rects) {
  if (doc_ != nullptr) doc_->SetLayerImageStale();
  InvalidateWorldRects(rects, kLayerRepaintMargin);
}

// The background has a stale mark and a repaint margin of its own, separate from those of the
// layers.
void CKivView::RedrawBackgroundInRect(const FRECT& r) {
  if (doc_ != nullptr) doc_->SetRasterImageStale();
  InvalidateWorldRect(r, kBackgroundRepaintMargin);
}

void CKivView::RedrawBackgroundInRects(const std::vector<FRECT>& rects) {
  if (doc_ != nullptr) doc_->SetRasterImageStale();
  InvalidateWorldRects(rects, kBackgroundRepaintMargin);
}

void CKivView::InvalidateLayerRect(KivData& layer, const FRECT& r) {
  InvalidateLayerRects(layer, {r});
}

void CKivView::InvalidateLayerRects(KivData& layer, const std::vector<FRECT>& rects) {
  if (doc_ != nullptr) doc_->SetLayerImageStale();
  if (NeedsFullRedraw(layer)) {
    InvalidateAll();
    return;
  }
  if (!track_) return;
  // Labels can reach beyond the rectangles of their objects, so the drawer's label margin is added
  // on top of the fixed one. A layer without a drawer gets a margin of zero.
  const KivDraw* drawer = KivDrawOf(layer);
  const RECT labels = drawer != nullptr ? drawer->GetLabelMargin() : RECT{};
  for (const FRECT& r : rects) {
    InvalidateLogicalRect(WorldRectToRepaint(*track_, r, kLayerRepaintMargin, labels));
  }
}

void CKivView::InvalidateLayer(KivData& layer) { InvalidateLayerRect(layer, layer.Extent()); }

void CKivView::InvalidateEditLayerRect(const FRECT& r) {
  if (doc_ == nullptr) return;
  if (KivData* edit = doc_->Users().EditLayer()) InvalidateLayerRect(*edit, r);
}

void CKivView::InvalidateChangedObjects(KivData& layer) {
  if (NeedsFullRedraw(layer)) {
    RedrawAll();
    return;
  }
  std::vector<FRECT> rects;
  // Only objects in the selected state are collected, so an object changed without being selected
  // is not repainted by this call.
  layer.CollectObjectRects(rects, kStateSelected);
  InvalidateLayerRects(layer, rects);
}

// For a change to the layer as a whole. It looks at the drawer's previous settings and its changed
// label margin, because labels drawn under the old settings may still be on the screen and have to
// be painted over. If those settings used a label expression, everything is redrawn instead.
void CKivView::InvalidateDataExtent(KivData& layer) {
  KivDraw* drawer = KivDrawOf(layer);
  if (drawer == nullptr) return;
  if (NeedsFullRedraw(layer) || drawer->PreviousSettings().UsesLabelExpression()) {
    RedrawAll();
    return;
  }
  if (doc_ != nullptr) doc_->SetLayerImageStale();
  const RECT labels = drawer->GetChangedLabelMargin();
  if (track_) {
    InvalidateLogicalRect(WorldRectToRepaint(*track_, layer.Extent(), kLayerRepaintMargin, labels));
  }
}

void CKivView::InvalidateAroundPoint(const POINT& p, int half) {
  InvalidateLogicalRect({p.x - half, p.y - half, p.x + half, p.y + half});
}

// Paints before it returns, unlike InvalidateAroundPoint. Device point (200, 100) with half 10
// repaints x 190 to 210 and y 90 to 110.
void CKivView::RepaintAroundWorldPoint(const FPOINT& p, int half) {
  if (!track_) return;
  POINT d;
  if (!track_->WorldToDevice(p, d)) return;
  RepaintNow({{d.x - half, d.y - half, d.x + half, d.y + half}}, false);
}

// dx and dy shift the squares in pixels after the conversion, for points shown away from their
// world position. Too many points lead to one repaint of the whole window.
void CKivView::RepaintAroundPoints(const std::vector<FPOINT>& points, int dx, int dy) {
  if (points.empty() || !track_) return;
  std::vector<RECT> squares;
  const bool parts = SquaresAroundPoints(*track_, points, dx, dy, squares);
  RepaintNow(squares, !parts);
}

void CKivView::RepaintNow(const std::vector<RECT>& logical, bool whole) {
  QRegion region;
  if (whole) {
    region = viewport()->rect();
  } else {
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    for (const RECT& r : logical) {
      if (r.right > r.left && r.bottom > r.top) {
        region += QRect(r.left - x, r.top - y, r.right - r.left, r.bottom - r.top);
      }
    }
  }
  if (region.isEmpty()) return;
  // An immediate repaint of a small area; the wait cursor would only flicker.
  const bool wait = std::exchange(waitCursor_, false);
  // repaint() runs paintEvent before it returns, so OnDraw still finds waitCursor_ off. update()
  // would only queue the paint, which would then run after the old value is back.
  viewport()->repaint(region);
  waitCursor_ = wait;
}

// Invalidates a turned rectangle around the segment, longer by half at both ends and reaching half
// to each side. From (100, 100) to (200, 100) with half 5 the corners are (95, 105), (205, 105),
// (205, 95) and (95, 95). For a long diagonal this is far less area than the upright box around
// it.
void CKivView::InvalidateSegmentBand(const POINT& a, const POINT& b, int half) {
  const double vx = b.x - a.x;
  const double vy = b.y - a.y;
  const double length = std::hypot(vx, vy);
  // A segment of one point is a square around it.
  const double ux = length > 0.0 ? vx / length : 1.0;
  const double uy = length > 0.0 ? vy / length : 0.0;
  const double ex = ux * half;  // along the segment
  const double ey = uy * half;
  const double nx = -ey;  // across it
  const double ny = ex;
  const int x = horizontalScrollBar()->value();
  const int y = verticalScrollBar()->value();
  // The segment is in logical pixels; each corner is rounded first and then shifted by the scroll
  // position to client pixels.
  auto corner = [&](double px, double py) {
    return QPoint(static_cast<int>(std::lround(px)) - x, static_cast<int>(std::lround(py)) - y);
  };
  QPolygon band;
  band << corner(a.x - ex + nx, a.y - ey + ny) << corner(b.x + ex + nx, b.y + ey + ny)
       << corner(b.x + ex - nx, b.y + ey - ny) << corner(a.x - ex - nx, a.y - ey - ny)
       << corner(a.x - ex + nx, a.y - ey + ny);
  viewport()->update(QRegion(band, Qt::OddEvenFill));
}

// Null without a document or a transform, so callers have to test it.
QImage* CKivView::CurrentLayerImage() {
  const std::optional<VcTransform> transform = GetTransform();
  if (doc_ == nullptr || !transform) return nullptr;
  return doc_->Composition().CurrentLayerImage(*transform, LogicalClientRect());
}

// Sets the flag that makes the next OnDraw ignore its clip, but does not itself invalidate the
// window.
void CKivView::ShowPatchedLayerImage() {
  if (doc_ != nullptr) doc_->Composition().PatchLayerImage();
  // The next paint covers the whole client area, so that the patch is shown everywhere
  // before the image goes stale.
  fullRedraw_ = true;
}

// The top layer is the last of the list. The test for an empty list has to come first, because
// back() on an empty list is undefined.
bool CKivView::IsTopUserLayer(const KivData* layer) const {
  return doc_ != nullptr && !doc_->Users().Layers().empty() &&
         doc_->Users().Layers().back().get() == layer;
}

void CKivView::ShowCrossingCircles(const std::vector<FPOINT>& points) {
  if (points.empty() || !track_) return;
  // Replaces circles that have not been painted yet. OnDraw draws the whole list at the next paint
  // and empties it.
  crossingCircles_ = points;
  // The circle's pen reaches a pixel beyond the ellipse box on each side.
  constexpr int kCircleReach = 10;
  for (const FPOINT& p : points) {
    POINT d;
    if (track_->WorldToDevice(p, d)) InvalidateAroundPoint(d, kCircleReach);
  }
}

// --- Input ------------------------------------------------------------------------------

POINT CKivView::ClientToLogical(const POINT& client) const {
  // The reverse of the shift in InvalidateLogicalRect: client x 50 with the bar at 250 is logical
  // x 300.
  return {client.x + horizontalScrollBar()->value(), client.y + verticalScrollBar()->value()};
}

bool CKivView::IsCursorInMapArea() const {
  // The floating windows over the map are left out once they exist.
  return viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()));
}

// Replays a mouse move at the cursor's present place, with no buttons or modifiers set. After the
// map has moved under a resting mouse no move event comes, and the tip and the tool would go on
// describing the old spot.
void CKivView::RefreshCursorFeedback() {
  OnMouseMove(0, ToPoint(viewport()->mapFromGlobal(QCursor::pos())));
}

void CKivView::OnMouseMove(unsigned flags, const POINT& client) {
  infoTip_->UpdateInfoTip(client, clientExtent_);
  if (VcTool* tool = CurrentTool()) tool->OnMouseMove(flags, client);
}

// Returns a reference in both cases; without a document it refers to a static object with all
// three kinds of leader lines off, which lives as long as the program.
const DocDisplaySetting& CKivView::LeaderSettings() const {
  static const DocDisplaySetting kNone = [] {
    DocDisplaySetting none;
    none.showInfoLeader = none.showMeasureLeader = none.showProfileLeader = false;
    return none;
  }();
  return doc_ != nullptr ? doc_->DisplaySetting() : kNone;
}

void CKivView::MoveLeaderWindowsBy(int dx, int dy) {
  if (doc_ != nullptr) doc_->Furniture().MoveLeaderWindowsBy(dx, dy);
}

POINT CKivView::ScreenToLogical(const QPoint& screen) const {
  return ClientToLogical(ToPoint(viewport()->mapFromGlobal(screen)));
}

void CKivView::mousePressEvent(QMouseEvent* event) {
  VcTool* tool = CurrentTool();
  if (tool == nullptr) return;
  const unsigned flags = MouseFlags(event->buttons(), event->modifiers());
  const POINT p = ToPoint(event->position());
  if (event->button() == Qt::LeftButton) {
    // Stored before the tool is called, so a tool that asks LastPressPoint from its handler gets
    // this press and not the one before.
    lastPress_ = p;
    hasPress_ = true;
    tool->OnLButtonDown(flags, p);
  }
  if (event->button() == Qt::RightButton) tool->OnRButtonDown(flags, p);
}

void CKivView::mouseReleaseEvent(QMouseEvent* event) {
  VcTool* tool = CurrentTool();
  if (tool == nullptr) return;
  const unsigned flags = MouseFlags(event->buttons(), event->modifiers());
  const POINT p = ToPoint(event->position());
  if (event->button() == Qt::LeftButton) tool->OnLButtonUp(flags, p);
  if (event->button() == Qt::RightButton) tool->OnRButtonUp(flags, p);
}

// Qt sends the second press of a double click here and not to mousePressEvent, so lastPress_ keeps
// the first press of the pair.
void CKivView::mouseDoubleClickEvent(QMouseEvent* event) {
  VcTool* tool = CurrentTool();
  if (tool == nullptr) return;
  const unsigned flags = MouseFlags(event->buttons(), event->modifiers());
  const POINT p = ToPoint(event->position());
  if (event->button() == Qt::LeftButton) tool->OnLButtonDblClk(flags, p);
  if (event->button() == Qt::RightButton) tool->OnRButtonDblClk(flags, p);
}

void CKivView::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove(MouseFlags(event->buttons(), event->modifiers()), ToPoint(event->position()));
}

void CKivView::wheelEvent(QWheelEvent* event) {
  // The base class is left out on purpose of the zoom: it would hand the wheel to the scroll bars
  // and scroll the map.
  event->accept();
  // Only the vertical wheel zooms; a sideways wheel is another message.
  const int delta = event->angleDelta().y();
  if (delta != 0) OnMouseWheel(delta, ToPoint(event->position()));
}

void CKivView::OnMouseWheel(int delta, const POINT& client) {
  if (!track_) return;
  // A zoom in the middle of a drag or a space pan would change the scale under the tool, so the
  // wheel is ignored until it ends.
  if (VcTool* tool = CurrentTool(); tool != nullptr && (tool->IsDragging() || tool->IsSpacePanning())) {
    return;
  }
  if (!viewport()->rect().contains(client.x, client.y)) return;
  // The setting swaps the directions. Only the sign of delta counts from here on: 120 and 360 both
  // make a single zoom step.
  if (app_ != nullptr && app_->Settings().Env().mouseWheel != 0) delta = -delta;
  const POINT logical = ClientToLogical(client);
  if (delta > 0) {
    track_->WheelZoomIn(logical);
  } else {
    track_->WheelZoomOut(logical);
  }
}

void CKivView::keyPressEvent(QKeyEvent* event) {
  const int key = KeyCodeOf(*event);
  // A held modifier repeats its key-down; the first one has done all there is to do.
  if (event->isAutoRepeat() && (key == kKeyShift || key == kKeyControl || key == kKeySpace)) return;
  // False means the key was not used up, as with Delete, which acts and still returns false. The
  // event then goes on to QWidget.
  if (key != 0 && HandleToolKey(key, event->nativeScanCode())) return;
  // Not the scroll area's own key scrolling: the arrow keys scroll only through the tools' rules.
  QWidget::keyPressEvent(event);
}

void CKivView::keyReleaseEvent(QKeyEvent* event) {
  const int key = KeyCodeOf(*event);
  // On some platforms a held key sends releases between its repeats, marked as auto-repeat. Acting
  // on those would end the modifier while the key is still down.
  if (!track_ || event->isAutoRepeat()) {
    QAbstractScrollArea::keyReleaseEvent(event);
    return;
  }
  if (key == kKeyControl) track_->OnCtrlUp();
  if (key == kKeyShift || key == kKeySpace) track_->OnModifierUp();
  QAbstractScrollArea::keyReleaseEvent(event);
}

// Called through the handler set in OnInitialUpdate. The result tells whether the event is used
// up: repeats and the release follow the press, so a window whose press was not taken by the tool
// also gets the rest.
bool CKivView::HandleToolModifierKey(const QKeyEvent& event) {
  if (!track_) return false;
  if (event.type() == QEvent::KeyPress) {
    // A held key repeats its key-down; the first one did all there is to do.
    if (event.isAutoRepeat()) return track_->HasModifierCursor();
    return HandleToolKey(KeyCodeOf(event), event.nativeScanCode());
  }
  if (event.type() != QEvent::KeyRelease || event.isAutoRepeat()) return false;
  // The release is the window's own unless its press went to the tool.
  const bool taken = track_->HasModifierCursor();
  // HasModifierCursor is asked before this call because afterwards it would describe the state
  // after the release.
  track_->OnModifierUp();
  return taken;
}

// Shared by keyPressEvent and HandleToolModifierKey; true means the key is used up. A tool that is
// dragging, panning or transforming blocks every key, Delete included.
bool CKivView::HandleToolKey(int key, unsigned /*flags*/) {
  if (!track_) return false;
  VcTool* tool = CurrentTool();
  if (tool != nullptr && (tool->IsDragging() || tool->IsSpacePanning() || tool->IsTransforming())) {
    return false;
  }
  const bool arrow = key >= kKeyLeft && key <= kKeyDown;
  if (arrow && track_->ToolIndex() == kAreaPickTool) return false;
  // Keyboard focus alone is not enough: the keys act only while the mouse is over the map.
  if (!IsCursorInMapArea()) return false;
  switch (key) {
    case kKeyBackspace:
      if (tool != nullptr && std::find(std::begin(kVertexTools), std::end(kVertexTools),
                                       track_->ToolIndex()) != std::end(kVertexTools)) {
        tool->OnBackspace();
        return true;
      }
      return false;
    // An arrow key that cannot scroll any further returns false and so stays available to others.
    case kKeyLeft: return ScrollByLine(Qt::Horizontal, -1);
    case kKeyUp: return ScrollByLine(Qt::Vertical, -1);
    case kKeyRight: return ScrollByLine(Qt::Horizontal, 1);
    case kKeyDown: return ScrollByLine(Qt::Vertical, 1);
    case kKeyShift: track_->OnShiftDown(); return true;
    case kKeyControl: track_->OnCtrlDown(); return true;
    case kKeySpace: track_->OnSpaceDown(); return true;
    // Delete removes the edit layer's selection and goes on to the default handling.
    case kKeyDelete:
      if (doc_ != nullptr) doc_->Edit().DeleteSelection();
      return false;
    default: return false;
  }
}

bool CKivView::ScrollByLine(Qt::Orientation orientation, int direction) {
  QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  if (bar->maximum() <= bar->minimum()) return false;  // no scroll bar that way
  // At the end of the range nothing moves and the key is not used up.
  if (direction < 0 ? bar->value() < 1 : bar->value() >= bar->maximum()) return false;
  // setValue keeps within the range, so the last step can be shorter: at 495 of 500 a larger step
  // ends at 500.
  bar->setValue(bar->value() + direction * kLineScroll);
  // Ends the scroll at once, since no mouse release will do it, and comes before the feedback so
  // that the tip and the tool see the final map position.
  OnEndScroll();
  RefreshCursorFeedback();
  return true;
}

void CKivView::OnEndScroll() {
  // Cleared before recentring, so that the paint which follows no longer counts as part of a
  // running scroll.
  scrollTracking_ = false;
  RecentreAfterResize();
}

void CKivView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (settingScrollBars_) return;
  // The first size is the window's first layout; later ones keep the map centre.
  if (!resizedOnce_) {
    resizedOnce_ = true;
    return;
  }
  RecentreAfterResize();
}

// Moves the pixels already on the screen and leaves Qt to ask for a paint of the uncovered strip.
// When the horizontal bar goes from 100 to 130, dx is -30 and the picture moves left.
void CKivView::scrollContentsBy(int dx, int dy) { viewport()->scroll(dx, dy); }

bool CKivView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalScrollBar() || watched == verticalScrollBar()) {
    // The wheel zooms only over the map; over a scroll bar it does nothing.
    if (event->type() == QEvent::Wheel) return true;
    // Releasing a scroll bar ends the scroll: the scrolled extent is applied afresh.
    if (event->type() == QEvent::MouseButtonRelease) {
      // Queued because the filter runs before the scroll bar has handled the release itself; by
      // the time the call runs, the bar has settled on its final value.
      QMetaObject::invokeMethod(this, [this] { OnEndScroll(); }, Qt::QueuedConnection);
    }
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

// --- Command line and timers ------------------------------------------------------------

CommandLineOpen CKivView::OnOpenCommandLine(const std::string& commandLine) {
  // Has to live until the function returns, because opening files changes the document.
  mapaside::ChangeScope change;
  CommandLineOpen plan = PlanCommandLineOpen(commandLine);
  // A name given relative to the folder the program was started in is kept absolute: the
  // layer's path is shown in the title and saved to, and means the same file from anywhere.
  for (std::string& path : plan.paths) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // On an error the path stays as it was given. The normal form is worked out from the text
    // alone, without looking at the disk: "/home/maps/../data/a" becomes "/home/data/a".
    if (!error) path = absolute.lexically_normal().string();
  }
  // A work file named first replaces the document; otherwise a path that cannot be opened
  // is reported and skipped, and the program goes on.
  startupstamps::OpenBegin();
  // A work file plan has to hold at least one path, since front() on an empty list is undefined.
  // Only that first path is opened; the others in the plan are not.
  if (plan.workFile && doc_ != nullptr) {
    doc_->OpenWorkFile(plan.paths.front());
  } else if (!plan.paths.empty() && doc_ != nullptr) {
    doc_->Users().OpenUserLayers(plan.paths);
  }
  startupstamps::OpenEnd();
  return plan;
}

void CKivView::StartLinkTimer(int seconds) {
  // A running timer keeps its interval: started with 5 seconds, a later call with 2 changes
  // nothing. Zero or negative seconds become one second.
  if (!linkTimer_.isActive()) linkTimer_.start(std::max(1, seconds) * 1000, this);
}

bool CKivView::IsTimerRunning(int id) const {
  if (id == kLinkTimer) return linkTimer_.isActive();
  if (id == kGpsTimer) return gps_->IsPolling();
  return false;
}

void CKivView::timerEvent(QTimerEvent* event) {
  // The receiver's timer and the navigation link may change the document.
  mapaside::ChangeScope change;
  if (event->timerId() == gps_->TimerId()) {
    gps_->OnGpsTimer();
    return;
  }
  if (event->timerId() == linkTimer_.timerId()) {
    if (doc_ != nullptr) doc_->Wayfold().PollWayfoldLink();
    return;
  }
  // Other timer ids can belong to the base classes, which would miss their ticks without this
  // call.
  QAbstractScrollArea::timerEvent(event);
}

// --- VcTrackView ------------------------------------------------------------------------

int CKivView::ClientWidth() const { return viewport()->width(); }

int CKivView::ClientHeight() const { return viewport()->height(); }

// The visible part of the scroll area in logical pixels. With the bars at 300 and 200 and a
// viewport of 800 x 600 it is {300, 200, 1100, 800}.
RECT CKivView::LogicalClientRect() const {
  const int x = horizontalScrollBar()->value();
  const int y = verticalScrollBar()->value();
  return {x, y, x + viewport()->width(), y + viewport()->height()};
}

bool CKivView::GetDataExtent(FRECT& out) const {
  if (doc_ == nullptr || !doc_->GetDataExtent(out)) return false;
  // While candidate files are framed, their frames count too (alone when nothing is open).
  if (!frames_->Frames().empty()) {
    const FRECT& f = frames_->UnionExtent();
    if (doc_->IsEmpty()) {
      out = f;
    } else {
      // The smallest rectangle around both: data with x 0 to 10 and frames with x 5 to 20 give 0
      // to 20.
      out = {std::min(out.xmin, f.xmin), std::min(out.ymin, f.ymin), std::max(out.xmax, f.xmax),
             std::max(out.ymax, f.ymax)};
    }
  }
  return true;
}

bool CKivView::GetEditLayerExtent(FRECT& out) const {
  return doc_ != nullptr && doc_->Users().GetEditLayerExtent(out);
}

int CKivView::MaxScaleDenominator() const {
  return app_ != nullptr ? app_->Settings().Env().maxDenomi : SysEnvSettings{}.maxDenomi;
}

int CKivView::FullClientWidth() const {
  // maximumViewportSize counts only the bars that are always on.
  int w = maximumViewportSize().width();
  // Gives the width without a vertical bar, whether or not one is showing. In a window 1000 pixels
  // wide with a 16-pixel bar always on, Qt reports 984 and the 16 are added back; with the bar off
  // it reports 1000 already.
  if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) w += ScrollBarWidth();
  return w;
}

int CKivView::FullClientHeight() const {
  int h = maximumViewportSize().height();
  if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) h += ScrollBarHeight();
  return h;
}

// Taken from the size hint and not the actual width, so it also holds for a bar that is hidden and
// not laid out.
int CKivView::ScrollBarWidth() const { return verticalScrollBar()->sizeHint().width(); }

int CKivView::ScrollBarHeight() const { return horizontalScrollBar()->sizeHint().height(); }

void CKivView::SetScrollBars(bool horizontal, bool vertical) {
  // Set policies lay the window out at once; bars left "as needed" would appear only after
  // the next pass of the event loop, when the map has already been fitted.
  // The fit already counts the client size this gives, so the resize it causes is no reason
  // to recentre.
  const bool wasSetting = settingScrollBars_;
  settingScrollBars_ = true;
  setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // Puts back the earlier value and not false, so that a nested call does not end the outer call's
  // protection against recentring.
  settingScrollBars_ = wasSetting;
}

void CKivView::SetScrollArea(int totalWidth, int totalHeight, int x, int y) {
  // Each change to a bar below can scroll the window. With updates off, no paint shows a state
  // where one bar has moved and the other has not; InvalidateAll then asks for the whole picture
  // at once.
  viewport()->setUpdatesEnabled(false);
  const QSize client = viewport()->size();
  // A map 2000 wide in a client 800 wide scrolls from 0 to 1200; one only 500 wide gets the range
  // 0 to 0 and cannot scroll.
  horizontalScrollBar()->setRange(0, std::max(0, totalWidth - client.width()));
  horizontalScrollBar()->setPageStep(std::max(1, client.width()));
  verticalScrollBar()->setRange(0, std::max(0, totalHeight - client.height()));
  verticalScrollBar()->setPageStep(std::max(1, client.height()));
  // The values have to follow the ranges, because a scroll bar limits its value to its current
  // range: 1000 set while the old maximum is 400 would end at 400.
  horizontalScrollBar()->setValue(x);
  verticalScrollBar()->setValue(y);
  viewport()->setUpdatesEnabled(true);
  InvalidateAll();
  // The scale or the extent changed.
  if (doc_ != nullptr) doc_->RedrawScaleBar();
}

void CKivView::InvalidateAll() { viewport()->update(); }
