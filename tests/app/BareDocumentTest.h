// A test of one document without the program around it: its settings in a private file, the
// map shown in degrees; everything put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/document/CKivDoc.h"
#include "common/MercatorDisplay.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

class BareDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mercator_ = MercatorDisplayFlag();
    SetMercatorDisplayFlag(false);
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_ / "VandrelokDesk.ini");
    doc_ = std::make_unique<CKivDoc>(nullptr);
  }
  void TearDown() override {
    doc_.reset();
    platform::Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }
  // A file of the test's private folder.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  testsupport::TempDir dir_;
  bool mercator_ = false;
  std::filesystem::path previous_;
  std::unique_ptr<CKivDoc> doc_;
};
