// CFloatingWnd: the frame every floating map window stands on (titles, legends, link menus,
// north arrow, scale bar, leader windows, thematic and elevation legends).
//
// A floating window is a borderless tool window owned by the main window, so that it stays
// above the map, hides with the main window and is never a window of its own in the task
// bar. Its contents are one off-screen picture that the window class renders in its layout
// (SetPicture); the paint copies the picture 1:1, or stretches it when the user sized the
// window, and draws nothing else. The inside is the drag handle; the corners (and the scale
// bar's side edges) size it within the kind's tracking limits, keeping the picture's
// proportion for the kinds that ask for it. A right press on the drag handle opens the
// class's window menu.
//
// "Closing" a floating window (DestroyWindow) hides it and marks it as having no window:
// the object stays in the document's list until the document closes all furniture, and
// every operation of the list skips it. CreateWindow gives it a window again.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "common/FPoint.h"
#include "furniture/FloatingWindowRules.h"

class QMenu;

class CFloatingWnd : public QWidget {
  Q_OBJECT

 public:
  explicit CFloatingWnd(FloatingKind kind);
  ~CFloatingWnd() override;

  FloatingKind Kind() const { return kind_; }

  // Makes the window a tool window of owner (the main window), hidden, with its top-left
  // corner at the owner's client origin, and runs the class's first layout. False when
  // there is no owner.
  bool CreateWindow(QWidget* owner);
  // The window is gone for the user: hidden, and skipped by every operation of the lists.
  void DestroyWindow();
  bool HasWindow() const { return hasWindow_; }

  // The window's height in the stacking order of the floating windows, as the program saw
  // it change: showing, raising (BringToTop), activating or pressing a window puts it on top
  // of the others. Larger is higher. The toolkit cannot be asked for the stacking of tool
  // windows, so printing takes this order.
  unsigned long long StackOrder() const { return stackOrder_; }
  void BringToTop();

  // The rectangle over the map that printing and image output place the window at.
  FRECT worldRect{};

  // The picture, its natural size (the size the last layout gave the window) and whether a
  // layout has made it.
  const QImage& Picture() const { return picture_; }
  // The picture the window paints now: the natural one, or a sharper one the class rendered
  // for its present size (an enlarged legend).
  virtual const QImage& ShownPicture() const { return picture_; }
  QSize NaturalSize() const { return naturalSize_; }
  bool IsLaidOut() const { return isLaidOut_; }

  // The hit-test answer for a screen point (see FloatingHitTest); the last answer of a
  // press is remembered (the scale bar sizes by it).
  int HitTest(const QPoint& screenPoint) const;
  int LastHit() const { return lastHit_; }
  virtual TrackingLimits Limits() const;

  // The class's layout: measures the contents, sets the window to its natural size and
  // renders the picture (through SetPicture). The base has nothing to lay out.
  virtual void Layout() {}
  // Relays the window out for the current map scale; only the scale bar does: true when it
  // did.
  virtual bool Relayout() { return false; }
  // The title's fixed position: neither dragged nor sized.
  virtual bool IsPositionFixed() const { return false; }
  // Titles and legends keep their picture's proportion when sized (the scale bar when
  // sized by a corner; its side edges lay it out again).
  virtual bool KeepsAspect() const { return false; }
  // Leader windows: their line to the object they belong to.
  virtual bool IsLeaderOn() const { return false; }
  virtual void SetLeaderOn(bool /*on*/) {}
  virtual void InvalidateLeader() {}

  // Applies a user resize to the rectangle asked for: the tracking limits, then, for the
  // kinds that keep it, the picture's proportion. handle is the hit-test answer the resize
  // started on; the opposite corner or edge stays where it is.
  QRect TrackedGeometry(const QRect& asked, int handle) const;

 protected:
  // Installs a newly rendered picture: the window takes its size as the natural size.
  void SetPicture(QImage picture);
  // Fills the class's window menu; an empty menu does not open.
  virtual void FillWindowMenu(QMenu& /*menu*/) {}
  // What the window system would answer for a screen point: the client area, except in
  // the windows that draw a frame and caption of their own.
  virtual int DefaultHit(const QPoint& /*screenPoint*/) const { return kHitClient; }
  // The user sized the window by handle (a hit-test answer); the geometry is set.
  virtual void UserResized(int /*handle*/) {}

  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void UpdateCursor(int hit);

  FloatingKind kind_;
  bool hasWindow_ = false;
  QImage picture_;
  QSize naturalSize_;
  bool isLaidOut_ = false;
  mutable int lastHit_ = kHitCaption;
  // The drag or resize under way: the handle, the press point and the window's geometry
  // then; handle 0 when none.
  unsigned long long stackOrder_ = 0;
  int tracking_ = 0;
  QPoint pressPoint_;
  QRect pressGeometry_;
};
