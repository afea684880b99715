// The record codec's two forms: the snapshot form keeps every field of every record, the
// file form what the binary layer file keeps; both are read back to the same bytes, and
// every read of bytes cut short fails instead of reading past them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/ByteCursor.h"
#include "layers/GenRecordCodec.h"
#include "tests/layers/LayerFixtures.h"

namespace {

using namespace layerfixtures;

// The fixtures' first records, with the fields they leave at zero set to values of their own,
// so that a field lost or swapped shows.
GenPoint Point() {
  Gen g;
  GenPoint p = MakePointLayer(g)->Point(1);
  p.state = kStateSelected;
  p.classColour = -1;
  p.classSymbol = 3;
  return p;
}

GenLine Line() {
  Gen g;
  GenLine l = MakeLineLayer(g)->Line(1);
  l.state = kStateMarked;
  l.classLineStyle = 4;
  l.length = 1234.5;
  return l;
}

GenPolygon Polygon() {
  Gen g;
  GenPolygon p = MakePolygonLayer(g)->Polygon(1);
  p.state = kStateExcluded;
  p.ringsPerRegion = {1, 1};
  p.classFillCode = 5;
  p.classBoundaryStyle = 6;
  p.perimeter = 40.125;
  return p;
}

GenText Text() {
  Gen g;
  GenText t = MakeTextLayer(g)->Text(1);
  t.state = kStateSelected;
  t.id = 4;
  return t;
}

GENATR Attributes() {
  GENATR r = Record("題名～", "キー");
  r.fields[kAttrContent] = "一行目\r\n二行目";
  r.fields[kAttrRemarks] = "😀";  // no CP932 form: the snapshot keeps it
  return r;
}

// Write, read back, write again; and every cut of the bytes refused.
template <typename Record>
void CheckForm(const GenRecordCodec& codec, const Record& record, const char* note) {
  std::string bytes;
  codec.Write(bytes, record);
  ASSERT_FALSE(bytes.empty()) << note;
  Record back;
  ByteReader in(AsBytes(bytes));
  ASSERT_TRUE(codec.Read(in, back)) << note;
  EXPECT_TRUE(in.AtEnd()) << note;
  std::string again;
  codec.Write(again, back);
  EXPECT_EQ(again, bytes) << note;
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    Record cut;
    ByteReader part(AsBytes(bytes).subspan(0, n));
    EXPECT_FALSE(codec.Read(part, cut)) << note << " cut at " << n;
  }
}

TEST(GenRecordCodec, BothFormsReadBackWhatTheyWroteAndRefuseEveryCut) {
  struct Form {
    GenRecordCodec codec;
    const char* note;
  };
  const Form forms[] = {{GenRecordCodec::Snapshot(), "snapshot"}, {GenRecordCodec::File(5), "file"}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.note);
    CheckForm(f.codec, Point(), "point");
    CheckForm(f.codec, Line(), "line");
    CheckForm(f.codec, Polygon(), "polygon");
    CheckForm(f.codec, Text(), "text");
    CheckForm(f.codec, Attributes(), "attributes");
  }
}

TEST(GenRecordCodec, SnapshotsKeepEveryFieldAndFilesWhatTheFileHolds) {
  const GenRecordCodec snapshot = GenRecordCodec::Snapshot();
  const GenRecordCodec file = GenRecordCodec::File(5);
  auto roundTrip = [](const GenRecordCodec& codec, const auto& record) {
    std::string bytes;
    codec.Write(bytes, record);
    std::decay_t<decltype(record)> back;
    ByteReader in(AsBytes(bytes));
    codec.Read(in, back);
    return back;
  };

  const GenPolygon p = roundTrip(snapshot, Polygon());
  EXPECT_EQ(p.state, kStateExcluded);
  EXPECT_EQ(p.lines, Polygon().lines);
  EXPECT_EQ(p.classBoundaryStyle, 6);
  EXPECT_EQ(p.perimeter, 40.125);
  const GenPolygon pf = roundTrip(file, Polygon());
  EXPECT_EQ(pf.state, kStateNormal) << "the file keeps no state";
  EXPECT_EQ(pf.perimeter, 0.0) << "nor measures";
  EXPECT_EQ(pf.boundaryColour, Polygon().boundaryColour);

  const GenText t = roundTrip(snapshot, Text());
  EXPECT_EQ(t.id, 4);
  EXPECT_EQ(t.faceName, "ＭＳ ゴシック");
  EXPECT_EQ(t.italic, 1);
  EXPECT_EQ(t.horizontalPlacement, 2);
  const GenText tf = roundTrip(file, Text());
  EXPECT_EQ(tf.id, 0) << "the file's text record has no id";
  EXPECT_EQ(tf.faceName, "ＭＳ ゴシック");
  EXPECT_EQ(tf.verticalPlacement, 1);

  const GenLine lf = roundTrip(file, Line());
  EXPECT_EQ(lf.extent.xmax, 140.0) << "computed from the vertices";
  EXPECT_EQ(lf.lineStyle, 12);
  EXPECT_EQ(lf.length, 0.0);

  EXPECT_EQ(roundTrip(snapshot, Attributes()).fields[kAttrRemarks], "😀");
  EXPECT_EQ(roundTrip(file, Attributes()).fields[kAttrRemarks], "?") << "CP932 has no such character";
}

TEST(GenRecordCodec, FileFormRefusesWhatNoComputationCanUse) {
  // A coordinate that is not finite, and a vertex count beyond the bytes.
  GenPoint p = Point();
  p.x = std::numeric_limits<double>::quiet_NaN();
  std::string bytes;
  GenRecordCodec::File(5).Write(bytes, p);
  GenPoint back;
  ByteReader in(AsBytes(bytes));
  EXPECT_FALSE(GenRecordCodec::File(5).Read(in, back));
  std::string snapshot;
  GenRecordCodec::Snapshot().Write(snapshot, p);
  ByteReader again(AsBytes(snapshot));
  EXPECT_TRUE(GenRecordCodec::Snapshot().Read(again, back)) << "undo gives back what the layer held";
  EXPECT_TRUE(std::isnan(back.x));

  std::string line;
  AppendI32(line, 1);           // id
  AppendU32(line, 0x10000000);  // vertices
  line.append(64, '\0');
  GenLine l;
  ByteReader lineIn(AsBytes(line));
  EXPECT_FALSE(GenRecordCodec::File(5).Read(lineIn, l));
  EXPECT_TRUE(l.points.empty()) << "no room made for a count the bytes cannot hold";
}

}  // namespace
