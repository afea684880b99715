// The properties of a user layer (template 361, "ユーザレイヤのプロパティ", OK only): its
// file, the corners of its extent in degrees, minutes and seconds (also while the map is
// shown in Web Mercator) and the numbers of its points, lines, polygons and texts. It only
// shows facts.
//
// Edits: 1121 path, 1122 top-right corner "図郭右上", 1123 bottom-left corner "図郭左下",
// 1124 "点", 1125 "線" (0 when the layer has polygons: its lines are their boundaries),
// 1126 "面", 1127 "注記".
#pragma once

#include <QDialog>

class KivData;
class QString;

// The rows the vector property dialogs share (1121-1126), then 1127 with lastLabel and
// lastText, and the OK button.
void FillVectorProperties(QDialog& dialog, const KivData& layer, const char* lastLabel,
                          const QString& lastText);

class CGenPropDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 361;

  CGenPropDlg(QWidget* parent, const KivData& layer);
};
