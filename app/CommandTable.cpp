/*
 * Holds the commands of the menus, toolbars and status panes as one constant table and answers
 * lookups in it by number. Cmd, Sep and Bar turn short entries into CommandRow values at compile
 * time; a row names its menu by title and its place there by position. Code that builds menus
 * reads TopMenus and Table, while code that wants a single command calls Find. Prompt and Tooltip
 * both reach their row through PromptText and then cut the same stored text at its line break.
 * Nothing here changes at run time, so no call has to precede another.
 */
#include "app/CommandTable.h"

#include <array>
#include <string_view>

namespace commands {

namespace {

// The top-level menus. The system's texts name the fifth to the eleventh; the titles of the
// File, Edit, View and Help menus are ours.
constexpr const char* kFileMenu = "ファイル(&F)";
// The first three titles have names of their own because both kTopMenus and many rows use them, so
// a change of the text here reaches both at once.
constexpr const char* kEditMenu = "編集(&E)";
constexpr const char* kViewMenu = "表示(&V)";
// Rows refer to these titles in three ways: by the constants above, by index (kTopMenus[7] to
// kTopMenus[12]) and, for entries 3 to 6, by the same text written out again. An entry inserted
// before index 7 would therefore move the indexed rows to the wrong menu, and a new text for
// entries 3 to 6 must also be put into their rows. The letter after & is the key that opens the
// menu with Alt; the thirteen letters are all different, and a new menu needs one that is still
// free.
constexpr std::array<const char*, 13> kTopMenus = {
    kFileMenu,       kEditMenu,        kViewMenu,            "検索(&S)",
    "レイヤ(&L)",    "CSVデータ(&C)",  "グラフ・色分け(&R)", "背景地図(&B)",
    "画像位置合せ(&O)", "Exif・GPS(&X)", "ツール(&T)",        "Webサイト(&W)",
    "ヘルプ(&H)",
};

// Makes the row of a command that can stand on a menu. The key shown after the tab in text and the
// accelerator are given separately, and nothing here compares them. They differ on purpose for T:
// 32805 and 32812 both show it but pass a null accelerator, and the row 32811, which has no menu,
// carries the key once for both. An accelerator can name two keys, as "2; Num+2" does for 32813.
// The prompt holds the status text, a line break and the tooltip; null means that the command has
// neither.
constexpr CommandRow Cmd(int id, const char* menu, int position, const char* text,
                         const char* accelerator, const char* prompt) {
  // The values go in by position, so their order must match the members of CommandRow. The menu,
  // text, accelerator and prompt are all passed as const char*, and a mix-up between them would
  // still compile.
  return {CommandRow::kCommand, id, menu, position, text, accelerator, prompt};
}
// Makes a separator line, which takes its place in a menu by position just as a command does: the
// one at 130 in the File menu falls between the commands at 120 and 140.
constexpr CommandRow Sep(const char* menu, int position) {
  // Every separator has id 0, so the number cannot tell one from another; kind is what marks the
  // row.
  return {CommandRow::kSeparator, 0, menu, position, nullptr, nullptr, nullptr};
}
// A command that stands on a toolbar or in a pop-up menu but on no menu of the menu bar yet.
constexpr CommandRow Bar(int id, const char* prompt) {
  // Only the number and the prompt are kept here. A row without a menu that needs more is written
  // with Cmd instead, such as 32811 for its accelerator or the status-bar indicators for their
  // first text.
  return {CommandRow::kCommand, id, nullptr, 0, nullptr, nullptr, prompt};
}

// The recent-file slots before the update handler names them (ours).
constexpr const char* kRecentFileText = "最近使ったファイル";
// Shared by the sixteen slots 57616 to 57631. Prompt gives the sentence before the line break for
// each of them, and Tooltip the words after it.
constexpr const char* kRecentFilePrompt = "このファイルを開きます。\nファイルを開く";

// Rows grouped by menu; positions leave room for the commands that later join a menu.
// The menu texts of the two single-toolbar switches (32847, 32849) are ours, made like
// "ツール バー".
constexpr CommandRow kRows[] = {
    // File menu.
    Cmd(57600, kFileMenu, 100, "ユーザレイヤの新規作成(&N)\tCtrl+N", "Ctrl+N",
        "新しいユーザレイヤを作成します。\n新規作成"),
    Cmd(57601, kFileMenu, 110, "ユーザレイヤを開く(&O)\tCtrl+O", "Ctrl+O",
        "既存のユーザレイヤを開きます。\n開く"),
    Cmd(57602, kFileMenu, 120, "編集レイヤを閉じる(&C)", nullptr, "編集レイヤを閉じます。\n閉じる"),
    Sep(kFileMenu, 130),
    Cmd(57603, kFileMenu, 140, "編集レイヤを上書き保存(&S)\tCtrl+S", "Ctrl+S",
        "編集レイヤを上書き保存します。\n上書き保存"),
    Cmd(57604, kFileMenu, 150, "編集レイヤを名前を付けて保存(&A)", nullptr,
        "編集レイヤを名前を付けて保存します。\n名前を付けて保存"),
    Sep(kFileMenu, 160),
    Cmd(32771, kFileMenu, 170, "ワークファイルを開く", nullptr,
        "ワークファイルを開きます。\nワークファイルを開く"),
    Cmd(32772, kFileMenu, 180, "ワークファイルを上書き保存", nullptr,
        "ワークファイルを上書き保存します。\nワークファイルを上書き保存"),
    Cmd(32773, kFileMenu, 190, "ワークファイルを名前を付けて保存", nullptr,
        "ワークファイルを名前を付けて保存します。\nワークファイルを名前を付けて保存"),
    Sep(kFileMenu, 200),
    Cmd(32774, kFileMenu, 210, "他形式を編集レイヤに読み込み", nullptr, nullptr),
    Cmd(32882, kFileMenu, 215, "シェープファイルをDBF付きで編集", nullptr,
        "シェープファイルをDBFデータとともに編集レイヤとして開きます。\nシェープファイルをDBF付きで編集"),
    Cmd(32775, kFileMenu, 220, "他形式で編集レイヤを書き出し", nullptr, nullptr),
    Sep(kFileMenu, 240),
    Cmd(32777, kFileMenu, 250, "印刷(&P)\tCtrl+P", "Ctrl+P", "\n印刷"),
    Cmd(57609, kFileMenu, 255, "印刷プレビュー(&V)", nullptr, "\n印刷プレビュー"),
    Cmd(32778, kFileMenu, 260, "印刷範囲", nullptr, "\n印刷範囲"),
    Cmd(32779, kFileMenu, 270, "印刷イメージの作成", nullptr, nullptr),
    Cmd(32780, kFileMenu, 280, "画面イメージの作成", nullptr, nullptr),
    // The recent files: the update handler gives each slot its path and hides the slots
    // beyond the list.
    Sep(kFileMenu, 300),
    Cmd(57616, kFileMenu, 301, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57617, kFileMenu, 302, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57618, kFileMenu, 303, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57619, kFileMenu, 304, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57620, kFileMenu, 305, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57621, kFileMenu, 306, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57622, kFileMenu, 307, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57623, kFileMenu, 308, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57624, kFileMenu, 309, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57625, kFileMenu, 310, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57626, kFileMenu, 311, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57627, kFileMenu, 312, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57628, kFileMenu, 313, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57629, kFileMenu, 314, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57630, kFileMenu, 315, kRecentFileText, nullptr, kRecentFilePrompt),
    Cmd(57631, kFileMenu, 316, kRecentFileText, nullptr, kRecentFilePrompt),

    // Edit menu.
    Cmd(57643, kEditMenu, 100, "元に戻す(&U)\tCtrl+Z", "Ctrl+Z", "\n元に戻す"),
    Cmd(57644, kEditMenu, 110, "やり直し(&R)\tCtrl+Y", "Ctrl+Y", "\nやり直し"),
    Sep(kEditMenu, 120),
    Cmd(33021, kEditMenu, 130, "新規レイヤにコピー", nullptr,
        "編集レイヤで選択しているデータを新規レイヤにコピーします。\n新規レイヤにコピー"),
    Cmd(57634, kEditMenu, 140, "クリップボードにコピー(&C)\tCtrl+C", "Ctrl+C", nullptr),
    Cmd(57637, kEditMenu, 150, "貼り付け(&P)\tCtrl+V", "Ctrl+V", nullptr),
    // Edit menu: the commands that start a mouse tool.
    Sep(kEditMenu, 190),
    Cmd(32782, kEditMenu, 195, "属性情報の確認・変更\tZ", "Z", "\n属性情報の確認・変更"),
    Cmd(32823, kEditMenu, 196, "属性情報の一括変更\tC", "C", "\n属性情報の一括変更"),
    Cmd(32791, kEditMenu, 200, "追加\tQ", "Q", "\n追加"),
    Cmd(32795, kEditMenu, 205, "追加（座標値入力）", nullptr, nullptr),
    Cmd(32792, kEditMenu, 210, "追加（直角）", nullptr, nullptr),
    Cmd(32794, kEditMenu, 220, "追加（矩形）", nullptr, nullptr),
    Cmd(32793, kEditMenu, 230, "追加（等距離円）", nullptr, nullptr),
    Sep(kEditMenu, 240),
    Cmd(32796, kEditMenu, 250, "削除\tW", "W", nullptr),
    Cmd(32797, kEditMenu, 260, "移動・コピー\tE", "E", nullptr),
    Cmd(32801, kEditMenu, 270, "形状変更\tR", "R", nullptr),
    Cmd(32802, kEditMenu, 280, "拡大・縮小", "Ctrl+B", nullptr),
    Cmd(32800, kEditMenu, 290, "回転\tCtrl+E", "Ctrl+E", nullptr),
    Sep(kEditMenu, 300),
    Cmd(32805, kEditMenu, 310, "線の分割\tT", nullptr, nullptr),
    Cmd(32806, kEditMenu, 320, "線の結合\tY", "Y", nullptr),
    Cmd(32807, kEditMenu, 330, "線の反転\tU", "U", nullptr),
    Cmd(32808, kEditMenu, 340, "線の延長・トリム\tP", "P", nullptr),
    Sep(kEditMenu, 350),
    Cmd(32812, kEditMenu, 360, "面の形状変更\tT", nullptr, nullptr),
    Cmd(32813, kEditMenu, 370, "面の２分割\t2", "2; Num+2", nullptr),
    Cmd(32814, kEditMenu, 380, "面の結合", nullptr, nullptr),
    Cmd(32815, kEditMenu, 390, "面のリージョン化", nullptr, nullptr),
    Cmd(32816, kEditMenu, 400, "面の中抜き（ドーナツ化）", nullptr, nullptr),
    Cmd(32817, kEditMenu, 410, "面の中抜け・リージョン解除", nullptr, nullptr),
    // T splits lines on a line layer and reshapes polygons on a polygon layer.
    Cmd(32811, nullptr, 0, nullptr, "T", nullptr),

    // View menu: the bars.
    Cmd(kViewToolbar, kViewMenu, 100, "ツール バー", nullptr, nullptr),
    Cmd(kViewEditLayerBar, kViewMenu, 110, "編集レイヤ ツール バー", nullptr, nullptr),
    Cmd(kViewImageAlignBar, kViewMenu, 120, "画像位置合せ ツール バー", nullptr, nullptr),
    Sep(kViewMenu, 130),
    Cmd(32833, kViewMenu, 140, "編集レイヤの全体表示", nullptr, "\n編集レイヤの全体表示"),
    Cmd(32834, kViewMenu, 150, "全体表示", nullptr, "\n全体表示"),
    Cmd(32835, kViewMenu, 153, "表示画面移動（座標値指定）", nullptr, nullptr),
    Cmd(32836, kViewMenu, 156, "マーカー表示解除", nullptr, nullptr),
    Cmd(32837, kViewMenu, 160, "前の表示画面に戻す\tB", "B", nullptr),
    Cmd(32838, kViewMenu, 170, "次の表示画面に進む\tN", "N", nullptr),
    Cmd(32839, kViewMenu, 180, "縮尺の設定", nullptr, "\n縮尺の設定"),
    Sep(kViewMenu, 190),
    Cmd(32841, kViewMenu, 200, "表示項目の設定", nullptr,
        "ユーザレイヤと背景地図の表示項目を設定します。\n表示項目の設定"),
    // The Layer menu.
    Cmd(33026, "レイヤ(&L)", 100, "グループレイヤの設定", nullptr, "レイヤをグループ化します。\nグループレイヤ"),
    Cmd(33024, "レイヤ(&L)", 110, "スナップレイヤの設定", nullptr,
        "スナップするレイヤの設定を行います。\nスナップレイヤの設定"),
    Cmd(33027, "レイヤ(&L)", 120, "読み取り専用レイヤの設定", nullptr,
        "読み取り専用レイヤの設定を行います。\n読み取り専用レイヤの設定"),
    Sep("レイヤ(&L)", 130),
    Cmd(33022, "レイヤ(&L)", 140, "属性別にレイヤ振り分け", nullptr,
        "属性別にデータを別レイヤに振り分けます。\n属性別にレイヤ振り分け"),
    Cmd(33023, "レイヤ(&L)", 150, "選択データを別レイヤに移動", nullptr,
        "選択データを別レイヤに移動します。\n選択データを別レイヤに移動"),
    Sep(kViewMenu, 210),
    Cmd(32842, kViewMenu, 220, "海岸線・都道府県界", nullptr,
        "海岸線・都道府県界の表示と非表示を切り替えます。"),
    Cmd(32843, kViewMenu, 230, "標準地域メッシュ", nullptr,
        "標準地域メッシュの表示と非表示を切り替えます。"),
    Cmd(32844, kViewMenu, 240, "経緯線", nullptr, "経緯線の表示と非表示を切り替えます。"),
    Cmd(32845, kViewMenu, 250, "情報ツールチップの設定", nullptr,
        "情報ツールチップの表示項目を設定します。\n情報ツールチップの設定"),

    // Background menu.
    Cmd(33101, kTopMenus[7], 100, "ベクタ地図を開く", nullptr, nullptr),
    Cmd(33102, kTopMenus[7], 110, "ベクタ地図を閉じる", nullptr, nullptr),
    Cmd(33103, kTopMenus[7], 120, "ラスタ地図を開く", nullptr, nullptr),
    Cmd(33104, kTopMenus[7], 130, "ラスタ地図を閉じる", nullptr, nullptr),
    Sep(kTopMenus[7], 190),
    Cmd(33105, kTopMenus[7], 200, "標高メッシュを開く", nullptr, nullptr),
    Cmd(33106, kTopMenus[7], 210, "標高メッシュを閉じる", nullptr, nullptr),
    Sep(kTopMenus[7], 290),
    Cmd(33108, kTopMenus[7], 300, "タイル地図を開く（Webメルカトル）", nullptr, "\nタイル地図を開く"),
    Cmd(33109, kTopMenus[7], 310, "タイル地図を閉じる", nullptr, "\nタイル地図を閉じる"),
    Sep(kTopMenus[7], 390),
    Cmd(33107, kTopMenus[7], 400, "背景地図を名前を付けて保存", nullptr, nullptr),

    // Search menu.
    Cmd(57642, "検索(&S)", 100, "すべて選択(&A)\tCtrl+A", "Ctrl+A",
        "編集レイヤ内のデータをすべて選択します。\nすべて選択"),
    Cmd(32786, "検索(&S)", 110, "選択反転", nullptr,
        "データの選択と非選択の状態を反転します。 \n選択反転"),
    Cmd(32787, "検索(&S)", 120, "選択解除", nullptr, "データの選択を解除します。\n選択解除"),
    Cmd(32783, "検索(&S)", 130, "選択\tS", "S", "図形（点・線・面）データを選択します。\n選択"),
    Cmd(32785, "検索(&S)", 140, "エリアで選択\tA", "A", "エリアでデータを選択します\nエリアで選択"),
    Sep("検索(&S)", 200),
    Cmd(32941, "検索(&S)", 205, "中心からの距離で検索", nullptr,
        "中心からの半径を指定してデータを検索します。\n中心からの距離で検索"),
    Cmd(32942, "検索(&S)", 210, "文字列検索\tCtrl+F", "Ctrl+F",
        "属性情報からデータを検索します。\n文字列検索"),
    Cmd(32943, "検索(&S)", 220, "数値検索", nullptr, "属性情報からデータを検索します。\n数値検索"),
    Cmd(32944, "検索(&S)", 230, "文字列検索（結合CSV）", nullptr,
        "結合しているCSVデータからデータを検索します。\n文字列検索（結合CSV）"),
    Cmd(32945, "検索(&S)", 240, "数値検索（結合CSV）", nullptr,
        "結合しているCSVデータからデータを検索します。\n数値検索（結合CSV）"),
    Cmd(32946, "検索(&S)", 250, "カレンダー検索", nullptr,
        "登録日、更新日からデータを検索します。\nカレンダー検索"),
    Sep("検索(&S)", 300),
    Cmd(32821, "検索(&S)", 310, "属性情報のリスト表示", nullptr, nullptr),
    Cmd(32822, "検索(&S)", 315, "属性情報のカード表示", nullptr, nullptr),
    Cmd(32947, "検索(&S)", 320, "選択・検索した属性情報のリスト表示", nullptr, nullptr),
    Sep("検索(&S)", 490),
    Cmd(32948, "検索(&S)", 500, "選択・検索した属性情報を保存", nullptr, nullptr),

    // CSV menu: the joined table of the edit layer.
    Cmd(32861, "CSVデータ(&C)", 100, "結合", nullptr, nullptr),
    Cmd(32862, "CSVデータ(&C)", 110, "結合解除", nullptr, nullptr),
    Cmd(32863, "CSVデータ(&C)", 120, "結合CSVのリスト表示", nullptr, nullptr),
    Cmd(32864, "CSVデータ(&C)", 125, "結合CSVのカード表示", nullptr, nullptr),
    Cmd(32871, "CSVデータ(&C)", 140, "DBFのリスト表示", nullptr, nullptr),
    Cmd(32865, "CSVデータ(&C)", 130, "結合CSVの一括変更", nullptr, nullptr),
    Sep("CSVデータ(&C)", 200),
    Cmd(32867, "CSVデータ(&C)", 210, "結合CSVを保存（選択・検索データ）", nullptr, nullptr),
    Cmd(32868, "CSVデータ(&C)", 220, "結合CSVを保存（全データ）", nullptr, nullptr),
    Sep("CSVデータ(&C)", 300),
    Cmd(32873, "CSVデータ(&C)", 310, "DBFのフィールド演算（数値）", nullptr,
        "編集レイヤのDBFデータのフィールドを数値として演算します。\nDBFのフィールド演算（数値）"),
    Cmd(32874, "CSVデータ(&C)", 320, "DBFのフィールド演算（文字列）", nullptr,
        "編集レイヤのDBFデータのフィールドを文字列として演算します。\nDBFのフィールド演算（文字列）"),
    Cmd(32866, "CSVデータ(&C)", 230, "結合CSVを属性情報へ転記", nullptr, nullptr),
    Cmd(32876, "CSVデータ(&C)", 322, "DBFを属性情報へ転記", nullptr,
        "編集レイヤのDBFデータを属性情報へ転記します。\nDBFを属性情報へ転記"),
    Cmd(32877, "CSVデータ(&C)", 323, "属性情報をDBFへ転記", nullptr,
        "編集レイヤの属性情報をDBFデータへ転記します。\n属性情報をDBFへ転記"),
    Cmd(32878, "CSVデータ(&C)", 325, "DBFのフィールド編集", nullptr,
        "編集レイヤのDBFデータのフィールドを編集します。\nDBFのフィールド編集"),
    Cmd(32880, "CSVデータ(&C)", 326, "CSVファイルを結合", nullptr,
        "編集レイヤのDBFデータにCSVファイルを結合します。\nCSVファイルを結合"),
    Cmd(32881, "CSVデータ(&C)", 327, "CSVファイルの結合解除", nullptr,
        "結合したCSVデータを解除します。\nCSVファイルの結合解除"),
    Cmd(32879, "CSVデータ(&C)", 330, "CSVファイル書き出し", nullptr,
        "選択しているデータのDBFデータをCSVファイルに書き出します。\nCSVファイル書き出し"),

    // Graphs and colour classes.
    Cmd(32891, "グラフ・色分け(&R)", 100, "グラフ表示", nullptr, "\nグラフ表示"),
    Cmd(32892, "グラフ・色分け(&R)", 110, "グラフ表示解除", nullptr, nullptr),
    Sep("グラフ・色分け(&R)", 200),
    Cmd(32893, "グラフ・色分け(&R)", 300, "色分け表示（クラス）", nullptr, nullptr),
    Cmd(32894, "グラフ・色分け(&R)", 310, "色分け表示（種別）", nullptr, nullptr),
    Cmd(32895, "グラフ・色分け(&R)", 320, "色分け表示解除", nullptr, nullptr),
    Cmd(32896, "グラフ・色分け(&R)", 330, "色分けを属性情報へ転記", nullptr, nullptr),

    // Exif and GPS menu: the photo commands, then GPS navigation.
    Cmd(33011, kTopMenus[9], 100, "位置情報付きJPEGファイルを点データとして開く", nullptr,
        "\n位置情報付きJPEGファイルを点データとして開く"),
    Cmd(33014, kTopMenus[9], 110, "位置情報付きJPEGファイルの新規作成", nullptr,
        "\n位置情報付きJPEGファイルの新規作成"),
    Cmd(33012, kTopMenus[9], 120, "位置を変更した位置情報付きJPEGファイルを保存", nullptr,
        "\n位置を変更した位置情報付きJPEGファイルを保存"),
    Cmd(33013, kTopMenus[9], 130, "位置情報付きJPEGファイルの編集", nullptr, "\n位置情報付きJPEGファイルの編集"),
    Sep(kTopMenus[9], 190),
    Cmd(33015, kTopMenus[9], 200, "GPSナビゲーション開始", nullptr,
        "GPSナビゲーションを開始します。\nGPSナビゲーション開始"),
    Cmd(33016, kTopMenus[9], 210, "GPSナビゲーション終了", nullptr,
        "GPSナビゲーションを終了します。\nGPSナビゲーション終了"),

    // Tools menu.
    Cmd(32921, kTopMenus[10], 100, "情報ウィンドウの表示\tI", "I", "\n情報ウィンドウの表示"),
    Cmd(32922, kTopMenus[10], 110, "距離・面積・位置ウィンドウの表示", nullptr,
        "\n距離・面積・位置ウィンドウの表示"),
    Cmd(32923, kTopMenus[10], 120, "地形断面図の表示", nullptr, "\n地形断面図の表示"),
    Sep(kTopMenus[10], 190),
    Cmd(33001, kTopMenus[10], 200, "距離計測\tL", "L", "\n距離計測"),
    Cmd(33002, kTopMenus[10], 210, "面積計測", nullptr, "\n面積計測"),
    Sep(kTopMenus[10], 290),
    Cmd(32925, kTopMenus[10], 300, "情報ウィンドウ等の表示設定", nullptr,
        "\n情報ウィンドウ等の表示設定"),
    Cmd(32951, kTopMenus[10], 370, "タイトル作成・表示", nullptr, "\nタイトル作成・表示"),
    Cmd(32961, kTopMenus[10], 380, "凡例作成・表示", nullptr, "\n凡例作成・表示"),
    Cmd(32956, kTopMenus[10], 390, "方位記号作成", nullptr, "\n方位記号作成"),
    Cmd(32928, kTopMenus[10], 310, "情報ウィンドウでデータを選択", nullptr,
        "情報ウィンドウでデータを選択します。\n情報ウィンドウでデータを選択"),
    Cmd(32926, kTopMenus[10], 320, "情報ウィンドウを全て開く", nullptr,
        "編集レイヤの情報ウィンドウを全て開きます。\n情報ウィンドウを全て開く"),
    Cmd(32927, kTopMenus[10], 330, "情報ウィンドウ・リストを全て閉じる", nullptr,
        "全ての情報・距離・面積・位置ウィンドウとリスト表示を閉じます。\n情報ウィンドウを全て閉じる"),
    Cmd(32924, kTopMenus[10], 340, "リンクファイルを開く", nullptr, "\nリンクファイルを開く"),
    Cmd(32981, kTopMenus[10], 400, "スケールバー作成", nullptr, "\nスケールバー作成"),
    Cmd(32991, kTopMenus[10], 410, "リンクメニュー作成・表示", nullptr, "\nリンクメニュー作成・表示"),
    Sep(kTopMenus[10], 590),
    Cmd(33062, kTopMenus[10], 600, "測地系変換", nullptr,
        "\n測地系変換"),
    Cmd(33063, kTopMenus[10], 610, "文字コード変換", nullptr,
        "\n文字コード変換"),
    Sep(kTopMenus[10], 612),
    Cmd(33064, kTopMenus[10], 615, "Wayfoldのパス設定", nullptr, nullptr),
    Sep(kTopMenus[10], 890),
    Cmd(kSysEnv, kTopMenus[10], 900, "環境設定", nullptr, "\n環境設定"),

    // Web sites menu.
    Cmd(33096, kTopMenus[11], 100, "Web地図サービス\tM", "M",
        "クリックした位置のWeb地図を開きます。\nWeb地図サービス"),
    Cmd(33091, kTopMenus[11], 110, "背景地図や各種データのダウンロード", nullptr,
        "\n背景地図や各種データのダウンロード"),
    Cmd(33093, kTopMenus[11], 120, "ダウンロードデータの使用上の注意", nullptr,
        "\nダウンロードデータの使用上の注意"),
    Sep(kTopMenus[11], 190),
    Cmd(kProxySettings, kTopMenus[11], 200, "プロキシサーバーの設定", nullptr,
        "\nプロキシサーバーの設定"),

    // Help menu.
    Cmd(33081, kTopMenus[12], 100, "簡易マニュアル", nullptr, "\n簡易マニュアル"),
    Cmd(33083, kTopMenus[12], 110, "ユーザーズガイド", nullptr, "\nユーザーズガイド"),
    Cmd(33095, kTopMenus[12], 120, "測量成果の複製・使用に必要な手続き", nullptr, nullptr),
    Sep(kTopMenus[12], 200),
    Cmd(33082, kTopMenus[12], 210, "著作権と制限事項", nullptr, "\n著作権と制限事項"),
    Cmd(57664, kTopMenus[12], 220, "バージョン情報", nullptr, "\nバージョン情報"),

    // Toolbar buttons.
    Bar(32798, "データを移動します。\n移動"),
    Bar(32799, "データを移動先へコピーします。\nコピー"),
    Bar(33088, "画像ファイルを点データとして読み込みます。\n画像ファイルを点データとして開く"),
    Bar(32831, "\n拡大／範囲指定"),
    Bar(32832, "\n縮小"),
    Bar(33085, "中心からの距離で検索、文字列検索、数値検索、カレンダー検索を行います。\n検索"),
    Bar(32784, "図形（点・線・面）データを選択します。\n選択（複数）"),
    Bar(33086, "リスト形式またはカード形式で属性情報やCSVデータを表示します。\nリスト・カード表示"),
    Bar(33087, "編集レイヤを色分けして表示します。\n色分け表示"),
    Bar(kEditLayerCombo, "編集レイヤを選択します。\n編集レイヤの選択"),
    Cmd(33046, kTopMenus[8], 100, "元に戻す", nullptr, "\n元に戻す（画像位置合せ）"),
    Cmd(33047, kTopMenus[8], 110, "やり直し", nullptr, "\nやり直し（画像位置合せ）"),
    Sep(kTopMenus[8], 120),
    Cmd(33041, kTopMenus[8], 130, "移動・変形", nullptr, "\n移動・変形"),
    Cmd(33043, kTopMenus[8], 140, "拡大・縮小", nullptr, "\n拡大・縮小"),
    Cmd(33042, kTopMenus[8], 150, "回転", nullptr, "\n回転"),
    Cmd(33044, kTopMenus[8], 160, "設定の保存", nullptr, "\n設定の保存"),

    // Status-bar indicators: the text is the pane's first text.
    Cmd(kIndicatorScaleBar, nullptr, 0, "スケールバー", nullptr, nullptr),
    Cmd(kIndicatorScale, nullptr, 0, "縮尺", nullptr, nullptr),
    Cmd(kIndicatorCoordinates, nullptr, 0, "座標値", nullptr, nullptr),
    Cmd(kIndicatorElevation, nullptr, 0, "標高", nullptr, nullptr),
};

// Gives the whole stored prompt of a command, with both parts still joined. An unknown number and
// a command without a prompt both give an empty view, so callers cannot tell these cases apart.
// The view points into a string literal and stays valid as long as the program runs. Find is
// defined further down, and its declaration comes from the header.
std::string_view PromptText(int id) {
  const CommandRow* row = Find(id);
  // Both tests are needed before the view is made: Find returns null for an unknown number, and
  // building a string_view from a null pointer is undefined.
  return row != nullptr && row->prompt != nullptr ? std::string_view(row->prompt)
                                                  : std::string_view();
}

}  // namespace

// The order is that of kTopMenus, File first and Help last. The span refers to the constant array
// itself, so callers can keep it but not write through it.
std::span<const char* const> TopMenus() { return kTopMenus; }

// Rows come in the order they are written, which is not the order within a menu: in the CSV menu
// 32871 at position 140 stands before 32865 at 130, and 32866 at 230 comes after rows at 310 and
// 320. Whoever builds a menu has to sort its rows by position. Menu titles have to be compared as
// text, since equal literals need not share one address, and menu is null for rows that belong to
// no menu.
std::span<const CommandRow> Table() { return kRows; }

// Searches the table from the top and returns the first command with this number, or null when
// there is none. A second row with the same number would never be found, so each command needs a
// number of its own. The pointer leads into the constant table: it stays valid for the whole run
// and is not the caller's to delete.
const CommandRow* Find(int id) {
  // Zero is the number that Sep gives to separators and names no command, so the search is
  // skipped.
  if (id == 0) return nullptr;
  for (const CommandRow& row : kRows) {
    // The loop variable is a reference, so this is the address of the row in the table; with a
    // copy the pointer would dangle after the return.
    if (row.kind == CommandRow::kCommand && row.id == id) return &row;
  }
  return nullptr;
}

// Returns the part before the first line break, the sentence for the prompt pane. For 57600 that
// is the sentence saying that a new user layer is created. A text that begins with the line break,
// as that of 57609 does, gives an empty prompt although the command has a tooltip.
std::string Prompt(int id) {
  std::string_view text = PromptText(id);
  // Without a line break find returns npos, and substr then takes everything. The text of 32842
  // has none, so all of it is the prompt.
  return std::string(text.substr(0, text.find('\n')));
}

// Returns the part after the first line break, the short name for a button. It is empty for an
// unknown number, for a command without a prompt and for a text without a line break, such as that
// of 32844; the prompt is not used in its place.
std::string Tooltip(int id) {
  std::string_view text = PromptText(id);
  std::size_t lineBreak = text.find('\n');
  // The npos case has to be caught first: npos + 1 wraps round to 0, and substr(0) would return
  // the whole prompt as the tooltip. With a line break at index 0, as for 57609, the text from
  // index 1 on is returned.
  return lineBreak == std::string_view::npos ? std::string() : std::string(text.substr(lineBreak + 1));
}

}  // namespace commands
