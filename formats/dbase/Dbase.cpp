// Dbase: field descriptors, values and whole-table operations.
#include "formats/dbase/Dbase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <new>
#include <stdexcept>

#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "formats/dbase/DbaseBytes.h"
#include "formats/dbase/DbfCodePage.h"
#include "platform/TextCodec.h"

using namespace dbase_detail;

namespace {

// Beyond this a scaled value has no fraction digits left to round.
constexpr double kRoundLimit = 281474976710656.0;  // 2^48

constexpr std::int32_t kDbaseIntegerSize = 4;
constexpr std::int32_t kDbaseRealSize = 8;
constexpr int kCapacityMargin = 100;

constexpr const char* kTextTooLongWarning =
    "フィールド長( %d )より大きい文字数( %d )です。\nフィールド長で文字列を切り捨てます。";

// Formats in two passes: the first call only measures, so even 1e300 with its 301 digits fits. The
// extra byte takes the NUL that snprintf writes and is dropped at the end.
std::string Printf(const char* format, int width, int decimals, double v) {
  const int n = std::snprintf(nullptr, 0, format, width, decimals, v);
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, width, decimals, v);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

}  // namespace

// --- Helpers -----------------------------------------------------------------------------

namespace dbase_detail {

// A two-byte character that would cross maxBytes is left out whole: one ASCII letter, one two-byte
// character and a limit of 2 give 1. A lead byte that ends the text counts as one byte.
std::size_t Cp932CutLength(std::string_view cp932, std::size_t maxBytes) {
  std::size_t pos = 0;
  while (pos < cp932.size()) {
    std::size_t width = IsCp932Lead(static_cast<unsigned char>(cp932[pos])) && pos + 1 < cp932.size() ? 2 : 1;
    if (pos + width > maxBytes) break;
    pos += width;
  }
  return pos;
}

// A text that fills its field has no NUL, so the search stops at size. The view points into the
// record and must not outlive it.
std::string_view StoredText(const std::uint8_t* value, std::size_t size) {
  const char* p = reinterpret_cast<const char*>(value);
  const void* nul = std::memchr(p, 0, size);
  return std::string_view(p, nul != nullptr ? static_cast<const char*>(nul) - p : size);
}

// Zeroes the rest of the field, so nothing of a longer earlier value remains. The cut counts
// bytes; SetText and SetFromText therefore cut between characters first.
void StoreText(std::uint8_t* value, std::size_t size, std::string_view cp932) {
  const std::size_t n = std::min(size, cp932.size());
  std::memcpy(value, cp932.data(), n);
  std::memset(value + n, 0, size - n);
}

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. Both limits are tested before the
// cast, because converting a double outside the int32 range is undefined; 3e9 gives 2147483647.
std::int32_t RoundToInt32(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(r);
}

// width is a minimum: 12345 at width 3 stays five characters, which FormatFixed detects by the
// size. snprintf pads to 20 at most so that its buffer is enough; at width 25 the last five blanks
// are inserted.
std::string FormatInt(std::int32_t v, int width) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%*d", std::min(width, 20), v);
  std::string s(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

std::string FormatFixedPoint(double v, int width, int decimals) {
  return Printf("%*.*f", width, decimals, v);
}

std::string FormatWholeNumber(double v) { return Printf("%*.*f", 0, 0, v); }

}  // namespace dbase_detail

// Rounds halves away from zero: 0.125 with d = 2 scales to 12.5, rounds to 13 and gives 0.13.
double RoundToDecimals(double x, int d) {
  if (d <= 0) return std::round(x);
  const double scale = std::pow(10.0, d);
  const double scaled = x * scale;
  // Written as a negated test so that NaN, too, is returned unchanged, like infinity and values
  // too large to scale.
  if (!(std::fabs(scaled) <= kRoundLimit)) return x;
  return std::round(scaled) / scale;
}

DbfDate TodayForDbf() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  return DbfDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// --- DbaseField --------------------------------------------------------------------------

DbaseField DbaseField::Make(std::string_view name, char typeLetter, int length, int decimals) {
  // DeriveKind comes last because it reads the letter, length and decimals. The offset is not set
  // here; LayOut assigns it once the field stands in its table.
  DbaseField field;
  field.SetName(name);
  field.typeLetter = static_cast<unsigned char>(typeLetter);
  field.length = length;
  field.decimals = decimals;
  field.DeriveKind();
  return field;
}

std::string DbaseField::Name() const { return platform::Utf8FromCp932(NameBytes()); }

// Clearing the array first ends a shorter name with NULs; a name that fills kDbfNameBytes may have
// none, hence the strnlen in NameBytes.
void DbaseField::SetName(std::string_view utf8) {
  const std::string bytes = platform::Cp932FromUtf8(utf8);
  name.fill('\0');
  std::memcpy(name.data(), bytes.data(), Cp932CutLength(bytes, kDbfNameBytes));
}

std::string_view DbaseField::NameBytes() const {
  return std::string_view(name.data(), strnlen(name.data(), kDbfNameBytes));
}

// Chooses the form a value has in memory. N is an integer only without decimals and with a length
// of at most kDbfMaxIntegerDigits; letters other than F and N are kept as text. LayOut must
// follow, since size depends on kind.
void DbaseField::DeriveKind() {
  if (typeLetter == 'F') {
    kind = kDbaseReal;
  } else if (typeLetter == 'N') {
    kind = decimals > 0 || length > kDbfMaxIntegerDigits ? kDbaseReal : kDbaseInteger;
  } else {
    kind = kDbaseText;
  }
  size = kind == kDbaseText ? length : kind == kDbaseInteger ? kDbaseIntegerSize : kDbaseRealSize;
}

bool DbaseField::IsValid() const {
  if (length < 1 || length > kDbfMaxFieldLength || decimals < 0 || decimals > kDbfMaxFieldLength) {
    return false;
  }
  if (offset < 0) return false;
  switch (kind) {
    case kDbaseText: return size == length;
    case kDbaseInteger: return size == kDbaseIntegerSize;
    case kDbaseReal: return size == kDbaseRealSize;
    default: return false;
  }
}

bool DbaseField::FormatFixed(const std::uint8_t* record, std::string& out) const {
  const std::uint8_t* value = record + offset;
  const std::size_t width = static_cast<std::size_t>(length);
  std::string text;
  if (kind == kDbaseText) {
    std::string_view stored = StoredText(value, static_cast<std::size_t>(size));
    out.append(stored.substr(0, width));
    out.append(width - std::min(width, stored.size()), ' ');
    return true;
  }
  if (kind == kDbaseInteger) {
    text = FormatInt(LoadInt(value), length);
  } else {
    const double v = LoadDouble(value);
    // NaN and infinity leave text empty and so end up as asterisks below.
    if (std::isfinite(v)) text = FormatFixedPoint(RoundToDecimals(v, decimals), length, decimals);
  }
  if (text.empty() || text.size() > width) {
    // dBase's own mark of a number too wide for its field.
    out.append(width, '*');
    return false;
  }
  out += text;
  return true;
}

void DbaseField::SetFromFileBytes(std::uint8_t* record, std::string_view cp932) const {
  std::uint8_t* value = record + offset;
  if (kind == kDbaseText) {
    std::string_view text = cp932.substr(0, static_cast<std::size_t>(length));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    StoreText(value, static_cast<std::size_t>(size), text);
  } else if (kind == kDbaseInteger) {
    StoreInt(value, ParseFixedInt(cp932, length));
  } else {
    StoreDouble(value, ParseFixedDouble(cp932, length));
  }
}

void DbaseField::SetFromText(std::uint8_t* record, std::string_view utf8) const {
  std::string bytes = platform::Cp932FromUtf8(utf8);
  // SetFromFileBytes cuts by bytes, so the text is first cut between characters. Unlike
  // Dbase::SetText, this gives no warning.
  if (kind == kDbaseText) bytes.resize(Cp932CutLength(bytes, static_cast<std::size_t>(length)));
  SetFromFileBytes(record, bytes);
}

// --- Values ------------------------------------------------------------------------------

std::optional<std::string> Dbase::GetText(int record, int field) const {
  // Records count from 1 and fields from 0. nullopt keeps a wrong position apart from an empty
  // text.
  if (!ValidRecord(record) || !ValidField(field)) return std::nullopt;
  const DbaseField& f = fields_[static_cast<std::size_t>(field)];
  const std::uint8_t* value = Buffer(record) + f.offset;
  switch (f.kind) {
    case kDbaseText: return platform::Utf8FromCp932(StoredText(value, static_cast<std::size_t>(f.size)));
    case kDbaseInteger: return FormatInt(LoadInt(value), 0);
    default: return FormatFixedPoint(LoadDouble(value), 0, f.decimals);
  }
}

std::int32_t Dbase::GetInt(int record, int field) const {
  if (!ValidRecord(record) || !ValidField(field)) return 0;
  const DbaseField& f = fields_[static_cast<std::size_t>(field)];
  const std::uint8_t* value = Buffer(record) + f.offset;
  switch (f.kind) {
    case kDbaseText: return ParseFixedInt(StoredText(value, static_cast<std::size_t>(f.size)), f.length);
    case kDbaseInteger: return LoadInt(value);
    default: return RoundToInt32(LoadDouble(value));
  }
}

double Dbase::GetDouble(int record, int field) const {
  if (!ValidRecord(record) || !ValidField(field)) return kNoNumber;
  const DbaseField& f = fields_[static_cast<std::size_t>(field)];
  const std::uint8_t* value = Buffer(record) + f.offset;
  switch (f.kind) {
    case kDbaseText: return ParseFixedDouble(StoredText(value, static_cast<std::size_t>(f.size)), f.length);
    case kDbaseInteger: return LoadInt(value);
    default: return LoadDouble(value);
  }
}

bool Dbase::SetText(int record, int field, std::string_view text) {
  if (!ValidRecord(record) || !ValidField(field)) return false;
  const DbaseField& f = fields_[static_cast<std::size_t>(field)];
  std::uint8_t* value = Buffer(record) + f.offset;
  if (f.kind == kDbaseText) {
    std::string bytes = platform::Cp932FromUtf8(text);
    if (bytes.size() > static_cast<std::size_t>(f.length)) {
      ShowWarning(kTextTooLongWarning, f.length, static_cast<int>(bytes.size()));
      bytes.resize(Cp932CutLength(bytes, static_cast<std::size_t>(f.length)));
    }
    // Trimming only removes ASCII blanks and line ends, which are never the second byte of
    // a CP932 character.
    StoreText(value, static_cast<std::size_t>(f.size), TrimText(bytes));
  } else if (f.kind == kDbaseInteger) {
    const long long v = ReadLeadingInteger(text);
    // Clamped while still 64 bits wide, so 3000000000 is stored as 2147483647 and does not wrap.
    StoreInt(value, static_cast<std::int32_t>(std::clamp<long long>(
                        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
  } else {
    StoreDouble(value, ReadDouble(text));
  }
  return true;
}

bool Dbase::SetDouble(int record, int field, double v) {
  if (!ValidRecord(record) || !ValidField(field)) return false;
  const DbaseField& f = fields_[static_cast<std::size_t>(field)];
  std::uint8_t* value = Buffer(record) + f.offset;
  // A text field takes the number without fraction digits: 12.7 is stored as 13, and 123456 in a
  // field of length 5 as five asterisks.
  if (f.kind == kDbaseText) {
    // A number is never cut to its first digits: one that does not fit is marked as
    // dBase marks numbers too wide for their fields.
    std::string text = FormatWholeNumber(v);
    if (!std::isfinite(v) || text.size() > static_cast<std::size_t>(f.length)) {
      text.assign(static_cast<std::size_t>(f.length), '*');
    }
    StoreText(value, static_cast<std::size_t>(f.size), text);
  } else if (f.kind == kDbaseInteger) {
    StoreInt(value, RoundToInt32(v));
  } else {
    StoreDouble(value, v);
  }
  return true;
}

// Compares in the field's own kind. Text must match exactly, blanks and case included; numbers
// match by value. An empty text equals no number, not even a stored 0.
bool Dbase::ValueEquals(int record, int field, std::string_view text) const {
  if (!ValidRecord(record) || !ValidField(field)) return false;
  const DbaseField& f = fields_[static_cast<std::size_t>(field)];
  const std::uint8_t* value = Buffer(record) + f.offset;
  switch (f.kind) {
    case kDbaseText:
      return platform::Utf8FromCp932(StoredText(value, static_cast<std::size_t>(f.size))) == text;
    case kDbaseInteger: return !text.empty() && ReadLeadingInteger(text) == LoadInt(value);
    default: return !text.empty() && ReadDouble(text) == LoadDouble(value);
  }
}

char Dbase::GetDeletionFlag(int record) const {
  return ValidRecord(record) ? flags_[static_cast<std::size_t>(record - 1)] : kDbfLiveFlag;
}

std::span<const std::uint8_t> Dbase::GetRecordBuffer(int record) const {
  if (!ValidRecord(record)) return {};
  return {Buffer(record), static_cast<std::size_t>(recordLength_)};
}

bool Dbase::SetRecord(int record, char deletionFlag, std::span<const std::uint8_t> buffer) {
  if (!ValidRecord(record) || buffer.size() != static_cast<std::size_t>(recordLength_)) return false;
  flags_[static_cast<std::size_t>(record - 1)] = deletionFlag;
  // memmove, because buffer may be this very record as GetRecordBuffer returned it.
  if (!buffer.empty()) std::memmove(Buffer(record), buffer.data(), buffer.size());
  return true;
}

// --- Fields ------------------------------------------------------------------------------

const DbaseField* Dbase::GetField(int field) const {
  return ValidField(field) ? &fields_[static_cast<std::size_t>(field)] : nullptr;
}

bool Dbase::IsNumericField(int field) const {
  return ValidField(field) && fields_[static_cast<std::size_t>(field)].kind != kDbaseText;
}

void Dbase::GetFieldNames(std::vector<std::string>& names) const {
  for (const DbaseField& f : fields_) names.push_back(f.Name());
}

bool Dbase::HasJoinedFields() const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [](const DbaseField& f) { return !f.sourcePath.empty(); });
}

void Dbase::ClearJoinedMarks() {
  for (DbaseField& f : fields_) f.sourcePath.clear();
}

void Dbase::GetJoinedSources(std::vector<std::string>& paths) const {
  // Lists each source once, in the order of its first field. What paths held before stays and is
  // not compared.
  std::vector<std::string> seen;
  for (const DbaseField& f : fields_) {
    if (f.sourcePath.empty() || std::find(seen.begin(), seen.end(), f.sourcePath) != seen.end()) continue;
    seen.push_back(f.sourcePath);
    paths.push_back(f.sourcePath);
  }
}

// --- Whole tables ------------------------------------------------------------------------

void Dbase::Clear() {
  recordCount_ = 0;
  capacity_ = 0;
  recordLength_ = 0;
  fields_.clear();
  flags_.clear();
  data_.clear();
  sourceCodePage_ = kCodePageCp932;
  recodeLosses_.clear();
}

// Places the values without gaps: sizes 6, 4 and 8 get the offsets 0, 6 and 10, and the record
// length 18 is returned. Numbers can thus lie unaligned.
int Dbase::LayOut(std::vector<DbaseField>& fields) {
  int offset = 0;
  for (DbaseField& f : fields) {
    f.offset = offset;
    offset += f.size;
  }
  return offset;
}

void Dbase::InitDefault() {
  Clear();
  fields_.push_back(DbaseField::Make("id", 'N', 6, 0));
  recordLength_ = LayOut(fields_);
}

// Makes room for n more records with one to spare. An empty table asked for 1 gets 101; with 1
// record in it, a request for 100 more finds only 101 - 1 - 1 = 99 and raises the capacity to 2 *
// 101 + 100 + 100 = 402.
bool Dbase::Reserve(int n) {
  long long capacity = capacity_;
  if (capacity == 0) {
    capacity = static_cast<long long>(n) + kCapacityMargin;
  } else if (capacity - recordCount_ - 1 < n) {
    capacity = 2 * capacity + kCapacityMargin + n;
  }
  const long long bytes = capacity * (static_cast<long long>(recordLength_) + 1);
  // The sum is 64 bits wide, so doubling cannot overflow before this test; capacity_ and the
  // record numbers are int.
  if (capacity > std::numeric_limits<int>::max()) {
    ShowMemoryError(bytes);
    return false;
  }
  try {
    flags_.reserve(static_cast<std::size_t>(capacity));
    data_.reserve(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(recordLength_));
  } catch (const std::bad_alloc&) {
    ShowMemoryError(bytes);
    return false;
  } catch (const std::length_error&) {
    ShowMemoryError(bytes);
    return false;
  }
  // Set only after both reservations, so a failure leaves the recorded capacity as it was.
  capacity_ = static_cast<int>(capacity);
  return true;
}

// Returns the new record count, which is also the number of the last record added. The old count
// coming back for a positive n means failure.
int Dbase::AppendBlankRecords(int n) {
  if (n <= 0) return recordCount_;
  if (!Reserve(n)) return recordCount_;
  const std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(recordLength_);
  try {
    flags_.insert(flags_.end(), static_cast<std::size_t>(n), kDbfLiveFlag);
    data_.resize(data_.size() + bytes, 0);
  } catch (const std::exception&) {
    // flags_ may have grown before data_ failed; both go back to the old count, since they must
    // stay in step.
    flags_.resize(static_cast<std::size_t>(recordCount_));
    data_.resize(static_cast<std::size_t>(recordCount_) * static_cast<std::size_t>(recordLength_));
    ShowMemoryError(static_cast<long long>(bytes));
    return recordCount_;
  }
  recordCount_ += n;
  return recordCount_;
}

// Takes the field layout of other but keeps this table's records. Their leading bytes are copied
// as they are, not converted field by field, so values survive only where both layouts begin
// alike; longer records end in zeroes.
void Dbase::CopyFieldsFrom(const Dbase& other) {
  if (&other == this) return;
  std::vector<DbaseField> fields = other.fields_;
  const int newLength = other.recordLength_;
  try {
    DbaseRecordBytes data(static_cast<std::size_t>(recordCount_) * static_cast<std::size_t>(newLength), 0);
    const std::size_t keep = static_cast<std::size_t>(std::min(newLength, recordLength_));
    for (int r = 1; r <= recordCount_ && keep > 0; ++r) {
      std::memcpy(data.data() + static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(newLength), Buffer(r), keep);
    }
    data.reserve(static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(newLength));
    data_ = std::move(data);
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(recordCount_) * newLength);
    return;
  }
  fields_ = std::move(fields);
  recordLength_ = newLength;
}

// Replaces this table by the listed records of other, in list order; a number listed twice is
// copied twice. The result is built apart, so other may be this same table and a failed allocation
// changes nothing.
void Dbase::CopySubset(const Dbase& other, std::span<const int> records) {
  const std::size_t length = static_cast<std::size_t>(other.recordLength_);
  try {
    Dbase copy;
    copy.fields_ = other.fields_;
    copy.recordLength_ = other.recordLength_;
    copy.recordCount_ = static_cast<int>(records.size());
    copy.capacity_ = copy.recordCount_ + 1;
    copy.flags_.assign(records.size(), kDbfLiveFlag);
    copy.data_.assign(records.size() * length, 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const int r = records[i];
      // A wrong number still yields a record, live and blank, so that record i + 1 of the result
      // answers to records[i].
      if (!other.ValidRecord(r)) continue;
      copy.flags_[i] = other.flags_[static_cast<std::size_t>(r - 1)];
      if (length > 0) std::memcpy(copy.data_.data() + i * length, other.Buffer(r), length);
    }
    *this = std::move(copy);
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(records.size() * length));
  }
}
