/*
 * Turns compact lists of symbol codes and names into tables of {code, name} rows, builds them on
 * first request and then hands out references to the same tables. The strip builders expand
 * inclusive code runs, or number a series, in the order in which the rows are to stand;
 * StripTables gathers them by strip number, and a separate array maps selector pages to strips.
 * The alias tables get names computed from the codes. Rows hold bare pointers, so a name must be a
 * string literal or go through Keep, whose store outlives the tables. The closing functions
 * classify codes by range and choose a vector mark's colour.
 */
#include "draw/MarkTables.h"

#include <cstdio>
#include <deque>
#include <map>
#include <string>

#include "platform/Dc.h"

namespace {

// One run of consecutive codes sharing a name; last 0 stands for a single code.
struct Run {
  // Both ends belong to the run, so {2161, 2164, ...} covers four codes.
  int first;
  // Zero can mark a single code because no run here ends at code 0.
  int last;
  // Goes into the rows as a bare pointer, so it has to be a literal or a kept string. The two
  // alias code lists leave it null, since their builders compute the names and do not read it.
  const char* name;
};

// Generated names (numbered series) live here for the whole run; a deque never moves them.
std::deque<std::string>& NameStore() {
  // A function-local static is constructed on the first call, so a builder can use it whatever the
  // order in which other files initialise. It is complete before the table being built is, and is
  // therefore destroyed after that table.
  static std::deque<std::string> store;
  return store;
}

// The pointer comes from the stored string, not from the argument, which dies on return. Short
// strings often keep their characters inside the string object, so a container that moved its
// elements would leave such pointers dangling. A text already stored is added again; the store
// stays bounded because the builders run once, from static initialisers.
const char* Keep(std::string name) { return NameStore().emplace_back(std::move(name)).c_str(); }

// Appends one row per code in list order, without copying the names: {2001, 2002, "県庁"} adds 2001
// and 2002 with the same name pointer. The order matters because a row's position stands for its
// cell on the strip, so sorting or regrouping the runs would pair codes with other cells.
void AddRuns(std::vector<MarkRow>& rows, std::initializer_list<Run> runs) {
  for (const Run& r : runs) {
    // A single code becomes a run of one, so the loop needs no special case: {1002, 0} goes from
    // 1002 to 1002.
    const int last = r.last == 0 ? r.first : r.last;
    for (int code = r.first; code <= last; ++code) rows.push_back({code, r.name});
  }
}

// Full-width forms of the numbered point names.
const char* const kFullWidthDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};

// A full-width digit takes three bytes in UTF-8, so the digit table holds strings, not characters:
// 12 becomes "１２", six bytes. n must not be negative, since a minus sign would index before the
// table; the caller passes i + 1, from 1 up.
std::string FullWidthNumber(int n) {
  std::string s;
  for (char c : std::to_string(n)) s += kFullWidthDigits[c - '0'];
  return s;
}

// i must be 0 to 25 to stay within Ａ to Ｚ; the calls that ask for letters pass a count of 26.
std::string FullWidthLetter(int i) {
  // "Ａ" is U+FF21; the letters follow one after another.
  const char32_t c = U'\uFF21' + static_cast<char32_t>(i);
  std::string s;
  // Three-byte UTF-8 built by hand: the top four bits, then two groups of six. For i = 0 the code
  // point FF21 gives EF, BC, A1; for i = 25, FF3A gives EF, BC, BA. The pattern is valid from
  // U+0800 to U+FFFF, which covers these letters.
  s += static_cast<char>(0xE0 | (c >> 12));
  s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  s += static_cast<char>(0x80 | (c & 0x3F));
  return s;
}

// The code advances by step while the label counts up by one, so two series can interleave. First
// code 9011 with step 10 gives 9011 ポイント１, 9021 ポイント２ and, for a count of 20, ends at 9201 ポイント２０.
void AddNumberedPoints(std::vector<MarkRow>& rows, int firstCode, int step, int count,
                       bool letters) {
  for (int i = 0; i < count; ++i) {
    // Letters count from 0 and numbers from 1, so the first row is Ａ or １.
    std::string name = "ポイント" + (letters ? FullWidthLetter(i) : FullWidthNumber(i + 1));
    rows.push_back({firstCode + step * i, Keep(std::move(name))});
  }
}

// Unlike AddNumberedPoints this uses consecutive codes and ASCII digits: from 10201 with a count
// of 20, the rows run from 10201 自転車道1 to 10220 自転車道20.
void AddNumberedSeries(std::vector<MarkRow>& rows, int firstCode, int count, const char* stem) {
  for (int i = 0; i < count; ++i) {
    rows.push_back({firstCode + i, Keep(std::string(stem) + std::to_string(i + 1))});
  }
}

// The names are formed from the codes, padded to two digits: icon_p01 to icon_p39.
std::vector<MarkRow> Strip821() {
  std::vector<MarkRow> rows;
  for (int code = 1; code <= 39; ++code) {
    char name[16];
    std::snprintf(name, sizeof name, "icon_p%02d", code);
    // The buffer lasts for one pass of the loop, so the row has to point to the kept copy.
    rows.push_back({code, Keep(name)});
  }
  return rows;
}

// The codes leave gaps, such as 1074 and 1083, that get no row, so a row's index cannot be worked
// out from its code. A name does not identify a mark either: 市役所 is 1062 here, and 2021 and 2022
// in strip 825.
std::vector<MarkRow> Strip823() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{1002, 0, "三角点"}, {1003, 0, "水準点"}, {1011, 0, "電子基準点"},
                 {1062, 0, "市役所"}, {1063, 0, "町村役場"}, {1064, 0, "官公署"},
                 {1065, 0, "裁判所"}, {1066, 0, "税務署"}, {1067, 0, "森林管理署"},
                 {1068, 0, "気象台"}, {1069, 0, "消防署"}, {1070, 0, "保健所"},
                 {1071, 0, "警察署"}, {1072, 0, "交番"}, {1073, 0, "郵便局"},
                 {1075, 0, "小中学校"}, {1076, 0, "高等学校"}, {1077, 0, "大学"},
                 {1078, 0, "病院"}, {1079, 0, "博物館"}, {1080, 0, "図書館"},
                 {1081, 0, "神社"}, {1082, 0, "寺院"}, {1084, 0, "高塔"},
                 {1085, 0, "記念碑"}, {1086, 0, "煙突"}, {1087, 0, "電波塔"},
                 {1088, 0, "油井・ガス井"}, {1089, 0, "灯台"}, {1094, 0, "坑口"}});
  return rows;
}

// The name of 1204 is spelt in half-width kana, unlike the others here. Its bytes differ from the
// full-width spelling, so a comparison by text has to use this very form.
std::vector<MarkRow> Strip824() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{1106, 0, "田"}, {1107, 0, "畑"}, {1108, 0, "桑畑"}, {1109, 0, "茶畑"},
                 {1110, 0, "果樹園"}, {1111, 0, "その他の樹木畑園"}, {1112, 0, "広葉樹林"},
                 {1113, 0, "針葉樹"}, {1114, 0, "竹林"}, {1115, 0, "ヤシ科樹林"},
                 {1116, 0, "ハイマツ地"}, {1117, 0, "笹地"}, {1118, 0, "荒地"},
                 {1121, 0, "墓地"}, {1122, 0, "自衛隊"}, {1123, 0, "工場"},
                 {1124, 0, "発電所"}, {1125, 0, "温泉"}, {1126, 0, "噴火口"},
                 {1127, 0, "採鉱地"}, {1129, 0, "城跡"}, {1130, 0, "名所・旧跡"},
                 {1131, 0, "重要港"}, {1132, 0, "地方港"}, {1133, 0, "漁港"},
                 {1169, 0, "指示点"}, {1198, 0, "風車"}, {1199, 0, "老人ホーム"},
                 {1201, 0, "幼稚園・保育園"}, {1202, 0, "公会堂・公民館"}, {1203, 0, "銀行"},
                 {1204, 0, "ﾃﾞﾊﾟｰﾄ・ｽｰﾊﾟｰﾏｰｹｯﾄ"}, {1205, 0, "ホテル・旅館"},
                 {1206, 0, "倉庫"}, {1207, 0, "教会"}, {1208, 0, "起重機"},
                 {1209, 0, "立像"}, {1301, 0, "緊急避難場所"}, {1302, 0, "避難所"},
                 {1303, 0, "避難所兼緊急避難場所"}, {1304, 0, "洪水・浸水"},
                 {1305, 0, "高潮・地震・津波"}, {1306, 0, "崖崩れ・土石流・地滑り"},
                 {1307, 0, "地震・大規模な火事"}});
  return rows;
}

// Neighbouring codes are separate entries where the names differ: 2811 to 2814 share トイレ, while
// 2815 and 2816 have names of their own.
std::vector<MarkRow> Strip825() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{2001, 2002, "県庁"}, {2011, 2012, "区役所"}, {2021, 2022, "市役所"},
                 {2031, 2032, "町村役場"}, {2041, 2042, "警察署"}, {2051, 2053, "交番"},
                 {2061, 2062, "消防署"}, {2071, 2072, "郵便局"}, {2081, 0, "学校"},
                 {2091, 0, "大学"}, {2101, 0, "高校"}, {2111, 0, "中学校"},
                 {2121, 0, "小学校"}, {2131, 0, "幼稚園"}, {2141, 0, "保育園"},
                 {2151, 0, "学童保育所"}, {2161, 2164, "公園"}, {2171, 2173, "神社"},
                 {2181, 2183, "寺院"}, {2191, 0, "教会"}, {2201, 0, "官公署"},
                 {2221, 2222, "救急病院"}, {2231, 2232, "病院"}, {2241, 0, "病院（内科）"},
                 {2245, 0, "病院（外科）"}, {2251, 0, "病院（小児科）"},
                 {2255, 0, "病院（産婦人科）"}, {2261, 0, "病院（眼科）"},
                 {2265, 0, "病院（歯科）"}, {2271, 0, "病院（皮膚科）"},
                 {2275, 0, "病院（耳鼻咽喉科）"}, {2301, 2303, "福祉施設"},
                 {2311, 2312, "高齢者施設"}, {2321, 0, "介護施設"},
                 {2331, 2332, "コミュニティ施設"}, {2341, 0, "運動場・体育館"},
                 {2351, 0, "保健所"}, {2361, 0, "児童館"}, {2371, 0, "図書館"},
                 {2381, 0, "博物館"}, {2391, 2392, "案内所"}, {2401, 2402, "情報コーナー"},
                 {2601, 0, "水道局"}, {2611, 0, "下水道局"}, {2621, 0, "電力会社"},
                 {2631, 0, "ガス会社"}, {2641, 0, "電話会社（NTT)"},
                 {2651, 0, "清掃施設事務所"}, {2661, 2666, "ゴミ集積場"},
                 {2671, 2672, "工場"}, {2681, 0, "発電所・変電所"}, {2801, 2802, "公衆電話"},
                 {2811, 2814, "トイレ"}, {2815, 0, "トイレ（男）"}, {2816, 0, "トイレ（女）"},
                 {2821, 0, "エスカレータ"}, {2831, 0, "エレベータ"}, {2841, 0, "階段"}});
  return rows;
}

// Repeated names are still separate rows: 3081 to 3088 give eight rows called 徒歩, and only the
// code tells them apart.
std::vector<MarkRow> Strip826() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{3001, 3003, "空港"}, {3011, 3012, "鉄道・駅"}, {3021, 3022, "船"},
                 {3031, 3032, "ヘリコプター"}, {3041, 3042, "バス"}, {3051, 3052, "車"},
                 {3061, 3062, "オートバイ"}, {3071, 3072, "自転車"}, {3081, 3088, "徒歩"},
                 {3101, 3102, "ロープウェイ"}, {3111, 3112, "ケーブル鉄道"},
                 {3121, 3123, "リフト"}, {3131, 3134, "駐車場"}, {3141, 3142, "駐輪場"},
                 {3151, 3152, "タクシー乗り場"}, {3161, 3163, "バス停"}, {3171, 3173, "信号"},
                 {3181, 0, "サービスエリア"}, {3191, 0, "パーキングエリア"},
                 {3201, 3202, "道の駅"}, {3211, 3216, "橋"}, {3221, 3223, "街路灯"},
                 {3231, 3236, "カーブミラー"}});
  return rows;
}

// 3524 follows the run 3521 to 3523 without a gap but has another name, so that run must not be
// stretched over it.
std::vector<MarkRow> Strip827() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{3501, 0, "観光案内所"}, {3511, 3512, "レンタカー"}, {3521, 3523, "店舗売店"},
                 {3524, 0, "みやげ物"}, {3531, 0, "宿泊施設"}, {3541, 0, "ホテル"},
                 {3551, 0, "旅館"}, {3561, 0, "ペンション"}, {3571, 0, "山小屋"},
                 {3581, 0, "温泉"}, {3591, 3593, "見どころ"}, {3601, 3602, "牧場"},
                 {3611, 0, "博物館"}, {3621, 0, "美術館"}, {3631, 0, "競馬場"},
                 {3641, 0, "動物園"}, {3651, 0, "植物園"}, {3661, 0, "水族館"},
                 {3671, 0, "テーマパーク"}, {3701, 3702, "陸上競技場"}, {3711, 3712, "サッカー"},
                 {3721, 3722, "野球"}, {3731, 3732, "テニス"}, {3741, 3743, "ゴルフ場"},
                 {3751, 3752, "ボーリング"}, {3761, 3763, "プール"}, {3771, 3772, "スキー場"},
                 {3781, 3783, "スケート"}, {3791, 3792, "キャンプ場"},
                 {3801, 3803, "海水浴場"}, {3811, 3812, "ヨット"}, {3821, 3823, "サーフィン"},
                 {3831, 3833, "カヌー"}, {3841, 3843, "釣り場"}});
  return rows;
}

// The name changes between 4304 and 4305 with no gap in the codes, so it cannot be inferred from
// the code's leading digits; look it up by the full code.
std::vector<MarkRow> Strip828() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{4001, 4002, "銀行"}, {4011, 4012, "ホテル"}, {4021, 4024, "デパート"},
                 {4031, 4032, "ショッピングセンター"}, {4041, 4042, "スーパー"},
                 {4045, 0, "スーパー（小）"}, {4051, 4053, "コンビニ"},
                 {4061, 4065, "ガソリンスタンド"}, {4071, 4074, "宅配・手荷物"},
                 {4081, 4083, "新聞・雑誌"}, {4301, 4304, "レストラン"}, {4305, 4307, "バー"},
                 {4311, 4312, "喫茶・軽食"}, {4321, 0, "ファーストフード"},
                 {4331, 0, "居酒屋"}, {4341, 0, "和食"}, {4351, 0, "洋食"}, {4361, 0, "中華"},
                 {4371, 0, "ラーメン"}, {4381, 0, "そば"}, {4391, 0, "うどん"},
                 {4401, 0, "寿司"}, {4411, 0, "その他食事"}, {4501, 0, "八百屋"},
                 {4511, 0, "果物"}, {4521, 0, "魚"}, {4531, 0, "肉"}, {4541, 0, "酒"},
                 {4551, 0, "和菓子・ケーキ"}, {4561, 0, "パン"}, {4571, 0, "弁当"},
                 {4581, 0, "本"}, {4591, 0, "花"}, {4601, 0, "ヘアーサロン"},
                 {4611, 0, "クリーニング"}, {4621, 0, "衣料・紳士服"}, {4631, 0, "靴"},
                 {4641, 0, "カバン"}, {4651, 0, "メガネ"}, {4661, 0, "文房具"},
                 {4671, 0, "おもちゃ"}, {4681, 0, "カメラ・写真"}, {4691, 0, "音楽・楽器"},
                 {4701, 0, "車"}, {4711, 0, "自転車"}, {4721, 0, "スポーツ用品"},
                 {4731, 0, "電化製品"}, {4741, 0, "家具"}, {4751, 0, "ディスカウント"},
                 {4761, 0, "日曜大工"}, {4771, 0, "ガーデニング"}, {4781, 0, "レンタカー"},
                 {4791, 0, "不動産"}, {4801, 0, "ペット"}, {4811, 0, "雑貨"},
                 {4821, 4823, "くすり"}, {4831, 4834, "新聞販売所"}, {4841, 0, "無人販売所"},
                 {4991, 0, "その他の店"}});
  return rows;
}

// Every run is three codes long except 5031 to 5035. Two runs share one block of ten: 5151 to 5153
// and 5154 to 5156.
std::vector<MarkRow> Strip829() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{5001, 5003, "馬"}, {5011, 5013, "牛"}, {5021, 5023, "犬"},
                 {5031, 5035, "ネコ"}, {5041, 5043, "うさぎ"}, {5051, 5053, "ヘビ"},
                 {5061, 5063, "くま"}, {5071, 5073, "シカ"}, {5101, 5103, "鳥"},
                 {5111, 5113, "トンボ"}, {5121, 5123, "チョウ"}, {5131, 5133, "カブト虫"},
                 {5141, 5143, "クワガタ"}, {5151, 5153, "セミ"}, {5154, 5156, "セミのぬけがら"},
                 {5161, 5163, "カエル"}, {5171, 5173, "ザリガニ"}, {5181, 5183, "メダカ"},
                 {5191, 5193, "ホタル"}, {5201, 5203, "魚"}, {5211, 5213, "イカ"},
                 {5221, 5223, "たこ"}, {5231, 5233, "かに"}, {5241, 5243, "クジラ"},
                 {5251, 5253, "貝"}});
  return rows;
}

// The first two runs have six codes, the others three. 針葉樹 is also the name of 1113 in strip 824,
// which is a different mark.
std::vector<MarkRow> Strip830() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{5301, 5306, "針葉樹"}, {5311, 5316, "広葉樹"}, {5321, 5323, "どんぐり"},
                 {5331, 5333, "もみじ"}, {5341, 5343, "竹"}, {5351, 5353, "栗"},
                 {5501, 5503, "さくら"}, {5511, 5513, "チューリップ"}, {5601, 5603, "白菜"},
                 {5611, 5613, "大根"}, {5621, 5623, "キャベツ"}, {5631, 5633, "ほうれん草"},
                 {5641, 5643, "なす"}, {5701, 5703, "リンゴ"}, {5711, 5713, "イチゴ"},
                 {5721, 5723, "ブドウ"}, {5731, 5733, "みかん"}, {5741, 5743, "もも"},
                 {5751, 5753, "さくらんぼ"}, {5801, 5803, "ぜんまい"}, {5811, 5813, "たけのこ"},
                 {5821, 5823, "きのこ"}, {5831, 5833, "つくし"}});
  return rows;
}

// Names such as ＳＯＳ and ＮＰＯ are in full-width letters, which are other characters than the ASCII
// ones; a lookup by text has to match them as they stand.
std::vector<MarkRow> Strip831() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{6001, 6002, "ビル"}, {6011, 6014, "家"}, {6021, 6023, "自動販売機"},
                 {6031, 6033, "ゴミカゴ"}, {6041, 6042, "水道"}, {6051, 6054, "案内板"},
                 {6061, 6063, "カメラポイント"}, {6071, 6073, "展望"},
                 {6081, 6083, "弁当スポット"}, {6091, 6093, "原っぱ"}, {6101, 6103, "石碑"},
                 {6111, 6113, "地蔵尊"}, {6121, 6123, "お墓"}, {6201, 6202, "ＳＯＳ"},
                 {6211, 0, "非常口"}, {6221, 0, "進入禁止"}, {6231, 0, "禁止"},
                 {6241, 6244, "注意"}, {6251, 6252, "指示"}, {6261, 6264, "静かに"},
                 {6271, 6274, "指差し"}, {6281, 6288, "矢印"}, {6291, 6292, "会計"},
                 {6501, 6502, "官公庁"}, {6511, 6512, "独立行政法人"},
                 {6521, 6522, "特殊法人"}, {6531, 6532, "財団法人"}, {6541, 6542, "社団法人"},
                 {6551, 6552, "ＮＰＯ"}, {6561, 6562, "民間"}, {6571, 6572, "法人"},
                 {6581, 6582, "個人"}, {6701, 6703, "ピンフラッグ"}, {6711, 6712, "ピン"},
                 {6721, 6723, "ダイヤ"}, {6731, 6733, "ハート"}, {6741, 6743, "クローバー"},
                 {6751, 6753, "スペード"}, {6761, 6762, "三角"}, {6771, 6772, "六角"},
                 {6781, 6782, "星"}});
  return rows;
}

// Works in two passes because the partners stand after the whole first group, not beside their odd
// codes: 7001, 7011 and so on to 7461, then 7002, 7012 and so on to 7462. The run 7311 to 7314
// brings its even codes along in the first pass, which is why kPartners lists neither 7312 nor
// 7314. 7443 has no partner.
std::vector<MarkRow> Strip832() {
  std::vector<MarkRow> rows;
  // The odd-numbered place marks in cell order.
  AddRuns(rows, {{7001, 0, "草木が茂り見えにくい場所"}, {7011, 0, "高い塀や生垣で見えにくい場所"},
                 {7021, 0, "見通しの悪い公園"}, {7031, 0, "見通しの悪い駐車場"},
                 {7041, 0, "まわりから見えにくい場所"}, {7051, 0, "入りやすく逃げやすい場所"},
                 {7061, 0, "柵やフェンスが無かったり壊れている場所"}, {7071, 0, "隠れやすい場所"},
                 {7081, 0, "放置されている空家・廃屋"}, {7091, 0, "人があまりいない場所"},
                 {7101, 0, "昼間でも暗い場所"}, {7111, 0, "夜明かりが少ない場所"},
                 {7121, 0, "その他の危険な場所"}, {7131, 0, "注意する場所"},
                 {7141, 0, "以前危ない目にあった場所"}, {7201, 0, "ルールが守られていない場所"},
                 {7203, 0, "ルールが守られていない場所"}, {7211, 0, "落書きの多い場所"},
                 {7221, 0, "ゴミが放置されている場所"}, {7223, 0, "ゴミが放置されている場所"},
                 {7231, 0, "放置自転車の多い場所"}, {7241, 0, "路上駐車の多い場所"},
                 {7301, 0, "交通量の多い場所"}, {7311, 7314, "注意する交差点"},
                 {7321, 0, "狭い道路で注意する場所"}, {7331, 0, "ガードレール等が必要と思われる場所"},
                 {7341, 0, "通行の妨げになる障害物のある場所"}, {7351, 0, "転倒や落下の危険がある場所"},
                 {7361, 0, "車の事故のあった場所"}, {7371, 0, "自転車の事故のあった場所"},
                 {7401, 0, "こども１１０番"}, {7411, 0, "安心"}, {7421, 0, "安全"},
                 {7431, 0, "集合場所"}, {7441, 0, "防犯カメラ"}, {7443, 0, "防犯カメラ"},
                 {7451, 0, "ガードレール"}, {7461, 0, "陸橋"}});
  // Then their partners, each named as its odd partner (code minus 1), with one exception.
  static const int kPartners[] = {7002, 7012, 7022, 7032, 7042, 7052, 7062, 7072, 7082,
                                  7092, 7102, 7112, 7122, 7132, 7142, 7202, 7204, 7212,
                                  7222, 7224, 7232, 7242, 7302, 7322, 7332, 7342, 7352,
                                  7362, 7372, 7402, 7412, 7422, 7432, 7442, 7452, 7462};
  // Taken before the loop because rows grows inside it; the search is to cover just the first
  // group.
  const std::size_t oddCount = rows.size();
  for (int code : kPartners) {
    // The fallback when no row has the code minus 1, so the row would still hold a valid string.
    // With the present lists each partner finds its row.
    const char* name = "";
    for (std::size_t i = 0; i < oddCount; ++i) {
      // 7002 finds 7001 and takes over its name pointer. Holding a reference to the row instead
      // would be wrong, as the push_back below may move the rows.
      if (rows[i].code == code - 1) name = rows[i].name;
    }
    // 7341 has の where 7342 has が. This has to stay after the search, which would otherwise
    // overwrite it.
    if (code == 7342) name = "通行の妨げになる障害物がある場所";
    rows.push_back({code, name});
  }
  return rows;
}

// The codes step by ten from 7501 to 7631 without second variants, so nothing here corresponds to
// the partner rows of strip 832.
std::vector<MarkRow> Strip833() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{7501, 0, "身障者用設備"}, {7511, 0, "車いす用駐車場"}, {7521, 0, "車いす用スロープ"},
                 {7531, 0, "階段昇降機"}, {7541, 0, "自動ドア"}, {7551, 0, "車いす用エスカレータ"},
                 {7561, 0, "車いす用エレベータ"}, {7571, 0, "点字ブロック"},
                 {7581, 0, "車いす用トイレ"}, {7591, 0, "オストメイト対応トイレ"},
                 {7601, 0, "乳幼児用設備"}, {7611, 0, "授乳スペース"}, {7621, 0, "盲導犬"},
                 {7631, 0, "手話サービス"}});
  return rows;
}

// The name of 8011 and 8012 is also the beginning of the name of 8021 and 8022, so names have to
// be compared whole, not by prefix.
std::vector<MarkRow> Strip834() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{8001, 0, "広域避難場所"}, {8011, 8012, "避難場所"},
                 {8021, 8022, "避難場所の誘導板"}, {8031, 8032, "屋外無線放送塔"},
                 {8041, 8044, "ヘリポート"}, {8051, 8054, "防災倉庫"}, {8061, 8062, "備蓄倉庫"},
                 {8071, 0, "医療救護所"}, {8081, 0, "消火栓"}, {8091, 8092, "消火器"},
                 {8101, 8102, "給水拠点"}, {8111, 0, "防火水槽"},
                 {8121, 8122, "生活用水登録ポンプ"}, {8131, 0, "井戸"},
                 {8141, 0, "小型消防ポンプ"}, {8151, 0, "マンホールトイレ"},
                 {8161, 8162, "材木屋・鉄工所"}});
  return rows;
}

std::vector<MarkRow> Strip835() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{8501, 0, "スタート"}, {8511, 8512, "ゴール"}, {8513, 0, "フィニッシュ"},
                 {8521, 0, "スタート＋ゴール"}, {8531, 8532, "湯茶接待"}, {8541, 8542, "汁接待"},
                 {8551, 8552, "救護場所"}, {8561, 0, "チェックポイント"}, {8571, 0, "給水所"}});
  // Four groups in cell order: numbers at 9011 to 9201, letters at 8611 to 8861, then a second set
  // with the same names at 9012 to 9202 and 8612 to 8862. The second set's codes end in 2, so they
  // fall between those of the first without clashing. Sorting these calls by code would shift the
  // cells.
  AddNumberedPoints(rows, 9011, 10, 20, false);
  AddNumberedPoints(rows, 8611, 10, 26, true);
  AddNumberedPoints(rows, 9012, 10, 20, false);
  AddNumberedPoints(rows, 8612, 10, 26, true);
  return rows;
}

// The codes of this strip and of 837 and 838 lie within 10001 to 10499, the range that
// IsVectorMarkCode accepts.
std::vector<MarkRow> Strip836() {
  std::vector<MarkRow> rows;
  AddRuns(rows, {{10001, 0, "集団施設地区"}, {10005, 0, "広場"}, {10006, 0, "園地"},
                 {10007, 0, "宿舎"}, {10008, 0, "避難小屋"}, {10009, 0, "休憩所"},
                 {10010, 0, "展望施設"}, {10011, 0, "案内所"}, {10012, 0, "野営地"},
                 {10013, 0, "運動場"}, {10014, 0, "水泳場"}, {10015, 0, "舟遊場"},
                 {10016, 0, "スキー場"}, {10017, 0, "スケート場"}, {10018, 0, "乗馬施設"},
                 {10019, 0, "車庫"}, {10020, 0, "駐車場"}, {10021, 0, "給油施設"},
                 {10022, 0, "昇降機"}, {10030, 0, "給水施設"}, {10031, 0, "排水施設"},
                 {10032, 0, "医療救急施設"}, {10033, 0, "公衆浴場"}, {10034, 0, "公衆便所"},
                 {10035, 0, "汚物処理施設"}, {10036, 0, "博物館"}, {10037, 0, "植物園"},
                 {10038, 0, "動物園"}, {10039, 0, "水族館"}, {10040, 0, "博物展示施設"},
                 {10041, 0, "野外劇場"}, {10042, 0, "ゴルフ場"}, {10045, 0, "橋"},
                 {10046, 0, "自動車運送施設"}, {10047, 0, "係留施設"},
                 {10051, 0, "植生復元施設"}, {10052, 0, "動物繁殖施設"},
                 {10053, 0, "砂防施設"}, {10054, 0, "防火施設"}, {10055, 0, "自然再生施設"}});
  // The two series start at 10201 and 10401, leaving the blocks from 10101 and 10301 to strips 837
  // and 838. GetVectorMarkColor chooses by the same blocks of a hundred, so moving a series also
  // changes its colour.
  AddNumberedSeries(rows, 10201, 20, "自転車道");
  AddNumberedSeries(rows, 10401, 20, "船舶運送施設等");
  return rows;
}

// Gives 10101 車道等1 to 10199 車道等99. A count above 100 would run into 10201, which strip 836 uses.
std::vector<MarkRow> Strip837() {
  std::vector<MarkRow> rows;
  AddNumberedSeries(rows, 10101, 99, "車道等");
  return rows;
}

// Gives 10301 歩道1 to 10399 歩道99; a count above 100 would run into 10401 of strip 836.
std::vector<MarkRow> Strip838() {
  std::vector<MarkRow> rows;
  AddNumberedSeries(rows, 10301, 99, "歩道");
  return rows;
}

// Page 0-16 to strip.
constexpr int kPageStrips[kMarkPageCount] = {821, 825, 826, 827, 828, 829, 830, 831, 832,
                                             833, 834, 835, 823, 824, 836, 837, 838};

// The strips are built together on the first call, whichever one is asked for. The map is constant
// afterwards, so references to its vectors stay valid. A new strip needs a builder, an entry here
// and a place in kPageStrips; without the entry MarkStripTable returns an empty table for it.
const std::map<int, std::vector<MarkRow>>& StripTables() {
  static const std::map<int, std::vector<MarkRow>> tables = {
      {821, Strip821()}, {823, Strip823()}, {824, Strip824()}, {825, Strip825()},
      {826, Strip826()}, {827, Strip827()}, {828, Strip828()}, {829, Strip829()},
      {830, Strip830()}, {831, Strip831()}, {832, Strip832()}, {833, Strip833()},
      {834, Strip834()}, {835, Strip835()}, {836, Strip836()}, {837, Strip837()},
      {838, Strip838()},
  };
  return tables;
}

// The base-map symbol codes in their table order.
const Run kBaseMapCodes[] = {
    {12201, 12202, nullptr}, {13002, 0, nullptr},     {13018, 13019, nullptr},
    {13101, 13110, nullptr}, {13112, 13117, nullptr}, {13120, 13122, nullptr},
    {15002, 15004, nullptr}, {15206, 0, nullptr},     {16101, 16110, nullptr},
    {16112, 0, nullptr},     {17104, 0, nullptr},     {17301, 17302, nullptr},
    {22122, 0, nullptr},     {22126, 0, nullptr},     {22205, 0, nullptr},
    {22301, 0, nullptr},     {23103, 23105, nullptr}, {23201, 23202, nullptr},
    {23204, 0, nullptr},     {23206, 0, nullptr},     {23208, 0, nullptr},
    {23210, 0, nullptr},     {23212, 0, nullptr},     {23301, 0, nullptr},
    {23303, 0, nullptr},     {23401, 0, nullptr},     {23403, 0, nullptr},
    {23405, 0, nullptr},     {23407, 0, nullptr},     {23409, 0, nullptr},
    {23411, 0, nullptr},     {23413, 0, nullptr},     {23415, 0, nullptr},
    {23416, 0, nullptr},     {23417, 0, nullptr},     {23419, 0, nullptr},
    {23421, 0, nullptr},     {23423, 0, nullptr},     {23501, 23503, nullptr},
    {23506, 23508, nullptr}, {23510, 0, nullptr},     {23512, 0, nullptr},
    {23514, 23517, nullptr}, {23519, 0, nullptr},     {23521, 23523, nullptr},
    {23601, 23603, nullptr}, {23605, 23606, nullptr}, {23609, 23617, nullptr},
    {23619, 23620, nullptr}, {23622, 0, nullptr},     {23624, 0, nullptr},
    {23626, 23629, nullptr}, {24114, 0, nullptr},     {24116, 24117, nullptr},
    {25201, 0, nullptr},     {25203, 25204, nullptr}, {25206, 25208, nullptr},
    {25323, 0, nullptr},     {26401, 26403, nullptr}, {101220, 0, nullptr},
    {101628, 0, nullptr},    {101728, 0, nullptr},    {400320, 0, nullptr},
    {400420, 0, nullptr},    {400520, 0, nullptr},    {400628, 0, nullptr},
    {400720, 0, nullptr},    {400820, 0, nullptr},    {400920, 0, nullptr},
    {401020, 0, nullptr},    {401120, 0, nullptr},    {401220, 0, nullptr},
    {401320, 0, nullptr},    {401420, 0, nullptr},    {401520, 0, nullptr},
    {401620, 0, nullptr},    {401720, 0, nullptr},    {401820, 0, nullptr},
    {401920, 0, nullptr},    {402020, 0, nullptr},    {402120, 0, nullptr},
    {402220, 0, nullptr},    {402320, 0, nullptr},    {402420, 0, nullptr},
    {402628, 0, nullptr},    {402820, 0, nullptr},    {403020, 0, nullptr},
    {403120, 0, nullptr},    {403220, 0, nullptr},    {403628, 0, nullptr},
    {403720, 0, nullptr},    {403927, 0, nullptr},    {404027, 0, nullptr},
    {404220, 0, nullptr},    {404327, 0, nullptr},    {405020, 0, nullptr},
    {500520, 0, nullptr},    {501028, 0, nullptr},    {501328, 0, nullptr},
    {601220, 0, nullptr},    {601320, 0, nullptr},    {601520, 0, nullptr},
    {601620, 0, nullptr},    {701420, 0, nullptr},    {701520, 0, nullptr},
    {701620, 0, nullptr},    {701720, 0, nullptr},    {701820, 0, nullptr},
    {701920, 0, nullptr},
};

// The names stay null because BuildSurveyAliases computes them. The order of the entries sets the
// row positions, so a code inserted in the middle shifts the rows after it.
const Run kSurveyCodes[] = {
    {30621, 0, nullptr},     {32901, 0, nullptr},     {32903, 0, nullptr},
    {33205, 33206, nullptr}, {33212, 0, nullptr},     {33218, 0, nullptr},
    {33221, 0, nullptr},     {33231, 33232, nullptr}, {33241, 0, nullptr},
    {33261, 0, nullptr},     {34103, 0, nullptr},     {35801, 0, nullptr},
    {36331, 36332, nullptr}, {36341, 36342, nullptr}, {36351, 0, nullptr},
    {36361, 36362, nullptr}, {36373, 0, nullptr},     {36381, 0, nullptr},
    {37101, 37102, nullptr}, {37201, 0, nullptr},     {38103, 0, nullptr},
    {43200, 43203, nullptr}, {43205, 43206, nullptr}, {43211, 43213, nullptr},
    {43215, 43218, nullptr}, {43221, 0, nullptr},     {43231, 43232, nullptr},
    {43241, 43244, nullptr}, {44101, 44104, nullptr}, {44201, 44202, nullptr},
    {45801, 0, nullptr},     {46301, 0, nullptr},     {46311, 46314, nullptr},
    {46321, 46327, nullptr}, {46331, 46332, nullptr}, {46341, 46342, nullptr},
    {46351, 0, nullptr},     {46361, 46362, nullptr}, {47101, 47102, nullptr},
    {47122, 0, nullptr},     {48103, 0, nullptr},     {48105, 0, nullptr},
};

// The name stems of the base-map alias rows. Which five-digit codes are "togo" and which
// "guin" is ours to choose: the symbols numbered below 20000 are "togo", the rest "guin".
constexpr int kTogoBelow = 20000;

// The remainder drops the leading digit of a five-digit code and the padding keeps zeros: 30621
// gives "0621", not "621".
std::string LastFourDigits(int code) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", code % 10000);
  return digits;
}

// The name is a stem plus digits of the code: 12201 becomes togo2201, 22122 guin2122 and 101220
// burk101220. The stem is needed to keep names distinct, since 13103 and 23103 have the same last
// four digits and differ only as togo3103 and guin3103.
std::vector<MarkRow> BuildBaseMapAliases() {
  std::vector<MarkRow> rows;
  for (const Run& r : kBaseMapCodes) {
    const int last = r.last == 0 ? r.first : r.last;
    for (int code = r.first; code <= last; ++code) {
      std::string name;
      // Six-digit codes keep all their digits because the last four repeat: 101220, 401220 and
      // 601220 all end in 1220. This test comes first, as such a code is also above kTogoBelow and
      // would otherwise be named guin.
      if (code >= 100000) {
        name = "burk" + std::to_string(code);
      } else {
        name = (code < kTogoBelow ? "togo" : "guin") + LastFourDigits(code);
      }
      rows.push_back({code, Keep(std::move(name))});
    }
  }
  return rows;
}

// Codes below 40000 lose their first digit and the others keep all five: 33205 becomes gsi3205 and
// 43205 becomes gsi43205. Shortening both would give two codes the same name.
std::vector<MarkRow> BuildSurveyAliases() {
  std::vector<MarkRow> rows;
  for (const Run& r : kSurveyCodes) {
    const int last = r.last == 0 ? r.first : r.last;
    for (int code = r.first; code <= last; ++code) {
      std::string name = "gsi" + (code < 40000 ? LastFourDigits(code) : std::to_string(code));
      rows.push_back({code, Keep(std::move(name))});
    }
  }
  return rows;
}

// Row 0 is code 0, style_pnt00; rows 1 to 10 are codes 101 to 110, style_pnt01 to style_pnt10.
// Code 100 gets no row, although IsStylePointCode accepts it.
std::vector<MarkRow> BuildStylePointAliases() {
  std::vector<MarkRow> rows;
  for (int i = 0; i <= 10; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "style_pnt%02d", i);
    // Adding 100 keeps the number in the name equal to the last two digits of the code: 110 is
    // style_pnt10.
    rows.push_back({i == 0 ? 0 : 100 + i, Keep(name)});
  }
  return rows;
}

}  // namespace

// The range test guards the array index. Page 17, the my-page list, gives 0; no strip has that
// number, so passing it on to MarkStripTable yields an empty table.
int MarkStripOfPage(int page) {
  return page >= 0 && page < kMarkPageCount ? kPageStrips[page] : 0;
}

// Pages do not follow the strip numbers, so the array is searched: 823 is found at page 12, while
// 822 is absent and gives -1. A strip occurs once in the array, so the first match is the only
// one.
int MarkPageOfStrip(int strip) {
  for (int page = 0; page < kMarkPageCount; ++page) {
    if (kPageStrips[page] == strip) return page;
  }
  return -1;
}

// An unknown strip gets a reference to a static empty vector, since a local one would be gone on
// return. The caller can loop over the result without a test.
const std::vector<MarkRow>& MarkStripTable(int strip) {
  static const std::vector<MarkRow> kNone;
  const auto& tables = StripTables();
  auto it = tables.find(strip);
  return it == tables.end() ? kNone : it->second;
}

// Built on the first call and then reused, so its names enter the store once and the reference may
// be kept.
const std::vector<MarkRow>& StylePointAliasTable() {
  static const std::vector<MarkRow> rows = BuildStylePointAliases();
  return rows;
}

// Positions follow kBaseMapCodes with its runs expanded: 12201 and 12202 are at 0 and 1, 13002 at
// 2.
const std::vector<MarkRow>& BaseMapAliasTable() {
  static const std::vector<MarkRow> rows = BuildBaseMapAliases();
  return rows;
}

// A position counts codes, not list entries: the run 33205 to 33206 takes positions 3 and 4, and
// 33212 follows at 5.
const std::vector<MarkRow>& SurveyAliasTable() {
  static const std::vector<MarkRow> rows = BuildSurveyAliases();
  return rows;
}

// A pure range test: 10002 passes though no strip table lists it, so true does not promise a row.
bool IsVectorMarkCode(int code) { return code >= 10001 && code <= 10499; }

// Leaving out 1 to 99 keeps the codes 1 to 39 of strip 821 from being taken for point styles.
bool IsStylePointCode(int code) { return code == 0 || (code >= 100 && code <= 999); }

// The limits rise and the first test that holds decides, so their order must stay. There is no
// lower bound: a code below 10001 gets the first colour, so the result means something only for
// codes that pass IsVectorMarkCode.
std::uint32_t GetVectorMarkColor(int code) {
  using platform::Rgb;
  if (code < 10050) return Rgb(242, 70, 34);
  // Divides strip 836: 10047 still takes the colour above, while 10051 to 10055 take this one.
  if (code < 10100) return Rgb(82, 150, 68);
  if (code < 10200) return Rgb(242, 70, 34);
  if (code < 10300) return Rgb(180, 124, 68);
  if (code < 10400) return Rgb(45, 160, 60);
  if (code < 10500) return Rgb(24, 152, 234);
  // Reached from 10500 up, beyond the vector range.
  return Rgb(0, 0, 0);
}
