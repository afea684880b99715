// A test of the whole program: its settings in a private file, the map shown in degrees or
// Web Mercator as the test starts it, the main window at 900 x 700; everything put back
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <filesystem>
#include <memory>

#include "app/CKivApp.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "common/FPoint.h"
#include "common/MercatorDisplay.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"
#include "tools/VcTrack.h"

class StartedAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
  }
  void TearDown() override {
    if (started_) app_->ExitInstance();
    app_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  void Start(bool mercator = false) {
    platform::Settings::Instance().SetInt("Config", "projMerca", mercator ? 1 : 0);
    app_ = std::make_unique<CKivApp>();
    started_ = app_->InitInstance();
    ASSERT_TRUE(started_);
    app_->Frame()->resize(900, 700);
    QApplication::processEvents();
    view_ = app_->View();
  }
  // The map view's client area, where the tools take the mouse.
  QWidget* Port() const { return view_->viewport(); }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(p), QPointF(Port()->mapToGlobal(p)), button, held, modifiers);
    QApplication::sendEvent(Port(), &e);
  }
  FPOINT WorldAt(QPoint client) const {
    FPOINT w{};
    view_->Track()->DeviceToWorld(view_->ClientToLogical({client.x(), client.y()}), w);
    return w;
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  bool mercator_ = true;
  std::unique_ptr<CKivApp> app_;
  bool started_ = false;
  CKivView* view_ = nullptr;
};
