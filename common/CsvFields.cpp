/*
 * Splits comma-separated text into fields and writes fields back, quoted where needed. ReadField
 * is the one reader of the comma rules: it hands out a field as views into the text and leaves
 * pos_ behind the separator, while Token and TokenFromCp932 only decide what to do with those
 * views. The line splitters repeat these calls, and the free functions run them on a temporary
 * tokenizer. TokenSep has its own quote rules but moves the same pos_, so calls may be mixed on
 * one text.
 */
#include "common/CsvFields.h"

#include "platform/TextCodec.h"

namespace {

bool IsFieldEnd(char c) { return c == ',' || c == '\n'; }

}  // namespace

template <typename Piece>
void CsvTokenizer::ReadUnquotedRun(std::size_t pos, Piece& piece) {
  std::size_t end = pos;
  while (end < text_.size() && !IsFieldEnd(text_[end])) ++end;
  if (end > pos) piece(text_.substr(pos, end - pos));
  // The separator is consumed along with the field. In "a,,b" the second call starts at 2, finds a
  // comma at once, gives no piece and moves to 3, so the middle field is empty but still counted.
  pos_ = end < text_.size() ? end + 1 : text_.size();
}

template <typename Piece>
bool CsvTokenizer::ReadField(Piece piece, bool* strayQuote) {
  if (AtEnd()) return false;
  if (text_[pos_] != '"') {
    ReadUnquotedRun(pos_, piece);
    return true;
  }
  // The field's text between its quotes is given in runs: a doubled quote ends a run with
  // its first quote and the next run begins behind the second.
  std::size_t start = pos_ + 1;
  // Empty runs are skipped, so piece is not called at all for a field written as two quotes.
  auto flush = [&](std::size_t end) {
    if (end > start) piece(text_.substr(start, end - start));
  };
  std::size_t i = start;
  while (i < text_.size()) {
    if (text_[i] != '"') {
      ++i;
      continue;
    }
    // A quote that is the last character has no follower to look at, so it closes the field here,
    // before text_[i + 1] is read.
    if (i + 1 >= text_.size()) {
      flush(i);
      pos_ = text_.size();
      return true;
    }
    const char next = text_[i + 1];
    if (next == '"') {
      // For "a""b" the first run is a with one quote (positions 1 to 2), the next starts at 4 and
      // gives b, together a"b.
      flush(i + 1);
      i += 2;
      start = i;
    } else if (IsFieldEnd(next)) {
      flush(i);
      // Steps over both the closing quote and the separator behind it.
      pos_ = i + 2;
      return true;
    } else {
      // A stray closing quote: it is dropped and the field goes on unquoted.
      flush(i);
      if (strayQuote != nullptr) *strayQuote = true;
      // Quotes in this remainder are plain data: "ab"c"d gives abc"d.
      ReadUnquotedRun(i + 1, piece);
      return true;
    }
  }
  // The text ended inside the quotes: the field is the rest.
  flush(text_.size());
  pos_ = text_.size();
  return true;
}

std::optional<std::string> CsvTokenizer::Token() {
  std::string field;
  if (!ReadField([&field](std::string_view piece) { field.append(piece); })) return std::nullopt;
  return field;
}

bool CsvTokenizer::TokenFromCp932(std::string& field) {
  field.clear();
  // Measured first, so that the field's string is made once at its size.
  const std::size_t start = pos_;
  std::size_t bytes = 0;
  bool strayQuote = false;
  // Each pass over the field moves pos_ behind it, so pos_ goes back to start before the next
  // pass; the last one leaves it at the following field.
  if (!ReadField([&bytes](std::string_view piece) { bytes += piece.size(); }, &strayQuote)) return false;
  if (strayQuote) {
    // A character may be cut by the dropped quote and whole again without it: the field is
    // put together before it is converted.
    pos_ = start;
    std::string joined;
    joined.reserve(bytes);
    ReadField([&joined](std::string_view piece) { joined.append(piece); });
    field = platform::Utf8FromCp932(joined);
    return true;
  }
  // Shorter fields use their CP932 byte count as the reserve. It is only a starting size, and the
  // string still grows if the UTF-8 text is longer.
  if (bytes >= platform::kMeasuredCp932Bytes) {
    pos_ = start;
    bytes = 0;
    ReadField([&bytes](std::string_view piece) { bytes += platform::Utf8LengthFromCp932(piece); });
  }
  field.reserve(bytes);
  pos_ = start;
  ReadField([&field](std::string_view piece) { platform::AppendUtf8FromCp932(piece, field); });
  return true;
}

int CsvTokenizer::SplitLine(int n, std::vector<std::string>& fields) {
  fields.clear();
  // A line feed ends a field but not this loop: "a,b\nc" with n = 3 gives all three fields.
  while (static_cast<int>(fields.size()) < n) {
    std::optional<std::string> field = Token();
    if (!field) break;
    fields.push_back(std::move(*field));
  }
  return static_cast<int>(fields.size());
}

int CsvTokenizer::SplitLineFromCp932(int n, std::vector<std::string>& fields) {
  fields.clear();
  // Moving from field in the loop is harmless because TokenFromCp932 clears it before each use.
  std::string field;
  while (static_cast<int>(fields.size()) < n && TokenFromCp932(field)) fields.push_back(std::move(field));
  return static_cast<int>(fields.size());
}

std::optional<std::string> CsvTokenizer::TokenSep(char sep) {
  if (AtEnd()) return std::nullopt;
  auto isEnd = [sep](char c) { return c == sep || c == '\n'; };
  if (text_[pos_] != '"') {
    std::size_t end = pos_;
    while (end < text_.size() && !isEnd(text_[end])) ++end;
    std::string field(text_.substr(pos_, end - pos_));
    pos_ = end < text_.size() ? end + 1 : text_.size();
    return field;
  }
  std::size_t start = pos_ + 1;
  std::size_t close = text_.find('"', start);
  if (close == std::string_view::npos) {
    pos_ = text_.size();
    return std::string(text_.substr(start));
  }
  pos_ = close + 1;
  // Any other character after the quote is left for the next call: with sep ';', "ab"cd gives ab
  // and then cd.
  if (pos_ < text_.size() && isEnd(text_[pos_])) ++pos_;
  return std::string(text_.substr(start, close - start));
}

int SplitCsvLine(std::string_view text, int n, std::vector<std::string>& fields) {
  CsvTokenizer tokenizer(text);
  return tokenizer.SplitLine(n, fields);
}

int SplitCsvLineFromCp932(std::string_view text, int n, std::vector<std::string>& fields) {
  CsvTokenizer tokenizer(text);
  return tokenizer.SplitLineFromCp932(n, fields);
}

std::size_t SplitCsvToVector(std::string_view text, std::vector<std::string>& strings) {
  CsvTokenizer tokenizer(text);
  while (std::optional<std::string> field = tokenizer.Token()) strings.push_back(std::move(*field));
  return strings.size();
}

bool CsvNeedsQuotes(std::string_view text) {
  // front and back below need at least one character.
  if (text.empty()) return false;
  if (text.front() == ' ' || text.back() == ' ') return true;
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

void WriteCsvText(std::string& out, std::string_view text) {
  if (!CsvNeedsQuotes(text)) {
    out.append(text);
    return;
  }
  out += '"';
  for (char c : text) {
    // Doubling is what ReadField undoes: a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void WriteCsvField(std::string& out, std::string_view text) {
  WriteCsvText(out, text);
  out += ',';
}

void WriteCsvLastField(std::string& out, std::string_view text) {
  if (text.empty()) {
    // Read back, a,"" gives two fields, whereas a, would give only one.
    out += "\"\"";
    return;
  }
  WriteCsvText(out, text);
}
