/*
 * Checks the main window: the menus, toolbars and status panes it builds, the way commands find
 * their handler, and the window rectangle kept in the settings. The fixture starts the whole
 * program on a private settings file, so a test stores its settings before calling Start. Menus
 * follow the handlers that can be reached, and a small command target can take the map view's
 * place in the route to show what comes and goes with it. The texts of the layer combo box and the
 * sorting of dropped files are plain functions, tested without a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QWidgetAction>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/DroppedFiles.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Settings;

// A stand-in for the map view in the routing: handlers are given per test.
class TestView : public CommandTarget {
 public:
  // Records the number each time the command runs, so a test can see both which commands reached
  // this target and in what order. The handler captures this, so the object must stay alive while
  // it is the frame's view target.
  void Handle(int id) { MapCommand(id, [this, id] { ran.push_back(id); }); }
  // Adds an update handler only. The target greys the command without being able to run it.
  void Grey(int id) { MapUpdate(id, [](CommandUI& ui) { ui.Enable(false); }); }
  std::vector<int> ran;
};

// Starts the program against a private settings file.
class FrameTest : public ::testing::Test {
 protected:
  // Remembers the current path before the switch; the fixture's directory is new for each test, so
  // no stored window position or bar width carries over.
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_ / "VandrelokDesk.ini");
  }
  // The order counts. The program exits and is destroyed while the private file is still in use,
  // so anything it stores on the way out lands there and not in the file that is restored last.
  void TearDown() override {
    if (started_) app_->ExitInstance();
    app_.reset();
    Settings::UseFile(previous_);
  }
  // Replaces the program held in app_, so a test that starts twice has to call ExitInstance on the
  // first one and clear started_ itself.
  CMainFrame& Start() {
    app_ = std::make_unique<CKivApp>();
    started_ = app_->InitInstance();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a reference.
    EXPECT_TRUE(started_);
    QApplication::processEvents();
    return *app_->Frame();
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  std::unique_ptr<CKivApp> app_;
  // Tells TearDown whether ExitInstance is still due. A test that has already called it sets this
  // back to false.
  bool started_ = false;
};

// The command numbers on a toolbar, 0 for separators; the combo box counts by its number.
std::vector<int> ButtonIds(QToolBar* bar) {
  // For an embedded widget the number sits on the widget itself, not on its action. A name that is
  // not a number would turn into 0 and look like a separator.
  std::vector<int> ids;
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) {
      ids.push_back(0);
    } else if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
      ids.push_back(widgetAction->defaultWidget()->objectName().toInt());
    } else {
      ids.push_back(action->objectName().toInt());
    }
  }
  return ids;
}

std::vector<std::string> MenuTitles(QMenuBar* bar) {
  std::vector<std::string> titles;
  for (QAction* action : bar->actions()) titles.push_back(action->text().toStdString());
  return titles;
}

// Titles are compared with their mnemonic, such as "編集(&E)". A menu that is not on the bar gives
// null, which MenuItems does not accept.
QMenu* TopMenu(QMenuBar* bar, const char* title) {
  for (QAction* action : bar->actions()) {
    if (action->text() == QString::fromUtf8(title)) return action->menu();
  }
  return nullptr;
}

// Menu items as "number:text", "-" for separators.
std::vector<std::string> MenuItems(QMenu* menu) {
  // The action's text is taken whole, with the mnemonic and the shortcut after a tab, so the
  // expected lists pin these as well as the order.
  std::vector<std::string> items;
  for (QAction* action : menu->actions()) {
    items.push_back(action->isSeparator()
                        ? "-"
                        : action->objectName().toStdString() + ":" + action->text().toStdString());
  }
  return items;
}

// Searches only the given menu, by the command number kept as the object name, and gives null when
// the command has no item there.
QAction* MenuAction(QMenu* menu, int id) {
  for (QAction* action : menu->actions()) {
    if (action->objectName() == QString::number(id)) return action;
  }
  return nullptr;
}

TEST_F(FrameTest, BuildsMenuToolbarsAndStatusPanesInTheirOrder) {
  // Stored before Start, because the combo box gets its width while the frame is built.
  Settings::Instance().SetInt("Config", "layerBarWidth", 320);
  CMainFrame& frame = Start();

  // Toolbars: number, caption and buttons as the main window's layout gives them.
  struct Bar {
    // The rows are in the order in which the bars stand on screen, which is not the order of their
    // numbers: 134 comes after 135. A 0 among the buttons is a separator, as ButtonIds reports it.
    int id;
    const char* caption;
    std::vector<int> buttons;
  } const bars[] = {
      {128, "標準", {57600, 57601, 57603, 32771, 32772, 32777, 57609, 32778, 0, 57643, 57644, 0,
                     32791, 33088, 0, 32782, 0, 32831, 32832, 32833, 32834, 0, 33085, 32783, 0,
                     33086, 0, 32891, 33087, 0, 33108}},
      {133, "編集レイヤ", {33025, 0, 32841}},
      {135, "情報・計測", {32921, 32922, 32923, 32927, 33001, 33002}},
      {134, "画像位置合せ", {33046, 33047, 0, 33041, 33043, 33042, 33044}},
  };
  // Both start at -1, meaning nothing seen yet: the first bar then passes at any x from 0 up, and
  // its y becomes the row that the others must share.
  int previousRight = -1;
  int row = -1;
  for (const Bar& b : bars) {
    QToolBar* bar = frame.ToolBar(b.id);
    ASSERT_NE(bar, nullptr) << b.id;
    EXPECT_EQ(bar->windowTitle().toStdString(), b.caption);
    EXPECT_EQ(ButtonIds(bar), b.buttons) << b.id;
    EXPECT_EQ(frame.toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(bar->iconSize(), QSize(16, 15));
    // One row, left to right in the order of the table.
    if (row < 0) row = bar->y();
    EXPECT_EQ(bar->y(), row) << b.id;
    // Each bar has to begin at or after the right edge of the one before, so the bars neither
    // overlap nor change places.
    EXPECT_GE(bar->x(), previousRight) << b.id;
    previousRight = bar->x() + bar->width();
  }
  ASSERT_NE(frame.LayerCombo(), nullptr);
  // The setting was 320, and the combo box takes it as its width in pixels.
  EXPECT_EQ(frame.LayerCombo()->width(), 320) << "the layerBarWidth setting";
  EXPECT_EQ(frame.LayerCombo()->objectName(), "33025");

  // Tooltips come from the string table.
  EXPECT_EQ(frame.Action(57601)->toolTip().toStdString(), "開く");
  EXPECT_EQ(frame.Action(57601)->statusTip().toStdString(), "既存のユーザレイヤを開きます。");
  EXPECT_EQ(frame.Action(33085)->toolTip().toStdString(), "検索");

  // Status panes: prompt pane stretching, then the four indicators with the widths of their
  // sample texts in the status bar's font.
  CKivStatusBar* status = frame.StatusBar();
  ASSERT_NE(status, nullptr);
  // The expected widths are measured with the status bar's own font, so the test holds whatever
  // font the machine provides.
  QFontMetrics metrics(status->font());
  // The width of pane 0 is a placeholder that is not compared: that pane stretches. The scale
  // bar's 180 is a fixed number of pixels, and the other three are measured from sample texts.
  struct Pane {
    int id;
    const char* text;
    int width;
  } const panes[] = {
      {0, "", 0},
      {59143, "スケールバー", 180},
      {59144, "縮尺", metrics.horizontalAdvance(QString::fromUtf8(" 1：340,000,000#"))},
      {59145, "座標値",
       metrics.horizontalAdvance(QString::fromUtf8(" N 35:00:00.00##E 135:00:00.00#"))},
      {59146, "標高", metrics.horizontalAdvance(QString::fromUtf8(" H: 1000.00 m#"))},
  };
  frame.resize(1000, 600);  // room for every pane
  QApplication::processEvents();
  int previousX = -1;
  for (int i = 0; i < CKivStatusBar::kPaneCount; ++i) {
    QLabel* pane = status->Pane(i);
    EXPECT_EQ(pane->objectName().toInt(), panes[i].id) << i;
    // The view takes over the scale-bar and scale panes as soon as it has a size, which may
    // or may not have happened by now: either the indicator or the view's reading is there.
    const std::string text = pane->text().toStdString();
    if (panes[i].id == 59143) {
      // Once the view has painted its scale bar the pane holds a picture and no text, so an empty
      // text counts only together with a pixmap.
      EXPECT_TRUE(text == panes[i].text || (text.empty() && !pane->pixmap().isNull())) << text;
    } else if (panes[i].id == 59144) {
      // rfind with position 0 tests for a prefix: the view's reading begins with two spaces and
      // "1：", whatever the scale is.
      EXPECT_TRUE(text == panes[i].text || text.rfind("  1：", 0) == 0) << text;
    } else {
      EXPECT_EQ(text, panes[i].text) << i;
    }
    if (i > 0) {
      // The contents rectangle leaves out the frame, so the same check suits the scale bar pane,
      // which has no border, and the bordered ones.
      EXPECT_EQ(pane->contentsRect().width(), panes[i].width) << i;
    }
    EXPECT_GT(pane->x(), previousX) << i;
    previousX = pane->x();
  }
  EXPECT_EQ(status->Pane(1)->frameWidth(), 0) << "no borders";
  EXPECT_GT(status->Pane(2)->frameWidth(), 0);
  EXPECT_GT(status->Pane(0)->width(), status->Pane(4)->width()) << "pane 0 takes the rest";

  // The frame passes the text on by the pane's index, not by its number.
  frame.SetStatusPaneText(0, "始点をクリックして下さい。");
  EXPECT_EQ(status->Pane(0)->text().toStdString(), "始点をクリックして下さい。");
}

TEST_F(FrameTest, MenusListOnlyCommandsWithHandlers) {
  CMainFrame& frame = Start();
  QMenuBar* bar = frame.menuBar();
  // The File menu holds the document's layer commands, the Edit menu its undo and redo,
  // the View menu the bar switches of the frame and the navigation of the map view.
  std::vector<std::string> fileMenu = {"57600:ユーザレイヤの新規作成(&N)\tCtrl+N",
                                       "57601:ユーザレイヤを開く(&O)\tCtrl+O",
                                       "57602:編集レイヤを閉じる(&C)", "-",
                                       "57603:編集レイヤを上書き保存(&S)\tCtrl+S",
                                       "57604:編集レイヤを名前を付けて保存(&A)", "-",
                                       "32771:ワークファイルを開く",
                                       "32772:ワークファイルを上書き保存",
                                       "32773:ワークファイルを名前を付けて保存", "-",
                                       "32774:他形式を編集レイヤに読み込み",
                                       "32882:シェープファイルをDBF付きで編集",
                                       "32775:他形式で編集レイヤを書き出し", "-"};
  // The recent-file slots, named and shown by their update handler when the menu opens.
  for (int id = 57616; id <= 57631; ++id) fileMenu.push_back(std::to_string(id) + ":最近使ったファイル");
  // What is left in the Edit menu when no view is in the route: these items have their handlers
  // elsewhere, and the test comes back to this list at its end.
  const std::vector<std::string> editMenu = {"57643:元に戻す(&U)\tCtrl+Z",
                                             "57644:やり直し(&R)\tCtrl+Y", "-",
                                             "33021:新規レイヤにコピー",
                                             "57634:クリップボードにコピー(&C)\tCtrl+C",
                                             "57637:貼り付け(&P)\tCtrl+V", "-",
                                             "32823:属性情報の一括変更\tC",
                                             "32795:追加（座標値入力）"};
  // The map view adds the commands that start its mouse tools.
  const std::vector<std::string> editMenuWithView = {
      "57643:元に戻す(&U)\tCtrl+Z", "57644:やり直し(&R)\tCtrl+Y", "-",
      "33021:新規レイヤにコピー", "57634:クリップボードにコピー(&C)\tCtrl+C",
      "57637:貼り付け(&P)\tCtrl+V", "-", "32782:属性情報の確認・変更\tZ", "32823:属性情報の一括変更\tC",
      "32791:追加\tQ", "32795:追加（座標値入力）", "32792:追加（直角）", "32794:追加（矩形）", "32793:追加（等距離円）", "-",
      "32796:削除\tW", "32797:移動・コピー\tE", "32801:形状変更\tR", "32802:拡大・縮小",
      "32800:回転\tCtrl+E", "-", "32805:線の分割\tT", "32806:線の結合\tY", "32807:線の反転\tU",
      "32808:線の延長・トリム\tP", "-", "32812:面の形状変更\tT", "32813:面の２分割\t2",
      "32814:面の結合", "32815:面のリージョン化", "32816:面の中抜き（ドーナツ化）",
      "32817:面の中抜け・リージョン解除"};
  // The background menu holds the document's vector and raster commands and the tile map
  // commands.
  const std::vector<std::string> titles = {"ファイル(&F)", "編集(&E)", "表示(&V)", "検索(&S)",
                                           "レイヤ(&L)", "CSVデータ(&C)", "グラフ・色分け(&R)",
                                           "背景地図(&B)", "画像位置合せ(&O)", "Exif・GPS(&X)",
                                           "ツール(&T)", "Webサイト(&W)", "ヘルプ(&H)"};
  EXPECT_EQ(MenuTitles(bar), titles);
  // The map view places map images by hand.
  EXPECT_EQ(MenuItems(TopMenu(bar, "画像位置合せ(&O)")),
            (std::vector<std::string>{"33046:元に戻す", "33047:やり直し", "-", "33041:移動・変形",
                                      "33043:拡大・縮小", "33042:回転", "33044:設定の保存"}));
  EXPECT_EQ(MenuItems(TopMenu(bar, "グラフ・色分け(&R)")),
            (std::vector<std::string>{"32891:グラフ表示", "32892:グラフ表示解除", "-",
                                      "32893:色分け表示（クラス）", "32894:色分け表示（種別）",
                                      "32895:色分け表示解除", "32896:色分けを属性情報へ転記"}));
  EXPECT_EQ(MenuItems(TopMenu(bar, "Exif・GPS(&X)")),
            (std::vector<std::string>{"33011:位置情報付きJPEGファイルを点データとして開く",
                                      "33014:位置情報付きJPEGファイルの新規作成",
                                      "33012:位置を変更した位置情報付きJPEGファイルを保存",
                                      "33013:位置情報付きJPEGファイルの編集", "-",
                                      "33015:GPSナビゲーション開始", "33016:GPSナビゲーション終了"}));
  EXPECT_EQ(MenuItems(TopMenu(bar, "ヘルプ(&H)")),
            (std::vector<std::string>{"33081:簡易マニュアル", "33083:ユーザーズガイド",
                                      "33095:測量成果の複製・使用に必要な手続き", "-",
                                      "33082:著作権と制限事項", "57664:バージョン情報"}));
  EXPECT_EQ(MenuItems(TopMenu(bar, "背景地図(&B)")),
            (std::vector<std::string>{"33101:ベクタ地図を開く", "33102:ベクタ地図を閉じる",
                                      "33103:ラスタ地図を開く", "33104:ラスタ地図を閉じる", "-",
                                      "33105:標高メッシュを開く", "33106:標高メッシュを閉じる", "-",
                                      "33108:タイル地図を開く（Webメルカトル）",
                                      "33109:タイル地図を閉じる", "-",
                                      "33107:背景地図を名前を付けて保存"}));
  EXPECT_EQ(MenuItems(TopMenu(bar, "CSVデータ(&C)")),
            (std::vector<std::string>{"32861:結合", "32862:結合解除", "32863:結合CSVのリスト表示",
                                      "32864:結合CSVのカード表示", "32865:結合CSVの一括変更",
                                      "32871:DBFのリスト表示", "-",
                                      "32867:結合CSVを保存（選択・検索データ）",
                                      "32868:結合CSVを保存（全データ）", "32866:結合CSVを属性情報へ転記", "-",
                                      "32873:DBFのフィールド演算（数値）",
                                      "32874:DBFのフィールド演算（文字列）", "32876:DBFを属性情報へ転記",
                                      "32877:属性情報をDBFへ転記", "32878:DBFのフィールド編集",
                                      "32880:CSVファイルを結合", "32881:CSVファイルの結合解除",
                                      "32879:CSVファイル書き出し"}));
  // The map view adds the print command.
  std::vector<std::string> fileMenuWithView = fileMenu;
  // Position 14 is the separator after item 32775, the last one before the recent files. The print
  // group goes in front of it and brings a separator of its own, so both groups stay divided from
  // their neighbours.
  fileMenuWithView.insert(fileMenuWithView.begin() + 14, {"-", "32777:印刷(&P)\tCtrl+P",
                                                          "57609:印刷プレビュー(&V)", "32778:印刷範囲",
                                                          "32779:印刷イメージの作成",
                                                          "32780:画面イメージの作成"});
  EXPECT_EQ(MenuItems(TopMenu(bar, "ファイル(&F)")), fileMenuWithView);
  // The search menu starts with the selection commands.
  EXPECT_EQ(MenuItems(TopMenu(bar, "検索(&S)")),
            (std::vector<std::string>{"57642:すべて選択(&A)\tCtrl+A", "32786:選択反転",
                                      "32787:選択解除", "32783:選択\tS",
                                      "32785:エリアで選択\tA", "-",
                                      "32941:中心からの距離で検索",
                                      "32942:文字列検索\tCtrl+F", "32943:数値検索",
                                      "32944:文字列検索（結合CSV）", "32945:数値検索（結合CSV）",
                                      "32946:カレンダー検索", "-",
                                      "32821:属性情報のリスト表示", "32822:属性情報のカード表示",
                                      "32947:選択・検索した属性情報のリスト表示", "-",
                                      "32948:選択・検索した属性情報を保存"}));
  EXPECT_EQ(MenuItems(TopMenu(bar, "編集(&E)")), editMenuWithView);
  EXPECT_EQ(MenuItems(TopMenu(bar, "表示(&V)")),
            (std::vector<std::string>{"59392:ツール バー", "32847:編集レイヤ ツール バー",
                                      "32849:画像位置合せ ツール バー", "-",
                                      "32833:編集レイヤの全体表示", "32834:全体表示",
                                      "32835:表示画面移動（座標値指定）", "32836:マーカー表示解除",
                                      "32837:前の表示画面に戻す\tB",
                                      "32838:次の表示画面に進む\tN", "32839:縮尺の設定", "-",
                                      "32841:表示項目の設定", "-",
                                      "32842:海岸線・都道府県界", "32843:標準地域メッシュ",
                                      "32844:経緯線", "32845:情報ツールチップの設定"}));
  EXPECT_EQ(MenuItems(TopMenu(bar, "ツール(&T)")),
            (std::vector<std::string>{"32921:情報ウィンドウの表示\tI",
                                      "32922:距離・面積・位置ウィンドウの表示", "32923:地形断面図の表示", "-",
                                      "33001:距離計測\tL", "33002:面積計測", "-",
                                      "32925:情報ウィンドウ等の表示設定",
                                      "32928:情報ウィンドウでデータを選択",
                                      "32926:情報ウィンドウを全て開く",
                                      "32927:情報ウィンドウ・リストを全て閉じる",
                                      "32924:リンクファイルを開く",
                                      "32951:タイトル作成・表示", "32961:凡例作成・表示",
                                      "32956:方位記号作成",
                                      "32981:スケールバー作成", "32991:リンクメニュー作成・表示", "-",
                                      "33062:測地系変換", "33063:文字コード変換", "-",
                                      "33064:Wayfoldのパス設定", "-", "32776:環境設定"}));
  // The web sites gather the web map, the download sites, the notes and the proxy.
  EXPECT_EQ(MenuItems(TopMenu(bar, "Webサイト(&W)")),
            (std::vector<std::string>{"33096:Web地図サービス\tM", "33091:背景地図や各種データのダウンロード",
                                      "33093:ダウンロードデータの使用上の注意", "-",
                                      "33092:プロキシサーバーの設定"}));
  EXPECT_EQ(MenuItems(TopMenu(bar, "レイヤ(&L)")),
            (std::vector<std::string>{"33026:グループレイヤの設定", "33024:スナップレイヤの設定",
                                      "33027:読み取り専用レイヤの設定", "-",
                                      "33022:属性別にレイヤ振り分け", "33023:選択データを別レイヤに移動"}));

  // A handler that appears later brings its command into its menu, in table order, with
  // separators only between items that are there.
  TestView view;
  // Registered in the reverse of their menu order on purpose: 32791 must still appear before
  // 32796, which shows that the table and not the registration decides the order.
  view.Handle(32796);
  view.Handle(32791);
  // Takes the real map view out of the route, so the commands that only it handles leave the menus
  // and the two handlers above come in.
  frame.SetViewTarget(&view);
  // Without the map view nothing places map images: that menu has no item and goes.
  std::vector<std::string> titlesWithoutView = titles;
  // The title is removed from a copy of the full list, so the check also shows that the other
  // menus keep their places.
  std::erase(titlesWithoutView, std::string("画像位置合せ(&O)"));
  EXPECT_EQ(MenuTitles(bar), titlesWithoutView);
  EXPECT_EQ(MenuItems(TopMenu(bar, "編集(&E)")),
            (std::vector<std::string>{"57643:元に戻す(&U)\tCtrl+Z",
                                      "57644:やり直し(&R)\tCtrl+Y", "-",
                                      "33021:新規レイヤにコピー",
                                      "57634:クリップボードにコピー(&C)\tCtrl+C",
                                      "57637:貼り付け(&P)\tCtrl+V", "-",
                                      "32823:属性情報の一括変更\tC", "32791:追加\tQ",
                                      "32795:追加（座標値入力）", "-", "32796:削除\tW"}));
  // The letter after the tab in the item's text is also a working shortcut of the action.
  EXPECT_EQ(frame.Action(32796)->shortcut(), QKeySequence("W"));

  // Triggering the action runs the handler once, through the same route a click would take.
  frame.Action(32796)->trigger();
  EXPECT_EQ(view.ran, std::vector<int>{32796});
  // Without any view target the menus fall back to what the remaining handlers support, so the
  // Edit and File menus lose the view's items again.
  frame.SetViewTarget(nullptr);
  EXPECT_EQ(MenuTitles(bar), titlesWithoutView);
  EXPECT_EQ(MenuItems(TopMenu(bar, "編集(&E)")), editMenu);
  EXPECT_EQ(MenuItems(TopMenu(bar, "ファイル(&F)")), fileMenu);
}

TEST_F(FrameTest, CommandsReachTheirHandlerThroughTheRouter) {
  CMainFrame& frame = Start();
  QToolBar* standard = frame.ToolBar(128);
  QToolBar* info = frame.ToolBar(135);
  QToolBar* editLayer = frame.ToolBar(133);
  QToolBar* imageAlign = frame.ToolBar(134);

  // The standard and information bars go together, led by the standard bar.
  struct Case {
    // The standard bar alone decides: both bars end up in the opposite of its state, whatever the
    // information bar showed. That is why the first row shows both and the third hides both.
    bool standardShown, infoShown;
    bool standardAfter, infoAfter;
    const char* note;
  } const cases[] = {
      {false, true, true, true, "128 hidden and 135 shown: both are shown"},
      {true, true, false, false, "both shown: both hidden"},
      {true, false, false, false, "128 shown and 135 hidden: both hidden"},
      {false, false, true, true, "both hidden: both shown"},
  };
  for (const Case& c : cases) {
    // Each row sets both bars itself, so it does not depend on how the row before left them.
    standard->setVisible(c.standardShown);
    info->setVisible(c.infoShown);
    frame.Action(commands::kViewToolbar)->trigger();
    EXPECT_EQ(standard->isVisible(), c.standardAfter) << c.note;
    EXPECT_EQ(info->isVisible(), c.infoAfter) << c.note;
    // The edit layer bar has its own switch and must not follow the other two.
    EXPECT_TRUE(editLayer->isVisible()) << c.note;
  }

  frame.Action(commands::kViewEditLayerBar)->trigger();
  // Switching off the edit layer bar must leave the image alignment bar alone, and the other way
  // round; the checks after each command look at both.
  EXPECT_FALSE(editLayer->isVisible());
  EXPECT_TRUE(imageAlign->isVisible());
  frame.Action(commands::kViewImageAlignBar)->trigger();
  EXPECT_FALSE(imageAlign->isVisible());
  EXPECT_TRUE(editLayer->isHidden());
  frame.Action(commands::kViewEditLayerBar)->trigger();
  EXPECT_TRUE(editLayer->isVisible());

  // A view that handles the same command takes it before the frame.
  TestView view;
  // The frame handles this command as well, so only the order of the route can decide which of the
  // two runs.
  view.Handle(commands::kViewToolbar);
  frame.SetViewTarget(&view);
  bool before = standard->isVisible();
  frame.Action(commands::kViewToolbar)->trigger();
  EXPECT_EQ(view.ran, std::vector<int>{commands::kViewToolbar});
  // The bar has not moved, so the command stopped at the view and did not go on to the frame's
  // handler.
  EXPECT_EQ(standard->isVisible(), before);
  // The local view is destroyed at the end of the test, while the frame lives on until TearDown,
  // so the frame must let go of it here.
  frame.SetViewTarget(nullptr);
}

TEST_F(FrameTest, UpdateHandlersGreyAndCheckItemsBeforeAMenuShowsAndWhenIdle) {
  CMainFrame& frame = Start();
  QMenu* view = TopMenu(frame.menuBar(), "表示(&V)");
  ASSERT_NE(view, nullptr);

  // Hidden directly and not through its command, so the check mark can be right only if the update
  // reads the toolbar's real state.
  frame.ToolBar(133)->hide();
  // Sends the signal that a menu gives before it opens. The update handlers run without a popup
  // having to appear.
  emit view->aboutToShow();
  struct Item {
    int id;
    bool enabled, checked;
    const char* note;
  } const shown[] = {
      {59392, true, true, "toolbar 128 is shown"},
      {32847, true, false, "toolbar 133 was hidden"},
      {32849, true, true, "toolbar 134 is shown"},
  };
  // Items are looked up in the View menu itself, as those are the ones the signal updates.
  for (const Item& item : shown) {
    QAction* action = MenuAction(view, item.id);
    ASSERT_NE(action, nullptr) << item.id;
    EXPECT_EQ(action->isEnabled(), item.enabled) << item.note;
    EXPECT_TRUE(action->isCheckable()) << item.note;
    EXPECT_EQ(action->isChecked(), item.checked) << item.note;
  }

  // The first update handler on the route greys the item; a greyed command does not run.
  TestView greying;
  // Only 32849 gets an update handler here, so its neighbour 32847 still takes its state from the
  // frame.
  greying.Grey(32849);
  frame.SetViewTarget(&greying);
  // Looked up again, because a change of view target changes the menus.
  view = TopMenu(frame.menuBar(), "表示(&V)");
  emit view->aboutToShow();
  EXPECT_FALSE(MenuAction(view, 32849)->isEnabled());
  EXPECT_TRUE(MenuAction(view, 32847)->isEnabled());
  // Execute reports false for a greyed command, and the toolbar it would have hidden is still
  // there. Greying therefore stops the command itself and not just its menu item.
  EXPECT_FALSE(frame.Router().Execute(32849));
  EXPECT_TRUE(frame.ToolBar(134)->isVisible());

  // Idle updates: toolbar buttons without a handler are greyed, a handler enables them.
  frame.OnIdleUpdateCmdUI();
  // These states follow from a fresh start: no user layer is open and nothing has been edited, so
  // commands that need one or the other are greyed while opening and creating stay available.
  EXPECT_FALSE(frame.Action(32891)->isEnabled()) << "no user layer to show graphs of";
  EXPECT_TRUE(frame.Action(32771)->isEnabled()) << "the document opens work files";
  EXPECT_TRUE(frame.Action(57600)->isEnabled()) << "the document makes new layers";
  EXPECT_FALSE(frame.Action(57643)->isEnabled()) << "nothing to undo";
  EXPECT_TRUE(frame.LayerCombo()->isEnabled()) << "the document takes the choice of 33025";
  EXPECT_FALSE(frame.StatusBar()->Pane(2)->isEnabled()) << "no update handler for the scale";
  EXPECT_TRUE(frame.Action(57601)->isEnabled()) << "the document opens layers";
  EXPECT_FALSE(frame.Action(57603)->isEnabled()) << "no layer to save";
  greying.Handle(32771);
  frame.OnIdleUpdateCmdUI();
  EXPECT_TRUE(frame.Action(32771)->isEnabled());
  // As greying is local to this test, it has to leave the route before it is destroyed.
  frame.SetViewTarget(nullptr);
}

TEST_F(FrameTest, WindowRectangleComesFromTheSettingsOntoTheScreenAndGoesBackAtClose) {
  Settings& s = Settings::Instance();
  // The stored rectangle is 600 wide and 480 high. Its left edge lies 50 pixels off the screen, so
  // the window is expected to move right by 50 and keep its size; the top of 10 needs no change.
  s.SetInt("Settings", "left", -50);
  s.SetInt("Settings", "top", 10);
  s.SetInt("Settings", "right", 550);
  s.SetInt("Settings", "bottom", 490);
  CMainFrame& frame = Start();
  EXPECT_EQ(QRect(frame.pos(), frame.size()), QRect(0, 10, 600, 480))
      << "moved right onto the screen";

  frame.move(30, 40);
  frame.resize(640, 500);
  // Closing writes the rectangle back as edges, not as a size: 30 + 640 gives the right edge 670
  // and 40 + 500 the bottom edge 540.
  frame.close();
  EXPECT_EQ(s.GetInt("Settings", "left", 0), 30);
  EXPECT_EQ(s.GetInt("Settings", "top", 0), 40);
  EXPECT_EQ(s.GetInt("Settings", "right", 0), 670);
  EXPECT_EQ(s.GetInt("Settings", "bottom", 0), 540);
}

TEST_F(FrameTest, DefaultWindowRectangleAndAStoredOneBeyondTheScreen) {
  // A pointer, because the second Start returns another frame and a reference could not be pointed
  // at it.
  CMainFrame* frame = &Start();
  EXPECT_EQ(QRect(frame->pos(), frame->size()), QRect(0, 0, 600, 480));
  EXPECT_EQ(frame->minimumSize(), QSize(500, 400));
  // The first program exits before the new values are written, so nothing it may store on the way
  // out can replace them.
  app_->ExitInstance();
  started_ = false;

  QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  Settings& s = Settings::Instance();
  // The rectangle is 600 by 500 and reaches 500 pixels past the right edge and 400 past the
  // bottom. Moved back by just that much, it starts at the screen's width less 600 and its height
  // less 500.
  s.SetInt("Settings", "left", screen.width() - 100);
  s.SetInt("Settings", "top", screen.height() - 100);
  s.SetInt("Settings", "right", screen.width() + 500);
  s.SetInt("Settings", "bottom", screen.height() + 400);
  frame = &Start();
  EXPECT_EQ(QRect(frame->pos(), frame->size()),
            QRect(screen.width() - 600, screen.height() - 500, 600, 500))
      << "right and bottom edges moved back to the screen's edges";
}

TEST(LayerCombo, TextsMarkModifiedLayersAndNumberRepeatedNames) {
  // Texts are compared with their prefix, "* " for a modified layer and two spaces otherwise, so
  // the same name in both states needs no number. In the third row the last layer is really called
  // "a[2]"; the second one already shows that text, so it becomes "a[2][2]".
  struct Case {
    std::vector<LayerComboEntry> layers;
    std::vector<std::string> texts;
    const char* note;
  } const cases[] = {
      {{{"道路", false}, {"道路", false}}, {"  道路", "  道路[2]"}, "same name, neither modified"},
      {{{"道路", true}, {"道路", false}}, {"* 道路", "  道路"}, "the prefix already differs"},
      {{{"a", false}, {"a", false}, {"a", false}, {"a[2]", false}},
       {"  a", "  a[2]", "  a[3]", "  a[2][2]"}, "the first free number"},
      {{}, {}, "no layer"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeLayerComboTexts(c.layers), c.texts) << c.note;

  // When every number up to 999 is taken the plain text is used again.
  std::vector<LayerComboEntry> many(1000, LayerComboEntry{"x", false});
  // This makes 1001 layers of one name. The first shows the plain text, the second gets 2, and so
  // the one at index 998 gets 999; the two after it find no free number and repeat the plain text.
  many.push_back({"x", false});
  std::vector<std::string> texts = MakeLayerComboTexts(many);
  EXPECT_EQ(texts[998], "  x[999]");
  EXPECT_EQ(texts[999], "  x");
  EXPECT_EQ(texts[1000], "  x");
}

TEST(DroppedFiles, ImagesFirstThenAFirstWorkFileElseUserLayers) {
  using A = DroppedFiles::Action;
  // Images win over everything else and the other files are then left out, even a work file.
  // Without images, a work file counts only in first place and is taken alone. Otherwise all the
  // paths go on as user layers, in the order dropped.
  struct Case {
    std::vector<std::string> dropped;
    A action;
    std::vector<std::string> taken;
    const char* note;
  } const cases[] = {
      {{"/d/a.gen", "/d/p.png"}, A::kAddImages, {"/d/p.png"}, "a .png with a .gen: only the image"},
      {{"/d/x.JPEG", "/d/m.wrk", "/d/y.tiff", "/d/z.bmp", "/d/w.Jpg", "/d/v.TIF"},
       A::kAddImages,
       {"/d/x.JPEG", "/d/y.tiff", "/d/z.bmp", "/d/w.Jpg", "/d/v.TIF"},
       "every image extension in any case, in drop order"},
      {{"/d/WORK.WRK", "/d/a.gen"}, A::kOpenWorkFile, {"/d/WORK.WRK"},
       "a work file in capitals first: only the work file"},
      {{"/d/a.gen", "/d/w.wrk", "/d/b.vlt"}, A::kOpenUserLayers,
       {"/d/a.gen", "/d/w.wrk", "/d/b.vlt"}, "a work file not first: all as user layers"},
      {{"/d/photo.jpg.bak", "/d/tif"}, A::kOpenUserLayers, {"/d/photo.jpg.bak", "/d/tif"},
       "the extension is what counts"},
      {{}, A::kNothing, {}, "nothing dropped"},
  };
  for (const Case& c : cases) {
    // The result carries both the action and the paths it applies to. "photo.jpg.bak" is no image,
    // since only the last extension is looked at, and "tif" without a dot has none. An empty drop
    // gives kNothing and no paths.
    DroppedFiles sorted = SortDroppedFiles(c.dropped);
    EXPECT_EQ(sorted.action, c.action) << c.note;
    EXPECT_EQ(sorted.paths, c.taken) << c.note;
  }
}

}  // namespace
