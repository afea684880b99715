// What the reshape tools ask of the view: the edit layer whose lines they query, snapping
// that leaves out the dragged vertex, and the document's vertex edits.
#include "app/view/ViewReshape.h"

#include "app/document/CKivDoc.h"
#include "app/commands/SelectionCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/view/ViewCommandHost.h"
#include "app/commands/VertexEditCommands.h"
#include "layers/Gen.h"

// Null tells the tools that nothing can be reshaped: no document, no user layers, an edit layer
// that is not a Gen, or a Gen whose geometry is neither line nor polygon.
Gen* ViewReshape::ReshapeLayer() const {
  CKivDoc* doc = view_.GetDocument();
  if (doc == nullptr || doc->Users().Layers().empty()) return nullptr;
  // The cast yields null both for a missing edit layer and for one of another class, so the one
  // test below covers the two cases.
  auto* layer = dynamic_cast<Gen*>(doc->Users().EditLayer());
  if (layer == nullptr) return nullptr;
  const int kind = layer->GeometryKind();
  return kind == kKindLine || kind == kKindPolygon ? layer : nullptr;
}

// The point goes on by address, so the document's snapping can change the caller's copy. Without a
// document it stays as it was and the result is 0.
int ViewReshape::SnapWorldPointExcept(FPOINT& point, int line, int vertex) {
  CKivDoc* doc = view_.GetDocument();
  return doc != nullptr ? doc->Selection().SnapPoint(&point, line, vertex) : 0;
}

void ViewReshape::InsertVertexAt(const FPOINT& point, int line, int after) {
  CKivDoc* doc = view_.GetDocument();
  // The leading :: picks the free function from the vertex commands. Inside the class the plain
  // name finds this method, which hides the function and does not take a document. The edits below
  // need it for the same reason.
  if (doc != nullptr) ::InsertVertexAt(*doc, point, line, after);
}

void ViewReshape::MoveVertexTo(unsigned flags, const FPOINT& point, int line, int vertex) {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr) ::MoveVertexTo(*doc, static_cast<int>(flags), point, line, vertex);
}

void ViewReshape::MovePolygonNode(unsigned flags, const FPOINT& point, const std::vector<int>& lines,
                                  const std::vector<int>& vertices, const std::vector<int>& kinds) {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr) ::MovePolygonNode(*doc, static_cast<int>(flags), point, lines, vertices, kinds);
}

// False covers a missing document as well as a command that reports false.
bool ViewReshape::DeleteVertexAt(const FPOINT& point, bool polygonMode) {
  CKivDoc* doc = view_.GetDocument();
  return doc != nullptr && ::DeleteVertexAt(*doc, point, polygonMode);
}

void ViewReshape::DeleteVerticesInArea(const std::vector<int>& lines,
                                       const std::vector<std::vector<int>>& vertices) {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr) ::DeleteVerticesInArea(*doc, lines, vertices);
}

void ViewReshape::MoveVerticesInArea(double dx, double dy, const std::vector<int>& lines,
                                     const std::vector<std::vector<int>>& vertices) {
  CKivDoc* doc = view_.GetDocument();
  if (doc != nullptr) ::MoveVerticesInArea(*doc, dx, dy, lines, vertices);
}
