#include "draw/KivDraw.h"

#include <cstdint>

namespace {

// The display word of a geometry kind and the bits that mean "objects of the kind drawn".
struct KindWord {
  std::int32_t DrawSetting::*word;
  std::int32_t objectMask;
};

// Kinds 1 point, 2 line, 3 polygon, 4 node (line ends), 5 text, 6 circle, 7 arc.
constexpr KindWord kKindWords[] = {
    {&DrawSetting::pointFlags, 1},   {&DrawSetting::lineFlags, 7},
    {&DrawSetting::polygonFlags, 3}, {&DrawSetting::nodeFlags, 7},
    {&DrawSetting::textFlags, 1},    {&DrawSetting::circleFlags, 3},
    {&DrawSetting::arcFlags, 5},
};
constexpr int kKindCount = static_cast<int>(sizeof kKindWords / sizeof kKindWords[0]);

// Kinds outside the table (8 names lines in queries) use the line word.
const KindWord& WordOfKind(int kind) {
  if (kind >= 1 && kind <= kKindCount) return kKindWords[kind - 1];
  return kKindWords[1];
}

}  // namespace

KivDraw::KivDraw(KivData* layer) : layer_(layer) {}

KivDraw::~KivDraw() = default;

bool KivDraw::SetDisplaySettings(const DrawSetting& settings) {
  if (settings == settings_) return false;
  previous_ = settings_;
  settings_ = settings;
  return true;
}

bool KivDraw::SetLabelFont(const FontInfo& font) {
  if (font == settings_.labelStyle) return false;
  previous_ = settings_;
  settings_.labelStyle = font;
  return true;
}

bool KivDraw::IsKindVisible(int kind) const {
  const DrawSetting& s = settings_;
  if ((s.layerFlags & DrawSetting::kLayerShown) == 0) return false;
  if (kind == 0) {
    for (const KindWord& k : kKindWords) {
      if ((s.*k.word & k.objectMask) != 0) return true;
    }
    return false;
  }
  const KindWord& k = WordOfKind(kind);
  const std::int32_t word = s.*k.word;
  const double denominator = ScaleDenominator();
  if ((word & k.objectMask) != 0 && s.ShapesShownAt(denominator)) return true;
  return (word & DrawSetting::kLabelBit) != 0 && s.LabelsShownAt(denominator);
}

void KivDraw::GetDefaultLabelFont(FontInfo&) const {}

int KivDraw::RefreshDataWindows(QWidget*) { return 0; }
