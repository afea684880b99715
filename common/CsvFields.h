// Comma-separated fields: the one set of rules by which the system splits and writes CSV
// everywhere (attribute tables, joined tables, work-file and settings lines, coordinate
// lists, exchange files).
//
// Reading: a comma or a line feed ends a field; a carriage return does not (file readers
// take CR LF line ends off before splitting). A field that begins with a double quote runs
// to the next quote that is followed by a separator or the end; inside it, two quotes stand
// for one, and commas, line feeds and carriage returns are data. A quote followed by
// anything else closes the quoted part and the field goes on unquoted ("ab"cd gives abcd).
// A trailing separator gives no empty last field.
//
// Writing: a field is quoted (with its quotes doubled) when it holds a comma, quote, CR or
// LF, or begins or ends with a blank. Fields are appended to a UTF-8 buffer that the caller
// writes out (converting to CP932 where the file is CP932); the caller ends each record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads fields one after another from one text. The text must outlive the tokenizer.
class CsvTokenizer {
 public:
  explicit CsvTokenizer(std::string_view text = {}) : text_(text) {}

  // Starts over on a new text.
  void Reset(std::string_view text) {
    text_ = text;
    pos_ = 0;
  }

  // The next field, or nothing when the text is used up.
  std::optional<std::string> Token();

  // The next field of a CP932 text converted to UTF-8 into field, as Utf8FromCp932 would
  // convert what Token gives, but straight from the text: the separators and quotes are
  // ASCII, which no byte of a two-byte character repeats, so the field's pieces between
  // them convert alike one by one. False, with field emptied, when the text is used up.
  bool TokenFromCp932(std::string& field);

  // Reads up to n fields into fields (cleared first) and returns how many were read.
  // Fields beyond the n-th stay unread for the next call.
  int SplitLine(int n, std::vector<std::string>& fields);
  // The same with every field converted from CP932 to UTF-8 by TokenFromCp932.
  int SplitLineFromCp932(int n, std::vector<std::string>& fields);

  // The next field under the simpler rules of semicolon- and blank-separated texts: sep or
  // a line feed ends an unquoted field; a quoted field ends at the next quote (doubled
  // quotes have no meaning), and a sep or line feed right after that quote is skipped.
  std::optional<std::string> TokenSep(char sep);

  bool AtEnd() const { return pos_ >= text_.size(); }

  // What has not been read yet.
  std::string_view Rest() const { return text_.substr(pos_ < text_.size() ? pos_ : text_.size()); }

 private:
  // Gives the next field to piece, as the views into the text whose concatenation is the
  // field (none for an empty field), and moves behind it; false when the text is used up.
  // strayQuote, when given, tells whether a stray closing quote was dropped between two
  // views (the bytes on either side of it then join into one text).
  template <typename Piece>
  bool ReadField(Piece piece, bool* strayQuote = nullptr);
  // Gives the unquoted run from pos to the next comma or line feed to piece, and moves
  // behind it.
  template <typename Piece>
  void ReadUnquotedRun(std::size_t pos, Piece& piece);

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Splits one record into at most n fields; returns the count (0 when n is 0 or less).
int SplitCsvLine(std::string_view text, int n, std::vector<std::string>& fields);
// The same for a record in CP932, every field converted to UTF-8 as it is split: a long
// record costs its fields and no other copy of itself.
int SplitCsvLineFromCp932(std::string_view text, int n, std::vector<std::string>& fields);

// Appends every field of text to strings; returns the new size of strings.
std::size_t SplitCsvToVector(std::string_view text, std::vector<std::string>& strings);

// True when text must be written in quotes.
bool CsvNeedsQuotes(std::string_view text);

// Appends the field without a separator; an empty text appends nothing.
void WriteCsvText(std::string& out, std::string_view text);

// Appends the field and a comma; an empty text appends only the comma.
void WriteCsvField(std::string& out, std::string_view text);

// Appends the last field of a record (no comma); an empty text appends an empty quoted
// field, so that the record does not end with a separator.
void WriteCsvLastField(std::string& out, std::string_view text);
