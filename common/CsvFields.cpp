#include "common/CsvFields.h"

namespace {

bool IsFieldEnd(char c) { return c == ',' || c == '\n'; }

}  // namespace

void CsvTokenizer::ReadUnquotedRun(std::size_t pos, std::string& field) {
  std::size_t end = pos;
  while (end < text_.size() && !IsFieldEnd(text_[end])) ++end;
  field.append(text_.substr(pos, end - pos));
  pos_ = end < text_.size() ? end + 1 : text_.size();
}

std::optional<std::string> CsvTokenizer::Token() {
  if (AtEnd()) return std::nullopt;
  std::string field;
  if (text_[pos_] != '"') {
    ReadUnquotedRun(pos_, field);
    return field;
  }
  std::size_t i = pos_ + 1;
  while (i < text_.size()) {
    char c = text_[i];
    if (c != '"') {
      field += c;
      ++i;
      continue;
    }
    if (i + 1 >= text_.size()) {
      pos_ = text_.size();
      return field;
    }
    char next = text_[i + 1];
    if (next == '"') {
      field += '"';
      i += 2;
    } else if (IsFieldEnd(next)) {
      pos_ = i + 2;
      return field;
    } else {
      // A stray closing quote: it is dropped and the field goes on unquoted.
      field += next;
      ReadUnquotedRun(i + 2, field);
      return field;
    }
  }
  // The text ended inside the quotes: the field is the rest.
  pos_ = text_.size();
  return field;
}

int CsvTokenizer::SplitLine(int n, std::vector<std::string>& fields) {
  fields.clear();
  while (static_cast<int>(fields.size()) < n) {
    std::optional<std::string> field = Token();
    if (!field) break;
    fields.push_back(std::move(*field));
  }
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
  if (pos_ < text_.size() && isEnd(text_[pos_])) ++pos_;
  return std::string(text_.substr(start, close - start));
}

int SplitCsvLine(std::string_view text, int n, std::vector<std::string>& fields) {
  CsvTokenizer tokenizer(text);
  return tokenizer.SplitLine(n, fields);
}

std::size_t SplitCsvToVector(std::string_view text, std::vector<std::string>& strings) {
  CsvTokenizer tokenizer(text);
  while (std::optional<std::string> field = tokenizer.Token()) strings.push_back(std::move(*field));
  return strings.size();
}

bool CsvNeedsQuotes(std::string_view text) {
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
    out += "\"\"";
    return;
  }
  WriteCsvText(out, text);
}
