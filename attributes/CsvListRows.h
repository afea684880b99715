// The rows of the joined-table list window as plain data: the text and alignment of each
// cell, the sort by a column, and the selection a change of the list's row states makes on
// the layer. One table row may stand for several objects (every object with the row's
// keyword, or with its id), so a row is selected when any of its objects is.
//
// Columns: 0 the join key (the key text when the table is joined by keyword, otherwise the
// row's id), then one column per field of the table.
#pragma once

#include <string>
#include <vector>

#include "layers/AttrListRow.h"

class Gen;
class GenEx;

// The text of a cell; empty for a field the row does not have.
std::string CsvListCellText(const Gen& layer, const AttrListRow& row, int column);
// Key texts and text fields read from the left; ids and numeric fields from the right.
bool IsCsvListColumnRightAligned(const Gen& layer, int column);

// Sorts the rows by column: the key column by key text (then id) or by id; a numeric field
// by its number (rows without one first when ascending), another field by its text in byte
// order, either followed by the row's id. Descending reverses keys and tie-breaks. Nothing
// happens for a column outside the list. The rows keep their numbers.
void SortCsvListRows(const Gen& layer, std::vector<AttrListRow>& rows, int column, bool ascending);

// Applies the list's row states (one per row, in list order) to the layer: the objects of
// newly selected rows are selected, those of rows no longer selected are deselected unless
// another selected row has the same key, and every selected object whose key no selected
// row has is deselected. The rows' flags take the states. The changed objects are left
// marked for the caller's redraw.
void ApplyCsvListSelection(Gen& layer, std::vector<AttrListRow>& rows, const std::vector<char>& states);

// The dBase mode of the same window, over a shapefile-backed layer: one row per live (or
// selected) object, whose object index is its record. Column 0 is the row's number, then
// one column per field of the table.
std::string DbfListCellText(const GenEx& layer, const AttrListRow& row, int column);
// "No" and the numeric fields read from the right.
bool IsDbfListColumnRightAligned(const GenEx& layer, int column);
// Column 0 by the row number; a text field by its text in byte order, an integer field by
// its integer, a real field by its number, each followed by the row number. Descending
// reverses keys and tie-breaks. Nothing for a column outside the list.
void SortDbfListRows(const GenEx& layer, std::vector<AttrListRow>& rows, int column, bool ascending);
// Each row whose state differs from its flag takes the state and toggles its object.
void ApplyDbfListSelection(Gen& layer, std::vector<AttrListRow>& rows, const std::vector<char>& states);
