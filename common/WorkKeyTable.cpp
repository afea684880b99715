/*
 * Routes each usable line of a work file to the one handler registered for its key, or else to the
 * keeper. Handlers are registered through Own before lines are passed to Dispatch, which looks the
 * key up once and indexes owners_ by its id.
 */
#include "common/WorkKeyTable.h"

#include <utility>

namespace {

bool IsDataFileKey(int id) { return id >= kWrkFirstPathKey && id <= kWrkLastPathKey; }

}  // namespace

WorkKeyTable::WorkKeyTable(Handler keeper) : keeper_(std::move(keeper)) {}

bool WorkKeyTable::Own(int id, Handler handler) {
  if (id < 0 || id >= kWrkKeyCount || owners_[static_cast<std::size_t>(id)]) return false;
  owners_[static_cast<std::size_t>(id)] = std::move(handler);
  return true;
}

bool WorkKeyTable::Own(std::string_view text, Handler handler) {
  // The lookup ignores case, so the exact comparison after it is what rejects "genfile" for
  // "GenFile".
  const int id = LookupWrkKey(text);
  // Ownership is declared in the table's own spelling, so that a misspelt key shows.
  if (id < 0 || GetWrkKeyName(id) != text) return false;
  return Own(id, std::move(handler));
}

bool WorkKeyTable::IsOwned(int id) const {
  return id >= 0 && id < kWrkKeyCount && owners_[static_cast<std::size_t>(id)];
}

void WorkKeyTable::Dispatch(const WorkFileLine& line) const {
  if (line.status != WorkFileLine::kUsable) return;
  const int id = LookupWrkKey(line.key);
  if (IsWrkPathKeyText(line.key)) {
    if (!IsDataFileKey(id)) return;
    const WorkPathValue value = SplitWorkPathValue(line.value);
    if (value.path.empty()) return;
    const Handler& owner = owners_[static_cast<std::size_t>(id)];
    (owner ? owner : keeper_)(WorkKeyLine{line, id, &value});
    return;
  }
  const WorkKeyLine plain{line, id, nullptr};
  if (id >= 0 && !IsDataFileKey(id) && owners_[static_cast<std::size_t>(id)]) {
    owners_[static_cast<std::size_t>(id)](plain);
    return;
  }
  keeper_(plain);
}
