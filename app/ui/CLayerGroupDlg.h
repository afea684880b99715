// The editor of the groups of one kind (template 305, "グループレイヤの設定"). The name
// box ("1231", editable, sorted) offers the names of the kind's groups; choosing one puts
// its members in the left list ("1011"), in the order they were listed. The right list
// ("1012") offers the layers of the kind's member kinds that belong to no group. The
// buttons move layers between the lists: "1071" the chosen ones to the members, "1072" all,
// "1073" the chosen members back, "1074" all of them.
//
// Apply ("1075", and OK "1") gives the group its name and members through the document: a
// chosen group is refilled, renamed, or deleted when its member list was emptied (after a
// question); without one a new group is made. Typing the name of an existing group
// without choosing it makes another group of that name. After "適用" the dialog is empty
// again for the next group; a failed apply keeps everything as it was.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class CKivDoc;
class KivData;
class QComboBox;
class QListWidget;

class CLayerGroupDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 305;
  static constexpr int kNameCombo = 1231;
  static constexpr int kMemberList = 1011;
  static constexpr int kCandidateList = 1012;
  static constexpr int kAddButton = 1071;
  static constexpr int kAddAllButton = 1072;
  static constexpr int kRemoveButton = 1073;
  static constexpr int kRemoveAllButton = 1074;
  static constexpr int kApplyButton = 1075;

  // kind: the group kind 30 to 34.
  CLayerGroupDlg(CKivDoc& doc, int kind, QWidget* parent = nullptr);

  // The data kinds that may join a group of kind.
  static bool IsMemberKind(int groupKind, int dataKind);

  // The steps behind the controls.
  void FillGroupNames();
  void FillCandidates();
  // A name chosen from the box: its group's members fill the left list.
  void PickGroup(int comboIndex);
  void AddSelected();
  void AddAll();
  void RemoveSelected();
  void RemoveAll();
  // True when the group was changed (or deleted, or made).
  bool Apply();
  void OnApplyButton();

  // The layers of a list, top to bottom.
  std::vector<KivData*> Members() const;
  std::vector<KivData*> Candidates() const;
  KivData* PickedGroup() const { return picked_; }
  KivData* ResultGroup() const { return result_; }
  QComboBox* NameBox() const { return names_; }
  QListWidget* MemberList() const { return lists_[0]; }
  QListWidget* CandidateList() const { return lists_[1]; }

 public slots:
  void accept() override;

 private:
  // Moves the rows of from (all, or the selected ones) to the end of to; false when none
  // was selected.
  static bool MoveRows(QListWidget& from, QListWidget& to, bool all);
  static void AddRow(QListWidget& list, KivData* layer);
  static std::vector<KivData*> LayersOf(const QListWidget& list);

  CKivDoc& doc_;
  int kind_;
  KivData* picked_ = nullptr;
  KivData* result_ = nullptr;
  QComboBox* names_ = nullptr;
  QListWidget* lists_[2] = {};
};
