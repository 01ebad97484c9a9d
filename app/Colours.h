// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's colours: every one comes from a palette role, and the few the
// design names (the editor's navy) are chosen for their role against the
// background they are drawn on. A dark desktop's palette is taken as the
// system gives it, with each text the window draws raised to a readable
// contrast; a light one is left exactly as it is.
#include <QColor>
#include <QPalette>

namespace vostrel {

// WCAG 2's readable contrast for normal text.
inline constexpr double kReadableContrast = 4.5;
// What the palette gives its text roles: the window's 11-pixel text is thin,
// and its smoothed stems come out a little paler than the colour they are
// drawn in (a tenth, measured on the selection).
inline constexpr double kPaletteContrast = 5.5;

// WCAG 2's relative luminance of an sRGB colour: 0 for black, 1 for white.
double RelativeLuminance(const QColor& colour);
// WCAG 2's contrast ratio of two colours, 1 (none) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// The palette of a dark desktop: its window darker than the window's text.
bool IsDark(const QPalette& palette);

// colour, moved towards `towards` as little as it takes to reach contrast
// against other (towards itself when even that does not).
QColor ReadableAgainst(const QColor& colour, const QColor& other, const QColor& towards,
                       double contrast = kReadableContrast);

// palette with, when it is dark, each text role the window draws (text,
// window and button text, the selection, dimmed and placeholder text) made
// readable on its background (kPaletteContrast); a light palette comes back
// unchanged.
QPalette ReadablePalette(QPalette palette);

// The editor's comments and strings on background: navy where navy reads,
// on a dark background a light blue of the same role.
QColor NavyOn(const QColor& background);

// Before the application object: on Windows, asks the platform for the
// system's dark mode (with a dark palette), unless the user chose the
// platform and its options. Returns argc, to be used in the constructor's
// initialiser list.
int& WithDesktopDarkMode(int& argc, char** argv);

// After it: a dark palette made readable for the whole application; on
// Windows, where the native style draws its controls light whatever the
// palette, a dark desktop gets Qt's Fusion style.
void FollowDesktopPalette();

} // namespace vostrel
