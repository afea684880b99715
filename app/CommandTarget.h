// Commands by number: the objects that handle them and the router that offers each command
// to them in turn.
//
// A command target keeps a small map of its handlers, filled in its constructor: a command
// handler runs the command, an update handler tells whether the command is enabled, checked,
// and which text its menu item carries. The router offers a command to the view, the
// document, the frame and the application in that order; the first target with a handler
// takes it. Update handlers run before a menu shows and while the program is idle, so they
// only look at state and answer in constant time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The state an update handler sets for one command: menu item, toolbar button or status pane.
class CommandUI {
 public:
  explicit CommandUI(int id) : id_(id) {}

  int id() const { return id_; }

  void Enable(bool on = true) { enabled_ = on; }
  // 0 unchecked, 1 checked (the pressed look of a toolbar button).
  void SetCheck(int check = 1) { checked_ = check != 0; checkSet_ = true; }
  // A new menu item text, or the text of a status pane.
  void SetText(std::string_view text) { text_ = std::string(text); }
  // Hides a menu item that has nothing to offer (a recent-file slot beyond the list).
  void Show(bool on) { visible_ = on; }

  bool enabled() const { return enabled_; }
  bool checked() const { return checked_; }
  // True when a handler set the check state: only then is the item shown as checkable.
  bool checkSet() const { return checkSet_; }
  const std::optional<std::string>& text() const { return text_; }
  bool visible() const { return visible_; }

 private:
  int id_;
  bool enabled_ = false;
  bool checked_ = false;
  bool checkSet_ = false;
  bool visible_ = true;
  std::optional<std::string> text_;
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;

  // Runs the handler of command id; false when this target has none.
  virtual bool OnCommand(int id);
  // Runs the update handler of command id; false when this target has none.
  virtual bool OnUpdateCommand(int id, CommandUI& ui);
  // True when this target runs command id.
  virtual bool HasCommandHandler(int id) const;

 protected:
  // The handler map, filled by the derived class's constructor.
  void MapCommand(int id, std::function<void()> handler);
  // Commands first to last share one handler that gets the command number.
  void MapCommandRange(int first, int last, std::function<void(int)> handler);
  void MapUpdate(int id, std::function<void(CommandUI&)> handler);
  void MapUpdateRange(int first, int last, std::function<void(CommandUI&)> handler);

 private:
  struct CommandEntry {
    int first;
    int last;
    std::function<void(int)> run;
  };
  struct UpdateEntry {
    int first;
    int last;
    std::function<void(CommandUI&)> update;
  };
  const CommandEntry* FindCommand(int id) const;

  std::vector<CommandEntry> commands_;
  std::vector<UpdateEntry> updates_;
};

// Offers commands to view, document, frame and application in that order. Any target may be
// absent (the view before it is made); an absent target is skipped.
class CommandRouter {
 public:
  enum Slot { kView, kDocument, kFrame, kApplication, kSlotCount };

  void SetTarget(Slot slot, CommandTarget* target) { targets_[slot] = target; }
  CommandTarget* Target(Slot slot) const { return targets_[slot]; }

  // True when some target runs command id; menus list only such commands.
  bool HasHandler(int id) const;

  // The state of command id: enabled when some target has its handler, then changed by the
  // first target that has an update handler for it.
  CommandUI Update(int id) const;

  // Runs command id in the first target that has a handler, unless its update handler
  // disables it (a greyed command cannot be chosen by menu, button or key). False when
  // nothing ran.
  bool Execute(int id);

 private:
  CommandTarget* targets_[kSlotCount] = {nullptr, nullptr, nullptr, nullptr};
};
