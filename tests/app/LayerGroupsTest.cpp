// Groups of layers in the document's lists and in the display-items panel: the rules that
// keep a group and its list consistent, the group dialogs, showing, ordering and closing a
// group, and the panel's buttons for every kind of entry.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/document/DocLayerGroups.h"
#include "app/document/DocLayerWindows.h"
#include "app/CommandTarget.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/CLayerGroupDlg.h"
#include "app/ui/CLayerGroupMenuDlg.h"
#include "app/ui/LayerTreeModel.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "draw/GenDraw.h"
#include "draw/ShpDraw.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "layers/BackgroundListManager.h"
#include "layers/DrawSetting.h"
#include "layers/Gen.h"
#include "layers/LayerGroups.h"
#include "layers/shp/Shp.h"
#include "platform/UiServices.h"
#include "raster/ImgNrm.h"
#include "raster/ui/CDispImgDlg.h"
#include "tiles/TileLayerManager.h"
#include "tiles/TileLayers.h"

namespace {

using Names = std::vector<std::string>;

// A name as the tests spell it: a user layer's display name without the geometry its drawer
// adds (" （線）").
std::string Plain(std::string name) {
  // The cut starts at the first " （", so "a.gen （線）" gives "a.gen"; a name without that mark comes
  // back unchanged.
  const std::size_t mark = name.find(" （");
  if (mark != std::string::npos) name.erase(mark);
  return name;
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty document. The
// Add helpers hand ownership to the document's lists and return the bare pointer, which is good
// until that layer is closed or its list is cleared.
class Groups : public ::testing::Test {
 protected:
  // Appends at the tail of the user list, which is the top of the panel: a layer added later is
  // shown above the earlier ones and drawn over them.
  Gen* AddUser(const std::string& name, const FRECT& extent = FRECT{0, 0, 1, 1}) {
    auto layer = std::make_unique<Gen>();
    layer->SetGeometryKind(kKindLine);
    layer->SetPathName(name);
    layer->SetDataKind(kDataKindGen);
    layer->SetExtent(extent);
    // The drawer keeps working with the layer's address after the move into the list below,
    // because moving a unique_ptr does not move the object it owns.
    layer->SetDrawer(std::make_unique<GenDraw>(layer.get(), nullptr, nullptr));
    Gen* raw = layer.get();
    doc_.Users().Layers().push_back(std::move(layer));
    return raw;
  }
  // A vector background has to be entered twice: in the list of its kind, which owns it, and in
  // the document's vector order, which gives its place among the vector entries. With one of the
  // two missing, the document would be in a state the group operations are not tested for here.
  Shp* AddShp(const std::string& name, int geometry = kKindLine) {
    LayerList& shapes = *BackgroundListOf(doc_, kDataKindShpBackgroundGeographic);
    auto shp = std::make_unique<Shp>();
    shp->SetDataKind(kDataKindShpBackgroundGeographic);
    shp->SetPathName(name);
    shp->SetGeometryKind(geometry);
    shp->SetExtent(FRECT{139, 35, 140, 36});
    shp->SetDrawer(std::make_unique<ShpDraw>(shp.get(), nullptr));
    Shp* raw = shp.get();
    shapes.push_back(std::move(shp));
    // The order entry holds the bare pointer; ownership stays with the shape list filled just
    // above.
    doc_.VectorOrder().push_back({0, raw});
    return raw;
  }
  // Unlike a shapefile, an image goes into its list alone, with no entry in the vector order.
  ImgNrm* AddImage(const std::string& name) {
    LayerList& images = *BackgroundListOf(doc_, kDataKindNormalisedImages);
    auto image = std::make_unique<ImgNrm>();
    image->SetDataKind(kDataKindNormalisedImages);
    image->SetPathName(name);
    image->SetCorners({{{140, 35}, {140, 35.1}, {140.2, 35.1}, {140.2, 35}}});
    ImgNrm* raw = image.get();
    images.push_back(std::move(image));
    return raw;
  }
  // Names in list order, head first. This is the reverse of the panel: the entry named last here
  // is the top one there.
  std::vector<std::string> UserNames() const {
    std::vector<std::string> names;
    for (const auto& layer : doc_.Users().Layers()) names.push_back(Plain(layer->DisplayName()));
    return names;
  }
  static std::vector<std::string> NamesOf(const std::vector<KivData*>& layers) {
    std::vector<std::string> names;
    for (const KivData* layer : layers) names.push_back(Plain(layer->DisplayName()));
    return names;
  }
  // Walks two levels, the rows and their children, and puts two spaces before a child's name, so
  // that an expected list shows which layers stand inside a group and which stand beside it.
  static std::vector<std::string> TreeNames(const LayerTreeModel& model) {
    std::vector<std::string> names;
    for (int r = 0; r < model.rowCount(); ++r) {
      const QModelIndex row = model.index(r, 0);
      names.push_back(Plain(model.data(row, Qt::DisplayRole).toString().toStdString()));
      for (int c = 0; c < model.rowCount(row); ++c) {
        names.push_back("  " + Plain(model.data(model.index(c, 0, row), Qt::DisplayRole).toString().toStdString()));
      }
    }
    return names;
  }
  // Tests the one shown bit in the flags word, whatever other bits are set. The images in these
  // tests are asked through Display().IsShown() instead.
  static bool Shown(const KivData& layer) {
    return (layer.GetDrawSettings().layerFlags & DrawSetting::kLayerShown) != 0;
  }

  CKivDoc doc_{nullptr};
};

// --- The group rules -------------------------------------------------------------------

TEST_F(Groups, InvariantsOfTheUserList) {
  // Each case starts from the layers a..e (a at the head) and runs its steps; the lists are
  // what the rules give: members just before their entry, the last-listed first.
  struct Step {
    const char* group;             // an existing group by name, or "" for a new one
    // In the order the dialog would list them, which is the reverse of their order in the
    // document's list. Empty means that the group is to be deleted.
    std::vector<std::string> layers;
    const char* name;
  };
  struct Case {
    const char* note;
    std::vector<Step> steps;
    Names list;
  };
  // The third case traced: grouping a, b, c takes them out of a..e and puts their block at the
  // tail, giving d e c b a G. Refilling G with a and c then sets b free just before the block: d e
  // b c a G. In the fifth, b already belongs to G, so H gets c alone.
  const Case kCases[] = {
      {"a new group enters at the tail; the first listed stands last of its block, drawn on top",
       {{"", {"a", "b", "c"}, "G"}},
       {"d", "e", "c", "b", "a", "G"}},
      {"a member listed from anywhere moves to its group's block, the group keeps its place",
       {{"", {"b", "c"}, "G"}, {"G", {"b", "c", "e"}, "G"}},
       {"a", "d", "e", "c", "b", "G"}},
      {"a member taken out stays where it stood, just before the block",
       {{"", {"a", "b", "c"}, "G"}, {"G", {"a", "c"}, "G"}},
       {"d", "e", "b", "c", "a", "G"}},
      {"refilling with no layers deletes the group, the members stay as ordinary layers",
       {{"", {"a", "b"}, "G"}, {"G", {}, "G"}},
       {"c", "d", "e", "b", "a"}},
      {"a layer of another group is not taken",
       {{"", {"a", "b"}, "G"}, {"", {"b", "c"}, "H"}},
       {"d", "e", "b", "a", "G", "c", "H"}},
      {"two groups of the same name are two groups",
       {{"", {"a"}, "G"}, {"", {"b"}, "G"}},
       {"c", "d", "e", "a", "G", "b", "G"}},
  };
  for (const Case& c : kCases) {
    // A document of its own for each case, apart from the fixture's, so no group or order is
    // carried over to the next case.
    CKivDoc doc(nullptr);
    // These layers get no drawer, so their display names are the bare letters and find can compare
    // them without Plain.
    for (const char* name : {"a", "b", "c", "d", "e"}) {
      auto layer = std::make_unique<Gen>();
      layer->SetDataKind(kDataKindGen);
      layer->SetPathName(name);
      doc.Users().Layers().push_back(std::move(layer));
    }
    // The group flag keeps a layer and a group apart when looking up a name. The first match wins,
    // so a step can't pick the second of two groups with one name; the case with two groups called
    // G makes both as new ones and looks up neither.
    auto find = [&doc](const std::string& name, bool group) -> KivData* {
      for (const auto& layer : doc.Users().Layers()) {
        if (layer->DisplayName() == name && IsGroupDataKind(layer->DataKind()) == group) return layer.get();
      }
      return nullptr;
    };
    for (const Step& step : c.steps) {
      std::vector<KivData*> layers;
      for (const std::string& name : step.layers) layers.push_back(find(name, false));
      // An empty group name gives null here, which asks SetLayerGroup for a new group.
      KivData* group = *step.group != 0 ? find(step.group, true) : nullptr;
      KivData* made = doc.Groups().SetLayerGroup(group, step.name, layers, kDataKindUserGroup);
      // A pointer comes back just when a new group is made. Refilling an existing group and
      // deleting one by an empty list both return null, so null alone does not mean failure.
      EXPECT_EQ(made != nullptr, group == nullptr && !layers.empty()) << c.note;
    }
    Names list;
    for (const auto& layer : doc.Users().Layers()) list.push_back(layer->DisplayName());
    EXPECT_EQ(list, c.list) << c.note;
    // Every member points at its group and stands in its block; no group is empty.
    for (std::size_t i = 0; i < doc.Users().Layers().size(); ++i) {
      const KivData& entry = *doc.Users().Layers()[i];
      if (!IsGroupDataKind(entry.DataKind())) continue;
      // Checked first because the loop below would pass without testing anything for a group with
      // no members.
      EXPECT_FALSE(entry.Members().empty()) << c.note;
      for (std::size_t m = 0; m < entry.Members().size(); ++m) {
        // A group at index i with n members has its block at i - n to i - 1. In the first case G
        // stands at 5 with 3 members, so m = 0, 1, 2 gives 2, 3, 4, the places of c, b, a.
        // Members() is therefore in list order, not in the order the members were listed.
        const std::size_t at = i - entry.Members().size() + m;
        EXPECT_EQ(doc.Users().Layers()[at].get(), entry.Members()[m]) << c.note;
        EXPECT_EQ(entry.Members()[m]->ParentGroup(), &entry) << c.note;
      }
    }
  }
}

// One group of each family is made, for user layers, vector backgrounds and images, to check the
// name it shows and the list its entry goes into.
TEST_F(Groups, NamesOfGroupsAsThePanelShowsThem) {
  Gen* a = AddUser("a.gen");
  KivData* user = doc_.Groups().SetLayerGroup(nullptr, "道路\\国道", {a}, kDataKindUserGroup);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->DisplayName(), "国道") << "a user group shows the text after the last backslash";
  // The full text stays in the path name; the shortening is applied to the display name alone.
  EXPECT_EQ(user->PathName(), "道路\\国道");
  Shp* s = AddShp("s.shp");
  KivData* vector = doc_.Groups().SetVectorLayerGroup(nullptr, "背景\\道路", {s}, kDataKindShpGroup);
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(vector->DisplayName(), "背景\\道路") << "vector groups show the whole name";
  ASSERT_EQ(doc_.VectorOrder().size(), 2u);
  // The vector order follows the same rule as the user list: the member first, its group's entry
  // right after it.
  EXPECT_EQ(doc_.VectorOrder()[0].layer, s);
  EXPECT_EQ(doc_.VectorOrder()[1].layer, vector);
  ImgNrm* image = AddImage("i.png");
  KivData* raster = doc_.Groups().SetRasterLayerGroup(nullptr, "写真", {image}, kDataKindNormalisedImageGroup);
  ASSERT_NE(raster, nullptr);
  EXPECT_NE(dynamic_cast<Ras*>(raster), nullptr) << "an image group is an image object";
  // The group entry lives in the same list as the images it holds, so code that walks that list
  // meets both images and groups.
  EXPECT_EQ(BackgroundListOf(doc_, kDataKindNormalisedImages)->back().get(), raster);
  // Kinds that do not belong to the operation make nothing.
  EXPECT_EQ(doc_.Groups().SetLayerGroup(nullptr, "x", {a}, kDataKindShpGroup), nullptr);
  // The layer itself would suit the call; it is the group kind, belonging to another family, that
  // makes it return null.
  EXPECT_EQ(doc_.Groups().SetVectorLayerGroup(nullptr, "x", {s}, kDataKindUserGroup), nullptr);
}

// --- The group dialogs -----------------------------------------------------------------

TEST_F(Groups, TheKindChooserOffersTheKindsThatHaveLayers) {
  {
    // With an empty document no kind has anything to group, so each button starts disabled. The
    // block ends this dialog before the layers are added.
    CLayerGroupMenuDlg menu(doc_);
    for (int i = 0; i < CLayerGroupMenuDlg::kButtonCount; ++i) EXPECT_FALSE(menu.Button(i)->isEnabled()) << i;
    CommandUI command(33026);
    ASSERT_TRUE(doc_.OnUpdateCommand(33026, command));
    EXPECT_FALSE(command.enabled()) << "グループレイヤの設定 needs layers to group";
  }
  AddUser("a.gen");
  AddShp("s.shp");
  CLayerGroupMenuDlg menu(doc_);
  EXPECT_EQ(menu.objectName(), "306");
  EXPECT_EQ(menu.Button(0)->text().toStdString(), "　ユーザレイヤ");
  // In button order: the user layers and the shapefiles now have a layer each, the other three
  // kinds still have none.
  const bool expected[] = {true, true, false, false, false};
  for (int i = 0; i < CLayerGroupMenuDlg::kButtonCount; ++i) EXPECT_EQ(menu.Button(i)->isEnabled(), expected[i]) << i;
  menu.findChild<QPushButton*>("1072")->click();
  // The chooser's answer is the dialog result itself: it holds the group kind that the caller
  // passes on to the group dialog.
  EXPECT_EQ(menu.result(), kDataKindShpGroup);
  // A new CommandUI, so the enabled state read below comes from this update and not from the one
  // made while the document was empty.
  CommandUI command(33026);
  doc_.OnUpdateCommand(33026, command);
  EXPECT_TRUE(command.enabled());
}

// Takes one group through its whole life in the dialog: refused while incomplete, made, renamed
// with a member taken out, and at last deleted by being emptied. The steps build on each other, so
// their order matters.
TEST_F(Groups, TheGroupDialogMakesRenamesAndDeletesGroups) {
  // Stands in for the message boxes: it records each text and gives the scripted answers, so
  // nothing waits for a user.
  platform::ScopedRecordingUi ui;
  Gen* first = AddUser("first.gen");
  Gen* second = AddUser("second.gen");
  Gen* third = AddUser("third.gen");
  Gen* other = AddUser("other.gen");
  // The document's own panel, which a new group opens in.
  doc_.LayerWindows().OnShowLayerPanel();
  CLayerDispDlg& panel = *doc_.LayerWindows().LayerPanel();
  CLayerGroupDlg dialog(doc_, kDataKindUserGroup);
  EXPECT_EQ(dialog.objectName(), "305");
  EXPECT_EQ(NamesOf(dialog.Candidates()), (Names{"other.gen", "third.gen", "second.gen", "first.gen"}))
      << "from the top of the panel down";

  // The warnings leave everything as it was.
  dialog.findChild<QPushButton*>("1071")->click();
  dialog.findChild<QPushButton*>("1073")->click();
  // Both the name and the members are missing here, and the warning is about the name: Apply
  // checks the name before the members.
  EXPECT_FALSE(dialog.Apply());
  dialog.NameBox()->setEditText("道路");
  EXPECT_FALSE(dialog.Apply());
  // One message for each of the four attempts above, in order: add with nothing selected, remove
  // with nothing selected, no name, no members.
  ASSERT_EQ(ui.shown().size(), 4u);
  EXPECT_EQ(ui.shown()[0].text, "グループに追加するレイヤを選択して下さい。");
  EXPECT_EQ(ui.shown()[1].text, "グループから解除するレイヤを選択して下さい。");
  EXPECT_EQ(ui.shown()[2].text, "グループの名称を入力して下さい。");
  EXPECT_EQ(ui.shown()[3].text, "グループにメンバーを追加して下さい。");
  EXPECT_EQ(doc_.Users().Layers().size(), 4u);

  // first, second and third, chosen in that order, become a group by "適用".
  QListWidget* candidates = dialog.CandidateList();
  // The candidates are other, third, second, first at rows 0 to 3, so rows 3, 2, 1 pick first,
  // second, third. Going from the bottom up keeps the row numbers still to come right as the
  // chosen layers leave the list.
  for (int row : {3, 2, 1}) {
    // Clears what is still selected, so that each click adds exactly the one layer picked in this
    // round.
    candidates->clearSelection();
    candidates->item(row)->setSelected(true);
    dialog.findChild<QPushButton*>("1071")->click();
  }
  EXPECT_EQ(NamesOf(dialog.Members()), (Names{"first.gen", "second.gen", "third.gen"}));
  // Applies without closing the dialog, which is why the same dialog can be used for the steps
  // below.
  dialog.findChild<QPushButton*>("1075")->click();
  EXPECT_EQ(UserNames(), (Names{"other.gen", "third.gen", "second.gen", "first.gen", "道路"}));
  // A new group enters at the tail of the list, so back() is its entry.
  KivData* group = doc_.Users().Layers().back().get();
  EXPECT_TRUE(group->IsGroupExpanded()) << "a new group opens in the panel";
  // The panel reads the list from the tail: the group's entry on top, its block reversed into the
  // order the members were chosen, then other.gen.
  EXPECT_EQ(TreeNames(*panel.Model(0)), (Names{"道路", "  first.gen", "  second.gen", "  third.gen", "other.gen"}));
  EXPECT_TRUE(dialog.Members().empty()) << "after 適用 the dialog is empty again";
  EXPECT_TRUE(dialog.NameBox()->currentText().isEmpty());
  ASSERT_EQ(dialog.NameBox()->count(), 1);
  EXPECT_EQ(dialog.NameBox()->itemText(0).toStdString(), "道路");
  EXPECT_EQ(NamesOf(dialog.Candidates()), (Names{"other.gen"})) << "members of a group are never offered";

  // Choosing the name shows its members; renaming and taking one out applies to it.
  dialog.NameBox()->setCurrentIndex(0);
  // Setting the index from code does not send the combo box's activated signal, which Qt keeps for
  // a choice made by the user, so the test calls PickGroup itself.
  dialog.PickGroup(0);
  EXPECT_EQ(dialog.PickedGroup(), group);
  EXPECT_EQ(NamesOf(dialog.Members()), (Names{"first.gen", "second.gen", "third.gen"}));
  // Row 1 of first, second, third is second.gen, the middle of the block, so taking it out also
  // shows that the block closes up again.
  dialog.MemberList()->item(1)->setSelected(true);
  dialog.RemoveSelected();
  dialog.NameBox()->setEditText("国道");
  ASSERT_TRUE(dialog.Apply());
  EXPECT_EQ(dialog.ResultGroup(), nullptr) << "a changed group is no new one";
  EXPECT_EQ(group->DisplayName(), "国道");
  // The layer taken out must also lose its pointer to the group, or it would not be offered as a
  // candidate again.
  EXPECT_EQ(second->ParentGroup(), nullptr);
  EXPECT_EQ(UserNames(), (Names{"other.gen", "second.gen", "third.gen", "first.gen", "国道"}))
      << "the layer taken out stays just before the group's block";

  // Emptying it asks; No keeps it, Yes deletes it and the layers stay.
  dialog.RemoveAll();
  // The answers are used up in order: No for the first Apply, Yes for the second.
  ui.Script({platform::Answer::No, platform::Answer::Yes});
  EXPECT_FALSE(dialog.Apply());
  EXPECT_EQ(ui.shown().back().text, "グループ 国道 を削除しますか？");
  // Four layers and the group's entry. After No the dialog still holds the emptied member list, so
  // the next Apply asks the same question again.
  EXPECT_EQ(doc_.Users().Layers().size(), 5u);
  ASSERT_TRUE(dialog.Apply());
  EXPECT_EQ(UserNames(), (Names{"other.gen", "second.gen", "third.gen", "first.gen"}));
  // The group object is gone by now, so a parent pointer left in one of its former members would
  // dangle.
  for (const Gen* layer : {first, second, third, other}) EXPECT_EQ(layer->ParentGroup(), nullptr);
}

// --- The group in the panel ------------------------------------------------------------

TEST_F(Groups, APanelGroupShowsHidesAndMovesWithItsMembers) {
  Gen* first = AddUser("first.gen");
  Gen* second = AddUser("second.gen");
  Gen* lone = AddUser("lone.gen");
  // The list becomes lone, second, first, G, and the panel shows it from the end: G with first and
  // second, then lone.
  KivData* group = doc_.Groups().SetLayerGroup(nullptr, "G", {first, second}, kDataKindUserGroup);
  doc_.Groups().AfterLayerGroupChanged(group, kDataKindUserGroup);
  CLayerDispDlg panel(doc_);
  LayerTreeModel& model = *panel.Model(0);
  EXPECT_EQ(TreeNames(model), (Names{"G", "  first.gen", "  second.gen", "lone.gen"}));
  EXPECT_TRUE(panel.UserTree()->rootIsDecorated()) << "lines at the root while a group stands";
  // A plain QModelIndex is valid only while the rows stay put. The check box steps below move
  // nothing, so g can be reused; after the move the group is looked up again as moved.
  const QModelIndex g = model.index(0, 0);
  EXPECT_EQ(model.GroupOf(g), group);
  EXPECT_EQ(model.LayerOf(model.index(1, 0, g)), second);

  // One member hidden: the group is partly checked; unchecking it hides every member.
  model.setData(model.index(0, 0, g), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_FALSE(Shown(*first));
  EXPECT_EQ(model.data(g, Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
  doc_.SetLayerImageStale(false);
  model.setData(g, Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_FALSE(Shown(*second));
  EXPECT_TRUE(Shown(*lone));
  EXPECT_EQ(model.data(g, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  // Clears the mark left by the real change, so that the stale flag tested below can come only
  // from the second unchecking, which changes no member.
  doc_.SetLayerImageStale(false);
  model.setData(g, Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_TRUE(doc_.Composition().IsLayerImageStale()) << "a group redraws even when nothing changed";
  model.setData(g, Qt::Checked, Qt::CheckStateRole);
  EXPECT_TRUE(Shown(*first));
  EXPECT_TRUE(Shown(*second));

  // The group moves down with its members; a member moves only inside its group.
  panel.UserTree()->selectionModel()->select(g, QItemSelectionModel::ClearAndSelect);
  // Down in the panel is towards the head of the list: lone, second, first, G becomes second,
  // first, G, lone, with the whole block passing lone in one step.
  panel.OnToBack();
  EXPECT_EQ(UserNames(), (Names{"second.gen", "first.gen", "G", "lone.gen"}));
  EXPECT_EQ(TreeNames(model), (Names{"lone.gen", "G", "  first.gen", "  second.gen"}));
  const QModelIndex moved = model.index(1, 0);
  // Child row 1 is second.gen. The model's rows changed with the move, so the index is taken from
  // moved and not from g.
  panel.UserTree()->selectionModel()->select(model.index(1, 0, moved), QItemSelectionModel::ClearAndSelect);
  panel.OnToFront();
  // The two orders mirror each other: listed as second, first, the members stand in the document
  // as first, second, just before G.
  EXPECT_EQ(NamesOf(layergroups::ListedMembers(*group)), (Names{"second.gen", "first.gen"}));
  EXPECT_EQ(UserNames(), (Names{"first.gen", "second.gen", "G", "lone.gen"}))
      << "second, now listed first, is drawn last of the group";
  EXPECT_EQ(panel.UserTree()->selectionModel()->selectedRows().front(), model.IndexOf(second))
      << "the moved member stays selected";
  // A second push must do nothing: second.gen is at the top of its group, and moving further would
  // take it out of the block.
  panel.OnToFront();
  EXPECT_EQ(UserNames(), (Names{"first.gen", "second.gen", "G", "lone.gen"})) << "already first";

  // The expansion is the group's, across refills.
  EXPECT_FALSE(panel.IsGroupItemExpanded(group));
  panel.ExpandGroupItem(group);
  // The open state is kept in the group object and not just in the tree widget; that is what lets
  // it survive the two refills below, by Refresh and by the document's change signal.
  EXPECT_TRUE(group->IsGroupExpanded());
  panel.Refresh();
  emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
  EXPECT_TRUE(panel.IsGroupItemExpanded(group));
}

// Joining a group changes no shown switch: a layer the user hid stays hidden, in the
// document and in the panel, whether the group is made with the panel open or not.
TEST_F(Groups, AHiddenLayerStaysHiddenWhenItJoinsAGroup) {
  // The closed pass has to come first: a panel once opened stays with the document for the rest of
  // the test.
  for (const bool panelOpen : {false, true}) {
    SCOPED_TRACE(panelOpen ? "panel open" : "panel closed");
    // Deletes the layers and the group of the previous pass, so the pointers of that pass must not
    // be used after this.
    doc_.Users().Layers().clear();
    Gen* hidden = AddUser("hidden.gen");
    Gen* shown = AddUser("shown.gen");
    // A copy of the settings: clearing the bit takes effect on the layer only through
    // SetDrawSettings.
    DrawSetting s = hidden->GetDrawSettings();
    s.layerFlags &= ~DrawSetting::kLayerShown;
    hidden->SetDrawSettings(s);
    ASSERT_FALSE(Shown(*hidden));
    if (panelOpen && doc_.LayerWindows().LayerPanel() == nullptr) doc_.LayerWindows().OnShowLayerPanel();
    KivData* group = doc_.Groups().SetLayerGroup(nullptr, "G", {hidden, shown}, kDataKindUserGroup);
    ASSERT_NE(group, nullptr);
    doc_.Groups().AfterLayerGroupChanged(group, kDataKindUserGroup);
    EXPECT_FALSE(Shown(*hidden));
    EXPECT_TRUE(Shown(*shown));
    // In the pass without a panel there is no model to ask, and the two checks on the document
    // above are the whole test.
    if (CLayerDispDlg* panel = doc_.LayerWindows().LayerPanel()) {
      LayerTreeModel& model = *panel->Model(0);
      const QModelIndex g = model.IndexOf(group);
      ASSERT_TRUE(g.isValid());
      // One of the two members is shown, hence neither checked nor unchecked.
      EXPECT_EQ(model.data(g, Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
      EXPECT_EQ(model.data(model.IndexOf(hidden), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    }
  }
}

// The same for the background groups: a shapefile or an image switched off by its check box
// in the panel stays off when its group is made, and so does what the panel shows.
TEST_F(Groups, AHiddenBackgroundStaysHiddenWhenItJoinsAGroup) {
  CLayerDispDlg panel(doc_);
  Shp* hiddenShp = AddShp("hidden.shp");
  Shp* shownShp = AddShp("shown.shp");
  ImgNrm* hiddenImage = AddImage("hidden.png");
  ImgNrm* shownImage = AddImage("shown.png");
  // The panel was built while the document was still empty and the helpers send no change signal,
  // so it has to be refilled before IndexOf can find the layers.
  panel.Refresh();
  struct Case {
    // Index of the panel's model: 1 for the vector backgrounds, 2 for the images.
    int tree;
    KivData* hidden;
    KivData* shown;
    int kind;
  };
  const Case kCases[] = {{1, hiddenShp, shownShp, kDataKindShpGroup},
                         {2, hiddenImage, shownImage, kDataKindNormalisedImageGroup}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.hidden->DisplayName());
    LayerTreeModel& model = *panel.Model(c.tree);
    // Hides the layer through the model, the way its check box does, so both the layer and the
    // panel's own state start out switched off.
    ASSERT_TRUE(model.setData(model.IndexOf(c.hidden), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_EQ(model.data(model.IndexOf(c.hidden), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Picks the vector or the raster operation by the kind, which lets one loop serve both cases.
    KivData* group = doc_.Groups().SetGroupOfKind(nullptr, "G", {c.hidden, c.shown}, c.kind);
    ASSERT_NE(group, nullptr);
    doc_.Groups().AfterLayerGroupChanged(group, c.kind);
    // Making the group has changed the rows, so the tree is refilled and each index below is
    // looked up anew instead of being kept from before.
    panel.Refresh();
    EXPECT_EQ(model.data(model.IndexOf(c.hidden), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.data(model.IndexOf(c.shown), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.IndexOf(group), Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
  }
  // A shapefile keeps its switch in the layer flags and an image in its display settings, so the
  // two are read in different ways.
  EXPECT_EQ(hiddenShp->GetDrawSettings().layerFlags & DrawSetting::kLayerShown, 0);
  EXPECT_FALSE(hiddenImage->Display().IsShown());
  EXPECT_TRUE(shownImage->Display().IsShown());
}

TEST_F(Groups, ClosingFromThePanelClosesMembersOnceAndTheGroupWithTheLast) {
  platform::ScopedRecordingUi ui;
  Gen* first = AddUser("first.gen");
  Gen* second = AddUser("second.gen");
  AddUser("lone.gen");
  KivData* group = doc_.Groups().SetLayerGroup(nullptr, "G", {first, second}, kDataKindUserGroup);
  CLayerDispDlg panel(doc_);
  LayerTreeModel& model = *panel.Model(0);
  const QModelIndex g = model.IndexOf(group);
  // The group and one of its members: each member closes once.
  panel.UserTree()->selectionModel()->select(g, QItemSelectionModel::ClearAndSelect);
  // Select without clearing adds to the selection, so second.gen is now chosen twice over: by
  // itself and through its group.
  panel.UserTree()->selectionModel()->select(model.IndexOf(second), QItemSelectionModel::Select);
  panel.OnCloseEntries();
  // The group has lost its last member and is gone too, although its entry was not closed as a
  // layer of its own.
  EXPECT_EQ(UserNames(), (Names{"lone.gen"}));
  EXPECT_TRUE(ui.shown().empty());

  // Vector backgrounds: closing the last member deletes the group entry; a point layer
  // redraws the whole map.
  Shp* roads = AddShp("roads.shp");
  Shp* rivers = AddShp("rivers.shp");
  Shp* wells = AddShp("wells.shp", kKindPoint);
  KivData* vgroup = doc_.Groups().SetVectorLayerGroup(nullptr, "水", {rivers, wells}, kDataKindShpGroup);
  panel.Refresh();
  EXPECT_EQ(TreeNames(*panel.Model(1)), (Names{"水", "  rivers.shp", "  wells.shp", "roads.shp"}));
  std::vector<FRECT> redrawn;
  // The signal's first argument is a set of bits, so the layer bit is masked out and changes of
  // other kinds are not recorded. Passing the panel as context ends the connection when the panel
  // is destroyed.
  QObject::connect(&doc_, &CKivDoc::DocumentChanged, &panel, [&redrawn](unsigned what, const FRECT& r) {
    if ((what & CKivDoc::kChangeLayers) != 0) redrawn.push_back(r);
  });
  // Closes one member directly, by the same pair of number and layer that the vector order holds.
  // The group keeps wells.shp and so must stay.
  doc_.Closer().CloseVectorBackgrounds({{0, rivers}});
  ASSERT_EQ(redrawn.size(), 1u);
  EXPECT_EQ(redrawn[0], (FRECT{139, 35, 140, 36})) << "a line layer: its area";
  EXPECT_EQ(wells->ParentGroup(), vgroup);
  // Forget the first closing, so that the front element below belongs to the second.
  redrawn.clear();
  panel.VectorTree()->selectionModel()->select(panel.Model(1)->IndexOf(vgroup), QItemSelectionModel::ClearAndSelect);
  panel.OnCloseEntries();
  ASSERT_FALSE(redrawn.empty());
  // An empty rectangle means no limit to the area. A point's symbol can reach beyond the extent of
  // its layer, so redrawing just that extent could leave parts of symbols behind.
  EXPECT_EQ(redrawn[0], FRECT{}) << "a point layer: the whole map";
  ASSERT_EQ(doc_.VectorOrder().size(), 1u) << "the group went with its last member";
  EXPECT_EQ(doc_.VectorOrder()[0].layer, roads);
  EXPECT_TRUE(doc_.Groups().VectorGroups().empty());
  EXPECT_EQ(TreeNames(*panel.Model(1)), (Names{"roads.shp"}));
}

TEST_F(Groups, MovedImagesAskWhenClosedOneByOneButNotWhenTheKindCloses) {
  platform::ScopedRecordingUi ui;
  std::vector<std::string> saved;
  // Replaces the saving of position files by a list of names, so the test writes nothing to disk;
  // returning true reports the save as done.
  doc_.Closer().SetPositionFileSaver([&saved](Ras& image) {
    saved.push_back(image.DisplayName());
    return true;
  });
  ImgNrm* a = AddImage("a.png");
  ImgNrm* b = AddImage("b.png");
  AddImage("c.png");
  // An edit count above zero is what marks an image as moved. c.png gets none and is left out of
  // the group.
  a->AddEdits(1);
  b->AddEdits(1);
  KivData* group = doc_.Groups().SetRasterLayerGroup(nullptr, "写真", {a, b}, kDataKindNormalisedImageGroup);
  ASSERT_NE(group, nullptr);
  ui.Script({platform::Answer::Yes, platform::Answer::No});
  // Only the group's entry is passed in; its members are closed through it in listed order, so the
  // scripted Yes goes to a.png and No to b.png.
  doc_.Closer().CloseRasterBackgrounds({{0, group}});
  ASSERT_EQ(ui.shown().size(), 2u);
  EXPECT_EQ(ui.shown()[0].text, "a.png の位置設定ファイルを保存しますか？");
  EXPECT_EQ(ui.shown()[1].text, "b.png の位置設定ファイルを保存しますか？");
  // No skips the save but not the closing: b.png is gone from the list below as well.
  EXPECT_EQ(saved, (Names{"a.png"}));
  LayerList& images = *BackgroundListOf(doc_, kDataKindNormalisedImages);
  ASSERT_EQ(images.size(), 1u) << "the group went with its last member";
  EXPECT_EQ(images[0]->DisplayName(), "c.png");

  // An edited image again, so that the silence of the next call comes from closing the whole kind
  // and not from there being nothing to save.
  ImgNrm* d = AddImage("d.png");
  d->AddEdits(1);
  doc_.Closer().CloseBackgroundKind(kDataKindNormalisedImages);
  EXPECT_EQ(ui.shown().size(), 2u) << "closing the whole kind asks nothing";
  // The reference is still good here: closing the kind empties the list and leaves the list itself
  // in place.
  EXPECT_TRUE(images.empty());
}

// --- The panel's buttons for every kind of entry -----------------------------------------

TEST_F(Groups, TheButtonsOfThePanelOpenWhatBelongsToEachKindOfEntry) {
  Gen* first = AddUser("first.gen");
  Gen* lone = AddUser("lone.gen");
  KivData* userGroup = doc_.Groups().SetLayerGroup(nullptr, "一人", {first}, kDataKindUserGroup);
  Shp* s = AddShp("s.shp");
  Shp* t = AddShp("t.shp");
  KivData* vectorGroup = doc_.Groups().SetVectorLayerGroup(nullptr, "道", {t}, kDataKindShpGroup);
  ImgNrm* image = AddImage("i.png");
  ImgNrm* grouped = AddImage("j.png");
  KivData* imageGroup = doc_.Groups().SetRasterLayerGroup(nullptr, "像", {grouped}, kDataKindNormalisedImageGroup);
  TileLayerManager& tiles = doc_.TileLayers();
  // A tile kind is an entry without a layer object, which is why its case below has a null layer
  // and is found by its kind.
  tiles.AddKind(kDataKindOsm);

  CLayerDispDlg panel(doc_);
  std::vector<std::string> opened;
  std::vector<std::string> titles;
  // Takes the place of running the dialog: it notes the number and title and returns at once, so
  // no modal loop waits for input. Both vectors are captured by reference and are cleared between
  // the steps below.
  panel.SetModalRunner([&](QDialog& dialog) {
    opened.push_back(dialog.objectName().toStdString());
    titles.push_back(dialog.windowTitle().toStdString());
  });
  struct Case {
    // Index into the panel's models and into trees below: 0 user layers, 1 vector backgrounds, 2
    // images and tiles.
    int tree;
    const KivData* layer;
    // Used for the lookup only where layer is null.
    int kind;
    const char* details;     // the dialog "詳細" opens ("" none, "tile" the tile window, "image" the
                             // image window)
    const char* properties;  // the dialog "プロパティ" opens ("" none)
    const char* title;       // the details dialog's title, where it matters
  };
  // The details number depends on the entry itself, not on how many layers it has: a member opens
  // the same dialog as a lone layer, while a group of one opens the group's. The groups and the
  // tile kind have no properties dialog.
  const Case kCases[] = {
      {0, lone, 0, "751", "361", "lone.gen"},
      {0, userGroup, 0, "753", "", "一人"},  // one member, still the dialog of several
      {0, first, 0, "751", "361", "first.gen"},
      {1, s, 0, "754", "363", "s.shp"},
      {1, vectorGroup, 0, "768", "", nullptr},
      {1, t, 0, "754", "363", "t.shp"},
      {2, image, 0, "image", "362", nullptr},
      {2, imageGroup, 0, "767", "", "像"},
      {2, nullptr, kDataKindOsm, "tile", "", nullptr},
  };
  CMultiSelTriCheckTreeCtrl* trees[3] = {panel.UserTree(), panel.VectorTree(), panel.RasterTree()};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.layer != nullptr ? c.layer->DisplayName() : std::to_string(c.kind));
    // An entry with a layer is found by its pointer, the tile entry by its kind.
    const QModelIndex item = c.layer != nullptr ? panel.Model(c.tree)->IndexOf(c.layer) : panel.Model(c.tree)->IndexOfKind(c.kind);
    ASSERT_TRUE(item.isValid());
    trees[c.tree]->selectionModel()->select(item, QItemSelectionModel::ClearAndSelect);
    auto* details = panel.findChild<QPushButton*>("1071");
    auto* properties = panel.findChild<QPushButton*>("1072");
    EXPECT_EQ(details->isEnabled(), *c.details != 0);
    EXPECT_EQ(properties->isEnabled(), *c.properties != 0);
    opened.clear();
    titles.clear();
    // The handler is called directly, not by clicking the button, so it runs whether or not the
    // button is enabled.
    panel.OnDetails();
    if (std::string(c.details) == "tile") {
      EXPECT_NE(panel.TileWindow(), nullptr);
      // The tile window and the image window do not pass through the modal runner, so nothing may
      // have been recorded for them.
      EXPECT_TRUE(opened.empty());
    } else if (std::string(c.details) == "image") {
      ASSERT_NE(panel.ImageWindow(), nullptr);
      EXPECT_EQ(panel.ImageWindow()->windowTitle().toStdString(), c.layer->DisplayName());
      EXPECT_TRUE(opened.empty());
    } else if (*c.details != 0) {
      // An assertion that stops the test, because titles[0] below would not exist if no dialog had
      // been recorded.
      ASSERT_EQ(opened, (Names{c.details}));
      if (c.title != nullptr) {
        // The title of a layer's dialog can carry the geometry its drawer adds, so it is compared
        // through Plain.
        EXPECT_EQ(Plain(titles[0]), c.title);
      }
    } else {
      EXPECT_TRUE(opened.empty());
    }
    opened.clear();
    // For an entry without properties the button is disabled and the handler itself must open
    // nothing either.
    panel.OnProperties();
    if (*c.properties != 0) {
      EXPECT_EQ(opened, (Names{c.properties}));
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
}

TEST_F(Groups, AVectorGroupsScaleRangeReachesEveryMember) {
  Shp* s = AddShp("s.shp");
  Shp* t = AddShp("t.shp");
  DrawSetting on = s->GetDrawSettings();
  // One member on and one off, so the group's dialog has no single value to show and starts
  // undetermined.
  on.shapeRangeOn = 1;
  s->SetDrawSettings(on);
  KivData* group = doc_.Groups().SetVectorLayerGroup(nullptr, "道", {s, t}, kDataKindShpGroup);
  CLayerDispDlg panel(doc_);
  panel.VectorTree()->selectionModel()->select(panel.Model(1)->IndexOf(group), QItemSelectionModel::ClearAndSelect);
  // OK with the switch left undetermined leaves every member and redraws nothing.
  int redraws = 0;
  QObject::connect(&doc_, &CKivDoc::DocumentChanged, &panel, [&redraws](unsigned what, const FRECT&) {
    if ((what & CKivDoc::kChangeLayers) != 0) ++redraws;
  });
  // Accepts the dialog at once without touching a control, which is OK pressed on the values it
  // opened with.
  panel.SetModalRunner([](QDialog& dialog) { dialog.accept(); });
  panel.OnDetails();
  // The members keep their different values; writing back one common value would have changed
  // either s or t.
  EXPECT_EQ(s->GetDrawSettings().shapeRangeOn, 1);
  EXPECT_EQ(t->GetDrawSettings().shapeRangeOn, 0);
  EXPECT_EQ(redraws, 0);
}

}  // namespace
