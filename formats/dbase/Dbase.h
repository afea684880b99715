// Dbase: the in-memory dBase III table of the system, the attribute table of every shapefile
// and of the shapefile-backed user layer. It reads and writes ".dbf" files, writes CSV,
// converts values between its three stored kinds, exchanges record blocks with the
// clipboard and undo, appends fields taken from a joined CSV table and removes them again,
// restructures its fields, and recodes a table written in UTF-8 to CP932.
//
// Records are numbered 1..RecordCount(), fields 0..FieldCount()-1; every accessor checks
// both and answers none, 0, 1e-12 or false for a number outside them.
//
// Storage: every record is a deletion flag and a record buffer of RecordBufferLength()
// bytes, in which each field takes its size at its offset: a text field its length in bytes,
// an integer 4 bytes (int32), a real 8 bytes (double), in the machine's byte order. Texts
// in the buffers and field names are CP932, the code page of every table the system
// writes and of the record blocks; the interface speaks UTF-8 and converts at the
// boundary. A table read from a file in another code page (named by its ".cpg" or its
// language-driver byte) is recoded to CP932 while it is read; a character CP932 lacks
// becomes "?".
//
// Readers take bytes and answer a result code (1 read, 10 cannot open, 14 bad format,
// 16 out of memory); every count, length and offset of the bytes is checked against what is
// there before anything is allocated or read. Files are written through a temporary file
// that replaces the old one only after a complete write.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Messages.h"
#include "formats/dbase/DbfCodePage.h"

// Stored kinds of a field.
inline constexpr int kDbaseText = 2;
inline constexpr int kDbaseInteger = 5;
inline constexpr int kDbaseReal = 6;

// The file layout.
inline constexpr std::uint8_t kDbfVersion = 3;  // dBase III without memo
inline constexpr std::size_t kDbfHeaderBytes = 32;
inline constexpr std::size_t kDbfDescriptorBytes = 32;
inline constexpr std::uint8_t kDbfTerminator = 0x0D;
inline constexpr std::uint8_t kDbfEndOfFile = 0x1A;
inline constexpr char kDbfLiveFlag = ' ';
inline constexpr std::size_t kDbfNameBytes = 10;   // CP932 bytes of a field name
inline constexpr int kDbfMaxFieldLength = 255;
inline constexpr int kDbfMaxHeaderLength = 0xFFFF;  // header and record lengths are 16-bit
inline constexpr int kDbfMaxRecordLength = 0xFFFF;
// An 'N' field longer than this many characters holds values beyond int32: it is real.
inline constexpr int kDbfMaxIntegerDigits = 9;

// The record block: a 40-byte head, 296-byte descriptors, then the record buffers.
inline constexpr std::size_t kDbfBlockHeadBytes = 40;
// The head's record count (32-bit) stands here, after 8 unused bytes.
inline constexpr std::size_t kDbfBlockCountOffset = 8;
inline constexpr std::size_t kDbfBlockDescriptorBytes = 296;
inline constexpr std::size_t kDbfBlockNameBytes = 12;
inline constexpr std::size_t kDbfBlockPathBytes = 260;

// True when the bytes look like a dBase III table: the version's low three bits are 3 and
// the descriptor area ends in its terminator where the header length puts it (or the table
// has no field). A cheap test before ReadDbf.
bool IdentifyDbf(std::span<const std::uint8_t> bytes);

// Rounds x to d decimals, half away from zero; a value whose scaled form lies outside
// +-2^48 is returned unchanged.
double RoundToDecimals(double x, int d);

// A date of the table header.
struct DbfDate {
  int year = 2000;
  int month = 1;  // 1-12
  int day = 1;
};

// Today in local time.
DbfDate TodayForDbf();

// One field descriptor.
struct DbaseField {
  std::array<char, kDbfNameBytes + 1> name{};  // CP932, NUL-terminated
  std::int32_t typeLetter = 'C';               // 'C', 'N', 'F', 'D', 'L' ...
  std::int32_t length = 0;                     // width in the file, 1..255
  std::int32_t decimals = 0;
  std::int32_t kind = kDbaseText;
  std::int32_t size = 0;    // bytes in the record buffer
  std::int32_t offset = 0;  // start in the record buffer
  std::string sourcePath;   // the CSV file a join took the field from; empty for own fields

  // A descriptor with its kind and size derived; name as SetName.
  static DbaseField Make(std::string_view name, char typeLetter, int length, int decimals);

  // The name as UTF-8.
  std::string Name() const;
  // Stores the UTF-8 name cut to 10 CP932 bytes between characters.
  void SetName(std::string_view utf8);
  // The stored CP932 bytes of the name.
  std::string_view NameBytes() const;

  // Kind and size from the type letter, length and decimals: 'F' is real; 'N' is real with
  // decimals or a length above 9, else integer; every other letter is text.
  void DeriveKind();
  // True when length, kind and size agree and length is 1..255.
  bool IsValid() const;

  // Appends the value of record (a whole record buffer) as the file holds it, exactly
  // length bytes: text padded with blanks; integers right-aligned; reals rounded to the
  // decimals, right-aligned. A number that does not fit (or is not finite) is written as
  // length "*" characters and false is returned.
  bool FormatFixed(const std::uint8_t* record, std::string& out) const;

  // The value parser of the file reader on CP932 bytes: text up to the length with
  // trailing blanks removed (the rest zero); integers with ParseFixedInt, reals with
  // ParseFixedDouble over at most the length.
  void SetFromFileBytes(std::uint8_t* record, std::string_view cp932) const;
  // The same for a UTF-8 text (a joined CSV cell); text is cut between characters.
  void SetFromText(std::uint8_t* record, std::string_view utf8) const;
};

// The allocator of the record bytes: a resize without a value leaves the new bytes unset.
// The reader writes every byte of each record, so clearing hundreds of megabytes first
// would only write them twice; every other growth passes its value.
template <typename T>
class UnsetOnResizeAllocator : public std::allocator<T> {
 public:
  template <typename U>
  struct rebind {
    using other = UnsetOnResizeAllocator<U>;
  };
  UnsetOnResizeAllocator() = default;
  template <typename U>
  UnsetOnResizeAllocator(const UnsetOnResizeAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using DbaseRecordBytes = std::vector<std::uint8_t, UnsetOnResizeAllocator<std::uint8_t>>;

class Dbase {
 public:
  Dbase() = default;
  virtual ~Dbase() = default;
  Dbase(const Dbase&) = default;
  Dbase& operator=(const Dbase&) = default;
  // Tables of millions of records change hands by moving (the copy above would be made
  // instead, since declaring it removes the implicit move).
  Dbase(Dbase&&) noexcept = default;
  Dbase& operator=(Dbase&&) noexcept = default;

  int RecordCount() const { return recordCount_; }
  // Record slots allocated, slot 0 counted as the records are numbered from 1.
  int Capacity() const { return capacity_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  int RecordBufferLength() const { return recordLength_; }
  const std::vector<DbaseField>& Fields() const { return fields_; }
  // The code page the table's file was read in; CP932 for every table made otherwise.
  const std::string& SourceCodePage() const { return sourceCodePage_; }

  // --- Files -------------------------------------------------------------------------
  // Fills the table from the bytes of a ".dbf" (the table is emptied first).
  // expectedCount -1 takes any record count. cpgText is the content of the ".cpg" beside
  // the file (empty when there is none). On any failure the table is left empty.
  ResultCode ReadDbf(std::span<const std::uint8_t> bytes, int expectedCount,
                     std::string_view cpgText = {});
  // The same from a file, with the ".cpg" beside it.
  ResultCode ReadDbf(const std::string& path, int expectedCount);

  // The ".dbf" bytes of the listed records, in list order, dated date. overflowFields
  // receives (when given) the indices of the fields in which a number did not fit and was
  // written as "*". kResultWriteFailed for a record number outside the table,
  // kResultBadFormat when the header or the record would pass the 16-bit lengths.
  ResultCode BuildDbf(std::span<const int> records, const DbfDate& date, std::string& out,
                      std::vector<int>* overflowFields = nullptr) const;
  // Writes the listed records dated today; a number that did not fit is reported by one
  // warning naming its fields. A ".cpg" beside the file that names a code page other than
  // CP932 is removed after the write, since it would no longer describe the file.
  ResultCode WriteDbf(const std::string& path, std::span<const int> records) const;

  // CSV of the listed records (UTF-8): field names, then one line per record, lines ending
  // CR LF. A table without fields gives no lines at all. Numbers outside the table are
  // skipped.
  std::string BuildCsv(std::span<const int> records) const;
  // Writes it in CP932.
  ResultCode WriteCsv(const std::string& path, std::span<const int> records) const;

  // --- Values ------------------------------------------------------------------------
  // Text: the stored text; integer "%d"; real fixed-point with the field's decimals.
  std::optional<std::string> GetText(int record, int field) const;
  // Text parsed as a fixed-length integer; reals rounded half away from zero (saturating
  // at the int32 range); 0 for an invalid index.
  std::int32_t GetInt(int record, int field) const;
  // Text converted as a decimal number; kNoNumber (1e-12) for an invalid index.
  double GetDouble(int record, int field) const;
  // Text: a text longer than the field is reported and cut between characters; the kept
  // part is trimmed. Integer and real: decimal conversion. False for an invalid index.
  bool SetText(int record, int field, std::string_view text);
  // Text: "%.0f" ("*" when it does not fit); integer: rounded half away from zero; real: as
  // is. False for an invalid index.
  bool SetDouble(int record, int field, double value);
  // Text: equal byte for byte; integer and real: text not empty and its conversion equal.
  bool ValueEquals(int record, int field, std::string_view text) const;

  // The deletion flag and the buffer of a record; a blank and an empty span for an invalid
  // number.
  char GetDeletionFlag(int record) const;
  std::span<const std::uint8_t> GetRecordBuffer(int record) const;
  // Replaces a record's flag and buffer (buffer of RecordBufferLength() bytes); false for an
  // invalid number or a buffer of another length.
  bool SetRecord(int record, char deletionFlag, std::span<const std::uint8_t> buffer);

  // --- Fields ------------------------------------------------------------------------
  const DbaseField* GetField(int field) const;
  bool IsNumericField(int field) const;
  // Appends every field name (UTF-8) in order.
  void GetFieldNames(std::vector<std::string>& names) const;
  bool HasJoinedFields() const;
  // True when the other table's field descriptors are this table's, in the same order: a
  // record of one is then a record of the other. Equal lengths alone say nothing.
  bool HasSameFields(const Dbase& other) const;
  void ClearJoinedMarks();
  // Appends each distinct non-empty source path once, in field order.
  void GetJoinedSources(std::vector<std::string>& paths) const;

  // --- Whole tables ------------------------------------------------------------------
  // One field "id" ('N', length 6, integer at offset 0) and no records.
  void InitDefault();
  // The other table's field definitions; the records keep their bytes (each buffer cut or
  // zero-extended to the new length).
  void CopyFieldsFrom(const Dbase& other);
  // Appends n live records with zeroed buffers; the new record count (unchanged after the
  // out-of-memory message when the records cannot be allocated).
  int AppendBlankRecords(int n);
  // This table becomes the other's fields with copies of the listed records, numbered 1..n
  // in list order; a number outside the other table gives a blank record.
  void CopySubset(const Dbase& other, std::span<const int> records);

  // --- Record blocks -----------------------------------------------------------------
  // Appends a block of the listed records to block; the block's new end (block.size()).
  // Numbers outside the table give zeroed buffers.
  std::size_t WriteRecordBlock(std::span<const int> records, std::string& block) const;
  // The size of a block of one record; when record names a record and block is given, the
  // block is appended to it.
  std::size_t MakeRecordBlock(int record, std::string* block) const;
  // Appends the block's records: an empty table takes the block's fields first; a table
  // whose fields the block does not fit gets as many blank records. False for a damaged
  // block (nothing changes).
  bool AppendRecordBlock(std::span<const std::uint8_t> block);
  // 0 when the block holds no records; -1 when it does not fit the table or is damaged;
  // otherwise copies its first record over record (when record names one) and gives 1.
  int ReplaceFromRecordBlock(std::span<const std::uint8_t> block, int record);

  // --- Joined fields and restructuring -----------------------------------------------
  // Appends, for each chosen CSV column in order, its descriptor (columnFields[column]) with
  // the source path set; every record takes the values of the first row whose key-column
  // cell its key field equals (ValueEquals), or zeros when no row does. Columns without a
  // descriptor are skipped.
  void AppendJoinedFields(const std::string& sourcePath, std::span<const int> columns,
                          std::span<const DbaseField> columnFields, int keyField,
                          std::span<const std::vector<std::string>> rows, int keyColumn);
  // Removes every field whose source path is sourcePath; false when there is none.
  bool RemoveJoinedFields(const std::string& sourcePath);
  // New field definitions; oldIndex gives for each new field the old field whose value it
  // keeps (-1 for a new field). A value keeps its bytes when the kind stays (a text cut
  // between characters); a value whose kind changes is converted. False, nothing changed,
  // for an invalid descriptor or lengths that do not pair.
  bool RestructureFields(std::span<const DbaseField> fields, std::span<const int> oldIndex);

  // --- Recoding ----------------------------------------------------------------------
  // Recodes field names and text values from UTF-8 to CP932, keeping a list of what did
  // not convert in "<folder><title>_err.txt" beside dbfPath (UTF-8 with a byte order mark;
  // removed when nothing failed). A table whose file was recoded from UTF-8 (or another
  // code page) while it was read lists what that recoding lost. False, after the message,
  // when the list cannot be written; the table is then unchanged.
  bool ConvertUtf8ToAnsi(const std::string& dbfPath);

  // What the reader's recoding from another code page lost: a field name (record 0) or a
  // text value, as the original text in UTF-8.
  struct RecodeLoss {
    int record = 0;  // 0 for a field name
    int field = 0;
    std::string original;
  };
  const std::vector<RecodeLoss>& RecodeLosses() const { return recodeLosses_; }

 private:
  bool ValidRecord(int record) const { return record >= 1 && record <= recordCount_; }
  bool ValidField(int field) const { return field >= 0 && field < FieldCount(); }
  std::uint8_t* Buffer(int record) {
    return data_.data() + static_cast<std::size_t>(record - 1) * static_cast<std::size_t>(recordLength_);
  }
  const std::uint8_t* Buffer(int record) const {
    return data_.data() + static_cast<std::size_t>(record - 1) * static_cast<std::size_t>(recordLength_);
  }
  void Clear();
  // Makes room for n more records by the growth rule; false after the out-of-memory
  // message.
  bool Reserve(int n);
  // Offsets by running sum of sizes; the record buffer length.
  static int LayOut(std::vector<DbaseField>& fields);
  // The 296 descriptor bytes of a block.
  static void AppendBlockDescriptor(const DbaseField& field, std::string& out);
  void AppendBlockHead(int records, std::string& out) const;

  int recordCount_ = 0;
  int capacity_ = 0;
  int recordLength_ = 0;
  std::vector<DbaseField> fields_;
  std::vector<char> flags_;         // one per record
  DbaseRecordBytes data_;  // recordLength_ bytes per record
  std::string sourceCodePage_ = kCodePageCp932;
  std::vector<RecodeLoss> recodeLosses_;
};
