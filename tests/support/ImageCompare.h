// Pixel comparisons of two images of one size, for drawing that must match another drawing
// exactly or within one pixel along edges.
#pragma once

#include <string>

class QImage;

namespace testsupport {

// The pixels at which a and b differ (colour only, alpha ignored); where, when given,
// receives the first few as text for a failure message.
int CountDifferentPixels(const QImage& a, const QImage& b, std::string* where = nullptr);

// The pixels of a whose colour appears nowhere within one pixel (the 3 x 3 block around the
// same place) in b: what an edge moved by one pixel cannot explain.
int CountUnexplainedPixels(const QImage& a, const QImage& b, std::string* where = nullptr);

}  // namespace testsupport
