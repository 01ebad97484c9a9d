// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Controls.h"

#include "app/QtText.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace vostrel {

namespace {

// The style of one masked edit: its mask character, shown at once, never
// the typed character for a moment first.
class TMaskStyle : public QProxyStyle {
public:
    TMaskStyle(const QString& baseStyle, QChar mask) : QProxyStyle(baseStyle), mask_(mask) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return mask_.unicode();
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar mask_;
};

// Watches one widget for its first paint, queues the work and goes.
class TFirstPaintWork final : public QObject {
public:
    TFirstPaintWork(QWidget* widget, std::function<void()> work) : QObject(widget), work_(std::move(work))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the paint, and the rest of the window's, finishes first.
            QTimer::singleShot(0, watched, std::move(work_));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

void AfterFirstPaint(QWidget* widget, std::function<void()> work) { new TFirstPaintWork(widget, std::move(work)); }

QString InstalledFamily(const QStringList& families)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : families) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return families.last();
}

QFont UiFont()
{
    // Liberation Sans is nearer to Tahoma's width than DejaVu Sans.
    QFont font(InstalledFamily({"Tahoma", "Liberation Sans", "DejaVu Sans", "Sans Serif"}));
    font.setPixelSize(11);
    return font;
}

QFont CodeFont()
{
    // Liberation Mono has Courier New's metrics.
    QFont font(InstalledFamily({"Courier New", "Liberation Mono", "DejaVu Sans Mono", "Monospace"}));
    font.setPixelSize(13);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QFont PointSized(const QFont& pixelFont)
{
    QFont font(pixelFont);
    font.setPointSizeF(pixelFont.pixelSize() * 72.0 / 96.0);
    return font;
}

TLabeledEdit::TLabeledEdit(const QString& caption, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(caption, parent))
{
    label_->setBuddy(this);
    setAccessibleName(caption);
}

void TLabeledEdit::Place(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    PlaceLabel();
}

void TLabeledEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void TLabeledEdit::PlaceLabel()
{
    const int width = std::max(label_->sizeHint().width(), 1);
    label_->setGeometry(x(), y() - kLabelSpacing - kLabelHeight, width, kLabelHeight);
}

TSplitter::TSplitter(QWidget* controlBefore, QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), before_(controlBefore), vertical_(orientation == Qt::Vertical)
{
    setCursor(vertical_ ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    if (vertical_)
        setFixedHeight(3);
    else
        setFixedWidth(3);
}

void TSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressAt_ = Along(event->globalPosition());
    startSize_ = vertical_ ? before_->height() : before_->width();
}

void TSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (pressAt_ < 0 || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // What the control before may take: everything up to kMinSize left after the bar.
    const QWidget* owner = parentWidget();
    const int room = vertical_ ? owner->height() - before_->y() - height() - kMinSize
                               : owner->width() - before_->x() - width() - kMinSize;
    const int size = std::max(kMinSize, std::min(startSize_ + Along(event->globalPosition()) - pressAt_, room));
    if (vertical_)
        before_->setFixedHeight(size);
    else
        before_->setFixedWidth(size);
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressAt_ = -1;
    QWidget::mouseReleaseEvent(event);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TMemo::AppendLine(std::string_view line)
{
    if (!held_) {
        InsertLines(line);
        return;
    }
    heldLines_ += line;
    heldLines_ += '\n';
}

void TMemo::HoldLines(bool held)
{
    held_ = held;
    if (!held)
        FlushLines();
}

void TMemo::FlushLines()
{
    if (heldLines_.empty())
        return;
    heldLines_.pop_back(); // the last line's break is the one InsertLines adds
    InsertLines(heldLines_);
    heldLines_.clear();
}

void TMemo::InsertLines(std::string_view lines)
{
    QString text = ToQString(lines);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextDocument* doc = document();
    // Lines the program adds are no edit to undo: recorded, a history of days
    // of runs would keep every line a second time in the undo stack.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    // Inside an edit block the cursor does not lay lines out to find its
    // place: a line laid out keeps its layout for as long as the memo lives,
    // while the memo itself lays out only the lines it shows.
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // Text the user typed after the last line break stays a line of its own.
    if (!cursor.block().text().isEmpty())
        text.prepend(QLatin1Char('\n'));
    cursor.insertText(text + QLatin1Char('\n'));
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
}

void BindToAction(QPushButton* button, QAction* action)
{
    const auto update = [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    };
    update();
    QObject::connect(action, &QAction::changed, button, update);
    QObject::connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
}

void MaskCharacters(QLineEdit* edit, QChar mask)
{
    auto* style = new TMaskStyle(QApplication::style()->name(), mask);
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

} // namespace vostrel
