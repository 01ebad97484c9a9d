// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Colours.h"

#include <QApplication>
#include <QByteArray>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace vostrel {

namespace {

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor Mixed(const QColor& from, const QColor& to, double share)
{
    const auto mix = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(static_cast<float>(mix(from.redF(), to.redF())),
                            static_cast<float>(mix(from.greenF(), to.greenF())),
                            static_cast<float>(mix(from.blueF(), to.blueF())));
}

// The platform option set for the application object alone: the programs
// it starts (the ODBC administrator, a browser) choose for themselves.
bool askedForDarkMode = false;

// The design's navy, and the light blue that takes its place on a dark background.
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kLightNavy(0x8c, 0xb4, 0xff);

} // namespace

double RelativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const QPalette& palette)
{
    return RelativeLuminance(palette.color(QPalette::Window)) < RelativeLuminance(palette.color(QPalette::WindowText));
}

QColor ReadableAgainst(const QColor& colour, const QColor& other, const QColor& towards, double contrast)
{
    // A little above the line: the drawn colour is rounded to 8 bits.
    const double wanted = contrast + 0.05;
    if (ContrastRatio(colour, other) >= wanted)
        return colour;
    constexpr int kSteps = 64;
    for (int step = 1; step < kSteps; ++step) {
        const QColor mixed = Mixed(colour, towards, static_cast<double>(step) / kSteps);
        if (ContrastRatio(mixed, other) >= wanted)
            return mixed;
    }
    return towards;
}

QPalette ReadablePalette(QPalette palette)
{
    if (!IsDark(palette))
        return palette;
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const auto raise = [&](QPalette::ColorRole text, QPalette::ColorRole background, const QColor& towards) {
            palette.setColor(group, text,
                             ReadableAgainst(palette.color(group, text), palette.color(group, background), towards,
                                             kPaletteContrast));
        };
        const bool enabled = group != QPalette::Disabled;
        raise(QPalette::Text, QPalette::Base, enabled ? white : palette.color(QPalette::Active, QPalette::Text));
        raise(QPalette::WindowText, QPalette::Window,
              enabled ? white : palette.color(QPalette::Active, QPalette::WindowText));
        raise(QPalette::ButtonText, QPalette::Button,
              enabled ? white : palette.color(QPalette::Active, QPalette::ButtonText));
        raise(QPalette::PlaceholderText, QPalette::Base, palette.color(group, QPalette::Text));
        // The selection: its background darkened under its text, which keeps
        // the desktop's colour of the selected text.
        palette.setColor(group, QPalette::Highlight,
                         ReadableAgainst(palette.color(group, QPalette::Highlight),
                                         palette.color(group, QPalette::HighlightedText), black, kPaletteContrast));
    }
    // Dimmed text (the grid's NULL marks) is drawn in the disabled colours
    // on an enabled widget's background and selection.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(QPalette::Disabled, QPalette::Text,
                         ReadableAgainst(palette.color(QPalette::Disabled, QPalette::Text),
                                         palette.color(group, QPalette::Base), palette.color(group, QPalette::Text),
                                         kPaletteContrast));
        palette.setColor(QPalette::Disabled, QPalette::HighlightedText,
                         ReadableAgainst(palette.color(QPalette::Disabled, QPalette::HighlightedText),
                                         palette.color(group, QPalette::Highlight), white, kPaletteContrast));
    }
    return palette;
}

QColor NavyOn(const QColor& background)
{
    if (ContrastRatio(kNavy, background) >= kReadableContrast)
        return kNavy;
    return ReadableAgainst(kLightNavy, background, Qt::white);
}

int& WithDesktopDarkMode(int& argc, char** argv)
{
#ifdef _WIN32
    bool chosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    for (int i = 1; i < argc && !chosen; ++i)
        chosen = std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0;
    // Qt 6.4 follows the system's dark mode only when asked: 2 is dark
    // window frames and a dark palette.
    if (!chosen) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("windows:darkmode=2"));
        askedForDarkMode = true;
    }
#else
    (void)argv;
#endif
    return argc;
}

void FollowDesktopPalette()
{
    if (askedForDarkMode) {
        qunsetenv("QT_QPA_PLATFORM");
        askedForDarkMode = false;
    }
    if (!IsDark(QApplication::palette()))
        return;
#ifdef _WIN32
    // The style is set first: a new style resets the palette of an
    // application that has not set one.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
#endif
    QApplication::setPalette(ReadablePalette(QApplication::palette()));
}

} // namespace vostrel
