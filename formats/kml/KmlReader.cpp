/*
 * Turns the SAX events of a KML document into point, line, polygon, overlay and network link
 * records held by the handler. startElement raises flags that say where the parser is, characters
 * gathers text while a flag asks for it, and endElement converts the text and lowers the flags.
 * Coordinates pass through buffer_ into the placemark's own lists, and EndPlacemark joins them
 * with the shared name, images and links. Limits on points, records and copied text stop the parse
 * and set tooLarge_.
 */
#include "formats/kml/KmlReader.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <utility>

#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "platform/ByteSource.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A copy with ASCII capitals outside quotes in lower case.
std::string LowerOutsideQuotes(const std::string& text) {
  std::string out = text;
  char quote = 0;
  for (char& c : out) {
    // Only the mark that opened a quoted value closes it, so an apostrophe inside double quotes
    // changes nothing. Quoted addresses keep their capitals, which matters for file names.
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// The value of attribute key inside tag (lower-cased names) as written; empty when there is
// none.
std::string RawAttributeValue(std::string_view tag, std::string_view key) {
  std::size_t at = 0;
  while ((at = tag.find(key, at)) != std::string_view::npos) {
    // The name must stand alone: not the end of a longer name.
    const bool alone = at == 0 || IsSeparator(tag[at - 1]) || tag[at - 1] == '"' || tag[at - 1] == '\'';
    std::size_t i = at + key.size();
    while (i < tag.size() && IsSeparator(tag[i])) ++i;
    // Search on after a false hit: "src" in "data-src=" follows a hyphen, and a word without an
    // equals sign is no attribute with a value.
    if (!alone || i >= tag.size() || tag[i] != '=') {
      at += key.size();
      continue;
    }
    ++i;
    while (i < tag.size() && IsSeparator(tag[i])) ++i;
    if (i >= tag.size()) return {};
    if (tag[i] == '"' || tag[i] == '\'') {
      const std::size_t end = tag.find(tag[i], i + 1);
      // Without a closing quote the value runs to the end of the tag.
      return std::string(tag.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
    }
    std::size_t end = i;
    while (end < tag.size() && !IsSeparator(tag[end]) && tag[end] != '>') ++end;
    return std::string(tag.substr(i, end - i));
  }
  return {};
}

// Character references of an HTML attribute value replaced by their characters: the balloon
// HTML of a description escapes "&" and quotes inside addresses (ours does), and the address
// kept must be the one the author meant. A reference that does not decode stays as written.
std::string DecodeHtmlReferences(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  // The highest character, "#x10FFFF;", has its semicolon at index 8, so 10 is enough. The limit
  // also keeps code within 32 bits: at most nine decimal or eight hexadecimal digits are read.
  constexpr std::size_t kLongestReference = 10;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::string_view rest = text.substr(i + 1);
    bool done = false;
    for (const auto& [name, c] : kNamed) {
      if (rest.substr(0, name.size()) == name) {
        out += c;
        // i now stands on the semicolon and the loop steps past it. The text is decoded once only:
        // "&amp;lt;" becomes "&lt;" and not "<".
        i += name.size();
        done = true;
        break;
      }
    }
    const std::size_t semicolon = rest.find(';');
    if (!done && !rest.empty() && rest[0] == '#' && semicolon != std::string_view::npos &&
        semicolon <= kLongestReference) {
      const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
      // For "&#x41;" the semicolon is at index 4 of rest, the digits are "41" and the code is 65.
      // The mark and the x lie before the semicolon, so the length cannot go below zero.
      const std::string_view digits = rest.substr(hex ? 2 : 1, semicolon - (hex ? 2 : 1));
      unsigned long code = 0;
      bool valid = !digits.empty();
      for (const char d : digits) {
        const int v = d >= '0' && d <= '9' ? d - '0'
                      : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                      : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                   : -1;
        if (v < 0) valid = false;
        if (valid) code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
      }
      // Only characters XML can hold, written as UTF-8.
      if (valid && code >= 0x20 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
        // The lead byte tells the length and each following byte carries six bits: 0xE9 becomes C3
        // A9.
        if (code < 0x80) {
          out += static_cast<char>(code);
        } else if (code < 0x800) {
          out += static_cast<char>(0xC0 | (code >> 6));
          out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
          out += static_cast<char>(0xE0 | (code >> 12));
          out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          out += static_cast<char>(0xF0 | (code >> 18));
          out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
          out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (code & 0x3F));
        }
        // Counted from the ampersand, this reaches the semicolon, which the loop then passes.
        i += semicolon + 1;
        done = true;
      }
    }
    if (!done) out += '&';
  }
  return out;
}

// The value of attribute key inside tag (lower-cased names), its character references
// decoded; empty when there is none.
std::string AttributeValue(std::string_view tag, std::string_view key) {
  return DecodeHtmlReferences(RawAttributeValue(tag, key));
}

bool IsImageName(std::string_view name) {
  const std::string ext = GetExtensionPart(name);
  for (const char* known : {".bmp", ".jpg", ".jpeg", ".png", ".tif", ".tiff"}) {
    if (EqualsIgnoreCase(ext, known)) return true;
  }
  return false;
}

}  // namespace

// A document may name its own placemark element through a Schema; the empty test keeps the second
// comparison out of play until one is known.
bool KmlHandler::IsPlacemarkName(std::string_view local) const {
  return local == "Placemark" || (!customPlacemark_.empty() && local == customPlacemark_);
}

// The count runs on across placemarks, so the limit holds for the document and not for one
// geometry. The point that exceeds it is not stored.
void KmlHandler::AddPoint(FPOINT p) {
  if (++totalPoints_ > kMaxKmlPoints) {
    tooLarge_ = true;
    StopParse();
    return;
  }
  buffer_.push_back(p);
}

void KmlHandler::startElement(const platform::SaxName& name, platform::SaxAttributes attributes) {
  const std::string_view local = name.localName;
  if (local == "kml") {
    inKml_ = true;
    return;
  }
  if (!inKml_) return;
  if (local == "Schema") {
    bool placemarkSchema = false;
    for (const platform::SaxAttribute& a : attributes) {
      if (a.name.localName == "parent" && a.value == "Placemark") placemarkSchema = true;
      if (a.name.localName == "name") customPlacemark_ = std::string(a.value);
    }
    // Attributes can come in any order, so the name is taken first and dropped here when parent
    // was not Placemark. With name "Site" and parent "Placemark", Site elements are then read as
    // placemarks.
    if (!placemarkSchema) customPlacemark_.clear();
    return;
  }
  if (IsPlacemarkName(local)) {
    inPlacemark_ = true;
    return;
  }
  if (local == "GroundOverlay") {
    inOverlay_ = true;
    return;
  }
  // Network links are followed only outside placemarks and overlays. Once inside one, its elements
  // all end here, so its name is not mistaken for another object's.
  if (!inPlacemark_ && !inOverlay_ && (inNetworkLink_ || local == "NetworkLink")) {
    text_.clear();
    if (local == "NetworkLink") inNetworkLink_ = true;
    else if (local == "Link" || local == "Url") inLink_ = true;
    else inLinkHref_ = inLink_ && local == "href";
    return;
  }
  // Each start tag empties the text, so a value does not begin with the blanks between tags.
  text_.clear();
  if (!inPlacemark_) {
    // Outside a placemark only overlays matter; the names of folders and documents are passed over
    // here.
    if (!inOverlay_) return;
    if (local == "name") inName_ = true;
    else if (local == "Icon") inIcon_ = true;
    else if (local == "LatLonBox") inBox_ = true;
    else if (inIcon_) inHref_ = local == "href";
    else if (inBox_) {
      // The index found here selects the field in endElement, so this order must match the fields
      // array there.
      static constexpr std::array<std::string_view, 5> kBox{"north", "south", "east", "west", "rotation"};
      for (std::size_t i = 0; i < kBox.size(); ++i) {
        if (local == kBox[i]) boxValue_ = static_cast<int>(i);
      }
    }
    return;
  }
  // Coordinates count only inside a geometry already begun, and gx:coord only inside gx:Track. The
  // gx elements are compared with their prefix, since their local names alone would not tell them
  // apart from others.
  if (local == "name") inName_ = true;
  else if (local == "description") inDescription_ = true;
  else if (local == "MultiGeometry" || name.qName == "gx:MultiTrack") ++multiDepth_;
  else if (name.qName == "gx:coord") inCoord_ = inTrack_;
  else if (local == "coordinates") inCoordinates_ = inPoint_ || inLineString_ || inPolygon_;
  else if (local == "Point") StartGeometry(), inPoint_ = true;
  else if (local == "LineString") StartGeometry(), inLineString_ = true;
  else if (name.qName == "gx:Track") StartGeometry(), inTrack_ = true;
  else if (local == "Polygon") StartGeometry(), inPolygon_ = true;
  else if (inPolygon_ && local == "outerBoundaryIs") inOuter_ = true;
  else if (inPolygon_ && local == "innerBoundaryIs") inInner_ = true;
  else if (inPolygon_ && local == "LinearRing") inLinearRing_ = true, buffer_.clear();
}

// Outside a multi-geometry a new geometry discards those before it, so the last one of the
// placemark stands. Inside one, only the vertex buffer is emptied and the geometries add up.
void KmlHandler::StartGeometry() {
  buffer_.clear();
  if (multiDepth_ > 0) return;
  placemarkPoints_.clear();
  placemarkLines_.clear();
  parts_.clear();
}

// The parser may deliver one text in several pieces, so they are appended. The description has its
// own string because start tags inside it empty text_.
void KmlHandler::characters(std::string_view text) {
  if (inName_ || inCoordinates_ || inCoord_ || inHref_ || inLinkHref_ || boxValue_ >= 0) {
    text_ += text;
  } else if (inDescription_) {
    description_ += text;
  }
}

// Tuples are parted by blanks and their numbers by commas, longitude first. "10.5,50.25,120 11,51"
// gives (10.5, 50.25) and (11, 51); the altitude is dropped. The loop ends early once AddPoint has
// reported too many points.
void KmlHandler::ReadCoordinates(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !tooLarge_) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    std::size_t end = i;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    if (end > i) {
      const std::string_view tuple = text.substr(i, end - i);
      const std::size_t comma = tuple.find(',');
      FPOINT p;
      p.x = platform::WideToDouble(tuple.substr(0, comma));
      if (comma != std::string_view::npos) {
        const std::string_view rest = tuple.substr(comma + 1);
        p.y = platform::WideToDouble(rest.substr(0, rest.find(',')));
      }
      AddPoint(p);
    }
    i = end;
  }
}

// Collects the images and links of the balloon HTML and picks the image with the largest stated
// area as the chosen one. Tags are sought in the lower-cased copy, so capitals in tag names do not
// matter.
void KmlHandler::ReadDescription(const std::string& text) {
  const std::string copy = LowerOutsideQuotes(text);
  std::size_t best = 0;
  std::string chosen;
  bool any = false;
  for (std::size_t at = copy.find("<img"); at != std::string::npos; at = copy.find("<img", at + 1)) {
    const std::size_t close = copy.find('>', at);
    // A tag without its closing bracket runs to the end of the text.
    const std::string_view tag = std::string_view(copy).substr(at + 4, close == std::string::npos ? std::string::npos : close - at - 4);
    const std::string src = AttributeValue(tag, "src");
    if (src.empty() || !IsImageName(src)) continue;
    info_.images.push_back(src);
    // Sizes are raised to at least 1, so a missing or zero width does not make the area zero. An
    // image of 320 by 240 (76800) wins over one of 100 by 50 (5000); on a tie the earlier one
    // stays.
    const int width = std::max(1, platform::WideToInt(AttributeValue(tag, "width")));
    const int height = std::max(1, platform::WideToInt(AttributeValue(tag, "height")));
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!any || size > best) {
      best = size;
      chosen = src;
      any = true;
    }
  }
  // The index is 0 when there are no images too, so the list must be checked before it is used. An
  // address that occurs twice gives its first position.
  info_.chosenImage = 0;
  for (std::size_t i = 0; i < info_.images.size(); ++i) {
    if (info_.images[i] == chosen) {
      info_.chosenImage = static_cast<int>(i);
      break;
    }
  }
  for (std::size_t at = copy.find("<a"); at != std::string::npos; at = copy.find("<a", at + 2)) {
    // "<a" begins an anchor only when a blank or the tag's end follows.
    if (at + 2 < copy.size() && !IsSeparator(copy[at + 2]) && copy[at + 2] != '>') continue;
    const std::size_t close = copy.find('>', at);
    const std::string_view tag = std::string_view(copy).substr(at + 2, close == std::string::npos ? std::string::npos : close - at - 2);
    // An anchor without an address adds an empty string.
    info_.links.push_back(AttributeValue(tag, "href"));
  }
}

void KmlHandler::EndPlacemark() {
  inPlacemark_ = false;
  // All polygons of a placemark become the parts of one record, while each point and each line
  // becomes its own.
  const std::size_t count = placemarkPoints_.size() + placemarkLines_.size() + (parts_.empty() ? 0 : 1);
  std::size_t infoBytes = info_.name.size();
  for (const std::string& image : info_.images) infoBytes += image.size();
  for (const std::string& link : info_.links) infoBytes += link.size();
  // The first record is not counted, only the further copies: three points sharing 200 bytes of
  // names and addresses add 400. This bounds the memory a small document with a long description
  // and many geometries can take.
  if (count > 1) copiedBytes_ += (count - 1) * infoBytes;
  // Tested before anything is added, so a placemark enters the results whole or not at all.
  if (points.size() + lines.size() + polygons.size() + count > kMaxKmlRecords || copiedBytes_ > kMaxKmlCopiedBytes) {
    tooLarge_ = true;
    StopParse();
  } else {
    for (const FPOINT& p : placemarkPoints_) {
      KmlPointRecord r;
      // Assigns just the shared base part of the record. It is copied, not moved, because the next
      // records need it too.
      static_cast<KmlPlacemarkInfo&>(r) = info_;
      r.x = p.x;
      r.y = p.y;
      points.push_back(std::move(r));
    }
    for (std::vector<FPOINT>& vertices : placemarkLines_) {
      KmlLineRecord r;
      static_cast<KmlPlacemarkInfo&>(r) = info_;
      r.vertices = std::move(vertices);
      lines.push_back(std::move(r));
    }
    if (!parts_.empty()) {
      KmlPolygonRecord r;
      static_cast<KmlPlacemarkInfo&>(r) = info_;
      r.parts = std::move(parts_);
      polygons.push_back(std::move(r));
    }
  }
  // Reached on both paths, so the next placemark starts with no geometry, text or flags of this
  // one.
  buffer_.clear();
  placemarkPoints_.clear();
  placemarkLines_.clear();
  parts_.clear();
  outer_.clear();
  inner_.clear();
  info_ = {};
  multiDepth_ = 0;
  inPoint_ = inLineString_ = inPolygon_ = inTrack_ = false;
  inOuter_ = inInner_ = inLinearRing_ = inCoordinates_ = inCoord_ = false;
}

// Mirrors startElement: the network link is tested first, then the placemark, then the overlay,
// and each end tag uses the text gathered since the last start tag or reset.
void KmlHandler::endElement(const platform::SaxName& name) {
  if (!inKml_) return;
  const std::string_view local = name.localName;
  if (local == "kml") {
    inKml_ = false;
    return;
  }
  if (inNetworkLink_) {
    if (local == "href" && inLinkHref_) {
      // Links beyond the limit are left out without stopping the parse, unlike surplus points.
      if (networkLinks.size() < kMaxKmlNetworkLinks) networkLinks.push_back(TrimText(text_));
    } else if (local == "Link" || local == "Url") {
      inLink_ = false;
    } else if (local == "NetworkLink") {
      inNetworkLink_ = inLink_ = false;
    }
    inLinkHref_ = false;
    text_.clear();
    return;
  }
  if (inPlacemark_) {
    if (local == "name") {
      if (inName_) info_.name += TrimText(text_);
      inName_ = false;
      text_.clear();
    } else if (name.qName == "gx:coord") {
      if (inCoord_) {
        // Track coordinates are parted by blanks instead of commas: in "7.5 46.9 540" the
        // longitude is what precedes the first blank.
        const std::size_t blank = text_.find(' ');
        FPOINT p;
        p.x = platform::WideToDouble(std::string_view(text_).substr(0, blank));
        if (blank != std::string::npos) p.y = platform::WideToDouble(std::string_view(text_).substr(blank + 1));
        AddPoint(p);
      }
      inCoord_ = false;
      text_.clear();
    } else if (local == "coordinates") {
      if (inCoordinates_) ReadCoordinates(text_);
      inCoordinates_ = false;
      text_.clear();
    } else if (local == "MultiGeometry" || name.qName == "gx:MultiTrack") {
      if (multiDepth_ > 0) --multiDepth_;
    } else if (local == "description") {
      inDescription_ = false;
      // The description is read only when complete, because a tag may be split between two pieces
      // of text.
      ReadDescription(description_);
      description_.clear();
    } else if (IsPlacemarkName(local)) {
      EndPlacemark();
    } else if (inPoint_) {
      if (local == "Point") {
        inPoint_ = false;
        // A point of several coordinates is taken at its last one.
        if (!buffer_.empty()) placemarkPoints_.push_back(buffer_.back());
        buffer_.clear();
      }
    } else if (inLineString_ || inTrack_) {
      if ((inLineString_ && local == "LineString") || (inTrack_ && name.qName == "gx:Track")) {
        inLineString_ = inTrack_ = false;
        // Lines and tracks end in the same list, so a track becomes a line record. The clear after
        // the move brings buffer_ back to a known empty state.
        if (!buffer_.empty()) placemarkLines_.push_back(std::move(buffer_));
        buffer_.clear();
      }
    } else if (inPolygon_) {
      if (local == "outerBoundaryIs") inOuter_ = false;
      else if (local == "innerBoundaryIs") inInner_ = false;
      else if (local == "LinearRing") {
        inLinearRing_ = false;
        // The enclosing boundary element decides what the ring is; a ring outside both is
        // discarded.
        if (inOuter_) outer_ = std::move(buffer_);
        else if (inInner_) inner_.push_back(std::move(buffer_));
        buffer_.clear();
      } else if (local == "Polygon") {
        inPolygon_ = false;
        // A polygon without an outer ring is dropped together with its inner rings.
        if (!outer_.empty()) parts_.push_back({std::move(outer_), std::move(inner_)});
        outer_.clear();
        inner_.clear();
        buffer_.clear();
      }
    }
    return;
  }
  if (!inOverlay_) return;
  if (local == "name") {
    if (inName_) overlay_.name += TrimText(text_);
    inName_ = false;
    text_.clear();
  } else if (local == "GroundOverlay") {
    inOverlay_ = false;
    // Done at the end of the overlay, since the box values may come in any order. Without a
    // rotation the corners are not computed.
    if (overlay_.rotation != 0.0) {
      const double cx = (overlay_.west + overlay_.east) / 2.0;
      const double cy = (overlay_.south + overlay_.north) / 2.0;
      // A degree of longitude shrinks with the cosine of the latitude, so x is scaled before
      // turning and scaled back after. For a box of 10 to 12 east and 59 to 61 north, k is 0.5; a
      // turn of 90 degrees takes the corner (10, 59) to (13, 59.5).
      const double k = std::cos(cy * std::numbers::pi / 180.0);
      const double r = overlay_.rotation * std::numbers::pi / 180.0;
      // The corners go south-west, north-west, north-east, south-east, and the results keep that
      // order.
      const std::array<FPOINT, 4> box{FPOINT{overlay_.west, overlay_.south}, FPOINT{overlay_.west, overlay_.north},
                                      FPOINT{overlay_.east, overlay_.north}, FPOINT{overlay_.east, overlay_.south}};
      for (std::size_t i = 0; i < 4; ++i) {
        const double u = (box[i].x - cx) * k;
        const double v = box[i].y - cy;
        const double u2 = u * std::cos(r) - v * std::sin(r);
        const double v2 = u * std::sin(r) + v * std::cos(r);
        // A zero scale would divide by zero, so the centre's x is used then.
        overlay_.corners[i] = {k != 0.0 ? u2 / k + cx : cx, v2 + cy};
      }
    }
    if (overlays.size() < kMaxKmlRecords) overlays.push_back(std::move(overlay_));
    // The next overlay must not inherit a name, image or rotation from this one.
    overlay_ = {};
  } else if (inIcon_ && (local == "Icon" || local == "href")) {
    if (local == "href" && inHref_) {
      std::string image;
      platform::WideToAnsi(TrimText(text_), image);
      overlay_.image = image;
    }
    if (local == "Icon") inIcon_ = false;
    inHref_ = false;
    text_.clear();
  } else if (inBox_) {
    if (local == "LatLonBox") {
      inBox_ = false;
    } else if (boxValue_ >= 0) {
      const double value = platform::WideToDouble(text_);
      double* fields[] = {&overlay_.north, &overlay_.south, &overlay_.east, &overlay_.west, &overlay_.rotation};
      *fields[boxValue_] = value;
      // Back to -1, so that characters stops gathering text until the next box value.
      boxValue_ = -1;
      text_.clear();
    }
  }
}

ResultCode ReadKml(std::span<const std::uint8_t> bytes, KmlHandler& handler, std::string* error) {
  platform::SaxReader reader;
  platform::SAXErrorHandlerImpl errors;
  reader.putContentHandler(&handler);
  reader.putErrorHandler(&errors);
  if (!reader.Parse(bytes)) {
    // A parse stopped by the handler's own limits is reported as such and not with the parser's
    // message. The caller may pass null for error.
    if (error != nullptr) *error = handler.TooLarge() ? std::string("too many objects") : errors.ErrorText();
    return reader.Status() == platform::SaxStatus::OutOfMemory ? kResultNoMemory : kResultBadFormat;
  }
  return kResultSuccess;
}

// Works as ReadKml does but lets the parser open the file, so a failed read has its own result,
// apart from a malformed document.
ResultCode ReadKmlFile(const std::string& path, KmlHandler& handler, std::string* error) {
  platform::SaxReader reader;
  platform::SAXErrorHandlerImpl errors;
  reader.putContentHandler(&handler);
  reader.putErrorHandler(&errors);
  if (!reader.parseURL(path)) {
    if (error != nullptr) *error = handler.TooLarge() ? std::string("too many objects") : errors.ErrorText();
    if (reader.Status() == platform::SaxStatus::ReadFailed) return kResultCannotOpen;
    return reader.Status() == platform::SaxStatus::OutOfMemory ? kResultNoMemory : kResultBadFormat;
  }
  return kResultSuccess;
}

bool IdentifyKml(std::span<const std::uint8_t> bytes) {
  // Only the first 4096 bytes are searched, so a root element after a longer preamble is not
  // found. Empty input gives false.
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4096));
  return head.find("<kml") != std::string_view::npos;
}
