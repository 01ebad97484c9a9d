// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's plain controls: the labelled edit, the splitter bar, the memo,
// buttons bound to commands, and the fonts they are drawn with.
#include <QAction>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>

namespace vostrel {

// Runs work once, queued after widget's first paint: what the first frame
// does not show waits until it is on the screen. Dropped if widget goes first.
void AfterFirstPaint(QWidget* widget, std::function<void()> work);

// Sizes are in pixels at 96 dots per inch; the toolkit scales them on screens
// with a higher scale factor.
QFont UiFont();   // Tahoma, 11-pixel characters, or the closest font here
QFont CodeFont(); // Courier New, 13-pixel characters, or the closest font here
// pixelFont at its size in points, as Scintilla takes sizes: 72 points to 96 pixels.
QFont PointSized(const QFont& pixelFont);
// The first of families that is installed, else the last one.
QString InstalledFamily(const QStringList& families);

// An edit with its caption as a label above it, 13 pixels high, 3 pixels apart.
class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    TLabeledEdit(const QString& caption, QWidget* parent);

    static constexpr int kLabelHeight = 13;
    static constexpr int kLabelSpacing = 3;

    QLabel* EditLabel() const { return label_; }
    // Places the edit and puts the label above it.
    void Place(int left, int top, int width, int height);

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void PlaceLabel();
    QLabel* label_;
};

// Makes edit draw each character of its text as mask, never the character itself.
void MaskCharacters(QLineEdit* edit, QChar mask);

// A bar that moves the edge of the control before it: a horizontal bar the
// bottom edge of the control above it, a vertical one (Qt::Horizontal, the
// controls side by side) the right edge of the control to its left.
class TSplitter : public QWidget {
    Q_OBJECT
public:
    TSplitter(QWidget* controlBefore, QWidget* parent, Qt::Orientation orientation = Qt::Vertical);

    // The smallest size left to the control before and to the rest after.
    static constexpr int kMinSize = 30;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Along the bar's direction of movement.
    int Along(QPointF point) const { return qRound(vertical_ ? point.y() : point.x()); }
    QWidget* before_;
    bool vertical_;
    int pressAt_ = -1;
    int startSize_ = 0;
};

// A plain multi-line text box: lines wrapped at the box's width, no scroll bars.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent);

    // Adds one line after the last one; the memo's text holds every line
    // followed by a line break, so an empty line is kept as one.
    void AppendLine(std::string_view line);
    // Held, the lines added wait to go in together (FlushLines, or the end
    // of the hold): a script's thousand entries in a few edits, not one each.
    void HoldLines(bool held);
    void FlushLines();

private:
    void InsertLines(std::string_view lines);
    bool held_ = false;
    std::string heldLines_;
};

// A push button that shows its command's caption and triggers it when clicked.
void BindToAction(QPushButton* button, QAction* action);

} // namespace vostrel
