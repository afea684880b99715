/*
 * Handlers sit in two flat lists, one for running and one for updating, searched from the front by
 * inclusive number range. The router walks its slots, passes over empty ones and stops at the
 * first target that answers. Running a command goes through the update path first.
 */
#include "app/CommandTarget.h"

#include <utility>

bool CommandTarget::OnCommand(int id) {
  const CommandEntry* entry = FindCommand(id);
  if (entry == nullptr) return false;
  entry->run(id);
  return true;
}

bool CommandTarget::OnUpdateCommand(int id, CommandUI& ui) {
  for (const UpdateEntry& entry : updates_) {
    if (id >= entry.first && id <= entry.last) {
      entry.update(ui);
      return true;
    }
  }
  return false;
}

bool CommandTarget::HasCommandHandler(int id) const { return FindCommand(id) != nullptr; }

void CommandTarget::MapCommand(int id, std::function<void()> handler) {
  // Stored as a range of one; the wrapper drops the number that range handlers receive.
  commands_.push_back({id, id, [h = std::move(handler)](int) { h(); }});
}

void CommandTarget::MapCommandRange(int first, int last, std::function<void(int)> handler) {
  commands_.push_back({first, last, std::move(handler)});
}

void CommandTarget::MapUpdate(int id, std::function<void(CommandUI&)> handler) {
  updates_.push_back({id, id, std::move(handler)});
}

void CommandTarget::MapUpdateRange(int first, int last, std::function<void(CommandUI&)> handler) {
  updates_.push_back({first, last, std::move(handler)});
}

// Where ranges overlap, the entry mapped first wins. The pointer leads into commands_, so mapping
// another command may invalidate it.
const CommandTarget::CommandEntry* CommandTarget::FindCommand(int id) const {
  for (const CommandEntry& entry : commands_) {
    if (id >= entry.first && id <= entry.last) return &entry;
  }
  return nullptr;
}

bool CommandRouter::HasHandler(int id) const {
  for (CommandTarget* target : targets_) {
    if (target != nullptr && target->HasCommandHandler(id)) return true;
  }
  return false;
}

CommandUI CommandRouter::Update(int id) const {
  CommandUI ui(id);
  // Set before the update handlers run, so a handler that only sets a check mark leaves the
  // command enabled.
  ui.Enable(HasHandler(id));
  for (CommandTarget* target : targets_) {
    if (target != nullptr && target->OnUpdateCommand(id, ui)) break;
  }
  return ui;
}

bool CommandRouter::Execute(int id) {
  if (!Update(id).enabled()) return false;
  for (CommandTarget* target : targets_) {
    if (target != nullptr && target->OnCommand(id)) return true;
  }
  return false;
}
