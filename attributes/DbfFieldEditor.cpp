/*
 * Edits a copy of a table's field list in two parallel vectors, the descriptors and the table
 * index each one came from, and hands both to Dbase::RestructureFields in Apply.
 * ApplyDbfFieldInput judges one field on its own and fills its descriptor from the dialog's texts.
 * Limits on the whole list are judged by CanAdd and CheckForApply; Append and Apply do not consult
 * them, so the caller asks first. Changes to the order or number of rows have to touch both
 * vectors alike.
 */
#include "attributes/DbfFieldEditor.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/TextCodec.h"

namespace {

constexpr const char* kTooManyFields = "フィールドの最大数は 255 です\n";
constexpr const char* kNoName = "フィールド名を入力して下さい。";
constexpr const char* kLongName = "フィールド名は半角10文字以下で指定して下さい。";
constexpr const char* kBadLength = "長さは、1～%dで指定して下さい。";
constexpr const char* kBadDecimals = "小数点以下桁数は、0～17で指定して下さい。";
constexpr const char* kTooFewDigits = "長さは、小数点以下桁数より 2 以上大きくして下さい。";
constexpr const char* kLongRecord = "レコード長が %d になります。\n4,000未満となるようにして下さい。";

constexpr int kMaxTextLength = 254;
// With 17 decimals, the most allowed, 20 still leaves 3 digits, so the gap rule below can be met
// for every permitted decimal count.
constexpr int kMaxRealLength = 20;
// The digits a real needs besides its decimals: the sign or a leading digit, and the point.
constexpr int kRealDigitsBeyondDecimals = 2;

// The text read as a decimal integer, as far as it is one (leading blanks and a sign
// allowed); 0 where no digit stands, saturated at the int range.
int ReadDecimal(const std::string& text) {
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  // Where long has 64 bits, 3000000000 arrives whole and would wrap in the cast. Saturated, it
  // fails the range checks of ApplyDbfFieldInput.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The format must hold exactly one %d; a result beyond 159 bytes is cut.
std::string Formatted(const char* format, int value) {
  char text[160];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Offset and source path count too, so swapping two fields with equal definitions but different
// offsets is still a change.
bool SameDescriptor(const DbaseField& a, const DbaseField& b) {
  return a.name == b.name && a.typeLetter == b.typeLetter && a.length == b.length && a.decimals == b.decimals &&
         a.kind == b.kind && a.size == b.size && a.offset == b.offset && a.sourcePath == b.sourcePath;
}

}  // namespace

int MaxLengthOf(int choice) {
  switch (choice) {
    case kChoiceInteger: return kDbfMaxIntegerDigits;
    case kChoiceReal: return kMaxRealLength;
    default: return kMaxTextLength;
  }
}

int ChoiceOfKind(int kind) {
  if (kind == kDbaseInteger) return kChoiceInteger;
  if (kind == kDbaseReal) return kChoiceReal;
  return kChoiceText;
}

const char* TypeTextOfKind(int kind) {
  if (kind == kDbaseInteger) return "整数";
  if (kind == kDbaseReal) return "実数";
  return "文字列";
}

std::optional<std::string> ApplyDbfFieldInput(const DbfFieldInput& input, bool joinDialog, DbaseField& field) {
  // Measured in CP932 bytes, not UTF-8: five double-byte characters make 10 and pass, six make 12
  // and fail.
  const std::size_t nameBytes = platform::Cp932Length(input.name);
  if (nameBytes == 0) return std::string(kNoName);
  if (nameBytes > kDbfNameBytes) return std::string(kLongName);
  // An unknown choice becomes text here, so the length limit and the switch below agree on the
  // type.
  const int choice = input.choice == kChoiceInteger || input.choice == kChoiceReal ? input.choice : kChoiceText;
  const int maxLength = MaxLengthOf(choice);
  // Empty or non-numeric text reads as 0 and fails the lower bound, so it needs no check of its
  // own.
  const int length = ReadDecimal(input.lengthText);
  if (length < 1 || length > maxLength) return Formatted(kBadLength, maxLength);
  const int decimals = input.decimalsText.empty() ? 0 : ReadDecimal(input.decimalsText);
  if (decimals < 0 || decimals > kDbfMaxDecimals) return std::string(kBadDecimals);
  // For a real of length 10, 8 decimals pass (10 - 8 = 2) and 9 are refused.
  if ((joinDialog || choice == kChoiceReal) && length - decimals < kRealDigitsBeyondDecimals) {
    return std::string(kTooFewDigits);
  }
  // All checks lie above this line; a refusal therefore leaves field untouched.
  field.SetName(input.name);
  field.length = length;
  // Only a real keeps decimals: the other types have no decimal edit.
  field.decimals = choice == kChoiceReal ? decimals : 0;
  switch (choice) {
    case kChoiceInteger:
      field.typeLetter = 'N';
      field.kind = kDbaseInteger;
      // Four bytes suffice because an integer has at most 9 digits.
      field.size = 4;
      break;
    case kChoiceReal:
      field.typeLetter = 'N';
      field.kind = kDbaseReal;
      field.size = 8;
      break;
    default:
      field.typeLetter = 'C';
      field.kind = kDbaseText;
      field.size = length;
      break;
  }
  return std::nullopt;
}

DbfFieldEditor::DbfFieldEditor(const Dbase& table) : fields_(table.Fields()) {
  for (int i = 0; i < table.FieldCount(); ++i) mapping_.push_back(i);
}

bool DbfFieldEditor::CanAdd(std::string* refusal) const {
  if (Count() < kDbfMaxFields) return true;
  if (refusal != nullptr) *refusal = kTooManyFields;
  return false;
}

// The -1 marks a row without a table field behind it.
void DbfFieldEditor::Append(const DbaseField& field) {
  fields_.push_back(field);
  mapping_.push_back(-1);
}

// Deleting row 4 of five returns 3; deleting row 2 returns 2, now the row that followed. A row
// outside the list removes nothing and gives -1.
int DbfFieldEditor::Delete(int row) {
  if (row < 0 || row >= Count()) return -1;
  fields_.erase(fields_.begin() + row);
  mapping_.erase(mapping_.begin() + row);
  if (fields_.empty()) return -1;
  return row < Count() ? row : Count() - 1;
}

int DbfFieldEditor::MoveUp(int row) {
  if (row < 1 || row >= Count()) return row;
  std::swap(fields_[static_cast<std::size_t>(row)], fields_[static_cast<std::size_t>(row - 1)]);
  std::swap(mapping_[static_cast<std::size_t>(row)], mapping_[static_cast<std::size_t>(row - 1)]);
  return row - 1;
}

int DbfFieldEditor::MoveDown(int row) {
  if (row < 0 || row + 1 >= Count()) return row;
  std::swap(fields_[static_cast<std::size_t>(row)], fields_[static_cast<std::size_t>(row + 1)]);
  std::swap(mapping_[static_cast<std::size_t>(row)], mapping_[static_cast<std::size_t>(row + 1)]);
  return row + 1;
}

int DbfFieldEditor::RecordLength() const {
  int sum = 0;
  for (const DbaseField& field : fields_) sum += field.length;
  return sum;
}

bool DbfFieldEditor::Unchanged(const Dbase& table) const {
  // Comparing the counts first keeps GetField within the table's fields.
  if (Count() != table.FieldCount()) return false;
  for (int i = 0; i < Count(); ++i) {
    if (!SameDescriptor(fields_[static_cast<std::size_t>(i)], *table.GetField(i))) return false;
  }
  return true;
}

std::optional<std::string> DbfFieldEditor::CheckForApply() const {
  const int length = RecordLength();
  // A sum of 3,999 passes, 4,000 is refused.
  if (length >= kDbfRecordLengthLimit) return Formatted(kLongRecord, length);
  return std::nullopt;
}

bool DbfFieldEditor::Apply(Dbase& table) const { return table.RestructureFields(fields_, mapping_); }
