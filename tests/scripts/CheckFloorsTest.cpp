// scripts/check-floors on the tree as it stands and on a copy of it with one include planted;
// its check of what the compiler reached on a small tree of its own, built with CMake and Ninja.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = VANDRELOK_SOURCE_DIR;

// The script always comes from the checkout; only the tree it looks at varies with root. Run
// captures standard output alone and forwards standard error, so r.out holds just what the script
// prints on standard output.
testsupport::CommandResult CheckFloors(const fs::path& root) {
  return testsupport::Run({"bash", (kSourceDir / "scripts" / "check-floors").string(), root.string()});
}

// Runs the same script in its --deps mode, build folder first and source tree second. The build
// folder must already be configured by CMake.
testsupport::CommandResult CheckFloorsDeps(const fs::path& build, const fs::path& root) {
  return testsupport::Run({"bash", (kSourceDir / "scripts" / "check-floors").string(), "--deps",
                           build.string(), root.string()});
}

// True when a line of the output starts with prefix.
bool HasLine(const std::string& out, const std::string& prefix) {
  // rfind with position 0 can match only at the very start, so it is a starts-with test; later
  // lines are found by the newline before them. A prefix in the middle of a line does not count:
  // "layers/A.cpp:" is not found in "see layers/A.cpp:".
  return out.rfind(prefix, 0) == 0 || out.find("\n" + prefix) != std::string::npos;
}

// A copy of the checkout's floor folders and the floor table.
void CopyFloors(const fs::path& to) {
  // copy_file does not create missing folders, so scripts has to exist first. This call also
  // creates the root that the floor folders are copied into.
  fs::create_directories(to / "scripts");
  fs::copy_file(kSourceDir / "scripts" / "floors.txt", to / "scripts" / "floors.txt");
  for (const char* dir : {"platform", "common", "layers", "formats", "basemaps", "raster", "tiles",
                          "attributes", "fielddata", "draw", "thematic", "furniture", "tools",
                          "app"}) {
    // Copying a missing source would throw, so a floor folder that the checkout does not have is
    // skipped.
    if (fs::exists(kSourceDir / dir)) fs::copy(kSourceDir / dir, to / dir, fs::copy_options::recursive);
  }
}

// A passing run must also be silent: the exit code and the empty output are checked separately, so
// a message printed with exit code 0 still fails the test.
TEST(CheckFloors, PassesOnTheTree) {
  const testsupport::CommandResult r = CheckFloors(kSourceDir);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

TEST(CheckFloors, RefusesAnIncludeOfAHigherFloor) {
  testsupport::TempDir dir;
  const fs::path root = dir / "tree";
  CopyFloors(root);
  // The baseline for the cases below: if the untouched copy were refused, a refusal after planting
  // would prove nothing about the planted include.
  ASSERT_EQ(CheckFloors(root).exitCode, 0) << "the copy is as clean as the tree";

  struct Case {
    const char* file;  // planted, relative to the copy
    const char* line;  // its one include
    // True when the script must exit with a nonzero code while the file is planted.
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
    // Asked before create_directories, after which the folder exists in any case. The answer
    // decides what the end of the loop removes.
    const bool newFolder = !fs::exists(planted.parent_path());
    fs::create_directories(planted.parent_path());
    std::ofstream(planted) << "// planted by the test\n" << c.line << "\n";
    const testsupport::CommandResult r = CheckFloors(root);
    EXPECT_EQ(r.exitCode != 0, c.refused) << c.note << "\n" << r.out;
    if (c.refused) {
      // The message must name the planted file and its include's line, as in
      // "layers/Planted.cpp:2:", so that a refusal for some other reason does not pass.
      EXPECT_NE(r.out.find(std::string(c.file) + ":2:"), std::string::npos) << c.note << "\n" << r.out;
    }
    // Each case must start from the clean copy, and several reuse the name layers/Planted.cpp. A
    // folder made for the case goes with its file; in a folder that was there before, only the
    // file is removed.
    if (newFolder) {
      fs::remove_all(planted.parent_path());
    } else {
      fs::remove(planted);
    }
  }
}

// A small tree of a few floors, a header or two in each, with the checkout's floor table;
// every .cpp of it compiles into one library whose objects Ninja records.
void WriteSmallTree(const fs::path& root) {
  fs::create_directories(root / "scripts");
  fs::copy_file(kSourceDir / "scripts" / "floors.txt", root / "scripts" / "floors.txt");
  // The headers form a chain from the top floor down: app/CKivDoc.h, tools/Tool.h, draw/Drawer.h,
  // common/Lower.h, platform/Base.h. Both Clean.cpp files therefore get Base() without naming its
  // header, and a source that includes app/CKivDoc.h reaches all five.
  const std::pair<const char*, const char*> files[] = {
      {"platform/Base.h", "#pragma once\ninline int Base() { return 1; }\n"},
      {"common/Lower.h", "#pragma once\n#include \"platform/Base.h\"\n"},
      {"common/ui/Dialog.h", "#pragma once\n#include \"common/Lower.h\"\n"},
      {"draw/Drawer.h", "#pragma once\n#include \"common/Lower.h\"\n"},
      {"tools/Tool.h", "#pragma once\n#include \"draw/Drawer.h\"\n"},
      {"app/CKivDoc.h", "#pragma once\n#include \"tools/Tool.h\"\n"},
      {"layers/Clean.cpp", "#include \"common/Lower.h\"\nint Clean() { return Base(); }\n"},
      {"app/Clean.cpp", "#include \"app/CKivDoc.h\"\nint AppClean() { return Base(); }\n"},
      // Qt Core brings Qt's include folder, where a header spelled with its module is found.
      // The library is named as a floor's, whose every object the check wants compiled.
      {"CMakeLists.txt",
       "cmake_minimum_required(VERSION 3.25)\n"
       "project(SmallTree CXX)\n"
       "find_package(Qt6 REQUIRED COMPONENTS Core)\n"
       "file(GLOB_RECURSE sources CONFIGURE_DEPENDS \"${CMAKE_SOURCE_DIR}/*.cpp\")\n"
       "add_library(vandrelok_app OBJECT ${sources})\n"
       "target_include_directories(vandrelok_app PRIVATE \"${CMAKE_SOURCE_DIR}\")\n"
       "target_link_libraries(vandrelok_app PRIVATE Qt6::Core)\n"},
  };
  for (const auto& [name, text] : files) {
    // WriteFileBytes creates no folders. For CMakeLists.txt the parent is root itself, where this
    // call changes nothing.
    fs::create_directories((root / name).parent_path());
    testsupport::WriteFileBytes(root / name, text);
  }
}

// The order of steps matters: configure, check before anything is compiled, build, check the clean
// tree, plant, build again, then run both checks. The --deps check depends on the last build,
// while the text check reads the sources as they are.
TEST(CheckFloors, RefusesEveryHeaderTheCompilerReachedAboveTheFloor) {
  testsupport::TempDir dir;
  const fs::path root = dir / "tree";
  const fs::path build = dir / "build";
  WriteSmallTree(root);
  // Configuring only writes the build files. No object exists yet, which is the state the next
  // check needs.
  ASSERT_EQ(testsupport::Run({"cmake", "-S", root.string(), "-B", build.string(), "-G", "Ninja"}).exitCode,
            0);

  const testsupport::CommandResult unbuilt = CheckFloorsDeps(build, root);
  EXPECT_NE(unbuilt.exitCode, 0) << "a library not yet compiled is not vouched for";
  EXPECT_NE(unbuilt.out.find("layers/Clean.cpp.o: not compiled yet"), std::string::npos) << unbuilt.out;

  ASSERT_EQ(testsupport::Run({"cmake", "--build", build.string()}).exitCode, 0);
  // The same command as before the build; only the compiled objects are new, so the earlier
  // refusal came from their absence.
  const testsupport::CommandResult clean = CheckFloorsDeps(build, root);
  EXPECT_EQ(clean.exitCode, 0) << clean.out;
  EXPECT_EQ(clean.out, "");
  ASSERT_EQ(CheckFloors(root).exitCode, 0) << "the small tree is clean to the text check too";

  // All planted at once, each in a source of its own: one build answers for the table.
  struct Case {
    const char* file;  // planted, relative to the tree
    const char* text;
    // The two flags differ in three rows. The macro and the include through layers/Relay.h show
    // only in what the compiler reached; Relay.h itself is refused only by its text, since no
    // object is compiled from it.
    bool refusedAfterBuild;   // by the check of what the compiler reached
    bool refusedBeforeBuild;  // by the check of the #include lines
    const char* note;
  } const cases[] = {
      {"layers/DotDot.cpp", "#include \"../app/CKivDoc.h\"\n", true, true,
       "spelled from the including file's folder"},
      {"layers/Angle.cpp", "#include <app/CKivDoc.h>\n", true, true, "in angle brackets"},
      {"layers/Through.cpp", "#include \"layers/../app/CKivDoc.h\"\n", true, true,
       "through a folder of the floor itself"},
      {"layers/Plain.cpp", "#include \"app/CKivDoc.h\"\n", true, true, "spelled from the checkout"},
      {"formats/Plain.cpp", "#include \"app/CKivDoc.h\"\n", true, true, "a format on app"},
      {"draw/GuiHeader.cpp", "#include \"tools/Tool.h\"\n", true, true, "a gui header from draw"},
      {"common/OwnDialog.cpp", "#include \"ui/Dialog.h\"\n", true, true,
       "a dialog of its own folder, spelled from beside it"},
      {"platform/Up.cpp", "#include \"common/Lower.h\"\n", true, true, "platform on common"},
      {"attributes/Widgets.cpp", "#include <QtWidgets/QDialog>\n", true, true,
       "Qt Widgets below gui"},
      {"layers/Macro.cpp", "#define DOC_HEADER \"app/CKivDoc.h\"\n#include DOC_HEADER\n", true, false,
       "a computed include"},
      {"layers/Indirect.cpp", "#include \"layers/Relay.h\"\n", true, false,
       "through a header of its own floor"},
      {"layers/Relay.h", "#pragma once\n#include \"../app/CKivDoc.h\"\n", false, true,
       "the relay itself, which nothing compiles alone"},
      {"layers/Down.cpp", "#include \"common/Lower.h\"\n", false, false, "layers on common"},
      {"layers/DownDotDot.cpp", "#include \"../common/Lower.h\"\n", false, false,
       "layers on common, spelled from beside"},
      {"layers/QtGui.cpp", "#include <QtGui/QColor>\n", false, false, "Qt Gui is allowed"},
      {"common/ui/OnDraw.cpp", "#include \"draw/Drawer.h\"\n", false, false, "a dialog on draw"},
      {"app/ui/Window.cpp", "#include \"app/CKivDoc.h\"\n", false, false,
       "app's own windows stay app"},
  };
  for (const Case& c : cases) {
    fs::create_directories((root / c.file).parent_path());
    // The files are planted after the configure step. CONFIGURE_DEPENDS makes the build evaluate
    // the glob again, so the new sources join the library without another configure call.
    testsupport::WriteFileBytes(root / c.file, std::string("// planted by the test\n") + c.text);
  }
  // The forbidden includes are still valid C++ and must compile, because a source that fails to
  // build would leave no dependencies to check.
  const testsupport::CommandResult built = testsupport::Run({"cmake", "--build", build.string()});
  ASSERT_EQ(built.exitCode, 0) << built.out;
  const testsupport::CommandResult deps = CheckFloorsDeps(build, root);
  const testsupport::CommandResult text = CheckFloors(root);
  EXPECT_NE(deps.exitCode, 0);
  EXPECT_NE(text.exitCode, 0);
  for (const Case& c : cases) {
    // Comparing with the flag works both ways: a refused row must have its line and an allowed row
    // must have none. The colon ends the file name, so "layers/Down.cpp: reaches " cannot match a
    // line about layers/DownDotDot.cpp.
    EXPECT_EQ(HasLine(deps.out, std::string(c.file) + ": reaches "), c.refusedAfterBuild)
        << c.note << "\n" << deps.out;
    EXPECT_EQ(HasLine(text.out, std::string(c.file) + ":"), c.refusedBeforeBuild)
        << c.note << "\n" << text.out;
  }
}

}  // namespace
