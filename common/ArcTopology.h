// ArcTopology: merges a set of polygon rings into the polygons of their union by building
// the arc topology of their boundaries. Each ring is added as one arc labelled with the id
// of the polygon it bounds; MergeFaces cuts the arcs where they meet, keeps one copy of
// boundary stretches that two rings share, removes the stretches that have a polygon on
// both sides and traces what is left into faces, each carrying the id of a polygon it came
// from.
//
// Coordinates are world coordinates (y up). Vertices closer than kOnSegmentTolerance in x
// and in y are first made one point (the first one met); after that points are compared
// exactly, except that a point counts as lying on a segment within the tolerance of it. A face is a
// clockwise ring; the union's outer boundaries become faces, holes of the union do not (a
// traced ring that meets no labelled side is no face), so every face is a single outline,
// and a face lying inside another one (a polygon inside a polygon, an island in a hole) is
// dropped with it.
//
// Use: Init(rings + 1), AddArc for every ring, MergeFaces once, GetFace for 1..count, Free.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "common/FPoint.h"

class ArcTopology {
 public:
  // Stands for the id 0 on an arc's side, so that a polygon of id 0 still marks its face.
  static constexpr int kZeroId = -1000000000;
  // The longest ring a trace follows, in arcs.
  static constexpr int kMaxRingArcs = 10000;
  static constexpr double kOnSegmentTolerance = 1e-8;

  struct Arc {
    int deleted = 0;
    int id = 0;
    int used = 0;  // bit 0: forward direction traced; bit 1: backward
    int rightId = 0;
    int leftId = 0;
    int startNode = 0;
    int endNode = 0;
    std::vector<FPOINT> points;
    FRECT extent{};
  };
  struct Node {
    double x = 0.0;
    double y = 0.0;
    // +a: arc a starts here; -a: arc a ends here.
    std::vector<int> ends;
  };
  struct Face {
    int id = 0;
    std::vector<int> arcs;  // signed arc numbers in ring order
  };

  ArcTopology() = default;

  // Room for n arc slots (slot 0 holds none, so n - 1 arcs may be added); all empty.
  // False after the memory message.
  bool Init(int n);
  // Appends arc number ArcCount() + 1 with a copy of the points, without repeated points
  // and back-and-forth spikes. False, adding nothing, when every slot is taken.
  bool AddArc(int id, int count, const FPOINT* points);
  // The number of faces; 0 when nothing could be built (after the message of the failure).
  int MergeFaces();
  // Appends face's closed ring to out; the face's id (0 for none or an unknown face).
  int GetFace(int face, std::vector<FPOINT>& out) const;
  void Free();

  // Inspection, for tests: arcs and nodes from 1, deleted arcs included.
  int ArcCount() const { return static_cast<int>(arcs_.size()) - 1; }
  int LiveArcCount() const;
  const Arc& GetArc(int a) const { return arcs_[static_cast<std::size_t>(a)]; }
  int NodeCount() const { return static_cast<int>(nodes_.size()) - 1; }
  int FaceCount() const { return static_cast<int>(faces_.size()); }

 private:
  bool IsLive(int a) const;
  // Drops repeated points and there-and-back spikes.
  static void CleanPoints(std::vector<FPOINT>& points);
  // Makes vertices within the tolerance of each other (in x and in y) one point: rings that
  // share a boundary often carry its vertices a few units of the last place apart, and
  // the topology meets them only where they are equal.
  void SnapVertices();
  // Splits arc at vertex index (both parts hold it) or, with point, inside segment index
  // (both parts take the point); the new arc, which copies every other field, is the tail.
  int SplitArc(int arc, int index, const FPOINT* point);
  // Splits arc at every listed point that is an inner vertex of it or lies inside one of its
  // segments; the points that split nothing are passed over.
  void SplitArcAtPoints(int arc, const std::vector<FPOINT>& points);
  // The vertex of arc exactly at point, else the first within the tolerance of it; -1.
  int NearVertex(int arc, const FPOINT& point) const;
  // The first segment of arc on which point lies (within the tolerance), or -1.
  int SegmentThrough(int arc, const FPOINT& point) const;
  // The first live arc other than except with a segment through point; 0 when none.
  int FindArcThroughPoint(const FPOINT& point, int except, int& segment) const;
  void SplitAtEndPoints();
  void SplitAtContacts();
  bool BuildNodes();
  void RemoveDuplicateArcs();
  bool DeleteArc(int a);
  int NextArcAround(int node, int end) const;
  // The signed arcs of one ring from end s at node n; false after the failure's message.
  bool TraceRing(int s, int n, std::vector<int>& ring);
  // A full tracing pass; false (the previous faces kept) when any ring failed.
  bool TraceFaces();
  void GetRingPoints(const std::vector<int>& ring, std::vector<FPOINT>& out) const;
  // Drops the faces that lie inside another face: a polygon wholly inside another one
  // touches nothing, so its outline survives the tracing, but the union has no boundary
  // there.
  void DropEnclosedFaces();
  int ArrivalNode(int signedArc) const;
  int DepartureNode(int signedArc) const;

  std::vector<Arc> arcs_;    // slot 0 unused
  std::vector<Node> nodes_;  // slot 0 unused
  std::vector<Face> faces_;
  std::size_t capacity_ = 0;
  // Scratch of the traces: per arc and per node the trace that last touched it.
  std::vector<int> arcStamp_;
  std::vector<int> nodeStamp_;
  std::vector<int> nodeAt_;
  int stamp_ = 0;
  // Scratch of NextArcAround: the ends of a node with their angles.
  mutable std::vector<std::pair<double, int>> around_;
};
