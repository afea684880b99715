// The scale-denominator drop-downs of the display settings dialogs: the fixed list of
// denominators, the reading and writing of a typed denominator (thousands commas allowed;
// whole numbers only), and the group "縮尺による表示制御" that the background display
// dialogs share with its handlers.
#pragma once

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QWidget;

// Appends the fourteen denominators from 1 to 10,000,000 to combo.
void FillScaleCombo(QComboBox* combo);

// A denominator as the drop-downs show it: whole, with thousands commas ("25,000").
QString FormatDenominator(double denominator);

// A typed text as a denominator: read with thousands commas and cut to a whole number; an
// empty or non-numeric text gives 0.
double ReadDenominator(const QString& text);

// An editable drop-down of the denominators (control id), showing denominator.
QComboBox* MakeScaleBox(QWidget* parent, int id, double denominator);

// The scale range of a background display dialog: the check box that switches it on and
// the editable drop-downs of the smallest scale's denominator (largest) and of the largest
// scale's (smallest), under "最小縮尺（分母）" and "最大縮尺（分母）" with "～" between.
struct ScaleRangeControls {
  QGroupBox* group = nullptr;
  QCheckBox* on = nullptr;
  QComboBox* largest = nullptr;
  QComboBox* smallest = nullptr;
};
ScaleRangeControls MakeScaleRangeGroup(QWidget* parent, int onId, int largestId, int smallestId, bool on,
                                       double largest, double smallest);

// What leaving a drop-down after typing does: the text read as a denominator and shown
// again with thousands commas; the value.
double TakeTypedDenominator(QComboBox* combo);
// The denominator of the line chosen in a drop-down.
double ChosenDenominator(const QComboBox* combo);
// Connects both drop-downs: a typed text is taken when its box loses the focus, a listed one
// when chosen; store gets the box and its denominator.
void ConnectScaleBoxes(QWidget* dialog, const ScaleRangeControls& controls,
                       const std::function<void(QComboBox* combo, double denominator)>& store);
