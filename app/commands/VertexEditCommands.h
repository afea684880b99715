// The vertex edits behind the reshape tools, on the lines of the edit layer (a polygon
// layer's boundary lines); nothing on a read-only layer or on a layer without lines. A
// change is counted, the extent, data windows and title refreshed, and the changed boxes
// repainted. Insert and move open the undo groups "補間点の追加" and "補間点の移動"; the others'
// groups are the layer's.
#pragma once

#include <vector>

#include "common/FPoint.h"

class DocCommandHost;

void InsertVertexAt(DocCommandHost& doc, const FPOINT& point, int line, int after);
void MoveVertexTo(DocCommandHost& doc, int flags, const FPOINT& point, int line, int vertex);
// Every line through a polygon node under one group "面の形状変更": kind 4 inserts the point
// after the vertex, other kinds move the vertex there; then each line loses its repeated
// vertices. When that would leave a line or ring that is no longer one, the whole group is
// taken back after kReshapeRefused: false then.
bool MovePolygonNode(DocCommandHost& doc, int flags, const FPOINT& point,
                     const std::vector<int>& lines, const std::vector<int>& vertices,
                     const std::vector<int>& kinds);
// The vertex at point; in polygon mode the vertex of every line there. True when one went.
bool DeleteVertexAt(DocCommandHost& doc, const FPOINT& point, bool polygonMode);
void DeleteVerticesInArea(DocCommandHost& doc, const std::vector<int>& lines,
                          const std::vector<std::vector<int>>& vertices);
void MoveVerticesInArea(DocCommandHost& doc, double dx, double dy, const std::vector<int>& lines,
                        const std::vector<std::vector<int>>& vertices);

inline constexpr const char* kReshapeRefused =
    "この変更では線または面の形が保てないため、形状変更を取り消しました。";
