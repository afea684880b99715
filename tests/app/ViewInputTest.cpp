/*
 * Checks how a command line is split and planned for opening, how the scale bar and the scale text
 * are laid out, and when the tooltip is armed again. The table-driven tests compare plain results
 * with expected values and print the row's note on a failure, so a note states the rule its row
 * stands for. Rows are independent of each other except in the tooltip test, where one object
 * carries its start point from row to row and the order of the rows matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/view/ViewFeedback.h"

namespace {

// Each blank outside quotes ends a path, so runs of blanks are not merged: "a.vlt", blank, blank,
// "b.gen" gives an empty path in the middle.
TEST(CommandLine, SplitsAtBlanksWithQuotedPaths) {
  struct Case {
    const char* text;
    std::vector<std::string> paths;
    const char* note;
  } const cases[] = {
      {"a.vlt b.gen", {"a.vlt", "b.gen"}, "two paths"},
      {"\"/home/u/My Works/x.wrk\" b.vlt", {"/home/u/My Works/x.wrk", "b.vlt"},
       "a quoted path holds its blank; the blank after the quote is skipped"},
      {"a.vlt  b.gen", {"a.vlt", "", "b.gen"}, "two blanks give an empty path"},
      {"   ", {"", "", ""}, "only blanks: empty paths"},
      {"a.vlt ", {"a.vlt"}, "a trailing blank ends the last path"},
      {"\"a b.gen\"", {"a b.gen"}, "quoted at the end"},
      {"\"open end", {"open end"}, "an unclosed quote runs to the end"},
      {"", {}, "nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.paths) << c.note;
}

TEST(CommandLine, AFirstWorkFileOpensAloneOtherwiseAllAreUserLayers) {
  struct Case {
    const char* text;
    bool workFile;
    std::vector<std::string> paths;
    const char* note;
  } const cases[] = {
      {"\"/d/My Works/a.wrk\" /d/b.vlt", true, {"/d/My Works/a.wrk"},
       "a quoted work file with a blank, then a user layer: only the work file"},
      {"/d/a.vlt /d/b.gen", false, {"/d/a.vlt", "/d/b.gen"}, "two user layers in one call"},
      {"/d/A.WRK", true, {"/d/A.WRK"}, "the extension in any case"},
      {"/d/b.vlt /d/a.wrk", false, {"/d/b.vlt", "/d/a.wrk"}, "only the first path counts"},
  };
  for (const Case& c : cases) {
    const CommandLineOpen plan = PlanCommandLineOpen(c.text);
    EXPECT_EQ(plan.workFile, c.workFile) << c.note;
    EXPECT_EQ(plan.paths, c.paths) << c.note;
  }
}

TEST(CommandLine, ArgumentsOfTheShellSurviveTheTextForm) {
  const std::vector<std::string> arguments = {"/home/u/My Works/a.wrk", "/tmp/b.vlt", "c d e.gen"};
  const std::string text = CommandLineFromArguments(arguments);
  // Only arguments that hold a blank get quotes; the next check then splits the text back into the
  // same three arguments.
  EXPECT_EQ(text, "\"/home/u/My Works/a.wrk\" /tmp/b.vlt \"c d e.gen\"");
  EXPECT_EQ(SplitCommandLine(text), arguments);
}

TEST(ScaleBarPane, LengthCutToItsLeadingDigit) {
  // Bar space is the rectangle's width less the 8-pixel gap at the right.
  struct Case {
    int space;
    double metresPerPixel;
    bool drawn;
    double metres;
    int leftEnd;  // the right end is at space
    const char* label;
    const char* note;
  } const cases[] = {
      {172, 3.7, true, 600, 172 - 162, "600 m", "3.7 m per pixel over 172 pixels: 600 metres"},
      {172, 100.0, true, 10000, 72, "10 km", "17,200 m: 10 km"},
      {172, 5.0, true, 800, 12, "800 m", "860 m: 800 m"},
      {172, 0.001, true, 0.172, 0, "172 mm", "below 1 m the length stays"},
      {172, 0.0005, true, 0.086, 0, "86.0 mm", "below 0.1 m one decimal"},
      {172, 7.0, true, 1000, 172 - 143, "1 km", "1,204 m: 1 km"},
      {172, 0.0, false, 0, 0, "", "no resolution: no bar"},
  };
  for (const Case& c : cases) {
    // The gap is added to the width here so that the space left for the bar is exactly the row's
    // value.
    const ScaleBar bar = MakeScaleBar(RECT{0, 0, c.space + ScaleBar::kRightGap, 20}, c.metresPerPixel);
    EXPECT_EQ(bar.drawn, c.drawn) << c.note;
    // A bar that is not drawn has no meaningful length, ends or label, so only the flag is
    // compared.
    if (!c.drawn) continue;
    EXPECT_NEAR(bar.metres, c.metres, 1e-9) << c.note;
    EXPECT_EQ(bar.rightEnd, c.space) << c.note;
    // The length is cut first and then turned into whole pixels: 172 * 3.7 = 636.4 m becomes 600
    // m, 600 / 3.7 = 162.2 gives 162 pixels, and the left end is 172 - 162 = 10.
    EXPECT_EQ(bar.leftEnd, c.leftEnd) << c.note;
    EXPECT_EQ(bar.label, c.label) << c.note;
  }
}

TEST(ScalePane, CentredAgainstTheWidestScale) {
  // A font in which every character is 7 units wide.
  auto width = [](const std::string& s) {
    int n = 0;
    // UTF-8 continuation bytes are left out, so the full-width colon of three bytes counts as one
    // character.
    for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
    return 7 * n;
  };
  struct Case {
    double denominator;
    const char* text;
    const char* note;
  } const cases[] = {
      {25000, "   1：25,000", "5 characters narrower: 2 blanks before the text's own"},
      {25000.4, "   1：25,000", "printed without decimals"},
      {340000000, " 1：340,000,000", "the reference itself"},
      {50, "     1：50", "9 characters narrower: 4 blanks before the text's own"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScalePaneText(c.denominator, width), c.text) << c.note;
}

TEST(InfoTip, RearmsAfterMoreThanFifteenPixels) {
  // Shared by all rows. The second row must leave the start at (100, 100): measured from (115,
  // 85), the third row's cursor would be only 15 pixels away and would not re-arm.
  InfoTipArming arming;
  struct Case {
    POINT cursor;
    bool textEmpty, newObject;
    bool deactivate, activate;
    const char* note;
  } const cases[] = {
      {{100, 100}, false, false, true, true, "far from the start: armed at (100, 100)"},
      {{115, 85}, false, false, false, false, "15 pixels keep the tooltip"},
      {{116, 100}, false, false, true, true, "16 pixels re-arm it"},
      {{117, 100}, false, true, true, true, "a new object re-arms it"},
      {{118, 100}, true, false, true, false, "no text: taken down and not shown"},
  };
  for (const Case& c : cases) {
    const InfoTipArming::Step step = arming.OnMove(c.cursor, c.textEmpty, c.newObject);
    EXPECT_EQ(step.deactivate, c.deactivate) << c.note;
    EXPECT_EQ(step.activate, c.activate) << c.note;
    // The text is cleared exactly on the moves that do not take the tooltip down.
    EXPECT_EQ(step.clearText, !c.deactivate) << c.note;
  }
}

}  // namespace
