/*
 * Checks which handler receives a work file line. A WorkKeyTable is built with a keeper, owners
 * are then registered with Own by key text or id, and Dispatch passes a line to its owner, to the
 * keeper or to nobody. In the first test the handlers write into one shared record that is cleared
 * before each line, so a record left untouched means that nobody was called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/WorkFileSyntax.h"
#include "common/WorkKeyTable.h"

namespace {

// Who received a line, as the handlers recorded it.
struct Received {
  std::string who;  // "owner 6", "keeper", or "" when nobody
  // Starts at -2 because -1 is a real answer: the keeper receives it for an unknown key.
  int id = -2;
  bool hasPath = false;
  std::string path;
  std::string rest;
};

// Gives the first line of the text, or a default line when the text is empty and there are no
// lines.
WorkFileLine OneLine(const std::string& text) {
  const std::vector<WorkFileLine> lines =
      SplitWorkFile({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  return lines.empty() ? WorkFileLine{} : lines.front();
}

TEST(WorkKeyTable, EachLineGoesToTheOwnerOfItsKeyOrTheKeeper) {
  Received got;
  // Makes a handler that signs the record with the given name. The name is captured by value,
  // since the handler is called long after this lambda has returned; the record is captured by
  // reference, so that all handlers share it.
  auto record = [&got](std::string who) {
    return [&got, who](const WorkKeyLine& k) {
      got.who = who;
      got.id = k.id;
      got.hasPath = k.path != nullptr;
      if (k.path != nullptr) {
        got.path = k.path->path;
        got.rest = k.path->rest;
      }
    };
  };
  WorkKeyTable table(record("keeper"));
  // Owners have to be registered before the first Dispatch. The number in each name is the id of
  // the key.
  ASSERT_TRUE(table.Own("GenFile", record("owner 6")));
  ASSERT_TRUE(table.Own("EditLayer", record("owner 2")));
  ASSERT_TRUE(table.Own("ShpDisp1", record("owner 60")));

  struct Case {
    const char* line;
    const char* who;
    int id;
    bool hasPath;
    const char* path;
    const char* rest;
    const char* note;
  };
  // Two separate tests meet here. The key is looked up without regard to case, but "File" has to
  // be spelt that way for the value to be split as a path. So "genFile" reaches owner 6 with a
  // path, whereas "genfile" finds id 6 too and yet goes to the keeper with none. An unknown key
  // goes to the keeper with -1, unless it contains "File"; then nobody gets it.
  const Case cases[] = {
      {"GenFile=a.gen", "owner 6", 6, true, "a.gen", "", "a data-file key with its path"},
      {"genFile=\"a,b.gen\",1", "owner 6", 6, true, "a,b.gen", "1", "\"File\" as written, key case ignored"},
      {"genfile=a.gen", "keeper", 6, false, "", "", "a data-file key without \"File\" names no file"},
      {"GENFILE=a.gen", "keeper", 6, false, "", "", "the same in capitals"},
      {"DmFile=dm\\x.dm,2", "keeper", 13, true, "dm\\x.dm", "2", "a data-file key nobody owns"},
      {"FutureFile=x.dat", "", -2, false, "", "", "a data-file key the table does not know"},
      {"GenFile=\"\"", "", -2, false, "", "", "an empty path means nothing"},
      {"SHPDISP1=1,2", "owner 60", 60, false, "", "", "case is ignored"},
      {"EditLayer=3", "owner 2", 2, false, "", "", "a key of the document"},
      {"EditLayer=", "", -2, false, "", "", "an empty value means nothing"},
      {"Title=x", "keeper", 124, false, "", "", "a known key nobody owns"},
      {"FutureKey=1", "keeper", -1, false, "", "", "an unknown key"},
      {"no equals sign", "", -2, false, "", "", "not a line of a key"},
  };
  for (const Case& c : cases) {
    got = Received{};
    table.Dispatch(OneLine(c.line));
    EXPECT_EQ(got.who, c.who) << c.line << ": " << c.note;
    // When nobody is expected there is nothing more to compare, as the record still has its start
    // values.
    if (*c.who == '\0') continue;
    EXPECT_EQ(got.id, c.id) << c.line;
    EXPECT_EQ(got.hasPath, c.hasPath) << c.line;
    EXPECT_EQ(got.path, c.path) << c.line;
    EXPECT_EQ(got.rest, c.rest) << c.line;
  }

  got = Received{};
  // Built by hand, because the splitter leaves the key of an overlong line empty. Here the key is
  // an owned one and the value is good, so the status alone must stop the line.
  WorkFileLine tooLong;
  tooLong.status = WorkFileLine::kTooLong;
  tooLong.key = "EditLayer";
  tooLong.value = "1";
  table.Dispatch(tooLong);
  EXPECT_EQ(got.who, "") << "a refused line reaches nobody";
}

TEST(WorkKeyTable, AKeyHasOneOwnerAndIsNamedAsTheTableSpellsIt) {
  int calls = 0;
  // The keeper does nothing, so the counter grows only through owners.
  WorkKeyTable table([](const WorkKeyLine&) {});
  auto count = [&calls](const WorkKeyLine&) { ++calls; };
  struct Case {
    int id;
    const char* text;  // nullptr: own by id
    bool owned;
    const char* note;
  };
  // The rows share one table and their order matters: the second row is refused because the first
  // has already taken id 2.
  const Case cases[] = {
      {2, nullptr, true, "first owner"},
      {2, nullptr, false, "a second owner is refused"},
      {0, "EditLayer", false, "the same key by its text"},
      {0, "editlayer", false, "another spelling is refused, not looked up"},
      {0, "NoSuchKey", false, "not in the key table"},
      {0, "MainWndKey", true, "by text"},
      {-1, nullptr, false, "below the table"},
      {kWrkKeyCount, nullptr, false, "beyond the table"},
      {kWrkKeyCount - 1, nullptr, true, "the last key"},
  };
  for (const Case& c : cases) {
    const bool owned = c.text != nullptr ? table.Own(std::string_view(c.text), count) : table.Own(c.id, count);
    EXPECT_EQ(owned, c.owned) << c.note;
  }
  EXPECT_TRUE(table.IsOwned(0));
  EXPECT_TRUE(table.IsOwned(2));
  EXPECT_FALSE(table.IsOwned(1));
  // Ids outside the table may be asked for and are simply not owned.
  EXPECT_FALSE(table.IsOwned(-1));
  EXPECT_FALSE(table.IsOwned(kWrkKeyCount));
  table.Dispatch(OneLine("EditLayer=1"));
  // One call in all: the refused attempts to own the key left no second handler behind.
  EXPECT_EQ(calls, 1);
}

}  // namespace
