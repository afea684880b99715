// The attribute searches of the document: the modeless string, numeric, calendar, keyword
// and text search dialogs (32942, 32943, 32946) and the joined-table searches of the edit
// layer (32944, 32945), each made on first use and kept fresh for the edit layer; and the
// searches they run over the user layers with their "not found" messages.
#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include "app/CommandTarget.h"

class CKivApp;
class DocCommandHost;
class QWidget;
struct SearchCondition;
struct SearchConditionSet;

class SearchCommands : public CommandTarget {
 public:
  SearchCommands(DocCommandHost& doc, CKivApp* app);
  ~SearchCommands() override;
  SearchCommands(const SearchCommands&) = delete;
  SearchCommands& operator=(const SearchCommands&) = delete;

  // The condition rows over the edit layer or every selectable user layer; the total
  // found, after "該当するデータが見つかりませんでした。" when none.
  int SearchLayers(const SearchConditionSet& set);
  // The keyword search (standard and road-route layers) and the text search (text layers),
  // with narrowing to the selection when the request asks and something is selected.
  int SearchKeyword(const SearchCondition& request);
  int SearchTextLayers(const SearchCondition& request);
  // The calendar search over the registration or update dates.
  int SearchByDate(const SearchCondition& request);
  // The item word of the calendar search's "not found" message.
  static const char* DateItemWord(int item);
  // Shows the condition of a navigation-link search in the string search window, made
  // when there is none yet.
  void ShowLinkCondition(const SearchConditionSet& set);
  // Hides the string, road, text, numeric and calendar search windows that are shown.
  void HideSearchWindows();
  // The string search window (numeric off) or the numeric one; made, hidden, when there is
  // none and create is on. nullptr when there is none.
  QWidget* SearchWindow(bool numeric, bool create);

 private:
  std::function<void()> makeTextWindow_;
  std::function<void()> makeNumericWindow_;
  struct Dialogs;
  DocCommandHost& doc_;
  CKivApp* app_;
  std::unique_ptr<Dialogs> dialogs_;
  // The notifications that keep the dialogs fresh end with this object.
  QObject listener_;
};
