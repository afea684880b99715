// The user layers of the screen map drawn aside: on a thread of their own, over a copy of
// the backgrounds the user-interface thread composed, while that thread goes on answering
// input and shows the last finished map (scaled to the new view) meanwhile.
//
// A draw aside only reads the document. Whatever may change the document passes through
// one gate first, the application's event dispatch: an event that may lead to a change (a
// button press or release, a drag with a button held, a key, a shortcut, a drop, a close, a
// context menu) and the deferred tasks of the document run inside a ChangeScope, which
// cancels the draws in flight and waits until the drawing thread is idle before the event
// is handled, and lets no draw start aside until the handler has returned (a paint in a
// nested event loop, under a modal dialog or a progress window, is drawn on the
// user-interface thread). The result of a draw that was cancelled, superseded by a newer
// view or overtaken by a change is thrown away; the view then paints again.
//
// Nothing is drawn aside unless the program's application object (GuardedApplication)
// exists or SetEnabled turned it on, so that a program or a test without that gate draws
// every paint at once.
#pragma once

#include <QApplication>
#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "common/VcCoord.h"
#include "platform/Dc.h"

namespace mapaside {

// Whether screen compositions may draw their user layers aside: off at start, on while a
// GuardedApplication exists (unless SetEnabled turned it off); a test that drives the
// change scopes itself may turn it on.
bool Enabled();
void SetEnabled(bool on);

// Handling of something that may change the document: cancels the draws in flight and waits
// for them before it begins; no draw starts aside until the outermost scope has ended.
class ChangeScope {
 public:
  ChangeScope();
  ~ChangeScope();
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;
};
bool InChange();

// What a ChangeScope calls first: the document's cancel-and-wait; an empty function for
// none. The owner sets it back to empty before it goes.
void SetFinisher(std::function<void()> finish);

// One draw of the user layers over image (a copy of the composed backgrounds of client).
struct Draw {
  std::uint64_t id = 0;
  // The document's state at the request: the result is used only while both still hold.
  std::uint64_t epoch = 0;
  std::uint64_t serial = 0;
  VcTransform transform{};
  RECT client{};
  QImage image;
  // Draws onto image; looks at cancel between layers and stops when it is set.
  std::function<void(QImage& image, const std::atomic<bool>& cancel)> paint;
  bool cancelled = false;
};

// The drawing thread: one draw at a time, the newest request first. A request made while a
// draw runs cancels that draw; a request still waiting when a newer one comes is dropped
// (reported cancelled, never started).
class Drawer {
 public:
  // done: called on the drawing thread with every draw that ended, finished or cancelled.
  explicit Drawer(std::function<void(std::shared_ptr<Draw>)> done);
  ~Drawer();  // cancels and waits
  Drawer(const Drawer&) = delete;
  Drawer& operator=(const Drawer&) = delete;

  void Start(std::shared_ptr<Draw> draw);
  // Cancels the waiting and the running draw and returns once the thread is idle (their
  // done calls made).
  void CancelAndWait();
  bool Idle();

 private:
  void Run();

  std::function<void(std::shared_ptr<Draw>)> done_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::shared_ptr<Draw> waiting_;
  std::shared_ptr<Draw> running_;
  std::atomic<bool> cancel_{false};
  bool stop_ = false;
  std::thread thread_;
};

// Maps the part of the finished map image old (composed for oldTransform, its top-left
// pixel at logical oldRect's top-left) into target, whose top-left pixel lies at logical
// (left, top) under transform. False, nothing drawn, when the two transforms cannot be
// related (another output, another projection, a zero scale).
bool DrawScaledMap(QImage& target, int left, int top, const VcTransform& transform,
                   const QImage& old, const RECT& oldRect, const VcTransform& oldTransform);

}  // namespace mapaside

// The program's application object: every event that may change the document is handled
// inside a mapaside::ChangeScope.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  ~GuardedApplication() override;
  bool notify(QObject* receiver, QEvent* event) override;
  // True for the events that may lead to a change of the document.
  static bool MayChangeDocument(const QEvent& event);
};
