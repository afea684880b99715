/*
 * Tables of cases pin down which marks a tool and its operation call for, and how that choice
 * turns into bits of a DrawSetting. The first test covers the choice made for the layer being
 * edited and for other layers, the second the masks and added bits in the flag words, the third
 * the two yes-or-no questions about vertex and text marks. Nothing is drawn here: the functions
 * take plain values and return plain values, so a new rule needs only a new row.
 */
#include <gtest/gtest.h>

#include "draw/MarkDisplay.h"

namespace {

// The operation matters as much as the tool: tool 8 marks end points on any layer with operation
// 34, but with operation 13 it marks vertices too, and only on the edit layer.
TEST(MarkDisplay, EditMarksOfTools) {
  struct Case {
    int tool;
    int operation;
    bool editLayer;
    EditMarks marks;
    const char* why;
  } const cases[] = {
      {8, 34, false, EditMarks::kNodes, "the attribute tool: end points on every layer"},
      {8, 34, true, EditMarks::kNodes, "the attribute tool"},
      {8, 13, true, EditMarks::kVertexAndNodes, "line split"},
      {8, 13, false, EditMarks::kNone, "line split, another layer"},
      {33, 0, true, EditMarks::kVertexAndNodes, "polygon split"},
      {7, 3, true, EditMarks::kNodes, "delete"},
      {7, 4, true, EditMarks::kNodes, "move or copy"},
      {31, 14, true, EditMarks::kNodes, "line join"},
      {31, 0, true, EditMarks::kNone, "the join tool without its operation"},
      {34, 0, true, EditMarks::kNodes, "extend and trim"},
      {7, 26, true, EditMarks::kDirectionAndNodes, "reverse"},
      {7, 26, false, EditMarks::kNone, "reverse, another layer"},
      {6, 0, true, EditMarks::kNone, "the pan tool"},
  };
  for (const Case& c : cases) EXPECT_EQ(EditMarksFor(c.tool, c.operation, c.editLayer), c.marks) << c.why;
}

TEST(MarkDisplay, BitsOfTheSettings) {
  DrawSetting start;
  start.lineFlags = 0xFF;
  // Bits 2 and 3 start clear and bits 0 and 1 start set. A result of 0x00 therefore shows that old
  // marks were removed, and a 0x03 in the edit-mark rows was added afresh after the mask.
  start.nodeFlags = 0xF0 | 0x3;
  start.textFlags = 0xFF;
  start.pointFlags = 0x55;
  // Line flags keep bits 0 and 3 (0x09), node flags bits 2 and 3; the marks are added.
  struct Case {
    // Worked for the line word: 0xFF masked with 0x09 leaves 0x09; vertex marks add 0x02 to give
    // 0x0B, direction marks add 0x04 to give 0x0D.
    DrawSetting result;
    int line;
    int node;
    int text;
    const char* why;
  } const cases[] = {
      {WithVertexMarks(start, true), 0x0B, 0x03, 0xFF, "vertex and end-point marks on"},
      {WithVertexMarks(start, false), 0x09, 0x00, 0xFF, "vertex marks off"},
      {WithEditMarks(start, EditMarks::kNone), 0x09, 0x00, 0xFF, "no edit marks"},
      {WithEditMarks(start, EditMarks::kNodes), 0x09, 0x03, 0xFF, "end points"},
      {WithEditMarks(start, EditMarks::kVertexAndNodes), 0x0B, 0x03, 0xFF, "vertices"},
      {WithEditMarks(start, EditMarks::kDirectionAndNodes), 0x0D, 0x03, 0xFF, "directions"},
      {WithAnchorMarks(start, true), 0xFF, 0xF3, 0x09, "anchors: text flags keep bit 3"},
      {WithAnchorMarks(start, false), 0xFF, 0xF3, 0x08, "anchors off"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result.lineFlags, c.line) << c.why;
    EXPECT_EQ(c.result.nodeFlags, c.node) << c.why;
    EXPECT_EQ(c.result.textFlags, c.text) << c.why;
    EXPECT_EQ(c.result.pointFlags, 0x55) << c.why << ": other words untouched";
  }
  EXPECT_EQ(WithEditMarks(WithEditMarks(start, EditMarks::kNodes), EditMarks::kNodes),
            WithEditMarks(start, EditMarks::kNodes))
      << "applying the same marks again changes nothing, so nothing is repainted";
}

// Tool 6 alone asks for no marks, so in the rows where it is paired with vertexAdd or moving the
// answer can come only from that flag.
TEST(MarkDisplay, ToolsThatShowMarks) {
  struct Case {
    bool vertexAdd;
    int tool;
    int operation;
    bool moving;
    bool vertex;
    bool text;
    const char* why;
  } const cases[] = {
      {true, 6, 0, false, true, false, "an add tool"},
      {false, 11, 0, false, true, false, "reshape a line"},
      {false, 12, 0, false, true, false, "reshape a polygon"},
      {false, 6, 0, true, true, false, "moving points"},
      {false, 6, 0, false, false, false, "the pan tool"},
      {false, 8, 34, false, false, true, "the attribute tool"},
      {false, 7, 1, false, false, true, "tool 7 with operation 1"},
      {false, 7, 8, false, false, true, "tool 7 with operation 8"},
      {false, 7, 5, false, false, false, "tool 7 with operation 5"},
      {false, 19, 0, false, false, true, "tool 19"},
      {false, 25, 0, false, false, true, "tool 25"},
      {false, 29, 0, false, false, true, "tool 29"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VertexMarksApply(c.vertexAdd, c.tool, c.moving), c.vertex) << c.why;
    EXPECT_EQ(TextMarksApply(c.tool, c.operation), c.text) << c.why;
  }
}

}  // namespace
