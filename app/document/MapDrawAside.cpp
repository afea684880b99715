/*
 * Runs one map drawing at a time on a background thread and keeps it from overlapping changes to
 * the document. Start hands a Draw to the thread's loop in Run, which paints into the Draw's own
 * image and passes it to the done callback. GuardedApplication wraps the delivery of input events
 * in a ChangeScope, whose outermost instance calls the registered finisher before the handler
 * runs. DrawScaledMap fills the wait by stretching an older map image to the new view.
 */
#include "app/document/MapDrawAside.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <utility>

namespace mapaside {
namespace {

// Read and written on the user-interface thread only.
bool enabled = false;
int changeDepth = 0;
std::function<void()>& Finisher() {
  static std::function<void()> finish;
  return finish;
}

}  // namespace

bool Enabled() { return enabled; }

void SetEnabled(bool on) { enabled = on; }

ChangeScope::ChangeScope() {
  // A nested scope finds the thread idle already unless a paint between the two started a
  // draw, which the outer scope forbids.
  if (changeDepth == 0 && Finisher()) Finisher()();
  ++changeDepth;
}

ChangeScope::~ChangeScope() { --changeDepth; }

bool InChange() { return changeDepth > 0; }

void SetFinisher(std::function<void()> finish) { Finisher() = std::move(finish); }

// The callback runs on the drawing thread for a painted draw, but on the caller's thread for one
// dropped while waiting, so it must cope with both.
Drawer::Drawer(std::function<void(std::shared_ptr<Draw>)> done)
    : done_(std::move(done)), thread_([this] { Run(); }) {}

Drawer::~Drawer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    cancel_ = true;
    waiting_.reset();
  }
  wake_.notify_all();
  thread_.join();
}

void Drawer::Start(std::shared_ptr<Draw> draw) {
  std::shared_ptr<Draw> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // At most one draw waits: a newer request replaces it and also cancels the one being painted.
    dropped = std::exchange(waiting_, std::move(draw));
    if (running_) cancel_ = true;
  }
  wake_.notify_all();
  // Reported after the lock is released, so the callback may call back into the drawer without
  // deadlock.
  if (dropped) {
    dropped->cancelled = true;
    done_(std::move(dropped));
  }
}

void Drawer::CancelAndWait() {
  std::shared_ptr<Draw> dropped;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    dropped = std::move(waiting_);
    waiting_.reset();
    if (running_) cancel_ = true;
    // Run clears running_ only after the callback has returned, so a callback that waited for this
    // caller's thread would deadlock here.
    idle_.wait(lock, [this] { return !running_; });
  }
  if (dropped) {
    dropped->cancelled = true;
    done_(std::move(dropped));
  }
}

bool Drawer::Idle() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !running_ && !waiting_;
}

void Drawer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || waiting_ != nullptr; });
    if (stop_) return;
    running_ = std::move(waiting_);
    waiting_.reset();
    // Reset under the lock as the draw is taken, so a cancel meant for the previous draw cannot
    // stop this one, while a later one still reaches it.
    cancel_ = false;
    std::shared_ptr<Draw> draw = running_;
    lock.unlock();
    if (draw->paint) draw->paint(draw->image, cancel_);
    // What the paint holds (drawers of the layers) goes while the layers surely live.
    draw->paint = nullptr;
    draw->cancelled = cancel_.load();
    done_(draw);
    draw.reset();
    lock.lock();
    running_.reset();
    idle_.notify_all();
  }
}

bool DrawScaledMap(QImage& target, int left, int top, const VcTransform& transform,
                   const QImage& old, const RECT& oldRect, const VcTransform& oldTransform) {
  if (old.isNull() || target.isNull()) return false;
  if (transform.outputMode != oldTransform.outputMode ||
      transform.webMercator != oldTransform.webMercator) {
    return false;
  }
  if (oldTransform.scaleX == 0.0 || oldTransform.scaleY == 0.0) return false;
  // Device x is scaleX * x + offsetX, device y -scaleY * y + offsetY, in both transforms.
  const double rx = transform.scaleX / oldTransform.scaleX;
  const double ry = transform.scaleY / oldTransform.scaleY;
  // Maps old image pixels to target pixels. With scaleX going from 2 to 4, offsetX from 10 to 30
  // and both left edges 0, rx is 2 and dx is 2 * (0 - 10) + 30 = 10; world x 5, at old pixel 20,
  // lands on 50 in both reckonings.
  const double dx = rx * (oldRect.left - oldTransform.offsetX) + transform.offsetX - left;
  const double dy = ry * (oldRect.top - oldTransform.offsetY) + transform.offsetY - top;
  if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(dx) || !std::isfinite(dy) ||
      rx <= 0.0 || ry <= 0.0) {
    return false;
  }
  QPainter painter(&target);
  painter.setTransform(QTransform(rx, 0.0, 0.0, ry, dx, dy));
  painter.drawImage(0, 0, old);
  return true;
}

}  // namespace mapaside

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
  mapaside::SetEnabled(true);
}

GuardedApplication::~GuardedApplication() { mapaside::SetEnabled(false); }

bool GuardedApplication::MayChangeDocument(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::FileOpen:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::InputMethod:
      return true;
    case QEvent::MouseMove:
      // A drag may move what it holds; a plain move only asks.
      return static_cast<const QMouseEvent&>(event).buttons() != Qt::NoButton;
    default:
      return false;
  }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  if (event == nullptr || !MayChangeDocument(*event)) return QApplication::notify(receiver, event);
  // Lives until the handler returns, so paints delivered by an event loop nested in the handler
  // also see InChange as true.
  mapaside::ChangeScope change;
  return QApplication::notify(receiver, event);
}
