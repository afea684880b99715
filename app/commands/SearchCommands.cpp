/*
 * Searches the user layers by attribute, keyword, text and date, and manages the dialogs that ask
 * for these searches. The constructor maps the commands to handlers that make a dialog when it is
 * first needed, and each dialog calls back into one of the search methods. Those walk the
 * document's layers, replace the old selection by the hits, show the selection windows and return
 * the number found, with a warning when there is none. Searches of a joined table work
 * differently: their dialogs are kept with the data windows of the layer they search, and reach
 * that layer alone.
 */
#include "app/commands/SearchCommands.h"

#include <QCursor>
#include <QPointer>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/DocCommandHost.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "attributes/ui/CFindAttrDlg.h"
#include "attributes/ui/CFindAttrDlg2.h"
#include "attributes/ui/CFindDateDlg.h"
#include "attributes/ui/GenDataWindows.h"
#include "draw/GenDraw.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/Messages.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"
#include "layers/SearchCondition.h"
#include "layers/SearchConditionSet.h"

namespace {

constexpr const char* kConditionNotFound = "該当するデータが見つかりませんでした。";
// The arguments must follow the order of the placeholders: here the item names and then the
// keyword, in the date message the item word and then the first and last date.
constexpr const char* kKeywordNotFound = "%s\nに ' %s ' は見つかりません。";
constexpr const char* kTextNotFound = "' %s ' は見つかりません。";
constexpr const char* kDateNotFound = "%s に %s ～ %s のデータはありません。";

constexpr int kStringSearchCommand = 32942;
constexpr int kNumericSearchCommand = 32943;
constexpr int kDateSearchCommand = 32946;
constexpr int kCsvStringSearchCommand = 32944;
constexpr int kCsvNumericSearchCommand = 32945;
// Attribute layouts 2 and 3 have search dialogs of their own.
constexpr int kFirstSpecialLayout = 2;

// The changes after which the dialogs show the edit layer again.
constexpr unsigned kRefreshChanges =
    DocCommandHost::kChangeEditLayer | DocCommandHost::kChangeLayers | DocCommandHost::kChangeTitle;

// The data windows of a user layer; null while it has no drawer.
GenDataWindows* WindowsOf(const Gen& layer) {
  // Both casts may fail, for a drawer of another type or for data windows of another type, and
  // either way the result is null. Callers have to test it.
  auto* drawer = dynamic_cast<GenDraw*>(layer.Drawer());
  return drawer != nullptr ? dynamic_cast<GenDataWindows*>(drawer->DataWindows()) : nullptr;
}

// Groups stand in the same list as the layers, so every search has to pass over them.
bool IsGroup(const KivData& layer) { return DocCommandHost::IsUserGroupKind(layer.DataKind()); }

// The keyword search and the text search each work on their own family of layers (text
// layers or the others) and pass the other family over unchanged.
bool InFamily(const KivData& layer, bool textLayers) {
  // Compares two truth values: for a point layer the inner test is false, which matches textLayers
  // false and so puts it in the keyword family. Groups belong to neither.
  return !IsGroup(layer) && (layer.GeometryKind() == kKindText) == textLayers;
}

// Works in three steps: decide whether to narrow, probe whether narrowing would find anything,
// then select. The return value is the number of hits over all searched layers; 0 can also mean
// that the probe failed and nothing was touched.
int KeywordSearch(const LayerList& layers, const KivData* edit, const SearchCondition& request,
                  bool textLayers) {
  // "Chosen" follows from the request alone, while "searched" also needs the layer to be
  // selectable now. With no edit layer and allLayers at 0 nothing is chosen, and the last loop
  // then only clears selections.
  const auto chosen = [&](const KivData& layer) {
    return request.allLayers != 0 || &layer == edit;
  };
  const auto searched = [&](const KivData& layer) {
    return layer.IsSelectableNow() && chosen(layer);
  };
  bool narrow = false;
  if (request.narrow != 0) {
    for (const auto& layer : layers) {
      // Narrowing needs an earlier selection in a chosen layer. Without one the request counts as
      // a full search, as there would be no candidates at all.
      if (InFamily(*layer, textLayers) && chosen(*layer) && layer->AnySelected()) narrow = true;
    }
  }
  if (narrow) {
    // The probe runs over what is selected already, so it changes nothing visible; a
    // search that would find nothing leaves every selection as it was.
    bool hit = false;
    for (const auto& layer : layers) {
      if (!InFamily(*layer, textLayers) || !searched(*layer)) continue;
      std::vector<int> selected;
      layer->GetSelectedIndices(selected);
      // One hit in one layer settles the question, so the probe stops there; the complete search
      // follows below.
      if (layer->SelectByKeyword(request, selected) > 0) {
        hit = true;
        break;
      }
    }
    if (!hit) return 0;
  }
  int total = 0;
  for (const auto& layer : layers) {
    if (!InFamily(*layer, textLayers)) continue;
    if (!searched(*layer)) {
      // A layer of the family that is not searched loses its selection, so that afterwards the
      // family's selection consists of this search's hits.
      layer->DeselectAllAndRedraw();
      continue;
    }
    // When narrowing, only objects selected before are candidates: with 3, 7 and 9 selected and a
    // keyword that fits 7 and 12, just 7 is found. A layer that had no selection then offers no
    // candidates.
    std::vector<int> candidates;
    if (narrow)
      layer->GetSelectedIndices(candidates);
    else
      layer->ListLiveObjects(candidates);
    // The candidates must be collected before this call, since it empties the very selection they
    // are read from.
    layer->DeselectAll();
    const int found = layer->SelectByKeyword(request, candidates);
    // Redrawn even when nothing was found, because the old selection has just been dropped without
    // a redraw.
    layer->RedrawSelectionChange(nullptr);
    if (found > 0) {
      layer->ShowSelectionWindow();
      total += found;
    }
  }
  return total;
}

// Shows a dialog again, or activates it when it is visible already.
void ShowOrActivate(QWidget& dialog) {
  if (dialog.isVisible()) {
    dialog.activateWindow();
    dialog.raise();
    return;
  }
  dialog.show();
}

// Puts a new dialog in the middle of the map view.
void CentreOnView(QWidget& dialog, CKivApp* app) {
  CKivView* view = app != nullptr ? app->View() : nullptr;
  if (view == nullptr) return;
  // The size has to be settled before it is used for centring, as the dialog has not been shown
  // yet. With the view's centre at 960, 540 a dialog of 400 by 300 goes to 760, 390.
  dialog.adjustSize();
  const QPoint centre = view->mapToGlobal(view->rect().center());
  dialog.move(centre - QPoint(dialog.width() / 2, dialog.height() / 2));
}

}  // namespace

// The dialogs belong to the main window (they go with it); the commands delete those still
// alive when they go first.
struct SearchCommands::Dialogs {
  QPointer<CFindAttrDlg> text;
  QPointer<CFindAttrNumDlg> numeric;
  QPointer<CFindDateDlg> date;
  QPointer<CFindAttrDlg2> road;
  QPointer<CFindAttrTxtDlg> texts;
  // When the main window goes first it deletes its child dialogs, and the QPointers turn null by
  // themselves. Deleting null does nothing, so no dialog is deleted twice whichever side goes
  // first.
  ~Dialogs() {
    delete text.data();
    delete numeric.data();
    delete date.data();
    delete road.data();
    delete texts.data();
  }
};

// Defined here because Dialogs is complete only in this file, and the owning pointer needs the
// complete type to delete it.
SearchCommands::~SearchCommands() = default;

// Hides the dialogs without deleting them, so each keeps its contents for the next time. The
// dialogs for joined tables are not among them, as they belong to their layers' data windows.
void SearchCommands::HideSearchWindows() {
  Dialogs& d = *dialogs_;
  for (QWidget* window : {static_cast<QWidget*>(d.text.data()), static_cast<QWidget*>(d.road.data()),
                          static_cast<QWidget*>(d.texts.data()), static_cast<QWidget*>(d.numeric.data()),
                          static_cast<QWidget*>(d.date.data())}) {
    if (window != nullptr && window->isVisible()) window->hide();
  }
}

// Gives the numeric or the text dialog, made on the spot when create is set. The result is null
// when the dialog does not exist and may not be made. The caller does not own it and should not
// keep it, since it goes with the main window.
QWidget* SearchCommands::SearchWindow(bool numeric, bool create) {
  Dialogs& d = *dialogs_;
  if (numeric) {
    if (d.numeric == nullptr && create && makeNumericWindow_) makeNumericWindow_();
    return d.numeric.data();
  }
  if (d.text == nullptr && create && makeTextWindow_) makeTextWindow_();
  return d.text.data();
}

SearchCommands::SearchCommands(DocCommandHost& doc, CKivApp* app)
    : doc_(doc), app_(app), dialogs_(std::make_unique<Dialogs>()) {
  // Asked each time a dialog is made, not once in the constructor, so a main frame that appears
  // later still becomes the parent.
  const auto owner = [this]() -> QWidget* { return app_ != nullptr ? app_->Frame() : nullptr; };
  const auto edit = [this]() -> const KivData* { return doc_.Users().EditLayer(); };
  // Also the guard for editKind and editLayout below, which use the edit layer without a test. It
  // must come first in every condition that calls them.
  const auto hasLayers = [this] {
    return doc_.Users().GetLayerCount() > 0 && doc_.Users().EditLayer() != nullptr;
  };
  const auto editKind = [this] { return doc_.Users().EditLayer()->GeometryKind(); };
  const auto editLayout = [this] { return doc_.Users().EditLayer()->AttributeLayout(); };
  // Registers the dialog for document changes and refreshes it once at once, because a new dialog
  // has not heard of the changes made before it existed.
  const auto keepFresh = [this, edit](auto* dialog) {
    doc_.Listen(dialog, [dialog, edit](unsigned what, const FRECT&) {
      if ((what & kRefreshChanges) != 0) dialog->RefreshForEditLayer(edit());
    });
    dialog->RefreshForEditLayer(edit());
  };

  // The helper lambdas are locals of the constructor and are captured by copy; captured by
  // reference they would be gone when the command runs.
  makeTextWindow_ = [=, this] {
    Dialogs& d = *dialogs_;
    d.text = new CFindAttrDlg([this](const SearchConditionSet& set) { return SearchLayers(set); }, owner());
    // The flag is set before the dialog is first shown, because Qt hides a widget whose window
    // flags change.
    d.text->setWindowFlag(Qt::Tool);
    keepFresh(d.text.data());
    CentreOnView(*d.text, app_);
  };
  makeNumericWindow_ = [=, this] {
    Dialogs& d = *dialogs_;
    d.numeric = new CFindAttrNumDlg([this](const SearchConditionSet& set) { return SearchLayers(set); }, owner());
    d.numeric->setWindowFlag(Qt::Tool);
    keepFresh(d.numeric.data());
    CentreOnView(*d.numeric, app_);
  };
  // One command serves three dialogs. The geometry kind is tested before the layout, so a text
  // layer gets the text search whatever its attribute layout is.
  MapCommand(kStringSearchCommand, [=, this] {
    if (!hasLayers()) return;
    Dialogs& d = *dialogs_;
    // Text layers and the road-route layout search through dialogs of their own, placed
    // beside the pointer when they are made.
    if (editKind() == kKindText) {
      if (d.texts == nullptr) {
        d.texts = new CFindAttrTxtDlg(
            [this](const SearchCondition& request) { return SearchTextLayers(request); }, owner());
        d.texts->setWindowFlag(Qt::Tool);
        keepFresh(d.texts.data());
        // Placed only when it is made; afterwards the dialog comes back where the user left it.
        d.texts->move(CFindKeywordBase::PlaceBesidePointer(QCursor::pos()));
      }
      ShowOrActivate(*d.texts);
      return;
    }
    if (editLayout() == kAttributeLayoutRoad) {
      if (d.road == nullptr) {
        d.road = new CFindAttrDlg2(
            [this](const SearchCondition& request) { return SearchKeyword(request); }, owner());
        d.road->setWindowFlag(Qt::Tool);
        d.road->move(CFindKeywordBase::PlaceBesidePointer(QCursor::pos()));
      }
      ShowOrActivate(*d.road);
      return;
    }
    if (d.text == nullptr) makeTextWindow_();
    if (d.text != nullptr) ShowOrActivate(*d.text);
  });
  MapUpdate(kStringSearchCommand, [=, this](CommandUI& ui) {
    // The layout is read only after hasLayers has confirmed an edit layer, as the right side of &&
    // is then skipped.
    ui.Enable(hasLayers() && editLayout() < kFirstSpecialLayout);
    const auto visible = [](const QWidget* dialog) { return dialog != nullptr && dialog->isVisible(); };
    const Dialogs& d = *dialogs_;
    // The check mark stands for whichever of the command's three dialogs is visible.
    ui.SetCheck(visible(d.text.data()) || visible(d.road.data()) || visible(d.texts.data()) ? 1 : 0);
  });
  MapCommand(kNumericSearchCommand, [=, this] {
    // The handler makes its own tests, so it does nothing for a text layer even when it is called
    // without the state below being asked.
    if (!hasLayers() || editKind() == kKindText) return;
    Dialogs& d = *dialogs_;
    if (d.numeric == nullptr) makeNumericWindow_();
    if (d.numeric != nullptr) ShowOrActivate(*d.numeric);
  });
  MapUpdate(kNumericSearchCommand, [=, this](CommandUI& ui) {
    ui.Enable(hasLayers() && editKind() != kKindText && editLayout() < kFirstSpecialLayout);
    ui.SetCheck(dialogs_->numeric != nullptr && dialogs_->numeric->isVisible() ? 1 : 0);
  });
  MapCommand(kDateSearchCommand, [=, this] {
    if (!hasLayers()) return;
    Dialogs& d = *dialogs_;
    if (d.date == nullptr) {
      d.date = new CFindDateDlg([this](const SearchCondition& request) { return SearchByDate(request); },
                                {}, owner());
      d.date->setWindowFlag(Qt::Tool);
      keepFresh(d.date.data());
    }
    ShowOrActivate(*d.date);
  });
  // Compares addresses only and never looks into the layer, so it can be asked about a pointer
  // whose layer may already have been closed.
  const auto isOpen = [this](const KivData* layer) {
    for (const auto& entry : doc_.Users().Layers()) {
      if (entry.get() == layer) return true;
    }
    return false;
  };
  doc_.Listen(&listener_, [this](unsigned what, const FRECT&) {
    if ((what & DocCommandHost::kChangeLayers) == 0) return;
    // Acts only when the last layer has gone. The dialogs registered through keepFresh hear of the
    // same change themselves and refresh there.
    if (doc_.Users().GetLayerCount() == 0) {
      // The keyword searches stay, hidden, for the next layers.
      for (QWidget* keyword : {static_cast<QWidget*>(dialogs_->road.data()),
                               static_cast<QWidget*>(dialogs_->texts.data())}) {
        if (keyword != nullptr) keyword->hide();
      }
    }
  });
  const auto openCsvSearch = [=, this](bool stringSearch) {
    // Joined tables are searched on the edit layer only, and just when it is a Gen with joined
    // rows; otherwise no dialog opens.
    Gen* layer = dynamic_cast<Gen*>(doc_.Users().EditLayer());
    if (layer == nullptr || layer->GetJoinedRowCount() == 0) return;
    // A shapefile-backed layer's dialogs search its dBase table instead.
    auto* dbf = dynamic_cast<GenEx*>(layer);
    // The dialog keeps this callback longer than the command runs, so the layer is held as a plain
    // pointer and looked up in the open layers before each use. For a closed layer the search
    // finds 0.
    const auto search = [layer, dbf, isOpen](const SearchConditionSet& set) {
      if (!isOpen(layer)) return 0;
      return dbf != nullptr ? dbf->SelectByDbfCondition(set) : layer->SearchJoinedCsv(set);
    };
    std::vector<std::string> fields;
    if (dbf != nullptr) dbf->Table().GetFieldNames(fields);
    const std::vector<std::string>& header = layer->JoinedCsv().Header();
    // The first column is left out of the choice: a header of three columns offers the second and
    // the third. An empty header needs the test, since stepping past its end would be undefined.
    const std::vector<std::string> columns(header.begin() + (header.empty() ? 0 : 1), header.end());
    const std::string file = std::filesystem::path(layer->JoinedTablePath()).filename().string();
    // The layer's drawer owns the pair, so that a new join takes them down.
    GenDataWindows* windows = WindowsOf(*layer);
    if (windows == nullptr) return;
    QDialog* dialog = nullptr;
    if (stringSearch) {
      // The cast relies on a fixed rule: the slot for false holds a CFindCsvDlg and the slot for
      // true a CFindCsvNumDlg. AdoptCsvSearch below must be called with the matching flag.
      auto* text = static_cast<CFindCsvDlg*>(windows->CsvSearch(false));
      if (text == nullptr) {
        text = new CFindCsvDlg(search, owner());
        text->setWindowFlag(Qt::Tool);
        CentreOnView(*text, app_);
        windows->AdoptCsvSearch(false, text);
      }
      // The table is shown again at every opening, not only for a new dialog, so the dialog
      // follows the layer's present name and columns.
      if (dbf != nullptr) {
        text->ShowDbfTable(layer->DisplayName(), fields);
      } else {
        text->ShowTable(layer->DisplayName(), file, columns);
      }
      dialog = text;
    } else {
      auto* numeric = static_cast<CFindCsvNumDlg*>(windows->CsvSearch(true));
      if (numeric == nullptr) {
        numeric = new CFindCsvNumDlg(search, owner());
        numeric->setWindowFlag(Qt::Tool);
        CentreOnView(*numeric, app_);
        windows->AdoptCsvSearch(true, numeric);
      }
      if (dbf != nullptr) {
        numeric->ShowDbfTable(layer->DisplayName(), fields);
      } else {
        numeric->ShowTable(layer->DisplayName(), file, columns);
      }
      dialog = numeric;
    }
    ShowOrActivate(*dialog);
  };
  const auto csvVisible = [this](bool stringSearch) {
    auto* layer = dynamic_cast<Gen*>(doc_.Users().EditLayer());
    const GenDataWindows* windows = layer != nullptr ? WindowsOf(*layer) : nullptr;
    // The data windows ask for the numeric flag, so the value is turned round: a string search
    // looks in the slot for false.
    return windows != nullptr && windows->IsCsvSearchVisible(!stringSearch);
  };
  for (const bool stringSearch : {true, false}) {
    const int id = stringSearch ? kCsvStringSearchCommand : kCsvNumericSearchCommand;
    // The flag is captured by value, so each of the two commands keeps its own after the loop has
    // moved on.
    MapCommand(id, [=] { openCsvSearch(stringSearch); });
    MapUpdate(id, [=, this](CommandUI& ui) {
      const bool joined = !doc_.Users().IsEditLayerCsvEmpty();
      ui.Enable(joined);
      ui.SetCheck(joined && csvVisible(stringSearch) ? 1 : 0);
    });
  }

  MapUpdate(kDateSearchCommand, [=, this](CommandUI& ui) {
    // The date search is offered only on the standard layout and not for text layers.
    ui.Enable(hasLayers() && editLayout() == kAttributeLayoutStandard && editKind() != kKindText);
    ui.SetCheck(dialogs_->date != nullptr && dialogs_->date->isVisible() ? 1 : 0);
  });
}

// Everything other than kDateUpdate gets the registration word, so callers should pass one of the
// two date items, as SearchByDate makes sure of before it warns.
const char* SearchCommands::DateItemWord(int item) {
  // Item 1 is named as the dialog names it, so the message speaks of the date searched.
  return item == kDateUpdate ? "更新日" : "登録日";
}

// Opens the text search with a given condition filled in, without running the search. The user
// starts it from the dialog.
void SearchCommands::ShowLinkCondition(const SearchConditionSet& set) {
  Dialogs& d = *dialogs_;
  if (d.text == nullptr) {
    d.text = new CFindAttrDlg([this](const SearchConditionSet& rows) { return SearchLayers(rows); },
                              app_ != nullptr ? app_->Frame() : nullptr);
    d.text->setWindowFlag(Qt::Tool);
    const KivData* edit = doc_.Users().EditLayer();
    // The listener takes the dialog's plain pointer by value, because d is a local reference that
    // ends with this call.
    doc_.Listen(d.text.data(), [dialog = d.text.data(), this](unsigned what, const FRECT&) {
      if ((what & kRefreshChanges) != 0) dialog->RefreshForEditLayer(doc_.Users().EditLayer());
    });
    d.text->RefreshForEditLayer(edit);
    CentreOnView(*d.text, app_);
  }
  // Refreshing comes before loading, so the condition goes into a dialog that is already set up
  // for the present edit layer.
  d.text->RefreshForEditLayer(doc_.Users().EditLayer());
  d.text->LoadCondition(set);
  ShowOrActivate(*d.text);
}

// Searches all layers or only the edit layer, depending on allLayers. Each layer that is not a
// group ends up either cleared or holding only the new hits; returns their sum, or 0 at once when
// there are no layers.
int SearchCommands::SearchLayers(const SearchConditionSet& set) {
  if (doc_.Users().GetLayerCount() == 0) return 0;
  const KivData* edit = doc_.Users().EditLayer();
  int total = 0;
  for (const auto& layer : doc_.Users().Layers()) {
    if (IsGroup(*layer)) continue;
    // Layers that cannot be selected now or are not asked for are cleared as well, so no old
    // selection stays beside the new hits.
    if (!layer->IsSelectableNow() || (set.allLayers == 0 && layer.get() != edit)) {
      layer->DeselectAllAndRedraw();
      continue;
    }
    layer->DeselectAll();
    // Kind 1 is the text condition; every other value is taken as a numeric one.
    const int found =
        set.kind == 1 ? layer->SelectByTextCondition(set) : layer->SelectByNumericCondition(set);
    layer->RedrawSelectionChange(nullptr);
    if (found > 0) {
      layer->ShowSelectionWindow();
      total += found;
    }
  }
  if (total == 0) ShowWarning("%s", kConditionNotFound);
  return total;
}

// Runs the keyword search over the layers that are not text layers. On a miss the warning names
// the searched items as the edit layer's layout names them, or as the standard layout does when
// there is no edit layer.
int SearchCommands::SearchKeyword(const SearchCondition& request) {
  if (doc_.Users().GetLayerCount() == 0) return 0;
  const KivData* edit = doc_.Users().EditLayer();
  const int found = KeywordSearch(doc_.Users().Layers(), edit, request, false);
  if (found == 0) {
    const int layout = edit != nullptr ? edit->AttributeLayout() : kAttributeLayoutStandard;
    const std::string names = KeywordItemNames(request.target, layout);
    ShowWarning(kKeywordNotFound, names.c_str(), request.text.c_str());
  }
  return found;
}

// The counterpart of SearchKeyword for text layers; the last argument picks the family, and other
// layers keep their selection.
int SearchCommands::SearchTextLayers(const SearchCondition& request) {
  if (doc_.Users().GetLayerCount() == 0) return 0;
  const int found = KeywordSearch(doc_.Users().Layers(), doc_.Users().EditLayer(), request, true);
  if (found == 0) ShowWarning(kTextNotFound, request.text.c_str());
  return found;
}

int SearchCommands::SearchByDate(const SearchCondition& request) {
  if (doc_.Users().GetLayerCount() == 0) return 0;
  const KivData* edit = doc_.Users().EditLayer();
  int total = 0;
  for (const auto& layer : doc_.Users().Layers()) {
    if (IsGroup(*layer)) continue;
    // Clearing comes before the tests below, so a layer that is then passed over, such as one with
    // the road layout, does not keep an old selection.
    layer->DeselectAllAndRedraw();
    if (layer->AttributeLayout() == kAttributeLayoutRoad) continue;
    if (request.allLayers == 0 && layer.get() != edit) continue;
    if (!layer->IsSelectableNow()) continue;
    const int found = layer->SelectByDate(request);
    if (found > 0) {
      // Needed only after hits, since the clearing above has already redrawn the layer.
      layer->RedrawSelectionChange(nullptr);
      layer->ShowSelectionWindow();
      total += found;
    }
  }
  // For any other target an empty result is returned without a message, because the message has
  // words for these two dates only.
  if (total == 0 && (request.target == kDateRegistration || request.target == kDateUpdate)) {
    // The request carries the first date in from and the last one in text, and the message prints
    // them in that order.
    ShowWarning(kDateNotFound, DateItemWord(request.target), request.from.c_str(),
                request.text.c_str());
  }
  return total;
}
