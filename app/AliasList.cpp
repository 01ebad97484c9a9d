// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AliasList.h"

#include "app/QtText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTreeView>

#include <algorithm>

namespace vostrel {

namespace {

// A small chevron as a combo box draws it, in the field's text colour.
QIcon DropDownIcon(const QColor& colour)
{
    QPixmap pixmap(QSize(12, 12));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5));
    painter.drawPolyline(QPolygonF({QPointF(2.5, 4.5), QPointF(6, 8), QPointF(9.5, 4.5)}));
    return QIcon(pixmap);
}

// Gives the keyboard to the widget a click at target lands on, as the
// window system's own click would: the first widget from target up that
// takes focus by click, unless one on the way already has it.
void FocusAsClicked(QWidget* target)
{
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        const QWidget* focus = w->focusProxy() ? w->focusProxy() : w;
        if (w->isWindow() || focus->hasFocus())
            return;
    }
}

} // namespace

TAliasList::TAliasList(QLineEdit* edit, Source source)
    : QObject(edit), edit_(edit), source_(std::move(source)), model_(new QStandardItemModel(0, 2, this))
{
    setObjectName(QStringLiteral("AliasList"));
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty())
            Open(text, false);
        else if (completer_)
            completer_->popup()->hide();
    });

    QAction* arrow =
        edit_->addAction(DropDownIcon(edit_->palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
    arrow->setObjectName(QStringLiteral("AliasListAction"));
    arrow->setToolTip(QStringLiteral("Źródła danych ODBC (Alt+↓)"));
    connect(arrow, &QAction::triggered, this, &TAliasList::ShowAll);
    edit_->installEventFilter(this);
}

QCompleter* TAliasList::Completer()
{
    if (completer_)
        return completer_;
    // Built when first wanted, not with the window: its list and header
    // measure themselves in fonts of their own, which the window's first
    // paint does not need.
    completer_ = new QCompleter(model_, this);
    completer_->setObjectName(QStringLiteral("AliasCompleter"));
    // Not the edit's own completer: the edit keeps its keys and its text
    // stays what is typed until a name is picked.
    completer_->setWidget(edit_);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setFilterMode(Qt::MatchContains);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionColumn(0);
    completer_->setMaxVisibleItems(12);

    auto* popup = new QTreeView;
    popup->setObjectName(QStringLiteral("AliasPopup"));
    popup->setHeaderHidden(true);
    popup->setRootIsDecorated(false);
    popup->setUniformRowHeights(true);
    popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup->setAccessibleName(QStringLiteral("Źródła danych"));
    completer_->setPopup(popup);
    // A click outside closes the list and goes on to where it was aimed
    // (PressOutside), never twice: the window system's replay is off.
    popup->setAttribute(Qt::WA_NoMouseReplay);
    popup->installEventFilter(this);
    popup->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    popup->header()->setStretchLastSection(true);

    connect(completer_, qOverload<const QString&>(&QCompleter::activated), edit_, [this](const QString& name) {
        edit_->setText(name);
        edit_->setFocus();
    });
    // The completer watches the edit too (setWidget): this list's filter
    // goes back in front of it, where it has been from the start, so that it
    // still sees the focus leave while the list is open.
    edit_->removeEventFilter(this);
    edit_->installEventFilter(this);
    return completer_;
}

void TAliasList::Reload()
{
    std::vector<DataSourceName> sources;
    try {
        sources = source_();
    } catch (const std::exception&) {
        // No driver manager to ask: the field works as a plain edit.
    }
    model_->removeRows(0, model_->rowCount());
    for (const DataSourceName& s : sources) {
        auto* name = new QStandardItem(ToQString(s.name));
        auto* description = new QStandardItem(ToQString(s.description));
        // A tip takes markup when its text looks like it: a description is
        // shown as typed, "<b>x</b>" included.
        if (!s.description.empty())
            name->setToolTip(Qt::convertFromPlainText(ToQString(s.description), Qt::WhiteSpaceNormal));
        model_->appendRow({name, description});
    }
}

void TAliasList::Open(const QString& prefix, bool reread)
{
    // The driver manager reads its files on every call, on this thread: the
    // list is read when it opens, and typing filters what was read.
    if (reread || !read_) {
        Reload();
        read_ = true;
    }
    QCompleter* completer = Completer();
    completer->setCompletionPrefix(prefix);
    if (completer->completionCount() == 0) {
        // Nothing matches what is typed so far: the list is out of the way,
        // and the typing that follows still filters the same reading.
        filteredOut_ = true;
        completer->popup()->hide();
        filteredOut_ = false;
        return;
    }
    auto* view = static_cast<QTreeView*>(completer->popup());
    view->resizeColumnToContents(0);
    const int width = std::max(kMinPopupWidth, edit_->width());
    completer->complete(QRect(0, 0, width, edit_->height()));
}

void TAliasList::ShowAll()
{
    Open(QString(), true);
    // An empty prefix lists everything, whatever the field holds.
    if (!edit_->text().isEmpty()) {
        const QModelIndexList match =
            model_->match(model_->index(0, 0), Qt::DisplayRole, edit_->text(), 1, Qt::MatchFixedString);
        if (!match.isEmpty())
            completer_->popup()->setCurrentIndex(completer_->completionModel()->index(match.first().row(), 0));
    }
}

bool TAliasList::PressOutside(const QMouseEvent& press)
{
    QWidget* popup = completer_->popup();
    if (popup->rect().contains(press.position().toPoint()))
        return false;
    const QPoint global = press.globalPosition().toPoint();
    popup->hide();
    QWidget* target = QApplication::widgetAt(global);
    // The field's own arrow only closes the list, as a combo box's does.
    if (!target || !target->isEnabled() || (target != edit_ && edit_->isAncestorOf(target)))
        return true;
    if (QApplication::activeModalWidget() && !QApplication::activeModalWidget()->isAncestorOf(target))
        return true;
    FocusAsClicked(target);
    const QPointF local = target->mapFromGlobal(press.globalPosition());
    QMouseEvent again(QEvent::MouseButtonPress, local, target->window()->mapFromGlobal(press.globalPosition()),
                      press.globalPosition(), press.button(), press.buttons(), press.modifiers(),
                      press.pointingDevice());
    again.setTimestamp(press.timestamp());
    QApplication::sendEvent(target, &again);
    return true;
}

bool TAliasList::eventFilter(QObject* watched, QEvent* event)
{
    // No list yet: nothing but the edit to watch.
    QWidget* popup = completer_ ? completer_->popup() : nullptr;
    // Closed by the user (a pick, Esc, a click elsewhere) or left: the next
    // opening reads the data sources anew.
    if ((popup && watched == popup && event->type() == QEvent::Hide && !filteredOut_) ||
        (watched == edit_ && event->type() == QEvent::FocusOut &&
         static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason))
        read_ = false;
    if (popup && watched == popup && event->type() == QEvent::MouseButtonPress)
        return PressOutside(*static_cast<QMouseEvent*>(event));
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) ||
            (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)) {
            ShowAll();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vostrel
