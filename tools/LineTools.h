// The line tools: the join tool (31) and the extend/trim tool (34).
//
// The join tool chooses two lines and the node between them: a click on a node where
// exactly two lines end selects both and the node; where more lines end, the line list
// lets the user pick; a rectangle selects the nodes inside. The selection then goes to the
// document, which joins under the join command.
//
// The extend/trim tool (34): a click on a line end, or a rectangle over several ends,
// chooses the ends; the next click on another line extends or trims every chosen end up to
// that line. The right button cancels the choice and ends the tool.
#pragma once

#include <vector>

#include "tools/VcTool.h"

class VcToolExtrim : public VcTool {
 public:
  // A press and release farther apart than this many pixels both ways make a rectangle.
  static constexpr int kRectThreshold = 4;

  using VcTool::VcTool;
  void Activate() override;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void Draw(platform::Dc& dc) override;
  void Deactivate() override;

  const std::vector<int>& ChosenLines() const { return lines_; }
  const std::vector<int>& ChosenEnds() const { return ends_; }

 private:
  std::vector<int> lines_;
  std::vector<int> ends_;  // 1 start, 2 end, in the order of lines_
};

class VcToolJoinArc : public VcTool {
 public:
  static constexpr int kRectThreshold = 4;

  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void Draw(platform::Dc& dc) override;
  void Deactivate() override;
};
