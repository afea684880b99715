/*
 * Turns the fixed-column text records of one map sheet into the lists of a DmStore, working in two
 * passes over the same bytes. OlkDmParser splits the bytes into records through RecordSource,
 * gathers each header block or element in records_, and calls the hooks that DmCReader implements.
 * Prepare counts the elements and sizes the lists, then rewinds; after that the main loop fills
 * the reserved slots and Finish cuts off those left over. A sheet header sets the unit, level and
 * origin used by the elements after it, so records must be handled in file order. The functions at
 * the end decode number fields and Japanese text.
 */
#include "formats/dm/DmFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>

#include "platform/TextCodec.h"

namespace formats::dm {

namespace {

constexpr double kPi = std::numbers::pi;

// Sheet header layout.
constexpr int kFirstCorrectionLine = 4;
// Used when the level field of the sheet header is blank or 0.
constexpr double kDefaultLevel = 2500.0;
constexpr double kCentimetreLevel = 1000.0;  // corrections are centimetres above this level
constexpr double kMillimetresPerMetre = 1000.0;

// Unit codes of the sheet header.
double UnitOfCode(long long code) {
  // Gives metres per file unit: with code 10 a coordinate field of 12345 is 123.45 m. Any other
  // code gives 0, and World then yields the bare sheet origin.
  switch (code) {
    case 1: return 0.001;
    case 10: return 0.01;
    case 999: return 1.0;
    default: return 0.0;
  }
}

// Element types.
constexpr int kTypeArea = 1;
constexpr int kTypeLine = 2;
constexpr int kTypeCircle = 3;
constexpr int kTypeArc = 4;
constexpr int kTypePoint = 5;
constexpr int kTypeDirection = 6;
constexpr int kTypeText = 7;

// Coordinate data records: pairs of 7 columns, or triples of which only Z1 is read.
constexpr int kFieldWidth = 7;
// Six pairs of 14 columns and four triples of 21 columns both fill 84 columns, so one record spans
// the same width in either form.
constexpr int kPairsPerRecord2 = 6;
constexpr int kTriplesPerRecord3 = 4;

// Text data records.
constexpr int kTextFirstColumn = 21;
// Columns 21 to 84. The number is even, so a two-byte character never straddles two records.
constexpr int kTextBytesPerRecord = 64;
constexpr int kMaxSpacingFactor = 30;
// Marks a missing height inside the reader. It is compared with ==, which works because -1024 is
// exact in a double. Converted to millimetres it gives -1023999.5, cut to -1023999, the same value
// as kDmNoElevation.
constexpr double kNoHeightMetres = -1024.0;

// Segments of a full circle by radius over level (file units).
int CircleSegments(double radiusOverLevel) {
  // The limits apply to the radius in file units divided by the map level: a radius of 15000 at
  // level 2500 gives 6, hence 90 segments.
  if (radiusOverLevel < 5) return 36;
  if (radiusOverLevel < 10) return 90;
  if (radiusOverLevel < 20) return 180;
  return 360;
}

// JIS X 0208 bytes lie in 0x21 to 0x7E, outside both ranges, so this test also tells the two
// encodings of a text field apart.
bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Columns count from 1. Reading past the end gives a blank, which lets callers use fixed column
// numbers on short records without checking the length.
char Column(std::string_view record, int column) {
  const std::size_t i = static_cast<std::size_t>(column - 1);
  return i < record.size() ? record[i] : ' ';
}

// The bytes of columns first..last, padded with blanks past the record's end.
std::string Columns(std::string_view record, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) out += Column(record, c);
  return out;
}

std::int32_t ClampToInt32(double v) {
  // The negated comparison also catches NaN, which ends up as the minimum. Casting a double
  // outside the range of the integer would be undefined, so both limits are tested before the
  // cast.
  if (!(v > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

// Metres to the stored millimetres (integer part of metres * 1000 + 0.5).
std::int32_t ElevationMillimetres(double metres) { return ClampToInt32(metres * kMillimetresPerMetre + 0.5); }

// The records of the bytes, one line each (LF or CR LF), at most kRecordBytes long.
class RecordSource {
 public:
  explicit RecordSource(std::span<const std::uint8_t> bytes)
      : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}

  // Position and Seek let the parser look at a record and hand it back; Rewind starts the second
  // pass. The records returned are views into the caller's bytes, which must therefore outlive the
  // reader.
  bool AtEnd() const { return pos_ >= text_.size(); }
  std::size_t Position() const { return pos_; }
  void Seek(std::size_t pos) { pos_ = pos; }
  void Rewind() { pos_ = 0; }

  bool Next(std::string_view& record) {
    if (AtEnd()) return false;
    const std::size_t start = pos_;
    // Stops at a line feed, at the end of the text or after kRecordBytes bytes, whichever comes
    // first. A line of 100 bytes thus gives one record of 94 bytes and another of 6.
    std::size_t end = start;
    while (end < text_.size() && text_[end] != '\n' && end - start < kRecordBytes) ++end;
    std::size_t next = end;
    if (next < text_.size() && text_[next] == '\n') {
      ++next;
    } else if (end - start == kRecordBytes) {
      // A full record whose line ends right after it does not make an empty record.
      std::size_t probe = end;
      while (probe < text_.size() && text_[probe] == '\r') ++probe;
      // Skips the line end only when nothing but carriage returns stands before the line feed.
      // Otherwise next stays at end and the rest of the line becomes the next record.
      if (probe < text_.size() && text_[probe] == '\n') next = probe + 1;
    }
    // Removes the carriage return of a CR LF line end from the record; pos_ is set from next and
    // is not affected.
    std::size_t stop = end;
    while (stop > start && (text_[stop - 1] == '\r' || text_[stop - 1] == '\n')) --stop;
    record = text_.substr(start, stop - start);
    pos_ = next;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The record loop: sheet header blocks, group headers and elements with their data
// records, handed to the hooks of a derived reader.
class OlkDmParser {
 public:
  explicit OlkDmParser(std::span<const std::uint8_t> bytes) : source_(bytes) {}
  virtual ~OlkDmParser() = default;

  ResultCode Parse() {
    // Must run before the loop: it sizes the lists that the hooks fill and leaves the source at
    // its start again.
    ResultCode rc = Prepare();
    if (rc != kResultSuccess) return rc;
    std::string_view record;
    while (source_.Next(record)) {
      const char kind = record.empty() ? '\0' : record[0];
      if (kind == 'E') {
        // Columns 32 to 35 announce the number of data records. A negative number counts as 0, so
        // the element then consists of its header alone.
        const long long n = std::max(0LL, ReadNumberField(record, 32, 35));
        records_.assign(1, record);
        for (long long i = 0; i < n; ++i) {
          std::string_view data;
          // Returns before Finish, so the store keeps the list sizes of the counting pass, with
          // empty records after the last one stored.
          if (!source_.Next(data)) return kResultBadFormat;
          records_.push_back(data);
        }
        rc = ReadElement(static_cast<int>(records_.size()));
        if (rc != kResultSuccess) return rc;
      } else if (kind == 'M') {
        // Collects the header lines up to the first "H" or "E" record. ReadSheetHeader has to run
        // before records_ is reused for that record, as it reads its lines from there.
        records_.assign(1, record);
        bool ended = true;
        while (true) {
          const std::size_t at = source_.Position();
          std::string_view line;
          if (!source_.Next(line)) break;
          if (!line.empty() && (line[0] == 'H' || line[0] == 'E')) {
            ended = false;
            ReadSheetHeader(static_cast<int>(records_.size()));
            if (line[0] == 'H') {
              records_.assign(1, line);
              ReadGroupHeader(1);
            } else {
              // Gives the element record back, so that the outer loop reads it again and collects
              // its data records in the usual way.
              source_.Seek(at);
            }
            break;
          }
          records_.push_back(line);
        }
        // A file that ends inside its header block still has that header: its level and
        // origin describe the (empty) sheet.
        if (ended) ReadSheetHeader(static_cast<int>(records_.size()));
      }
    }
    Finish();
    return kResultSuccess;
  }

 protected:
  virtual ResultCode Prepare() = 0;
  virtual void ReadSheetHeader(int lines) = 0;
  virtual void ReadGroupHeader(int records) = 0;
  virtual ResultCode ReadElement(int records) = 0;
  virtual void Finish() = 0;

  RecordSource source_;
  // The current record (0) and the data records or header lines after it.
  std::vector<std::string_view> records_;
};

// The reader over a store: a counting pass that sizes every list, then the element hooks.
class DmCReader : public OlkDmParser {
 public:
  DmCReader(std::span<const std::uint8_t> bytes, std::string_view title, DmStore& store)
      : OlkDmParser(bytes), title_(title), store_(store) {}

 protected:
  ResultCode Prepare() override {
    // The title serves only for this test; it is not stored.
    if (title_.empty()) return kResultCannotOpen;
    return CountElements();
  }

  void ReadSheetHeader(int lines) override;
  void ReadGroupHeader(int) override {}
  ResultCode ReadElement(int records) override;
  void Finish() override;

 private:
  // The header fields of the current element.
  struct Element {
    int type = 0;
    int code = 0;
    int group = -1;
    int dimension = 0;
    bool twoByte = false;
    bool column27Zero = false;
    long long pointCount = 0;
    long long recordCount = 0;
    long long x = 0;  // north
    long long y = 0;  // east
    double elevation = kNoHeightMetres;  // metres; kNoHeightMetres for none
    int dataRecords = 0;
  };

  ResultCode CountElements();
  ResultCode ReadLineElement();
  ResultCode ReadCircle(bool arc);
  ResultCode ReadPoint();
  ResultCode ReadText();
  // Appends the first pointCount coordinate pairs of the data records to points (fewer
  // when the records hold fewer); height: Z1 of the last record read that has one.
  void CollectPoints(std::vector<FPOINT>& points, bool& hasHeight, double& height) const;
  // The file gives north first and east second, while FPOINT has x to the east and y to the north,
  // so the axes change places here. Callers pass file units; the origin is already in metres.
  FPOINT World(double north, double east) const {
    return FPOINT{east * unit_ + originX_, north * unit_ + originY_};
  }
  // Stores a polyline into the list that was sized for it (contours for group 71).
  void StoreLine(std::vector<FPOINT> points, std::int32_t elevation);
  std::int32_t StoredElevation(bool hasHeight, double heightUnits) const;

  // The slot of the next record of a list, or nullptr when the counting pass did not
  // reserve one (then the record is dropped).
  template <typename T>
  static T* NextSlot(std::vector<T>& list, std::size_t& counter) {
    // Counters start at 1, since index 0 stays an empty record, and advance only when a slot is
    // handed out. At the end each counter is therefore the final size of its list.
    if (counter >= list.size()) return nullptr;
    return &list[counter++];
  }

  std::string_view title_;
  DmStore& store_;
  Element e_;
  // Sheet state.
  double unit_ = 1.0;
  // Until a sheet header has been read, coordinates count as metres from a zero origin. Each
  // further sheet header replaces these values for the elements after it.
  double level_ = 0.0;
  double originX_ = 0.0;
  double originY_ = 0.0;
  // The next record of every list.
  std::array<std::size_t, kDmGroupCount> lineNext_{};
  std::array<std::size_t, kDmGroupCount> pointNext_{};
  std::array<std::size_t, kDmGroupCount> textNext_{};
  std::size_t contourNext_ = 1;
  std::size_t controlNext_ = 1;
};

// Tests type, group and column 27 just as the element hooks do, but not the dimension or the
// geometry. It also takes data records that happen to begin with "E". The counts can thus be too
// high but not too low, and Finish removes the excess.
ResultCode DmCReader::CountElements() {
  std::array<std::size_t, kDmGroupCount> lines{};
  std::array<std::size_t, kDmGroupCount> points{};
  std::array<std::size_t, kDmGroupCount> texts{};
  std::size_t contours = 0;
  std::size_t controls = 0;
  std::string_view record;
  while (source_.Next(record)) {
    if (record.empty() || record[0] != 'E') continue;
    const int type = static_cast<int>(ReadNumberField(record, 2, 2));
    const int group = DmGroupIndex(static_cast<int>(ReadNumberField(record, 3, 6)));
    if (group < 0) continue;
    const std::size_t g = static_cast<std::size_t>(group);
    if (type >= kTypeArea && type <= kTypeArc) {
      // Compared as a character, because ReadNumberField would also return 0 for a blank column.
      // ReadElement makes the same test; the two must stay alike or elements would find no slot.
      if (Column(record, 27) != '0') continue;
      if (group == kDmGroupContours) {
        ++contours;
      } else {
        ++lines[g];
      }
    } else if (type == kTypePoint) {
      if (group == kDmGroupControlPoints) {
        ++controls;
      } else {
        ++points[g];
      }
    } else if (type == kTypeText) {
      ++texts[g];
    }
  }
  try {
    // One more than the count, for the empty record at index 0.
    for (std::size_t g = 0; g < kDmGroupCount; ++g) {
      store_.lines[g].resize(lines[g] + 1);
      store_.points[g].resize(points[g] + 1);
      store_.texts[g].resize(texts[g] + 1);
      lineNext_[g] = pointNext_[g] = textNext_[g] = 1;
    }
    store_.contours.resize(contours + 1);
    store_.controlPoints.resize(controls + 1);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  // Without this the main loop would start at the end of the bytes and find no records.
  source_.Rewind();
  return kResultSuccess;
}

void DmCReader::ReadSheetHeader(int lines) {
  // Header lines by number from 1. A line the block does not have reads as empty, so its fields
  // become 0.
  auto line = [this, lines](int n) -> std::string_view {
    return n >= 1 && n <= lines ? records_[static_cast<std::size_t>(n - 1)] : std::string_view{};
  };
  const std::string_view first = line(1);
  const long long levelField = ReadNumberField(first, 31, 35);
  const double level = levelField == 0 ? kDefaultLevel : static_cast<double>(levelField);
  // The field holds the number of correction blocks beyond the first, so a blank field means one
  // block.
  const long long blocks = ReadNumberField(first, 66, 67) + 1;
  const std::string_view second = line(2);
  const double lowerLeftX = static_cast<double>(ReadNumberField(second, 1, 7));
  const double lowerLeftY = static_cast<double>(ReadNumberField(second, 8, 14));
  const double unit = UnitOfCode(ReadNumberField(second, 45, 47));

  double correctionX = 0.0;
  double correctionY = 0.0;
  int datumDigit = -1;
  int p = kFirstCorrectionLine;
  for (long long b = 0; b < blocks && p <= lines; ++b) {
    const std::string_view a = line(p);
    long long extra = ReadNumberField(a, 9, 10);
    // When no extra lines are announced, an empty third line, or one that begins with two blanks,
    // is still taken as part of this block. Otherwise the next block would be read one line too
    // early.
    if (extra == 0 && p + 2 <= lines) {
      const std::string_view below = line(p + 2);
      if (below.empty() || below.substr(0, 2) == "  ") extra = 1;
    }
    const char digit = Column(a, 71);
    if (digit >= '0' && digit <= '9') datumDigit = digit - '0';
    if (p + 1 <= lines) {
      const std::string_view bLine = line(p + 1);
      // Brings the correction to millimetres: at level 2500 a field of 123 means 1230 mm and moves
      // the origin by 1.23 m, while at level 500 it means 0.123 m.
      const double factor = level > kCentimetreLevel ? 10.0 : 1.0;
      correctionX = static_cast<double>(ReadNumberField(bLine, 41, 44)) * factor;
      correctionY = static_cast<double>(ReadNumberField(bLine, 45, 48)) * factor;
    }
    // The clamp keeps the cast and the sum within int. Since p grows by at least 2, the loop ends
    // even when the block number is far too high.
    p += 2 + static_cast<int>(std::clamp(extra, 0LL, static_cast<long long>(lines)));
  }
  unit_ = unit;
  level_ = level;
  // The first field of the header is north and the second east, hence the exchange of X and Y. The
  // lower-left corner is taken in metres; the unit applies only to element coordinates.
  originX_ = lowerLeftY + correctionY / kMillimetresPerMetre;
  originY_ = lowerLeftX + correctionX / kMillimetresPerMetre;
  store_.level = ClampToInt32(level);
  store_.hasSheetHeader = true;
  // Without a digit in column 71 of any block datumDigit stays -1, and the store keeps the datum
  // it had.
  if (datumDigit == 0) store_.datum = 1;
  if (datumDigit == 1 || datumDigit == 2) store_.datum = 3;
  if (datumDigit >= 3) store_.datum = 0;
}

ResultCode DmCReader::ReadElement(int records) {
  const std::string_view h = records_[0];
  // Clears what the previous element left, above all its elevation, which is assigned below only
  // when the field is filled.
  e_ = Element{};
  e_.type = static_cast<int>(ReadNumberField(h, 2, 2));
  e_.code = static_cast<int>(ReadNumberField(h, 3, 6));
  e_.group = DmGroupIndex(e_.code);
  e_.dimension = static_cast<int>(ReadNumberField(h, 21, 21));
  e_.twoByte = ReadNumberField(h, 24, 24) == 1;
  e_.column27Zero = Column(h, 27) == '0';
  e_.pointCount = ReadNumberField(h, 28, 31);
  e_.recordCount = ReadNumberField(h, 32, 35);
  e_.x = ReadNumberField(h, 36, 42);
  e_.y = ReadNumberField(h, 43, 49);
  // Read with strtod instead of ReadNumberField because the text may hold a decimal point:
  // "12500.5" gives 12.5005 m. An all-blank field leaves the element without an elevation.
  const std::string elevation = Columns(h, 50, 56);
  if (elevation.find_first_not_of(' ') != std::string::npos) {
    // A decimal text in millimetres; whatever does not read as a number reads as 0.
    const double mm = std::strtod(elevation.c_str(), nullptr);
    const double metres = std::isfinite(mm) ? mm * 0.001 : 0.0;
    if (metres != kNoHeightMetres) e_.elevation = metres;
  }
  // The count passed in includes the header at index 0, so data records are records_[1] to
  // records_[dataRecords].
  e_.dataRecords = records - 1;
  try {
    switch (e_.type) {
      case kTypeArea:
      case kTypeLine: return ReadLineElement();
      case kTypeCircle: return ReadCircle(false);
      case kTypeArc: return ReadCircle(true);
      case kTypePoint: return ReadPoint();
      // Direction elements are not kept, and the counting pass reserves no slot for them.
      case kTypeDirection: return kResultSuccess;
      case kTypeText: return ReadText();
      default: return kResultSuccess;
    }
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

void DmCReader::CollectPoints(std::vector<FPOINT>& points, bool& hasHeight, double& height) const {
  const bool three = e_.dimension == 3;
  const int perRecord = three ? kTriplesPerRecord3 : kPairsPerRecord2;
  const int stride = three ? 3 : 2;
  const std::size_t wanted = static_cast<std::size_t>(std::max(0LL, e_.pointCount));
  // Stops at the announced number of points or at the last data record, whichever comes first, so
  // a count that is too high adds no points.
  for (int r = 1; r <= e_.dataRecords && points.size() < wanted; ++r) {
    const std::string_view record = records_[static_cast<std::size_t>(r)];
    if (three) {
      // Z1 only, of the last record read.
      const std::string z = Columns(record, 15, 21);
      // Fields are right-aligned, so a blank last column means that there is no number. The flag
      // is set anew for each record: if the last one read has no Z1, the element gets no height
      // from its data.
      hasHeight = z.back() != ' ';
      if (hasHeight) height = static_cast<double>(ReadNumberField(record, 15, 21));
    }
    for (int i = 0; i < perRecord && points.size() < wanted; ++i) {
      // For pairs the third one (i = 2) starts at column 29; for triples the second one (i = 1)
      // starts at column 22. The Z of a triple is stepped over.
      const int first = 1 + i * stride * kFieldWidth;
      // A pair left blank supplies no point: the element's points have ended.
      if (Columns(record, first, first + 2 * kFieldWidth - 1).find_first_not_of(' ') == std::string::npos) return;
      const double north = static_cast<double>(ReadNumberField(record, first, first + kFieldWidth - 1));
      const double east = static_cast<double>(
          ReadNumberField(record, first + kFieldWidth, first + 2 * kFieldWidth - 1));
      points.push_back(World(north, east));
    }
  }
}

std::int32_t DmCReader::StoredElevation(bool hasHeight, double heightUnits) const {
  // The elevation in the element header takes precedence over a height from the data records. The
  // header value is in metres by now, whereas the data height is in file units and still needs
  // unit_.
  if (e_.elevation != kNoHeightMetres) return ElevationMillimetres(e_.elevation);
  if (hasHeight) return ElevationMillimetres(heightUnits * unit_);
  return kDmNoElevation;
}

// Only contours keep the elevation; DmLine has no field for it. The group must be valid, as it is
// used as an index, so callers reject negative groups first.
void DmCReader::StoreLine(std::vector<FPOINT> points, std::int32_t elevation) {
  const std::size_t g = static_cast<std::size_t>(e_.group);
  if (e_.group == kDmGroupContours) {
    if (DmContour* c = NextSlot(store_.contours, contourNext_)) {
      c->code = e_.code;
      c->elevation = elevation;
      c->points = std::move(points);
    }
    return;
  }
  if (DmLine* l = NextSlot(store_.lines[g], lineNext_[g])) {
    l->code = e_.code;
    l->points = std::move(points);
  }
}

ResultCode DmCReader::ReadLineElement() {
  // An element refused here takes no slot, so the next one stored uses it. One that passes is
  // stored even if no points are found.
  if ((e_.dimension != 2 && e_.dimension != 3) || !e_.column27Zero || e_.group < 0) return kResultSuccess;
  std::vector<FPOINT> points;
  // Reserves no more than the data records can hold, so that a wrong point count in the header
  // does not cause a huge allocation.
  points.reserve(static_cast<std::size_t>(
      std::min<long long>(std::max(0LL, e_.pointCount), static_cast<long long>(e_.dataRecords) * kPairsPerRecord2)));
  bool hasHeight = false;
  double height = 0.0;
  CollectPoints(points, hasHeight, height);
  StoreLine(std::move(points), StoredElevation(hasHeight, height));
  return kResultSuccess;
}

// Builds a circle or arc from three points in the first data record, using file units with x to
// the north and y to the east. World is applied only to the finished polyline points.
ResultCode DmCReader::ReadCircle(bool arc) {
  if ((e_.dimension != 2 && e_.dimension != 3) || !e_.column27Zero || e_.dataRecords < 1 || e_.group < 0 ||
      e_.pointCount <= 2) {
    return kResultSuccess;
  }
  const std::string_view record = records_[1];
  const int stride = (e_.dimension == 3 ? 3 : 2) * kFieldWidth;
  auto field = [&record](int first) { return static_cast<double>(ReadNumberField(record, first, first + kFieldWidth - 1)); };
  const double x1 = field(1), y1 = field(1 + kFieldWidth);
  const double x2 = field(1 + stride), y2 = field(1 + stride + kFieldWidth);
  const double x3 = field(1 + 2 * stride), y3 = field(1 + 2 * stride + kFieldWidth);
  // Also true when two of the three points coincide. Seven-digit whole numbers have exact products
  // in a double, so the comparison with 0 is reliable, and v below does not divide by zero.
  if ((x3 - x1) * (y2 - y1) - (x2 - x1) * (y3 - y1) == 0) return kResultSuccess;  // collinear
  // The centre is equally far from all three points, which gives two linear equations relative to
  // the first point. For (0,0), (0,10) and (10,0): a = c = 10, b = d = 0, t = u = 100 and v =
  // 0.005, hence the centre (5,5).
  const double a = x3 - x1, b = y3 - y1, c = y2 - y1, d = x2 - x1;
  const double t = a * a + b * b, u = d * d + c * c;
  const double v = 0.5 / (a * c - b * d);
  const double xc = x1 + (t * c - u * b) * v;
  const double yc = y1 + (u * a - t * d) * v;
  const double r = std::hypot(x1 - xc, y1 - yc);
  int n = CircleSegments(r / level_);
  // The angle starts at the east axis and grows towards north, because x (north) is the first
  // argument of atan2. The polyline points below must therefore use sin for x and cos for y.
  const double s = std::atan2(x1 - xc, y1 - yc);
  double e = s + 2 * kPi;
  if (arc) {
    e = std::atan2(x3 - xc, y3 - yc);
    // The sign tells which way the first point turns to the second: negative is clockwise, so e
    // must not exceed s; otherwise e must not be below s. With s = 170 degrees, a third point at
    // -170 degrees and a positive sign, e becomes 190 and the arc sweeps 20 degrees.
    const double cross = (y1 - yc) * (x2 - xc) - (x1 - xc) * (y2 - yc);
    if (cross < 0) {
      if (e > s) e -= 2 * kPi;
    } else if (e < s) {
      e += 2 * kPi;
    }
    const double sweep = std::fabs(e - s);
    // Short arcs need fewer segments: under 45 degrees a quarter and under 90 degrees half. The
    // smallest result is 36 / 4 = 9, so n is never 0 as a divisor below.
    if (sweep < kPi / 4) {
      n /= 4;
    } else if (sweep < kPi / 2) {
      n /= 2;
    }
  }
  std::vector<FPOINT> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    const double angle = s + i * (e - s) / n;
    points.push_back(World(xc + r * std::sin(angle), yc + r * std::cos(angle)));
  }
  // The end point is computed from e itself, so an arc ends at its third point and a circle
  // returns to its start, apart from rounding. The polyline has n + 1 points.
  points.push_back(World(xc + r * std::sin(e), yc + r * std::cos(e)));
  // Heights in the data record are not used for circles and arcs; only the elevation of the
  // element header counts.
  StoreLine(std::move(points), StoredElevation(false, 0.0));
  return kResultSuccess;
}

ResultCode DmCReader::ReadPoint() {
  if (e_.group < 0) return kResultSuccess;
  double north = static_cast<double>(e_.x);
  double east = static_cast<double>(e_.y);
  bool hasHeight = false;
  double height = 0.0;
  // Header coordinates that are both 0 mean that the position stands in the first data record.
  // Only in this case is a height taken from the data.
  if (e_.dataRecords >= 1 && e_.x == 0 && e_.y == 0) {
    const std::string_view record = records_[1];
    north = static_cast<double>(ReadNumberField(record, 1, 7));
    east = static_cast<double>(ReadNumberField(record, 8, 14));
    if (e_.dimension == 3) {
      hasHeight = Columns(record, 15, 21).back() != ' ';
      if (hasHeight) height = static_cast<double>(ReadNumberField(record, 15, 21));
    }
  }
  const FPOINT p = World(north, east);
  const std::size_t g = static_cast<std::size_t>(e_.group);
  // Control points have a list of their own and keep their elevation; other points are stored
  // without one.
  if (e_.group == kDmGroupControlPoints) {
    if (DmControlPoint* c = NextSlot(store_.controlPoints, controlNext_)) {
      c->code = e_.code;
      c->elevation = StoredElevation(hasHeight, height);
      c->x = p.x;
      c->y = p.y;
    }
    return kResultSuccess;
  }
  if (DmPoint* q = NextSlot(store_.points[g], pointNext_[g])) {
    q->code = e_.code;
    q->x = p.x;
    q->y = p.y;
  }
  return kResultSuccess;
}

ResultCode DmCReader::ReadText() {
  // The header counts characters, while the loop counts bytes. 40 two-byte characters are 80
  // bytes: 64 from the first data record and 16 from the second.
  long long remaining = std::max(0LL, e_.pointCount) * (e_.twoByte ? 2 : 1);
  int direction = 0, angle = 0, size = 0, spacing = 0;
  if (e_.dataRecords >= 1) {
    // Direction, angle, size and spacing are taken from the first data record only, but the text
    // starts at column 21 in each of them.
    const std::string_view first = records_[1];
    direction = static_cast<int>(ReadNumberField(first, 1, 1));
    angle = static_cast<int>(ReadNumberField(first, 2, 8));
    size = static_cast<int>(ReadNumberField(first, 9, 13));
    spacing = static_cast<int>(ReadNumberField(first, 14, 18));
  }
  std::string sjis;
  for (int r = 1; r <= e_.dataRecords && remaining > 0; ++r) {
    const int take = static_cast<int>(std::min<long long>(remaining, kTextBytesPerRecord));
    const std::string chunk = Columns(records_[static_cast<std::size_t>(r)], kTextFirstColumn, kTextFirstColumn + take - 1);
    // Converted record by record, so the encoding is judged by the first byte of each chunk.
    // Blanks that pad a short record come out as blanks, and FormatText trims those at the end.
    sjis += e_.twoByte ? JisFieldToShiftJis(chunk) : chunk;
    remaining -= take;
  }
  if (e_.group < 0) return kResultSuccess;
  const std::size_t g = static_cast<std::size_t>(e_.group);
  if (DmText* t = NextSlot(store_.texts[g], textNext_[g])) {
    t->code = e_.code;
    t->direction = direction;
    t->angle = angle;
    t->size = size;
    // Spacing works on Shift_JIS byte pairs, so it has to come before the conversion to UTF-8. A
    // size of 0 gives an empty text, yet the record is still stored.
    t->text = platform::Utf8FromCp932(FormatText(sjis, size, spacing, e_.twoByte));
    const FPOINT anchor = World(static_cast<double>(e_.x), static_cast<double>(e_.y));
    t->x = anchor.x;
    t->y = anchor.y;
  }
  return kResultSuccess;
}

void DmCReader::Finish() {
  // Lists keep the records stored: elements the counting pass took and this pass dropped
  // (another dimension, collinear circles) leave no empty records behind.
  for (std::size_t g = 0; g < kDmGroupCount; ++g) {
    // Each counter already includes the empty record at index 0, so a list without elements keeps
    // size 1.
    store_.lines[g].resize(lineNext_[g]);
    store_.points[g].resize(pointNext_[g]);
    store_.texts[g].resize(textNext_[g]);
  }
  store_.contours.resize(contourNext_);
  store_.controlPoints.resize(controlNext_);
}

}  // namespace

int DmGroupIndex(int code) {
  if (code < 0) return -1;
  // Code 7101 gives 71, which stands at index 15, the contours.
  const int hundreds = code / 100;
  for (int i = 0; i < kDmGroupCount; ++i) {
    if (kDmGroupHundreds[static_cast<std::size_t>(i)] == hundreds) return i;
  }
  return -1;
}

long long ReadNumberField(std::string_view record, int first, int last) {
  long long value = 0;
  long long power = 1;
  // "  -12" adds 2 and 10, then the minus sign makes it -12 and ends the number. "12 " gives 0,
  // because the blank in the last column ends it at once. The fields read in this file have at
  // most seven columns, far from overflowing the value.
  for (int c = last; c >= first; --c) {
    const char ch = Column(record, c);
    if (ch == ' ') break;
    if (ch == '-') {
      value = -value;
      break;
    }
    // Other characters are not refused: they count by their distance from '0', as the
    // files have always been read.
    value += (static_cast<unsigned char>(ch) - '0') * power;
    power *= 10;
  }
  return value;
}

std::string JisFieldToShiftJis(std::string_view bytes) {
  if (!bytes.empty() && IsSjisLead(static_cast<unsigned char>(bytes[0]))) return std::string(bytes);
  std::string out;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int j1 = static_cast<unsigned char>(bytes[i]);
    const int j2 = static_cast<unsigned char>(bytes[i + 1]);
    if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) {
      out += "  ";
      continue;
    }
    // Two JIS rows share one lead byte. For 0x30 0x21 the lead is 15 / 2 + 0x81 = 0x88 and, the
    // row being even, the trail is 0x21 + 0x7E = 0x9F.
    int lead = (j1 - 0x21) / 2 + 0x81;
    // Jumps over 0xA0 to 0xDF, which are not lead bytes in Shift_JIS: 0xA0 becomes 0xE0.
    if (lead > 0x9F) lead += 0x40;
    // In odd rows the trail byte must skip 0x7F, so second bytes from 0x60 on move up by one: 0x60
    // gives 0x80.
    int trail = (j1 % 2 == 0) ? j2 + 0x7E : j2 + 0x1F + (j2 >= 0x60 ? 1 : 0);
    out += static_cast<char>(lead);
    out += static_cast<char>(trail);
  }
  return out;
}

std::string FormatText(std::string_view sjis, int size, int spacing, bool twoByte) {
  // Keeps the division below from having a zero divisor.
  if (size == 0) return {};
  // A spacing of 13 at size 25 gives 1.14, so k = 1; a spacing of 25 gives 2.1, so k = 2 and one
  // full-width blank. Without spacing the result is 0.1, so k = 0.
  const double factor = static_cast<double>(spacing) / size * 2 + 0.1;
  if (factor < 0) return {};
  const int k = std::min(static_cast<int>(factor), kMaxSpacingFactor);
  // Characters as byte ranges, so that trimming and spacing never split one.
  struct Char {
    std::size_t at;
    std::size_t len;
  };
  std::vector<Char> chars;
  for (std::size_t i = 0; i < sjis.size();) {
    // A lead byte at the very end has no partner and counts as a single byte, so substr and
    // isBlank stay within the text.
    const std::size_t len = IsSjisLead(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size() ? 2 : 1;
    chars.push_back({i, len});
    i += len;
  }
  auto isBlank = [&sjis](const Char& c) {
    return (c.len == 1 && sjis[c.at] == ' ') ||
           (c.len == 2 && static_cast<unsigned char>(sjis[c.at]) == 0x81 && static_cast<unsigned char>(sjis[c.at + 1]) == 0x40);
  };
  std::size_t first = 0;
  std::size_t end = chars.size();
  while (first < end && isBlank(chars[first])) ++first;
  while (end > first && isBlank(chars[end - 1])) --end;
  std::string out;
  for (std::size_t i = first; i < end; ++i) {
    out.append(sjis.substr(chars[i].at, chars[i].len));
    // Single-byte characters get no blank after them, even in a two-byte text.
    if (k == 0 || !twoByte || chars[i].len != 2 || i + 1 == end) continue;
    if (k == 1) {
      out += ' ';
    } else {
      for (int j = 0; j < k / 2; ++j) out += "\x81\x40";
    }
  }
  return out;
}

ResultCode Read(std::span<const std::uint8_t> bytes, std::string_view title, DmStore& store) {
  try {
    DmCReader reader(bytes, title, store);
    // The catch here covers allocations outside the element hooks, such as the growth of records_
    // while data records or header lines are collected.
    return reader.Parse();
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
}

}  // namespace formats::dm
