/*
 * Decides the contents of a toolbar button's pop-up menu from a set of plain facts, without
 * touching the document or a window. Build picks the menu by button number, and TableItem works
 * out the entries whose text and state depend on the edit layer's table.
 */
#include "app/ui/ToolbarDropMenus.h"

namespace dropmenu {

namespace {

bool Shown(const Facts& f, int id) { return f.windowsShown.count(id) != 0; }

// The two table items of the search and list menus: the DBF texts for a shapefile-backed
// layer; otherwise greyed, and unmarked, while no table is joined.
Item TableItem(const Facts& f, int id, const char* text, const char* dbfText, bool dbfNeedsRows) {
  Item item{id, f.editLayerDbf ? dbfText : text, false, false};
  // A DBF item is greyed only if it needs rows and there are none; a joined table's item is greyed
  // whenever it has no rows.
  item.greyed = f.editLayerDbf ? dbfNeedsRows && !f.editLayerHasRows : !f.editLayerHasRows;
  if (!item.greyed) item.checked = Shown(f, id);
  return item;
}

}  // namespace

Plan Build(int button, const Facts& f) {
  switch (button) {
    case kSearchButton: {
      // Without user layers the title stays but the items are empty, so no menu opens.
      if (!f.hasUserLayers) return {"検索", {}};
      return {"検索",
              {{32941, "中心からの距離で検索", f.distanceToolCurrent, false},
               {32942, "文字列検索\tCtrl+F", Shown(f, 32942), false},
               {32943, "数値検索", Shown(f, 32943), false},
               // A shapefile's own table can always be searched.
               TableItem(f, 32944, "文字列検索（結合CSV）", "文字列検索（DBF）", false),
               TableItem(f, 32945, "数値検索（結合CSV）", "数値検索（DBF）", false),
               {32946, "カレンダー検索", Shown(f, 32946), false}}};
    }
    case kListButton: {
      if (!f.hasUserLayers) return {"リスト表示", {}};
      return {"リスト表示",
              {{32821, "属性情報のリスト表示", Shown(f, 32821), false},
               {32822, "属性情報のカード表示", Shown(f, 32822), false},
               TableItem(f, 32863, "結合CSVのリスト表示", "DBFのリスト表示", true),
               TableItem(f, 32864, "結合CSVのカード表示", "DBFのカード表示", true)}};
    }
    case kColourButton: {
      if (!f.hasUserLayers) return {"色分け", {}};
      // The two marks exclude each other, and neither is set while no classes are shown.
      return {"色分け",
              {{32893, "色分け表示（クラス）", f.classesShown && f.classesByRanges, false},
               {32894, "色分け表示（種別）", f.classesShown && !f.classesByRanges, false}}};
    }
    case kImageButton:
      return {"デジカメ",
              {{32788, "画像ファイルを点データとして開く（ドラッグ＆ドロップ）", false, false},
               {33011, "位置情報付きJPEGファイルを点データとして開く", false, false}}};
    default:
      return {};
  }
}

}  // namespace dropmenu
