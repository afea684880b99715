/*
 * Checks how a CommandRouter picks the one target that runs a command, and what the command table
 * says about some numbers. Each LoggingTarget appends "name:number" to a log the test owns, so the
 * log shows which target ran and with which number. The routing cases build new targets and a new
 * router per row, while the update-handler test keeps one router and adds handlers between its
 * checks, so their order matters there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CommandTable.h"
#include "app/CommandTarget.h"

namespace {

// A target that records which of its handlers ran.
class LoggingTarget : public CommandTarget {
 public:
  // The log is borrowed and shared by several targets, so the vector must outlive them all.
  LoggingTarget(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

  void Handle(int id) {
    // The handler captures this, so the target must stay at its address for as long as a router
    // can reach it.
    MapCommand(id, [this, id] { log_->push_back(name_ + ":" + std::to_string(id)); });
  }
  void HandleRange(int first, int last) {
    // Here the number is the handler's parameter, not a capture: the log shows what the router
    // passed on, not the range's first number.
    MapCommandRange(first, last,
                    [this](int id) { log_->push_back(name_ + ":" + std::to_string(id)); });
  }
  void Disable(int id) {
    MapUpdate(id, [](CommandUI& ui) { ui.Enable(false); });
  }
  void EnableChecked(int id) {
    MapUpdate(id, [](CommandUI& ui) {
      ui.Enable();
      ui.SetCheck();
    });
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(CommandRouter, OffersACommandToViewDocumentFrameAndApplicationInThatOrder) {
  struct Case {
    int id;
    const char* handledBy;  // letters of the targets that have a handler: v d f a
    bool withView;
    const char* expected;   // the log entry, or "" when nothing runs
    const char* note;
  } const cases[] = {
      {1, "vdfa", true, "view:1", "the view comes first"},
      {2, "dfa", true, "document:2", "then the document"},
      {3, "fa", true, "frame:3", "then the frame"},
      {4, "a", true, "application:4", "the application last"},
      {5, "vdfa", false, "document:5", "a view that does not exist yet is skipped"},
      {6, "v", false, "", "a command only the absent view handles runs nowhere"},
      {7, "", true, "", "a command without a handler runs nowhere"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    LoggingTarget view("view", &log), doc("document", &log), frame("frame", &log),
        app("application", &log);
    // For example "dfa" gives handlers to the document, the frame and the application, but none to
    // the view.
    std::string who = c.handledBy;
    if (who.find('v') != std::string::npos) view.Handle(c.id);
    if (who.find('d') != std::string::npos) doc.Handle(c.id);
    if (who.find('f') != std::string::npos) frame.Handle(c.id);
    if (who.find('a') != std::string::npos) app.Handle(c.id);
    CommandRouter router;
    // Without a view the kView slot is simply never set. In row 5 the view object does have a
    // handler, yet the document must run.
    if (c.withView) router.SetTarget(CommandRouter::kView, &view);
    router.SetTarget(CommandRouter::kDocument, &doc);
    router.SetTarget(CommandRouter::kFrame, &frame);
    router.SetTarget(CommandRouter::kApplication, &app);

    bool ran = router.Execute(c.id);
    std::string expected = c.expected;
    EXPECT_EQ(ran, !expected.empty()) << c.note;
    // The whole log is compared, so a second target running after the first would fail too.
    EXPECT_EQ(log, expected.empty() ? std::vector<std::string>{}
                                    : std::vector<std::string>{expected})
        << c.note;
    EXPECT_EQ(router.HasHandler(c.id), !expected.empty()) << c.note;
  }
}

TEST(CommandRouter, UpdateHandlersDecideStateAndDisabledCommandsDoNotRun) {
  std::vector<std::string> log;
  LoggingTarget view("view", &log), doc("document", &log), app("application", &log);
  CommandRouter router;
  router.SetTarget(CommandRouter::kView, &view);
  router.SetTarget(CommandRouter::kDocument, &doc);
  router.SetTarget(CommandRouter::kApplication, &app);

  // Without an update handler a command is enabled exactly when some target runs it.
  app.Handle(10);
  EXPECT_TRUE(router.Update(10).enabled());
  EXPECT_FALSE(router.Update(11).enabled());
  // Being enabled through a handler says nothing about a check mark: only an update handler sets
  // one.
  EXPECT_FALSE(router.Update(10).checkSet());

  // The first update handler on the way decides, even when a later target runs the command.
  doc.Disable(10);
  // The document's update handler was registered first, yet the view's wins: the route counts, not
  // the order of registration.
  view.EnableChecked(10);
  CommandUI ui = router.Update(10);
  EXPECT_TRUE(ui.enabled());
  EXPECT_TRUE(ui.checked());

  // A greyed command cannot be chosen, whatever the route.
  doc.Disable(12);
  app.Handle(12);
  EXPECT_FALSE(router.Execute(12));
  EXPECT_TRUE(log.empty());

  // A range handler gets the number that was chosen (as the recent-file entries do).
  app.HandleRange(57616, 57631);
  EXPECT_TRUE(router.Execute(57618));
  EXPECT_EQ(log, std::vector<std::string>{"application:57618"});
  // 57632 is one past the last number of the range.
  EXPECT_FALSE(router.HasHandler(57632));
}

TEST(CommandTable, NumbersAreUniqueAndTextsSplitIntoPromptAndTooltip) {
  std::vector<int> ids;
  for (const CommandRow& row : commands::Table()) {
    // Rows of other kinds are left out, so their numbers cannot count as duplicates.
    if (row.kind != CommandRow::kCommand) continue;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), row.id), 0) << row.id;
    ids.push_back(row.id);
  }
  EXPECT_EQ(commands::Prompt(57601), "既存のユーザレイヤを開きます。");
  EXPECT_EQ(commands::Tooltip(57601), "開く");
  EXPECT_EQ(commands::Tooltip(33025), "編集レイヤの選択");
  // 32777 has a tooltip but no prompt, and an unknown number such as 99999 also gives an empty
  // text.
  EXPECT_EQ(commands::Prompt(32777), "");
  EXPECT_EQ(commands::Tooltip(32777), "印刷");
  EXPECT_EQ(commands::Tooltip(99999), "");
  EXPECT_EQ(commands::TopMenus()[4], std::string("レイヤ(&L)"));
  EXPECT_EQ(commands::TopMenus()[5], std::string("CSVデータ(&C)")) << "the sixth title";
}

}  // namespace
