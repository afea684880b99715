// The scale-denominator drop-downs of the display settings dialogs: the fixed list of
// denominators, and the reading and writing of a typed denominator (thousands commas
// allowed; whole numbers only).
#pragma once

#include <QString>

class QComboBox;

// Appends the fourteen denominators from 1 to 10,000,000 to combo.
void FillScaleCombo(QComboBox* combo);

// A denominator as the drop-downs show it: whole, with thousands commas ("25,000").
QString FormatDenominator(double denominator);

// A typed text as a denominator: read with thousands commas and cut to a whole number; an
// empty or non-numeric text gives 0.
double ReadDenominator(const QString& text);
