/*
 * Builds photos with Exif data in memory, byte by byte, in either byte order. A TiffBuilder
 * appends to one growing block, Ifd() adds a directory with its values, and FullPhoto() chains
 * five directories and wraps the block in a JPEG through JpegWith(). Offsets count from the start
 * of the block, and many are unknown when their field is written. Such fields get a zero first and
 * are overwritten by Set32() once the target's place is known.
 */
#include "tests/fielddata/ExifBlocks.h"

#include <map>

namespace exifblocks {

// The header takes 8 bytes: the order mark, 42, and the offset of the first directory. That offset
// is fixed at 8, so the first directory must be written straight after construction.
TiffBuilder::TiffBuilder(bool bigEndian) : big(bigEndian) {
  b = big ? std::vector<std::uint8_t>{'M', 'M'} : std::vector<std::uint8_t>{'I', 'I'};
  U16(42);
  U32(8);
}

void TiffBuilder::U16(std::uint16_t v) {
  if (big) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
  } else {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  }
}

void TiffBuilder::U32(std::uint32_t v) {
  // Big-endian shifts by 24, 16, 8, 0 and little-endian by 0, 8, 16, 24.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (big ? 24 - 8 * i : 8 * i)));
}

// An entry is 12 bytes, with its value field at byte 8. The value here is a 32-bit number or an
// offset.
void TiffBuilder::Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
  U16(tag);
  U16(type);
  U32(count);
  U32(value);
}

// For values shorter than four bytes, which must sit at the start of the field. A big-endian short
// 6 is 00 06 00 00; written through Entry() it would be 00 00 00 06 and read as 0. The bytes must
// already be in the block's order, and more than four are cut off.
void TiffBuilder::InlineEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                              std::vector<std::uint8_t> bytes) {
  U16(tag);
  U16(type);
  U32(count);
  bytes.resize(4, 0);
  b.insert(b.end(), bytes.begin(), bytes.end());
}

// Overwrites in place, so all four bytes from this position must already exist.
void TiffBuilder::Set32(std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (big ? 24 - 8 * i : 8 * i));
}

std::vector<std::uint8_t> JpegWith(const std::vector<std::uint8_t>& tiff, const std::vector<std::uint8_t>& jpeg) {
  std::vector<std::uint8_t> j{0xFF, 0xD8, 0xFF, 0xE1};
  // The segment length counts its own two bytes and the six of the Exif identifier, but not the
  // marker. It is big-endian whatever the block's order, and has 16 bits, so the block may hold at
  // most 65527 bytes.
  const std::size_t length = 2 + 6 + tiff.size();
  j.push_back(static_cast<std::uint8_t>(length >> 8));
  j.push_back(static_cast<std::uint8_t>(length));
  j.insert(j.end(), {'E', 'x', 'i', 'f', 0, 0});
  j.insert(j.end(), tiff.begin(), tiff.end());
  if (jpeg.size() > 2) {
    // The start marker is already written, so the picture's own first two bytes are left out.
    // Without a picture, an empty scan header, one data byte and the end marker close the file.
    j.insert(j.end(), jpeg.begin() + 2, jpeg.end());
  } else {
    j.insert(j.end(), {0xFF, 0xDA, 0x00, 0x02, 0x00, 0xFF, 0xD9});
  }
  return j;
}

namespace {

// One entry and the bytes of its value (already in the block's byte order).
struct Item {
  std::uint16_t tag;
  std::uint16_t type;
  // Counts units of the type, not bytes: three rationals (type 5) take 24 bytes.
  std::uint32_t count;
  std::vector<std::uint8_t> bytes;
};

// Writes an IFD at the end of the block, its values after it; gives the IFD's offset and
// where each entry's value field lies.
std::uint32_t Ifd(TiffBuilder& t, const std::vector<Item>& items, std::map<std::uint16_t, std::size_t>& fields,
                  std::size_t& nextLink) {
  // Directories and values start at even offsets, as TIFF asks.
  if (t.b.size() % 2 != 0) t.b.push_back(0);
  const std::uint32_t offset = static_cast<std::uint32_t>(t.b.size());
  t.U16(static_cast<std::uint16_t>(items.size()));
  for (const Item& i : items) {
    // Noted for every entry, so that callers can patch pointers later. The map is keyed by tag, so
    // a tag may occur only once in a directory.
    fields[i.tag] = t.b.size() + 8;
    if (i.bytes.size() <= 4) {
      t.InlineEntry(i.tag, i.type, i.count, i.bytes);
    } else {
      t.Entry(i.tag, i.type, i.count, 0);
    }
  }
  // The link to the next directory follows the last entry; zero ends the chain.
  nextLink = t.b.size();
  t.U32(0);
  for (const Item& i : items) {
    if (i.bytes.size() <= 4) continue;
    if (t.b.size() % 2 != 0) t.b.push_back(0);
    // Longer values go behind the whole directory, since its entries must lie side by side.
    t.Set32(fields[i.tag], static_cast<std::uint32_t>(t.b.size()));
    t.b.insert(t.b.end(), i.bytes.begin(), i.bytes.end());
  }
  return offset;
}

// The terminator belongs to the count of a TIFF text: "Photo title" has 11 characters and count
// 12.
std::vector<std::uint8_t> Text(const std::string& s, bool terminator = true) {
  std::vector<std::uint8_t> v(s.begin(), s.end());
  if (terminator) v.push_back(0);
  return v;
}

std::vector<std::uint8_t> Numbers(const TiffBuilder& order, std::initializer_list<std::uint32_t> values) {
  TiffBuilder t(order.big);
  // The temporary builder only lends its byte order, so its header is thrown away.
  t.b.clear();
  for (std::uint32_t v : values) t.U32(v);
  return t.b;
}

std::vector<std::uint8_t> Short(const TiffBuilder& order, std::uint16_t v) {
  TiffBuilder t(order.big);
  t.b.clear();
  t.U16(v);
  return t.b;
}

}  // namespace

std::vector<std::uint8_t> FullPhoto(bool bigEndian, const std::vector<std::uint8_t>& picture,
                                    const std::vector<std::uint8_t>& thumbnail) {
  TiffBuilder t(bigEndian);
  std::map<std::uint16_t, std::size_t> ifd0Fields, exifFields, interopFields, gpsFields, ifd1Fields;
  std::size_t ifd0Next = 0, next = 0;
  // The two zeros for tags 34665 and 34853 are pointers, filled in at the end. Each is four bytes
  // and so lies within its entry, where Set32() can reach it.
  Ifd(t,
      {{270, 2, 12, Text("Photo title")},
       {272, 2, 6, Text("Model")},
       {33432, 2, 4, {'P', 0, 'E', 0}},
       {34665, 4, 1, Numbers(t, {0})},
       {34853, 4, 1, Numbers(t, {0})}},
      ifd0Fields, ifd0Next);
  const std::uint32_t exif = Ifd(t,
                                 {{36867, 2, 20, Text("2020:01:02 03:04:05")},
                                  {37500, 7, 8, {'M', 'a', 'k', 'e', 'r', 0, 1, 2}},
                                  {40965, 4, 1, Numbers(t, {0})}},
                                 exifFields, next);
  const std::uint32_t interop =
      Ifd(t, {{1, 2, 4, Text("R98")}, {0x1000, 2, 8, Text("JPEG ok")}}, interopFields, next);
  // Rationals are pairs of numerator and denominator: 35/1, 40/1, 524442/10000 is 35°40'52.4442",
  // and 125/10 is a height of 12.5.
  const std::uint32_t gps = Ifd(t,
                                {{0, 1, 4, {2, 2, 0, 0}},
                                 {1, 2, 2, Text("N")},
                                 {2, 5, 3, Numbers(t, {35, 1, 40, 1, 524442, 10000})},
                                 {3, 2, 2, Text("E")},
                                 {4, 5, 3, Numbers(t, {139, 1, 46, 1, 15642, 10000})},
                                 {5, 1, 1, {1}},
                                 {6, 5, 1, Numbers(t, {125, 10})},
                                 {7, 5, 3, Numbers(t, {23, 1, 30, 1, 0, 1})},
                                 {16, 2, 2, Text("T")},
                                 {17, 5, 1, Numbers(t, {90, 1})},
                                 {18, 2, 6, Text("TOKYO")},
                                 {29, 2, 11, Text("2014:03:09")}},
                                gpsFields, next);
  const std::uint32_t ifd1 = Ifd(t,
                                 {{259, 3, 1, Short(t, 6)},
                                  {513, 4, 1, Numbers(t, {0})},
                                  {514, 4, 1, Numbers(t, {static_cast<std::uint32_t>(thumbnail.size())})}},
                                 ifd1Fields, next);
  if (t.b.size() % 2 != 0) t.b.push_back(0);
  // The offset is taken before the thumbnail is appended, while the block's size is still its
  // starting place.
  t.Set32(ifd1Fields[513], static_cast<std::uint32_t>(t.b.size()));
  t.b.insert(t.b.end(), thumbnail.begin(), thumbnail.end());
  t.Set32(ifd0Fields[34665], exif);
  t.Set32(ifd0Fields[34853], gps);
  t.Set32(exifFields[40965], interop);
  // The thumbnail's directory is reached by the first one's link, not by a tag.
  t.Set32(ifd0Next, ifd1);
  return JpegWith(t.b, picture);
}

std::vector<std::uint8_t> XmpSegment(const std::string& title) {
  // The closing zero is part of the identifier and is added separately, as a string built from a
  // literal stops before its terminator.
  const std::string ns = std::string("http://ns.adobe.com/xap/1.0/") + '\0';
  // The title goes in as it is, so it must already be valid XML text.
  const std::string packet =
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title><rdf:Alt><rdf:li xml:lang='x-default'>" +
      title + "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
  const std::size_t length = 2 + ns.size() + packet.size();
  // Only the segment is returned, without a start marker, so it has to be placed inside a JPEG.
  // Its length follows the same rule as in JpegWith().
  std::vector<std::uint8_t> s{0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  s.insert(s.end(), ns.begin(), ns.end());
  s.insert(s.end(), packet.begin(), packet.end());
  return s;
}

}  // namespace exifblocks
