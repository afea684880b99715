// scripts/check-floors on the tree as it stands and on a copy of it with one include planted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = VANDRELOK_SOURCE_DIR;

testsupport::CommandResult CheckFloors(const fs::path& root) {
  return testsupport::Run({"bash", (kSourceDir / "scripts" / "check-floors").string(), root.string()});
}

// A copy of the checkout's floor folders and the floor table.
void CopyFloors(const fs::path& to) {
  fs::create_directories(to / "scripts");
  fs::copy_file(kSourceDir / "scripts" / "floors.txt", to / "scripts" / "floors.txt");
  for (const char* dir : {"platform", "common", "layers", "formats", "basemaps", "raster", "tiles",
                          "attributes", "fielddata", "draw", "thematic", "furniture", "tools",
                          "app"}) {
    if (fs::exists(kSourceDir / dir)) fs::copy(kSourceDir / dir, to / dir, fs::copy_options::recursive);
  }
}

TEST(CheckFloors, PassesOnTheTree) {
  const testsupport::CommandResult r = CheckFloors(kSourceDir);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

TEST(CheckFloors, RefusesAnIncludeOfAHigherFloor) {
  testsupport::TempDir dir;
  const fs::path root = dir / "tree";
  CopyFloors(root);
  ASSERT_EQ(CheckFloors(root).exitCode, 0) << "the copy is as clean as the tree";

  struct Case {
    const char* file;  // planted, relative to the copy
    const char* line;  // its one include
    bool refused;
    const char* note;
  } const cases[] = {
      {"layers/Planted.cpp", "#include \"draw/KivDraw.h\"", true, "layers on draw"},
      {"formats/x/Planted.h", "#include \"app/CKivDoc.h\"", true, "a format folder on app"},
      {"platform/Planted.h", "#include \"common/FPoint.h\"", true, "platform on common"},
      {"draw/Planted.cpp", "#include \"tools/VcTrack.h\"", true, "draw on the gui floor"},
      {"common/Planted.cpp", "#include \"common/ui/CZahyokeiDlg.h\"", true,
       "a dialog of its own folder is gui"},
      {"layers/Planted.cpp", "#  include \"draw/KivDraw.h\"", true, "spaces after the #"},
      {"attributes/Planted.h", "#include <QtWidgets/QDialog>", true, "Qt Widgets below gui"},
      {"layers/Planted.cpp", "#include \"common/FPoint.h\"", false, "layers on common"},
      {"common/ui/Planted.cpp", "#include \"draw/KivDraw.h\"", false, "a dialog on draw"},
      {"tools/Planted.cpp", "#include \"platform/ui/QtUiServices.h\"", false, "gui on gui"},
      {"app/ui/Planted.cpp", "#include \"app/CKivDoc.h\"", false, "app's own windows stay app"},
      {"layers/Planted.cpp", "#include <QImage>", false, "Qt Gui is allowed"},
  };
  for (const Case& c : cases) {
    const fs::path planted = root / c.file;
    const bool newFolder = !fs::exists(planted.parent_path());
    fs::create_directories(planted.parent_path());
    std::ofstream(planted) << "// planted by the test\n" << c.line << "\n";
    const testsupport::CommandResult r = CheckFloors(root);
    EXPECT_EQ(r.exitCode != 0, c.refused) << c.note << "\n" << r.out;
    if (c.refused) {
      EXPECT_NE(r.out.find(std::string(c.file) + ":2:"), std::string::npos) << c.note << "\n" << r.out;
    }
    if (newFolder) {
      fs::remove_all(planted.parent_path());
    } else {
      fs::remove(planted);
    }
  }
}

}  // namespace
