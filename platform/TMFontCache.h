#pragma once
// Resolves font descriptions to QFonts, cached for the life of the process (the UI thread
// only). The QFont is sized in points; the device it is used on turns points into pixels.

#include "graphics/TMFont.h"

#include <QFont>

#include <string>

// dpi only matters for sizes in pixel units.
QFont TMResolveFont(const CTMFont& font, double dpi);
// Family that a font description actually resolved to on this system ("Liberation Sans"
// for "Arial").
QString TMResolvedFamily(const CTMFont& font);
// Width of one line of text in view units, that is in pixels of the screen at 100 %: what a
// drawing must leave for it. 0 without a GUI application (no fonts to measure with).
double TMScreenTextWidth(const CTMFont& font, const std::u16string& text);
