// The document's update handlers as data: for each command of the document, when it is
// enabled, when it carries a check mark and which menu text it shows, every rule answered
// by the document's state queries. The document maps one update handler per row, so the
// rules can be read, and tested, in one place.
//
// Only commands whose handlers exist have rows; a command joins the table with its handler.
#pragma once

#include <span>
#include <string>

class CKivDoc;
class CommandUI;

struct DocCommandState {
  enum Text {
    kFixedText,  // the text of the command table
    kUndoText,   // the undo item with the name of the group it undoes
    kRedoText,   // the redo item with the name of the group it redoes
  };

  int id;
  bool (*enabled)(const CKivDoc& doc);  // nullptr: the item stays enabled
  bool (*checked)(const CKivDoc& doc);  // nullptr: the item has no check mark
  Text text;
};

std::span<const DocCommandState> DocCommandStates();
// The row of command id, or nullptr.
const DocCommandState* FindDocCommandState(int id);

// Sets ui as the row says for the document's present state.
void ApplyDocCommandState(const DocCommandState& row, const CKivDoc& doc, CommandUI& ui);

// The Edit menu's undo and redo texts: the plain texts, or with an ideographic space and the
// name of the newest group on the edit layer's stack before the accelerator. The whole text
// stays within kMenuTextBytes - 1 bytes of code page 932; a longer name is cut, never inside
// a character.
inline constexpr std::size_t kMenuTextBytes = 100;
std::string UndoItemText(const CKivDoc& doc);
std::string RedoItemText(const CKivDoc& doc);
