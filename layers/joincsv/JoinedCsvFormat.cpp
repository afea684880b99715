#include "layers/joincsv/JoinedCsvFormat.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <string_view>

#include "common/CsvFields.h"
#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "layers/JoinedCsvTable.h"
#include "platform/TextCodec.h"

namespace formats::joincsv {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr const char* kGeneratedKeyName = "UserID";
// Rows reserved ahead from the count of line feeds; a file of blank lines must not make
// the table ask for memory it will never fill.
constexpr std::size_t kMaxReservedRows = std::size_t{1} << 22;

// Where a field lies in the data: plain, its text is the bytes [begin, end) as they stand
// (unquoted, or quoted with nothing to resolve between its quotes); otherwise it is the
// quoted field from the quote at begin, whose doubled quotes and line breaks are resolved
// when its text is asked for. Nothing is copied while a record is parsed.
struct FieldSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool plain = true;
  bool strayQuote = false;  // a stray closing quote was dropped inside it
};

// One record as the parser found it: where its fields lie, how many fields it has in all,
// and where its first cell ends.
struct ParsedRecord {
  std::vector<FieldSpan> fields;  // at most kMaxFields, reused from record to record
  int used = 0;                   // fields filled in this record
  int total = 0;                  // fields in the record, beyond kMaxFields too
  std::size_t firstCellEnd = 0;   // the byte after the first cell's last byte
};

class RecordParser {
 public:
  explicit RecordParser(std::string_view data) : data_(data) {}

  // Parses the record starting at pos into record and returns the position behind its
  // line end (the end of the data for the last record).
  std::size_t Parse(std::size_t pos, ParsedRecord& record) {
    record.used = 0;
    record.total = 0;
    record.firstCellEnd = pos;
    const std::size_t n = data_.size();
    if (pos >= n) return n;
    for (;;) {
      FieldSpan* field = NextField(record);
      const std::size_t end = data_[pos] == '"' ? QuotedSpan(pos, field) : UnquotedSpan(pos, field);
      if (record.total == 1) record.firstCellEnd = end;
      // end is at a comma, a line feed (or the CR of a CR LF) or the end of the data.
      if (end >= n) return n;
      if (data_[end] == ',') {
        pos = end + 1;
        // A trailing separator gives no empty last field.
        if (pos >= n) return n;
        const std::size_t lineEnd = LineEndLength(pos);
        if (lineEnd > 0) return pos + lineEnd;
        continue;
      }
      return end + LineEndLength(end);
    }
  }

  // Gives the text of the field to piece as the views whose concatenation it is (CP932;
  // the views lie in the data, or are a line break's CR LF).
  template <typename Piece>
  void Resolve(const FieldSpan& field, Piece piece) const {
    if (field.plain) {
      if (field.end > field.begin) piece(data_.substr(field.begin, field.end - field.begin));
      return;
    }
    Quoted(field.begin, piece);
  }

  // The field's CP932 text: a view into the data when it is plain, else resolved into
  // scratch.
  std::string_view Text(const FieldSpan& field, std::string& scratch) const {
    if (field.plain) return data_.substr(field.begin, field.end - field.begin);
    scratch.clear();
    Resolve(field, [&scratch](std::string_view piece) { scratch.append(piece); });
    return scratch;
  }

  // The field's text converted to UTF-8 into out, made once at its size: the quotes, commas
  // and line breaks between the pieces are ASCII, which no byte of a two-byte character
  // repeats, so the pieces convert alike one by one; only a field with a stray closing
  // quote, whose bytes on either side join, is put together before it is converted.
  void ToUtf8(const FieldSpan& field, std::string& out) const {
    out.clear();
    if (field.strayQuote) {
      std::string joined;
      out = platform::Utf8FromCp932(Text(field, joined));
      return;
    }
    std::size_t bytes = 0;
    Resolve(field, [&bytes](std::string_view piece) { bytes += piece.size(); });
    if (bytes >= platform::kMeasuredCp932Bytes) {
      bytes = 0;
      Resolve(field, [&bytes](std::string_view piece) { bytes += platform::Utf8LengthFromCp932(piece); });
    }
    out.reserve(bytes);
    Resolve(field, [&out](std::string_view piece) { platform::AppendUtf8FromCp932(piece, out); });
  }

 private:
  // The next field slot, or nullptr beyond kMaxFields (the field is parsed and dropped).
  static FieldSpan* NextField(ParsedRecord& record) {
    ++record.total;
    if (record.used >= kMaxFields) return nullptr;
    if (static_cast<std::size_t>(record.used) == record.fields.size()) record.fields.emplace_back();
    return &record.fields[static_cast<std::size_t>(record.used++)];
  }

  // 1 for LF, 2 for CR LF at pos, else 0.
  std::size_t LineEndLength(std::size_t pos) const {
    if (pos >= data_.size()) return 0;
    if (data_[pos] == '\n') return 1;
    if (data_[pos] == '\r' && pos + 1 < data_.size() && data_[pos + 1] == '\n') return 2;
    return 0;
  }

  // An unquoted run from pos to the next comma or line end, given to piece; returns where it
  // stopped.
  template <typename Piece>
  std::size_t Unquoted(std::size_t pos, Piece& piece) const {
    const std::size_t n = data_.size();
    std::size_t end = pos;
    while (end < n && data_[end] != ',' && data_[end] != '\n') ++end;
    // The CR of a CR LF line end belongs to the line end.
    std::size_t textEnd = end;
    if (end < n && data_[end] == '\n' && end > pos && data_[end - 1] == '\r') --textEnd;
    if (textEnd > pos) piece(data_.substr(pos, textEnd - pos));
    return textEnd;
  }

  // A quoted field from the quote at pos, given to piece in runs: a doubled quote ends a run
  // with its first quote, a line break is given as CR LF. Returns where it stopped.
  template <typename Piece>
  std::size_t Quoted(std::size_t pos, Piece& piece, bool* strayQuote = nullptr) const {
    const std::size_t n = data_.size();
    std::size_t start = pos + 1;
    auto flush = [&](std::size_t end) {
      if (end > start) piece(data_.substr(start, end - start));
    };
    std::size_t i = start;
    while (i < n) {
      const char c = data_[i];
      if (c == '"') {
        if (i + 1 < n && data_[i + 1] == '"') {
          flush(i + 1);
          i += 2;
          start = i;
          continue;
        }
        flush(i);
        ++i;  // the closing quote
        if (i >= n || data_[i] == ',' || LineEndLength(i) > 0) return i;
        // A stray closing quote: dropped, and the field goes on unquoted.
        if (strayQuote != nullptr) *strayQuote = true;
        return Unquoted(i, piece);
      }
      if (c == '\n' || (c == '\r' && i + 1 < n && data_[i + 1] == '\n')) {
        flush(i);
        piece(kCrLf);
        i += c == '\n' ? 1 : 2;
        start = i;
        continue;
      }
      ++i;
    }
    // The data ended inside the quotes: the field is the rest.
    flush(n);
    return n;
  }

  // An unquoted field at pos: plain.
  std::size_t UnquotedSpan(std::size_t pos, FieldSpan* field) const {
    auto none = [](std::string_view) {};
    const std::size_t end = Unquoted(pos, none);
    if (field != nullptr) *field = FieldSpan{pos, end, true, false};
    return end;
  }

  // A quoted field at pos: plain when its text is one run of the data (or none).
  std::size_t QuotedSpan(std::size_t pos, FieldSpan* field) const {
    int pieces = 0;
    std::string_view only;
    auto count = [&](std::string_view piece) {
      ++pieces;
      only = piece;
    };
    bool strayQuote = false;
    const std::size_t end = Quoted(pos, count, &strayQuote);
    if (field != nullptr) {
      if (pieces == 0) {
        *field = FieldSpan{pos, pos, true, false};
      } else if (pieces == 1 && only.data() != kCrLf.data()) {
        const std::size_t begin = static_cast<std::size_t>(only.data() - data_.data());
        *field = FieldSpan{begin, begin + only.size(), true, false};
      } else {
        *field = FieldSpan{pos, end, false, strayQuote};
      }
    }
    return end;
  }

  std::string_view data_;
};

// A record that holds no field, or one field of blanks and tabs only: a blank line.
bool IsBlankRecord(const RecordParser& parser, const ParsedRecord& record, std::string& scratch) {
  if (record.total == 0) return true;
  if (record.total > 1) return false;
  return parser.Text(record.fields[0], scratch).find_first_not_of(" \t") == std::string_view::npos;
}

// The decimal integer at the front of a cell: blanks first and a sign allowed, the digits
// up to the first other character; none gives 0, and a value beyond 32 bits is clamped.
std::int32_t ParseKeyId(std::string_view cell) {
  std::size_t i = 0;
  while (i < cell.size() && (cell[i] == ' ' || cell[i] == '\t' || cell[i] == '\r' || cell[i] == '\n' ||
                             cell[i] == '\v' || cell[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) negative = cell[i++] == '-';
  long long value = 0;
  for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) {
    value = value * 10 + (cell[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<std::int32_t>(value);
}

// Fills row from a parsed record: the key or id, the fields padded to the header, each
// converted from the data straight into the row.
void FillRow(const RecordParser& parser, const ParsedRecord& record, int joinType, std::size_t headerCount,
             JoinedCsvRow& row) {
  std::string scratch;
  const std::string_view first =
      record.used > 0 ? parser.Text(record.fields[0], scratch) : std::string_view();
  if (joinType == kJoinByKeyword) {
    row.key = TrimText(platform::Utf8FromCp932(first));
    row.id = 0;
  } else {
    row.id = ParseKeyId(first);
    row.key.reset();
  }
  const std::size_t count = record.used > 1 ? static_cast<std::size_t>(record.used - 1) : 0;
  const std::size_t wanted = headerCount > 1 ? headerCount - 1 : 0;
  row.fields.assign(count > wanted ? count : wanted, std::string());
  for (std::size_t i = 0; i < count; ++i) parser.ToUtf8(record.fields[i + 1], row.fields[i]);
}

// True when the row still reads as its source record: nothing that was changed differs.
bool MatchesSource(const JoinedCsvTable& table, const JoinedCsvRow& row, int joinType) {
  const std::string& source = table.SourceBytes();
  if (row.source.end > source.size() || row.source.begin > row.source.end) return false;
  const std::string_view record(source.data() + row.source.begin, row.source.end - row.source.begin);
  RecordParser parser(record);
  ParsedRecord parsed;
  parser.Parse(0, parsed);
  JoinedCsvRow original;
  FillRow(parser, parsed, joinType, table.Header().size(), original);
  return original.fields == row.fields && original.id == row.id && original.key == row.key;
}

// The line end of a source record: CR LF, LF, or nothing for a last line without one.
std::string_view SourceLineEnd(std::string_view record) {
  if (record.empty() || record.back() != '\n') return {};
  if (record.size() >= 2 && record[record.size() - 2] == '\r') return kCrLf;
  return "\n";
}

void AppendKeyCell(const JoinedCsvRow& row, int joinType, std::string& utf8) {
  if (joinType == kJoinByKeyword) {
    WriteCsvText(utf8, row.key.has_value() ? std::string_view(*row.key) : std::string_view());
  } else {
    utf8 += std::to_string(row.id);
  }
}

void AppendFields(const JoinedCsvRow& row, std::string& utf8) {
  if (row.fields.empty()) return;
  utf8 += ',';
  for (std::size_t i = 0; i + 1 < row.fields.size(); ++i) WriteCsvField(utf8, row.fields[i]);
  WriteCsvLastField(utf8, row.fields.back());
}

// A changed row: its own key cell as read (the key never changes), the fields by the
// quoting rules, its own line end.
void AppendChangedRow(const JoinedCsvTable& table, const JoinedCsvRow& row, int joinType,
                      std::string& out) {
  const std::string& source = table.SourceBytes();
  const bool hasSource = !row.source.Empty() && row.source.end <= source.size();
  std::string utf8;
  std::string_view lineEnd = kCrLf;
  if (hasSource) {
    const std::string_view record(source.data() + row.source.begin, row.source.end - row.source.begin);
    RecordParser parser(record);
    ParsedRecord parsed;
    parser.Parse(0, parsed);
    out.append(record.substr(0, parsed.firstCellEnd));
    lineEnd = SourceLineEnd(record);
  } else {
    AppendKeyCell(row, joinType, utf8);
  }
  AppendFields(row, utf8);
  out += platform::Cp932FromUtf8(utf8);
  out.append(lineEnd);
}

bool EndsOpen(const std::string& out) { return !out.empty() && out.back() != '\n'; }

}  // namespace

ResultCode Read(std::span<const std::uint8_t> bytes, int joinType, JoinedCsvTable& table,
                ReadReport& report) {
  std::string source;
  try {
    source.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  } catch (const std::bad_alloc&) {
    table.Clear();
    report = ReadReport{};
    return kResultNoMemory;
  }
  return Read(std::move(source), joinType, table, report);
}

ResultCode Read(std::string&& source, int joinType, JoinedCsvTable& table, ReadReport& report) {
  table.Clear();
  report = ReadReport{};
  if (source.empty()) return kResultNoData;
  try {
    table.MutableSourceBytes() = std::move(source);
    const std::string_view data = table.SourceBytes();
    RecordParser parser(data);
    ParsedRecord record;

    const std::size_t afterFirst = parser.Parse(0, record);
    if (record.total < 2) {
      report.tooFewFields = true;
      table.Clear();
      return kResultBadFormat;
    }
    std::vector<std::string>& header = table.Header();
    std::string firstCell;
    parser.ToUtf8(record.fields[0], firstCell);
    std::size_t pos = 0;
    if (IsNumberText(firstCell) == 1) {
      // No header: names are made up and the first record is a row.
      header.emplace_back(kGeneratedKeyName);
      for (int i = 1; i < record.total && i < kMaxFields; ++i) header.push_back(" " + std::to_string(i) + " ");
    } else {
      table.SetHasHeaderLine(true);
      table.HeaderSource() = JoinedCsvSource{0, 0, afterFirst};
      header.resize(static_cast<std::size_t>(record.used));
      for (int i = 0; i < record.used; ++i) {
        parser.ToUtf8(record.fields[static_cast<std::size_t>(i)], header[static_cast<std::size_t>(i)]);
        if (header[static_cast<std::size_t>(i)].empty()) report.emptyNames.push_back(i + 1);
      }
      pos = afterFirst;
    }

    // A rough count of the rows saves the vector's growth on large tables.
    std::size_t lines = 0;
    for (std::size_t i = pos; i < data.size(); ++i) lines += data[i] == '\n';
    table.ReserveRows(std::min(lines + 1, kMaxReservedRows));

    std::size_t lead = pos;
    std::string scratch;
    while (pos < data.size()) {
      const std::size_t begin = pos;
      pos = parser.Parse(pos, record);
      if (pos <= begin) break;  // cannot happen: every record moves on
      if (IsBlankRecord(parser, record, scratch)) continue;
      auto row = std::make_unique<JoinedCsvRow>();
      FillRow(parser, record, joinType, header.size(), *row);
      row->source = JoinedCsvSource{lead, begin, pos};
      table.AppendRow(std::move(row));
      lead = pos;
    }
    table.TailSource() = JoinedCsvSource{lead, lead, data.size()};
    table.SortRows();
  } catch (const std::bad_alloc&) {
    table.Clear();
    return kResultNoMemory;
  }
  return kResultSuccess;
}

std::string FormatRow(const JoinedCsvRow& row, int joinType) {
  std::string utf8;
  AppendKeyCell(row, joinType, utf8);
  AppendFields(row, utf8);
  return utf8;
}

ResultCode Write(const JoinedCsvTable& table, int joinType, const std::vector<int>* positions,
                 std::string& out) {
  out.clear();
  if (table.Header().empty()) return kResultNoData;
  if (!table.HasHeaderLine() && table.RowCount() == 0) return kResultNoData;
  try {
    const std::string& source = table.SourceBytes();
    auto sourceBytes = [&source](std::size_t begin, std::size_t end) {
      if (end > source.size() || begin > end) return std::string_view();
      return std::string_view(source.data() + begin, end - begin);
    };
    out.reserve(source.size() + 64);
    if (table.HasHeaderLine()) {
      const JoinedCsvSource& h = table.HeaderSource();
      if (!h.Empty() && h.end <= source.size()) {
        out.append(sourceBytes(h.begin, h.end));
      } else {
        std::string utf8;
        const std::vector<std::string>& names = table.Header();
        for (std::size_t i = 0; i + 1 < names.size(); ++i) WriteCsvField(utf8, names[i]);
        WriteCsvLastField(utf8, names.back());
        out += platform::Cp932FromUtf8(utf8);
        out.append(kCrLf);
      }
    }
    const bool all = positions == nullptr;
    const int count = all ? table.RowCount() : static_cast<int>(positions->size());
    for (int k = 0; k < count; ++k) {
      const JoinedCsvRow* row = table.Row(all ? k : (*positions)[static_cast<std::size_t>(k)]);
      if (row == nullptr) continue;
      const bool hasSource = !row->source.Empty() && row->source.end <= source.size();
      // The blank lines read before the row are kept when the whole table is written.
      if (all && hasSource) out.append(sourceBytes(row->source.lead, row->source.begin));
      if (EndsOpen(out)) out.append(kCrLf);
      if (hasSource && (!row->changed || MatchesSource(table, *row, joinType))) {
        out.append(sourceBytes(row->source.begin, row->source.end));
      } else {
        AppendChangedRow(table, *row, joinType, out);
      }
    }
    if (all) {
      const JoinedCsvSource& tail = table.TailSource();
      const std::string_view rest = sourceBytes(tail.begin, tail.end);
      if (!rest.empty() && EndsOpen(out)) out.append(kCrLf);
      out.append(rest);
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return kResultNoMemory;
  }
  return kResultSuccess;
}

}  // namespace formats::joincsv
