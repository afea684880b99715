// WorkKeyTable: who reads each key of a work file. Every key of the key table has at most one
// owner, the handler its owner gave; a line goes to the owner of its key in one lookup, and a
// line whose key has no owner goes to the table's keeper, which keeps it to be written back.
//
// Routing, by the key's text as the file wrote it:
// - a key that names a data file ("File" in it) and is one of the table's data-file keys goes
//   to its owner with its path value split off; a line whose path is empty means nothing,
//   and a data-file key the table does not know is dropped;
// - a data-file key written without "File" (in other letter case) is kept as it stands:
//   it cannot name a file, so its owner never sees it;
// - every other key goes to its owner, an unknown key (id -1) to the keeper.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "common/WorkFileSyntax.h"

// One line as its handler sees it: the line, its key's id (-1 for a key the table does not
// know) and, for a data-file key written as one, the path and the fields after it.
struct WorkKeyLine {
  const WorkFileLine& line;
  int id;
  const WorkPathValue* path;
};

class WorkKeyTable {
 public:
  using Handler = std::function<void(const WorkKeyLine&)>;

  explicit WorkKeyTable(Handler keeper);

  // Gives the key id (or named text, spelt as the key table spells it) to handler. False,
  // and nothing changed, when the key is not in the key table or has an owner already.
  bool Own(int id, Handler handler);
  bool Own(std::string_view text, Handler handler);
  bool IsOwned(int id) const;

  // Hands one line to its owner or the keeper; lines that are not kUsable mean nothing here.
  void Dispatch(const WorkFileLine& line) const;

 private:
  std::array<Handler, kWrkKeyCount> owners_;
  Handler keeper_;
};
