// What the reshape tools ask of the view: the edit layer whose lines they query, snapping
// that leaves out the dragged vertex, and the document's vertex edits.
#include "app/CKivDoc.h"
#include "app/CKivView.h"
#include "app/SelectionCommands.h"
#include "app/UserLayerManager.h"
#include "app/VertexEditCommands.h"
#include "layers/Gen.h"

// Gives the edit layer only if it is a Gen holding lines or polygons. Null covers the other cases:
// no document, no user layers, another layer class or another geometry. The caller borrows the
// pointer.
Gen* CKivView::ReshapeLayer() const {
  if (doc_ == nullptr || doc_->Users().Layers().empty()) return nullptr;
  auto* layer = dynamic_cast<Gen*>(doc_->Users().EditLayer());
  if (layer == nullptr) return nullptr;
  const int kind = layer->GeometryKind();
  return kind == kKindLine || kind == kKindPolygon ? layer : nullptr;
}

// Without a document the result is 0 and the point is left as it was.
int CKivView::SnapWorldPointExcept(FPOINT& point, int line, int vertex) {
  return doc_ != nullptr ? doc_->Selection().SnapPoint(&point, line, vertex) : 0;
}

void CKivView::InsertVertexAt(const FPOINT& point, int line, int after) {
  // The leading :: is needed here and in the calls below. Inside the class the plain name finds
  // the member, which hides the free function of the same name that does the edit.
  if (doc_ != nullptr) ::InsertVertexAt(*doc_, point, line, after);
}

void CKivView::MoveVertexTo(unsigned flags, const FPOINT& point, int line, int vertex) {
  if (doc_ != nullptr) ::MoveVertexTo(*doc_, static_cast<int>(flags), point, line, vertex);
}

void CKivView::MovePolygonNode(unsigned flags, const FPOINT& point, const std::vector<int>& lines,
                               const std::vector<int>& vertices, const std::vector<int>& kinds) {
  if (doc_ != nullptr) ::MovePolygonNode(*doc_, static_cast<int>(flags), point, lines, vertices, kinds);
}

// False without a document; otherwise the result of the free function is passed on.
bool CKivView::DeleteVertexAt(const FPOINT& point, bool polygonMode) {
  return doc_ != nullptr && ::DeleteVertexAt(*doc_, point, polygonMode);
}

void CKivView::DeleteVerticesInArea(const std::vector<int>& lines,
                                    const std::vector<std::vector<int>>& vertices) {
  if (doc_ != nullptr) ::DeleteVerticesInArea(*doc_, lines, vertices);
}

void CKivView::MoveVerticesInArea(double dx, double dy, const std::vector<int>& lines,
                                  const std::vector<std::vector<int>>& vertices) {
  if (doc_ != nullptr) ::MoveVerticesInArea(*doc_, dx, dy, lines, vertices);
}
