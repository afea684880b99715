/*
 * Supplies cell text and alignment, sorts rows and applies selection changes for a joined-table
 * list and a dBase table list. In the joined mode the join type decides whether column 0 and the
 * match between rows and objects go by key text or by id; in the dBase mode a row is one object,
 * whose index is also its record. Both sorts pair each row with its key, sort the pairs and write
 * the rows back. The apply functions read a row's selected flag as the earlier state, then bring
 * flag and layer to the new one.
 */
#include "attributes/CsvListRows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <span>

#include "common/Numbers.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/GenRecords.h"
#include "layers/JoinedCsvTable.h"

namespace {

bool ByKeyword(const Gen& layer) { return layer.JoinType() == kJoinByKeyword; }

int ColumnCount(const Gen& layer) { return static_cast<int>(layer.JoinedCsv().Header().size()); }

// Null means that the row has no such field, as when its record is shorter than the header;
// callers can tell this from an empty text. The pointer leads into the joined row itself.
const std::string* FieldOf(const AttrListRow& row, int column) {
  if (row.joinedRow == nullptr || column < 1) return nullptr;
  const auto field = static_cast<std::size_t>(column - 1);
  return field < row.joinedRow->fields.size() ? &row.joinedRow->fields[field] : nullptr;
}

std::int32_t IdOf(const AttrListRow& row) { return row.joinedRow != nullptr ? row.joinedRow->id : 0; }

std::string KeyOf(const AttrListRow& row) {
  return row.joinedRow != nullptr ? row.joinedRow->key.value_or(std::string()) : std::string();
}

// The key a row joins its objects by: the key text, or the id as text.
std::string JoinKeyOf(const Gen& layer, const AttrListRow& row) {
  return ByKeyword(layer) ? KeyOf(row) : std::to_string(IdOf(row));
}

}  // namespace

std::string CsvListCellText(const Gen& layer, const AttrListRow& row, int column) {
  if (column == 0) return ByKeyword(layer) ? KeyOf(row) : std::to_string(IdOf(row));
  const std::string* field = FieldOf(row, column);
  return field != nullptr ? *field : std::string();
}

bool IsCsvListColumnRightAligned(const Gen& layer, int column) {
  if (column == 0) return !ByKeyword(layer);
  return layer.IsNumericCsvColumn(column - 1);
}

void SortCsvListRows(const Gen& layer, std::vector<AttrListRow>& rows, int column, bool ascending) {
  if (column < 0 || column >= ColumnCount(layer)) return;
  // Keys are read once; each row is sorted with its key and its id as the tie-break.
  struct Keyed {
    AttrListRow row;
    double number = 0.0;
    std::string text;
    std::int32_t id = 0;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  const bool numeric = column >= 1 && layer.IsNumericCsvColumn(column - 1);
  const bool byText = column >= 1 ? !numeric : ByKeyword(layer);
  for (const AttrListRow& row : rows) {
    Keyed k{row, 0.0, {}, IdOf(row)};
    if (column == 0) {
      if (byText) k.text = KeyOf(row);
    } else if (numeric) {
      const std::string* field = FieldOf(row, column);
      k.number = field != nullptr ? ParseNumber(*field) : kNoNumber;
    } else if (const std::string* field = FieldOf(row, column)) {
      k.text = *field;
    }
    keyed.push_back(std::move(k));
  }
  if (numeric) {
    // Rows without a number sort below every number: one less than the smallest key (or 0).
    double smallest = 0.0;
    // Starting from 0 keeps the result at or below 0: keys 5 and 3 put rows without a number at
    // -1, keys -4 and 2 put them at -5.
    for (const Keyed& k : keyed) {
      if (k.number != kNoNumber) smallest = std::min(smallest, k.number);
    }
    for (Keyed& k : keyed) {
      if (k.number == kNoNumber) k.number = smallest - 1.0;
    }
  }
  const bool tieById = column >= 1 || ByKeyword(layer);
  const auto less = [&](const Keyed& a, const Keyed& b) {
    if (column == 0 && !byText) return a.id < b.id;
    if (numeric ? a.number != b.number : a.text != b.text) {
      return numeric ? a.number < b.number : a.text < b.text;
    }
    return tieById && a.id < b.id;
  };
  if (ascending) {
    // Rows with the same key and id keep their present order in both directions, as the sort is
    // stable.
    std::stable_sort(keyed.begin(), keyed.end(), less);
  } else {
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) { return less(b, a); });
  }
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].row);
}

void ApplyCsvListSelection(Gen& layer, std::vector<AttrListRow>& rows, const std::vector<char>& states) {
  const bool byKey = ByKeyword(layer);
  // Key -> 1 select, 0 deselect; the keys of every row selected now.
  std::map<std::string, int> changes;
  std::set<std::string> selectedKeys;
  std::map<std::string, const AttrListRow*> rowOfKey;
  for (std::size_t k = 0; k < rows.size() && k < states.size(); ++k) {
    AttrListRow& row = rows[k];
    const int state = states[k] != 0 ? 1 : 0;
    const std::string key = JoinKeyOf(layer, row);
    if (state != row.selected) {
      row.selected = state;
      if (state != 0) {
        // Selecting overwrites an earlier deselection of the same key, while emplace leaves an
        // earlier selection in place, so rows sharing a key give the same result in whatever order
        // they come.
        changes[key] = 1;
      } else {
        changes.emplace(key, 0);
      }
      rowOfKey.emplace(key, &row);
    }
    if (row.selected != 0) selectedKeys.insert(key);
  }
  // A deselection is dropped while another selected row holds the key: with two selected rows for
  // "A", clearing one leaves the objects alone.
  for (auto it = changes.begin(); it != changes.end();) {
    it = it->second == 0 && selectedKeys.count(it->first) != 0 ? changes.erase(it) : std::next(it);
  }
  for (const auto& [key, select] : changes) {
    const AttrListRow& row = *rowOfKey[key];
    // Deselecting first lets the selection start from the same state even when some of the row's
    // objects were already selected on the map.
    layer.DeselectByCsvRow(IdOf(row), KeyOf(row));
    if (select != 0) layer.SelectByCsvRow(IdOf(row), KeyOf(row));
  }
  // Objects selected on the map that no selected row stands for.
  std::vector<int> selected;
  // Read after the changes above, so that it includes them, and into a separate vector, so that
  // toggling does not disturb the loop.
  layer.GetSelectedIndices(selected);
  const int kind = layer.GeometryKind();
  for (int index : selected) {
    std::string key;
    if (byKey) {
      const GENATR* record = layer.GetAttributes(index);
      key = record != nullptr ? record->fields[kAttrKeyword] : std::string();
    } else {
      // Must be written just as JoinKeyOf writes an id, or the lookup would miss.
      key = std::to_string(layer.GetObjectId(index));
    }
    // The object is in the selected list, so toggling turns it off.
    if (selectedKeys.count(key) == 0) layer.ToggleSelection(kind, index);
  }
}

// --- dBase mode ----------------------------------------------------------------------------------

std::string DbfListCellText(const GenEx& layer, const AttrListRow& row, int column) {
  if (column == 0) return std::to_string(row.row);
  return layer.Table().GetText(row.objectIndex, column - 1).value_or(std::string());
}

bool IsDbfListColumnRightAligned(const GenEx& layer, int column) {
  return column == 0 || layer.Table().IsNumericField(column - 1);
}

void SortDbfListRows(const GenEx& layer, std::vector<AttrListRow>& rows, int column, bool ascending) {
  const Dbase& table = layer.Table();
  // A column equal to FieldCount is valid because column 0 is the row number: a table of 3 fields
  // has columns 0 to 3.
  if (column < 0 || column > table.FieldCount()) return;
  struct Keyed {
    AttrListRow row;
    double number = 0.0;
    std::string text;
  };
  const int field = column - 1;
  const DbaseField* descriptor = table.GetField(field);
  const bool byText = descriptor != nullptr && descriptor->kind == kDbaseText;
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  for (const AttrListRow& row : rows) {
    Keyed k{row, 0.0, {}};
    // Column 0 has no field, so it must be settled before descriptor is followed.
    if (column == 0) {
      k.number = row.row;
    } else if (byText) {
      // The stored CP932 bytes up to their zero fill: the order of the table's own code page.
      const std::span<const std::uint8_t> buffer = table.GetRecordBuffer(row.objectIndex);
      // A record too short for the field leaves the key empty; a field at offset 11 with size 8
      // needs 19 bytes.
      if (buffer.size() >= static_cast<std::size_t>(descriptor->offset + descriptor->size)) {
        const auto* begin = reinterpret_cast<const char*>(buffer.data()) + descriptor->offset;
        // strnlen is bounded by the field size because a text that fills the field has no zero
        // after it.
        k.text.assign(begin, strnlen(begin, static_cast<std::size_t>(descriptor->size)));
      }
    } else if (descriptor->kind == kDbaseInteger) {
      k.number = table.GetInt(row.objectIndex, field);
    } else {
      k.number = table.GetDouble(row.objectIndex, field);
    }
    keyed.push_back(std::move(k));
  }
  const auto less = [&](const Keyed& a, const Keyed& b) {
    // Texts compare as unsigned bytes, a prefix first (the standard character traits).
    if (byText ? a.text != b.text : a.number != b.number) return byText ? a.text < b.text : a.number < b.number;
    return a.row.row < b.row.row;
  };
  if (ascending) {
    std::sort(keyed.begin(), keyed.end(), less);
  } else {
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) { return less(b, a); });
  }
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::move(keyed[i].row);
}

void ApplyDbfListSelection(Gen& layer, std::vector<AttrListRow>& rows, const std::vector<char>& states) {
  const int kind = layer.GeometryKind();
  for (std::size_t k = 0; k < rows.size() && k < states.size(); ++k) {
    AttrListRow& row = rows[k];
    const int state = states[k] != 0 ? 1 : 0;
    // Toggling flips the object, so a row without a change must be skipped or its object would
    // lose its state.
    if (state == row.selected) continue;
    row.selected = state;
    layer.ToggleSelection(kind, row.objectIndex);
  }
}
