// DbfFieldEditor: the working copy of a dBase table's field definitions while the user edits
// them (add, delete, change, move), and the rules every field definition must meet, shared
// by the field editor and by the CSV join's field dialog. The table changes only in Apply,
// which rebuilds every record to the new layout and keeps the first bytes of each value that
// a field carries over.
//
// Limits: at most 255 fields; the dBase lengths of all fields sum to less than 4,000; a
// field name has 1 to 10 CP932 bytes (a double-byte character counts two).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/dbase/Dbase.h"

inline constexpr int kDbfMaxFields = 255;
// Records of this many bytes or more (the sum of the fields' dBase lengths) are refused.
inline constexpr int kDbfRecordLengthLimit = 4000;
inline constexpr int kDbfMaxDecimals = 17;

// The data types of the type combo, in its order.
enum DbfFieldChoice : int { kChoiceText = 0, kChoiceInteger = 1, kChoiceReal = 2 };
inline constexpr const char* kDbfFieldChoiceTexts[] = {"文字列", "整数（9桁以下）", "実数"};

// The greatest length of a type: text 254, integer 9, real 20.
int MaxLengthOf(int choice);
// The combo entry that shows a field of stored kind (text for every kind but 5 and 6).
int ChoiceOfKind(int kind);
// "整数", "実数" or "文字列", as the field lists show the type.
const char* TypeTextOfKind(int kind);

// What the one-field dialog holds when OK is pressed.
struct DbfFieldInput {
  std::string name;          // UTF-8
  int choice = kChoiceText;  // DbfFieldChoice
  std::string lengthText;
  std::string decimalsText;  // empty reads as 0
};

// Checks the input in the dialog's order and, when it passes, writes name, type letter,
// length, decimals, kind and size into field (its offset and source path are kept). The
// warning text of the first failed check otherwise, field unchanged. joinDialog: the CSV
// join's field dialog, which wants a length at least 2 above the decimals for every type
// (the field editor asks it of reals only).
std::optional<std::string> ApplyDbfFieldInput(const DbfFieldInput& input, bool joinDialog, DbaseField& field);

class DbfFieldEditor {
 public:
  explicit DbfFieldEditor(const Dbase& table);

  const std::vector<DbaseField>& Fields() const { return fields_; }
  DbaseField& Field(int row) { return fields_[static_cast<std::size_t>(row)]; }
  // For each row the table field it came from; -1 for a field added here.
  const std::vector<int>& Mapping() const { return mapping_; }
  int Count() const { return static_cast<int>(fields_.size()); }

  // False when the list is full (the warning text in refusal).
  bool CanAdd(std::string* refusal = nullptr) const;
  void Append(const DbaseField& field);
  // Removes row; the row to select then (the same position, or the previous one when the
  // last row went; -1 when none is left).
  int Delete(int row);
  // Swaps row with its neighbour above (below); the row's new position (unchanged at the
  // ends).
  int MoveUp(int row);
  int MoveDown(int row);

  // The sum of the dBase lengths of all fields.
  int RecordLength() const;
  // True when count and every descriptor equal the table's.
  bool Unchanged(const Dbase& table) const;
  // The warning that keeps the dialog open at OK (a record of 4,000 bytes or more); none
  // when the fields may be applied.
  std::optional<std::string> CheckForApply() const;
  // Rebuilds table to the working fields. False when the table refused them.
  bool Apply(Dbase& table) const;

 private:
  std::vector<DbaseField> fields_;
  std::vector<int> mapping_;
};
