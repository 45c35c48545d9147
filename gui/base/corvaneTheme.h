#pragma once

#include <QColor>
#include <QString>

class QApplication;
class QPalette;

// The program's look follows the desktop's palette: the built-in style sheet
// keeps its shapes and accents, takes a light or a dark colour set by the
// palette's lightness, and takes its text colours from the palette wherever
// they stand out from the set's backgrounds.

// True when the palette's window colour is dark.
bool IsDarkPalette(const QPalette& palette);

// The contrast ratio of two colours as the web's accessibility guidelines
// define it: 1 for equal colours, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);

// The built-in style sheet with its colours filled in for the palette.
QString CorvaneStyleSheet(const QPalette& palette);

// Applies the style sheet for the application's palette now and again
// whenever the palette changes while the program runs.
void FollowPaletteWithStyleSheet(QApplication& app);
