// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NavigatorPane.h"

#include "app/Application.h"
#include "app/QtText.h"
#include "systools/Ascii.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QStringBuilder>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vostrel {

namespace {

using Node = TNavigatorPane::Node;

// What a screen reader says an item is.
QString KindWord(Node kind)
{
    // The three group kinds share one word. There is no default label, so a kind without a case of
    // its own falls out of the switch and is announced as a message, like Message itself.
    switch (kind) {
    case Node::Catalog:
        return QStringLiteral("baza danych");
    case Node::Schema:
        return QStringLiteral("schemat");
    case Node::Table:
        return QStringLiteral("tabela");
    case Node::View:
        return QStringLiteral("widok");
    case Node::SystemTable:
        return QStringLiteral("tabela systemowa");
    case Node::Column:
        return QStringLiteral("kolumna");
    case Node::Index:
        return QStringLiteral("indeks");
    case Node::ForeignKey:
        return QStringLiteral("klucz obcy");
    case Node::SystemGroup:
    case Node::IndexGroup:
    case Node::ForeignKeyGroup:
        return QStringLiteral("grupa");
    case Node::Message:
        break;
    }
    return QStringLiteral("komunikat");
}

// Goes through data(), not a cast, so it takes a plain QTreeWidgetItem pointer. An item that gives
// no KindRole value yields 0, that is, whichever kind is numbered 0.
Node KindOf(const QTreeWidgetItem* item) { return Node(item->data(0, TNavigatorPane::KindRole).toInt()); }

// An item of the trees. Its kind is its type, and what a screen reader says
// follows from the kind and the text, so a table's hundreds of columns are
// each made with no more than a text and a name: roles set one by one cost
// a search and a copy each, and showing such a table is mostly that.
class TNavigatorItem : public QTreeWidgetItem {
public:
    // The kind goes into the item type, which Qt fixes at construction, so an item cannot change
    // its kind later. A null name means that the item has none; see data().
    TNavigatorItem(Node kind, const QString& text, QString name)
        : QTreeWidgetItem(QTreeWidgetItem::UserType + int(kind)), name_(std::move(name))
    {
        setText(0, text);
    }

    // Answers four roles of column 0 from the kind, the name and the text, and leaves the rest to
    // the base class, where IdRole, StateRole and MatchRole are stored by setData. The text(0)
    // call asks for the display role, which takes the default branch, so it does not come back to
    // the accessible text. A column "id — integer, NOT NULL" is read out as "kolumna id — integer,
    // NOT NULL".
    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case TNavigatorPane::KindRole:
                return int(Kind());
            case TNavigatorPane::NameRole:
                // A null name gives an invalid QVariant, as a role that was never set would.
                return name_.isNull() ? QVariant() : QVariant(name_);
            case Qt::AccessibleTextRole:
                return KindWord(Kind()) + QLatin1Char(' ') + text(0);
            case Qt::AccessibleDescriptionRole:
                return KindWord(Kind());
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    // Undoes the offset the constructor added: the type UserType + 3 gives back the kind numbered
    // 3.
    Node Kind() const { return Node(type() - QTreeWidgetItem::UserType); }
    const QString& Name() const { return name_; }

private:
    QString name_;
};

// Marks the columns of the primary key among a table's children.
void MarkPrimaryKey(QTreeWidgetItem* table, const std::vector<std::string>& keys)
{
    // Appends to the text already there, so it must run once for a given set of column items; a
    // second run would add the words twice. Names are compared exactly, case included. "id —
    // integer, NOT NULL" becomes "id — integer, NOT NULL, klucz główny".
    QStringList names;
    for (const std::string& key : keys)
        names << ToQString(key);
    for (int i = 0; i < table->childCount() && !names.isEmpty(); ++i) {
        // The cast holds because the pane makes its items through NewItem, which creates
        // TNavigatorItem. The children can also be the index and foreign key groups, which the
        // kind test passes over.
        auto* column = static_cast<TNavigatorItem*>(table->child(i));
        if (column->Kind() == Node::Column && names.contains(column->Name()))
            column->setText(0, column->text(0) + QStringLiteral(", klucz główny"));
    }
}

bool IsTableLike(Node kind) { return kind == Node::Table || kind == Node::View || kind == Node::SystemTable; }

// The names' list: "a, b".
QString Joined(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << ToQString(name);
    return list.join(QStringLiteral(", "));
}

// Draws the items' texts, each laid out once and kept: the style lays a
// text out three times at every paint (to measure it, to elide it, to draw
// it), which is most of what showing a table of hundreds of columns costs.
// The part of a name that matches the filter is marked: bold on the
// highlight colour of the palette.
class TItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the item without its text, and the text is then drawn on top: from the cache
    // when nothing is marked, or in three pieces when the filter matched part of it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Right-to-left and wrapped texts need the style's own layout, so they go to the base
        // class with the untouched option. The filter's match is not marked in them.
        if (opt.direction == Qt::RightToLeft || (opt.features & QStyleOptionViewItem::WrapText)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QString text = opt.text;
        // With the text emptied, the style still paints the background, the selection and the
        // branch of the row this item covers, but no letters that would lie under those drawn
        // below.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // The text is inset by the same margin on both sides: a frame margin of 2 gives 3, which
        // takes 6 pixels off the width.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
        // As the style colours an item's text.
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        // An enabled item in a window that is not active takes the inactive colours; a disabled
        // one keeps the disabled group whatever the window's state.
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        const bool selected = opt.state & QStyle::State_Selected;
        const QColor colour = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        // The role holds a point used as a pair: x is where the match starts and y its length,
        // both in characters. An item without the role gives (0, 0), so a length of zero means
        // there is nothing to mark.
        const QPoint match = index.data(TNavigatorPane::MatchRole).toPoint();
        if (match.y() <= 0) {
            painter->save();
            painter->setPen(colour);
            painter->setFont(opt.font);
            DrawText(painter, r, text, opt);
            painter->restore();
            return;
        }
        // For "orders  (public)" and the pair (2, 3) the parts are "or", "der" and "s  (public)".
        // The first or the last may be empty when the match touches an end of the text.
        const QString parts[3] = {text.left(match.x()), text.mid(match.x(), match.y()),
                                  text.mid(match.x() + match.y())};
        painter->save();
        for (int i = 0; i < 3; ++i) {
            QFont font = opt.font;
            font.setBold(i == 1);
            painter->setFont(font);
            // Measured with the font this part is drawn in: the bold middle is wider than the same
            // letters in the normal font, and the next part starts where this one ends.
            const int width = QFontMetrics(font).horizontalAdvance(parts[i]);
            // A selected row already has the highlight colour behind it, so there the match is
            // shown by the bold letters alone.
            if (i == 1 && !selected)
                painter->fillRect(QRect(r.left(), r.top() + 1, width, r.height() - 2),
                                  opt.palette.color(QPalette::Highlight).lighter(160));
            painter->setPen(colour);
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, parts[i]);
            r.setLeft(r.left() + width);
        }
        painter->restore();
    }

private:
    // What is kept for one text. The layouts hold for the font in font_ only, so they are dropped
    // together when the font changes.
    struct Laid {
        QStaticText whole;
        // The text cut to fit a narrower place, and the width it was cut for.
        QStaticText cut;
        int cutFor = -1;
    };

    // text in r, vertically centred, cut with the elide mark where it does not fit.
    void DrawText(QPainter* painter, const QRect& r, const QString& text, const QStyleOptionViewItem& opt) const
    {
        if (text.isEmpty())
            return;
        // The key is the text alone, without the font, so a change of font must empty the cache
        // before the lookup below. The size test stands here too: emptying the hash after the
        // lookup would leave the iterator dangling.
        if (opt.font != font_ || laid_.size() > kKept) {
            laid_.clear();
            font_ = opt.font;
        }
        auto it = laid_.find(text);
        if (it == laid_.end()) {
            it = laid_.insert(text, Laid());
            it->whole.setText(text);
            it->whole.setTextFormat(Qt::PlainText);
            // Lays the text out now, for an unscaled painter and this font, so that later paints
            // reuse the result.
            it->whole.prepare(QTransform(), opt.font);
        }
        const QStaticText* shown = &it->whole;
        if (it->whole.size().width() > r.width()) {
            // The cut is made again only when the width has changed since the last one. Repainting
            // at the same width, as in scrolling, reuses it; cutFor starts at -1, which stands for
            // no cut made yet.
            if (it->cutFor != r.width()) {
                const QFontMetrics metrics(opt.font);
                it->cut.setText(metrics.elidedText(text, opt.textElideMode, r.width()));
                it->cut.setTextFormat(Qt::PlainText);
                it->cut.prepare(QTransform(), opt.font);
                it->cutFor = r.width();
            }
            shown = &it->cut;
        }
        // A static text is placed by its top left corner, not its baseline. A text 16 high in a
        // row 20 high starts 2 pixels below the row's top.
        const qreal top = r.top() + (r.height() - shown->size().height()) / 2;
        painter->drawStaticText(QPointF(r.left(), top), *shown);
    }

    // Texts kept at most: more are laid out again (a tree is rarely shown with more).
    static constexpr qsizetype kKept = 4096;
    mutable QHash<QString, Laid> laid_;
    mutable QFont font_;
};

} // namespace

TNavigatorTree::TNavigatorTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // The pane handles double clicks itself: it inserts a name, or opens and closes the item where
    // there is no name to insert. With the view's own expanding left on, both would act on the
    // same click.
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    // A resize of the one column (the vertical scroll bar comes when a
    // table's columns are listed) repaints the view at once, in the paint
    // already due, where the view's own handling repaints it all once more
    // after that paint.
    if (disconnect(header(), SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int))))
        connect(header(), &QHeaderView::sectionResized, viewport(), [this] { viewport()->update(); });
}

QStringList TNavigatorTree::mimeTypes() const { return {QStringLiteral("text/plain")}; }

QMimeData* TNavigatorTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // With no data the view starts no drag. The object returned below belongs to the caller, and
    // its text is that of the first item alone.
    if (items.isEmpty() || !DragText)
        return nullptr;
    auto* data = new QMimeData;
    data->setText(DragText(items.front()));
    return data;
}

void TNavigatorTree::keyPressEvent(QKeyEvent* event)
{
    // Enter on a current item is turned into the signal and goes no further, so the base class
    // does not act on the same key. Without a current item the key is handled as usual.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        Q_EMIT EnterPressed(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TNavigatorTree::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key opens the menu of the current item, at that item.
    QTreeWidgetItem* item = event->reason() == QContextMenuEvent::Keyboard
                                ? currentItem()
                                : itemAt(viewport()->mapFromGlobal(event->globalPos()));
    // A click on the empty area below the items, or the menu key with nothing current, opens no
    // menu.
    if (!item)
        return;
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                          ? viewport()->mapToGlobal(visualItemRect(item).bottomLeft())
                          : event->globalPos();
    Q_EMIT MenuRequested(item, at);
}

TNavigatorPane::TNavigatorPane(TDatabase& db, Catalogue& catalogue, QWidget* parent)
    : QWidget(parent), db_(db), catalogue_(catalogue), deliver_(ApplicationThreadDelivery()),
      self_(std::make_shared<TNavigatorPane*>(this))
{
    setObjectName(QStringLiteral("NavigatorPane"));
    setAccessibleName(QStringLiteral("Obiekty"));
    Filter = new QLineEdit(this);
    Filter->setObjectName(QStringLiteral("NavigatorFilter"));
    Filter->setPlaceholderText(QStringLiteral("Filtruj tabele i widoki"));
    Filter->setAccessibleName(QStringLiteral("Filtr obiektów"));
    Filter->installEventFilter(this);
    Tree = new TNavigatorTree(this);
    Tree->setObjectName(QStringLiteral("NavigatorTree"));
    Tree->setAccessibleName(QStringLiteral("Obiekty bazy danych"));
    // A tree of its own: the database's stays as it is, however large, while the filter is used.
    Matches = new TNavigatorTree(this);
    Matches->setObjectName(QStringLiteral("NavigatorMatches"));
    Matches->setAccessibleName(QStringLiteral("Pasujące tabele i widoki"));
    Matches->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Filter);
    layout->addWidget(Tree, 1);
    layout->addWidget(Matches, 1);
    setTabOrder(Filter, Tree);
    setTabOrder(Tree, Matches);

    connect(Filter, &QLineEdit::textChanged, this, [this](const QString& text) { ApplyFilter(text); });
    for (TNavigatorTree* tree : {Tree, Matches}) {
        // One delegate for each tree, so each has a layout cache of its own; the tree is its
        // parent and deletes it.
        tree->setItemDelegate(new TItemDelegate(tree));
        tree->DragText = [this](QTreeWidgetItem* item) { return SqlNameOf(item); };
        connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Expanded(item); });
        // Shared by double click and Enter. An empty SQL name marks the items that cannot be
        // inserted, such as schemas and groups, and those open or close instead. Opening one that
        // has not been read starts its read through itemExpanded.
        const auto activate = [this](QTreeWidgetItem* item) {
            if (!SqlNameOf(item).isEmpty())
                Activate(item);
            else
                item->setExpanded(!item->isExpanded());
        };
        connect(tree, &QTreeWidget::itemDoubleClicked, this, activate);
        connect(tree, &TNavigatorTree::EnterPressed, this, activate);
        connect(tree, &TNavigatorTree::MenuRequested, this,
                [this](QTreeWidgetItem* item, const QPoint& at) { ShowMenu(item, at); });
    }
    // A scrolling view receives its paint events on the viewport, not on the tree itself, so the
    // filter that waits for the first paint is set there.
    Tree->viewport()->installEventFilter(this);
    setFixedWidth(220);
    setVisible(false);
}

TNavigatorPane::~TNavigatorPane() = default;

bool TNavigatorPane::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is taken only while there is text to clear. With an empty field it passes on, so a
    // handler further out can still use it.
    if (watched == Filter && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !Filter->text().isEmpty()) {
        Filter->clear();
        return true;
    }
    // After the tree's first paint, once the loop has turned: the window is shown by then.
    if (watched == Tree->viewport() && event->type() == QEvent::Paint && !glyphsWarmed_) {
        // The flag and the removal make this happen once; later paints no longer pass through this
        // filter.
        glyphsWarmed_ = true;
        Tree->viewport()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { WarmGlyphs(0); });
    }
    return QWidget::eventFilter(watched, event);
}

// The first expand of a table shows characters the process has not drawn
// yet (the digits, the dash, the types' names): FreeType renders each glyph
// and the shaper is set up for the font at that paint, which took as long as
// the columns' read. They are drawn once, into an image no one sees, just
// after the tree first shows, so that the expand draws from the font's cache.
// A glyph is rendered apart for each quarter of a pixel it may start at: one
// quarter a turn of the loop, about a millisecond each, not to hold input up.
void TNavigatorPane::WarmGlyphs(int quarter)
{
    // Built at the first call and kept for the three that follow: the 95 characters from space to
    // tilde, then the dash, the ellipsis and the Polish letters.
    static const QString characters = [] {
        QString text;
        for (char16_t c = u' '; c <= u'~'; ++c)
            text += QChar(c);
        return text + QStringLiteral("—…ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    }();
    const QFont font = Tree->font();
    QStaticText laid(characters);
    laid.setTextFormat(Qt::PlainText);
    laid.prepare(QTransform(), font);
    // The extra pixel each way leaves room for what rounding the size takes off and for the shift
    // to the right, which reaches 0.75.
    QImage image(laid.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    // The quarters 0 to 3 start the text at 0, 0.25, 0.5 and 0.75 of a pixel.
    painter.drawStaticText(QPointF(quarter / 4.0, 0), laid);
    // Stops after the fourth quarter. The pane is the timer's context, so a turn still pending
    // when the pane is destroyed is dropped.
    if (quarter < 3)
        QTimer::singleShot(0, this, [this, quarter] { WarmGlyphs(quarter + 1); });
}

// Brings the pane up to date as it opens: the tree is read again only if the connection is not the
// one it was read from, or if it holds nothing. Closing keeps the tree, so reopening on the same
// connection shows it as it was.
void TNavigatorPane::SetOpen(bool open)
{
    setVisible(open);
    if (!open)
        return;
    // Its icon is read from the style when the button is first enabled (4 M
    // instructions, half the pane's making): the pane starts closed, and the
    // window's start does not wait for it.
    Filter->setClearButtonEnabled(true);
    // Zero stands for no connection. The test for an empty tree is needed beside the serials: on a
    // first opening without a connection they can be equal, and the tree still needs its "Brak
    // połączenia" row.
    const std::uint64_t serial = db_.Connected() ? db_.ConnectionSerial() : 0;
    if (serial != serial_ || Tree->topLevelItemCount() == 0)
        Reset();
    Filter->setFocus(Qt::ShortcutFocusReason);
}

void TNavigatorPane::FollowConnection()
{
    // A closed pane reads nothing: it catches up when it is opened.
    if (isVisible())
        SetOpen(true);
}

// Runs the current filter again on the new list of tables. The list's serial has moved on by then
// if its contents were replaced, so ApplyFilter searches the whole list and does not narrow the
// old matches.
void TNavigatorPane::CatalogueChanged()
{
    if (!Filter->text().isEmpty())
        ApplyFilter(Filter->text());
}

// Starts the tree afresh for the present connection. The maps go together with the items, since
// items_ points into both trees. nextId_ is not set back: ids are not used twice, so a late answer
// for a node of the old tree finds no entry under its id.
void TNavigatorPane::Reset()
{
    Matches->clear();
    Tree->clear();
    items_.clear();
    objects_.clear();
    reads_.clear();
    selectWanted_.clear();
    shapeRead_ = false;
    shape_ = CatalogueShape();
    lastFilter_.clear();
    matches_.clear();
    // Must be set before ReadTopLevel: Answer copies serial_ when a read is asked for and compares
    // it when the answer comes. The root must be in items_ for the same reason, or its answer
    // would be dropped.
    serial_ = db_.Connected() ? db_.ConnectionSerial() : 0;
    items_[kRootId] = Tree->invisibleRootItem();
    if (serial_ == 0) {
        Tree->addTopLevelItem(Message(QStringLiteral("Brak połączenia")));
    } else {
        ReadTopLevel();
    }
    // Both trees were emptied, so a filter still in the field is applied again to fill the list of
    // matches.
    if (!Filter->text().isEmpty())
        ApplyFilter(Filter->text());
}

// Makes an item outside any tree; the caller has to add it to one, which then owns it. An item
// gets an id only if it can be read or stands for a catalogue object, so columns, indexes and
// messages add nothing to the maps. For an object the name comes from it and the name argument is
// ignored.
QTreeWidgetItem* TNavigatorPane::NewItem(Node kind, const QString& text, const CatalogueObject* object, bool reads,
                                         QString name)
{
    auto* item = new TNavigatorItem(kind, text, object ? ToQString(object->name) : std::move(name));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsTableLike(kind) || kind == Node::Column)
        flags |= Qt::ItemIsDragEnabled;
    item->setFlags(flags);
    if (reads || object) {
        const std::uint64_t id = nextId_++;
        item->setData(0, IdRole, QVariant::fromValue<qulonglong>(id));
        if (object)
            objects_[id] = *object;
        if (reads) {
            items_[id] = item;
            // A valid state is what marks an item as readable: Expanded and ShowMenu test for it.
            // The indicator is forced because the item has no children yet and would otherwise
            // show nothing to open.
            item->setData(0, StateRole, int(NotRead));
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    }
    return item;
}

QTreeWidgetItem* TNavigatorPane::Message(const QString& text)
{
    auto* item = NewItem(Node::Message, text, nullptr, false);
    // Replaces the flags NewItem gave, so a message can be neither selected nor dragged. The
    // tooltip shows the whole text where the row cuts it.
    item->setFlags(Qt::ItemIsEnabled);
    item->setToolTip(0, text);
    return item;
}

QTreeWidgetItem* TNavigatorPane::MakeObject(const CatalogueObject& object)
{
    // Whatever is not one of the four kinds named here becomes a system table.
    const Node kind = object.kind == ObjectKind::Catalog  ? Node::Catalog
                      : object.kind == ObjectKind::Schema ? Node::Schema
                      : object.kind == ObjectKind::View   ? Node::View
                      : object.kind == ObjectKind::Table  ? Node::Table
                                                          : Node::SystemTable;
    return NewItem(kind, ToQString(object.name), &object, true);
}

// Keeps the order of the objects but moves system tables into one group at the end. The result is
// never empty: with nothing to list it holds the "(brak)" row, and with system tables alone it
// holds just their group.
QList<QTreeWidgetItem*> TNavigatorPane::MakeObjects(const std::vector<CatalogueObject>& objects)
{
    QList<QTreeWidgetItem*> items;
    QList<QTreeWidgetItem*> system;
    for (const CatalogueObject& o : objects)
        (o.kind == ObjectKind::SystemTable ? system : items) << MakeObject(o);
    if (!system.isEmpty()) {
        // In a group of their own, collapsed: they are rarely what is looked for.
        QTreeWidgetItem* group = NewItem(Node::SystemGroup, QStringLiteral("Tabele systemowe"), nullptr, false);
        group->addChildren(system);
        items << group;
    }
    if (items.isEmpty())
        items << Message(QStringLiteral("(brak)"));
    return items;
}

// Takes an item and everything below it out of the maps, without deleting it. It has to run before
// the items are deleted, because items_ holds plain pointers; afterwards an answer for such an
// item finds no entry and is dropped.
void TNavigatorPane::Forget(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        Forget(item->child(i));
    const QVariant id = item->data(0, IdRole);
    if (id.isValid()) {
        items_.erase(id.toULongLong());
        objects_.erase(id.toULongLong());
        reads_.erase(id.toULongLong());
    }
}

// Replaces the children and takes ownership of the new ones. The old ones are detached, forgotten
// and deleted first, so pointers to them are invalid after this call.
void TNavigatorPane::SetChildren(QTreeWidgetItem* item, QList<QTreeWidgetItem*> children)
{
    const QList<QTreeWidgetItem*> old = item->takeChildren();
    for (QTreeWidgetItem* child : old) {
        Forget(child);
        delete child;
    }
    item->addChildren(children);
    // With no children the forced indicator is taken back, so an item with nothing below it does
    // not look as if it could be opened.
    if (children.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Puts one row in place of the children and sets the state to match. While it is Reading, opening
// the item again starts no second read; ReadFailed lets the next opening try again.
void TNavigatorPane::ShowMessage(QTreeWidgetItem* item, const QString& message, bool failed)
{
    item->setData(0, StateRole, int(failed ? ReadFailed : Reading));
    SetChildren(item, {Message(message)});
}

void TNavigatorPane::Failed(QTreeWidgetItem* item, const std::string& message)
{
    // The driver's message where the node's children would be: one line of it.
    QString text = ToQString(message).simplified();
    if (text.isEmpty())
        text = QStringLiteral("Nie udało się odczytać");
    ShowMessage(item, text, true);
    // A SELECT that waited for these columns is given up, so a later successful read does not
    // insert it unasked.
    std::erase(selectWanted_, item->data(0, IdRole).toULongLong());
}

// Wraps apply into the callback a catalogue read is given. The id, the connection's serial and the
// node's read count are copied now; when the answer arrives, delivery takes it to the application
// thread and compares them there. The item is looked up by id again, not kept as a pointer, since
// it may have been deleted meanwhile.
template <class T>
TreeDone<T> TNavigatorPane::Answer(QTreeWidgetItem* item, std::function<void(QTreeWidgetItem*, T)> apply)
{
    const std::uint64_t id = item == Tree->invisibleRootItem() ? kRootId : item->data(0, IdRole).toULongLong();
    // A node that StartRead has not counted, such as the root, goes by 0. StartRead raises the
    // count before calling this: if read 1 is pending and "Odśwież" starts read 2, the answer to 1
    // finds 2 and is dropped.
    const auto asked = reads_.find(id);
    const std::uint64_t read = asked == reads_.end() ? 0 : asked->second;
    return [deliver = deliver_, self = std::weak_ptr(self_), id, serial = serial_, read,
            apply = std::move(apply)](std::optional<T> answer, std::string failure) {
        deliver([self, id, serial, read, apply, answer = std::move(answer), failure = std::move(failure)] {
            // The pane owns the shared pointer, and the callback has only a weak one, so an answer
            // that outlives the pane ends here without touching it.
            const auto alive = self.lock();
            if (!alive)
                return;
            TNavigatorPane& pane = **alive;
            const auto it = pane.items_.find(id);
            // Another connection's tree, or a node that has gone since.
            if (pane.serial_ != serial || it == pane.items_.end())
                return;
            // An answer to a read the node has started again since ("Odśwież"):
            // the primary key of the columns it replaced marks nothing.
            const auto now = pane.reads_.find(id);
            if ((now == pane.reads_.end() ? 0 : now->second) != read)
                return;
            if (!answer) {
                pane.Failed(it->second, failure);
                return;
            }
            // The state is set before apply runs: the columns' handler may call InsertSelect,
            // which would queue the request again if the node were not yet Read. The invisible
            // root keeps no such state.
            if (it->second != pane.Tree->invisibleRootItem())
                it->second->setData(0, StateRole, int(Read));
            apply(it->second, *answer);
        });
    };
}

// The shape comes first because it decides what the top level lists: catalogs if there are any,
// else schemas, else the tables themselves. The catalogs are in the shape already; the other two
// need a second read, and the waiting row stays until its answer.
void TNavigatorPane::ReadTopLevel()
{
    QTreeWidgetItem* root = Tree->invisibleRootItem();
    SetChildren(root, {Message(QStringLiteral("Wczytywanie…"))});
    ReadCatalogueShape(db_, Answer<CatalogueShape>(root, [this](QTreeWidgetItem* root, CatalogueShape shape) {
                           shape_ = std::move(shape);
                           shapeRead_ = true;
                           if (!shape_.catalogs.empty()) {
                               std::vector<CatalogueObject> catalogs;
                               // The catalog's name fills both the catalog and the name field:
                               // StartRead takes the first for its queries, and the item shows the
                               // second.
                               for (const std::string& c : shape_.catalogs)
                                   catalogs.push_back({ObjectKind::Catalog, c, {}, c});
                               SetChildren(root, MakeObjects(catalogs));
                           } else if (shape_.schemas) {
                               ReadSchemas(db_, {},
                                           Answer<std::vector<CatalogueObject>>(
                                               root, [this](QTreeWidgetItem* root, std::vector<CatalogueObject> s) {
                                                   SetChildren(root, MakeObjects(s));
                                               }));
                           } else {
                               ReadTables(db_, {}, {},
                                          Answer<std::vector<CatalogueObject>>(
                                              root, [this](QTreeWidgetItem* root, std::vector<CatalogueObject> t) {
                                                  SetChildren(root, MakeObjects(t));
                                              }));
                           }
                       }));
}

// Reads a node when it is first opened, or opened again after a failure. Items without a state,
// such as the group of system tables, have their children already, and a node that is Read or
// Reading is left alone.
void TNavigatorPane::Expanded(QTreeWidgetItem* item)
{
    const QVariant state = item->data(0, StateRole);
    if (state.isValid() && (state.toInt() == NotRead || state.toInt() == ReadFailed))
        StartRead(item);
}

// Returns a copy, so it stays valid when the map changes. An item without an id or an entry gives
// an empty object.
CatalogueObject TNavigatorPane::ObjectOf(QTreeWidgetItem* item) const
{
    const QVariant id = item->data(0, IdRole);
    const auto it = id.isValid() ? objects_.find(id.toULongLong()) : objects_.end();
    return it == objects_.end() ? CatalogueObject() : it->second;
}

// Starts a read whatever the node's present state, so it serves both the first opening and
// "Odśwież". The count goes up before Answer copies it, and the waiting row removes the old
// children, whose own pending answers then find no entry.
void TNavigatorPane::StartRead(QTreeWidgetItem* item)
{
    const Node kind = KindOf(item);
    const CatalogueObject object = ObjectOf(item);
    ++reads_[item->data(0, IdRole).toULongLong()];
    ShowMessage(item, QStringLiteral("Wczytywanie…"), false);
    using Objects = std::vector<CatalogueObject>;
    const auto list = [this](QTreeWidgetItem* node, Objects objects) { SetChildren(node, MakeObjects(objects)); };
    switch (kind) {
    // A database without schemas lists its tables directly under the catalog.
    case Node::Catalog:
        if (shape_.schemas)
            ReadSchemas(db_, object.catalog, Answer<Objects>(item, list));
        else
            ReadTables(db_, object.catalog, {}, Answer<Objects>(item, list));
        break;
    case Node::Schema:
        ReadTables(db_, object.catalog, object.schema, Answer<Objects>(item, list));
        break;
    case Node::Table:
    case Node::View:
    case Node::SystemTable:
        ReadColumns(
            db_, object,
            Answer<std::vector<ColumnInfo>>(
                item,
                [this, kind, object](QTreeWidgetItem* node, std::vector<ColumnInfo> columns) {
                    QList<QTreeWidgetItem*> children;
                    children.reserve(qsizetype(columns.size()) + 2);
                    for (const ColumnInfo& c : columns) {
                        QString name = ToQString(c.name);
                        // The text is finished in this statement, before the name is moved into
                        // the item below; the other way round it would lose its beginning. An
                        // example is "id — integer, NOT NULL".
                        const QString text = name % QStringLiteral(" — ") % ToQString(c.type) %
                                             (c.nullable ? QStringLiteral(", NULL") : QStringLiteral(", NOT NULL"));
                        // The column's table is its parent's: only its name is kept.
                        children << NewItem(Node::Column, text, nullptr, false, std::move(name));
                    }
                    // Both groups carry the table's own object, which is what their reads ask
                    // about when they are opened. Views get neither, and a table gets those the
                    // shape says the database can list.
                    if (kind != Node::View && shape_.indexes)
                        children << NewItem(Node::IndexGroup, QStringLiteral("Indeksy"), &object, true);
                    if (kind != Node::View && shape_.foreignKeys)
                        children << NewItem(Node::ForeignKeyGroup, QStringLiteral("Klucze obce"), &object, true);
                    SetChildren(node, children);
                    // The primary key after the columns: they are shown without waiting for it.
                    ReadPrimaryKey(db_, object,
                                   Answer<std::vector<std::string>>(
                                       node, [](QTreeWidgetItem* node, std::vector<std::string> keys) {
                                           MarkPrimaryKey(node, keys);
                                       }));
                    const std::uint64_t id = node->data(0, IdRole).toULongLong();
                    // The node is already Read here, so InsertSelect inserts at once. The id is
                    // removed first, as one request is to give one SELECT.
                    if (std::find(selectWanted_.begin(), selectWanted_.end(), id) != selectWanted_.end()) {
                        std::erase(selectWanted_, id);
                        InsertSelect(node);
                    }
                }),
            false);
        break;
    case Node::IndexGroup:
        ReadIndexes(db_, object,
                    Answer<std::vector<IndexInfo>>(item, [this](QTreeWidgetItem* node, std::vector<IndexInfo> indexes) {
                        QList<QTreeWidgetItem*> children;
                        for (const IndexInfo& i : indexes) {
                            // Gives for example "ix_name (surname, first_name), unikalny".
                            QString text =
                                ToQString(i.name) + QStringLiteral(" (") + Joined(i.columns) + QLatin1Char(')');
                            if (i.unique)
                                text += QStringLiteral(", unikalny");
                            children << NewItem(Node::Index, text, nullptr, false);
                        }
                        if (children.isEmpty())
                            children << Message(QStringLiteral("(brak)"));
                        SetChildren(node, children);
                    }));
        break;
    case Node::ForeignKeyGroup:
        ReadForeignKeys(
            db_, object,
            Answer<std::vector<ForeignKeyInfo>>(item, [this](QTreeWidgetItem* node, std::vector<ForeignKeyInfo> keys) {
                QList<QTreeWidgetItem*> children;
                for (const ForeignKeyInfo& k : keys) {
                    // The table referred to is known only by its three names, so an object is put
                    // together for SqlTableName. A key fk_order on order_id reads "fk_order:
                    // (order_id) → orders (id)" if that call gives "orders"; without a name the
                    // text starts at the bracket.
                    const CatalogueObject referred{ObjectKind::Table, k.catalog, k.schema, k.table};
                    QString text = QLatin1Char('(') + Joined(k.columns) + QStringLiteral(") → ") +
                                   ToQString(SqlTableName(shape_, referred)) + QStringLiteral(" (") +
                                   Joined(k.referred) + QLatin1Char(')');
                    if (!k.name.empty())
                        text = ToQString(k.name) + QStringLiteral(": ") + text;
                    children << NewItem(Node::ForeignKey, text, nullptr, false);
                }
                if (children.isEmpty())
                    children << Message(QStringLiteral("(brak)"));
                SetChildren(node, children);
            }));
        break;
    default:
        break;
    }
}

// An empty result means the item has no name to use in a statement; the activation and the menu
// decide by it. The name is taken from NameRole or the object, not from the visible text, which
// also holds a column's type or a match's schema.
QString TNavigatorPane::SqlNameOf(QTreeWidgetItem* item) const
{
    const Node kind = KindOf(item);
    if (!IsTableLike(kind) && kind != Node::Column)
        return {};
    if (kind == Node::Column)
        return ToQString(SqlName(shape_.dbms, shape_.quote, item->data(0, NameRole).toString().toStdString()));
    return ToQString(SqlTableName(shape_, ObjectOf(item)));
}

void TNavigatorPane::Activate(QTreeWidgetItem* item)
{
    if (Insert)
        Insert(SqlNameOf(item));
}

// Inserts a SELECT with the table's columns, which are taken from the node's children and so must
// have been read. Until then the request waits in selectWanted_, and the columns' handler in
// StartRead calls this again.
void TNavigatorPane::InsertSelect(QTreeWidgetItem* item)
{
    if (item->data(0, StateRole).toInt() != Read) {
        // The columns first: the select follows when they have come.
        const std::uint64_t id = item->data(0, IdRole).toULongLong();
        // Asking twice while the columns are on their way still gives one SELECT.
        if (std::find(selectWanted_.begin(), selectWanted_.end(), id) == selectWanted_.end())
            selectWanted_.push_back(id);
        // A read already under way will serve the request; starting another would only make the
        // first answer void.
        if (item->data(0, StateRole).toInt() != Reading)
            StartRead(item);
        return;
    }
    std::vector<std::string> columns;
    // Passes over the index and foreign key groups, which are children of the table too.
    for (int i = 0; i < item->childCount(); ++i)
        if (KindOf(item->child(i)) == Node::Column)
            columns.push_back(item->child(i)->data(0, NameRole).toString().toStdString());
    if (Insert)
        Insert(ToQString(SelectStatement(shape_, ObjectOf(item), columns)));
}

// Refreshing the root rebuilds the whole tree. For another node the read starts before the item is
// opened: its state is Reading by then, so the itemExpanded signal that follows starts no second
// one.
void TNavigatorPane::Refresh(QTreeWidgetItem* item)
{
    if (item == Tree->invisibleRootItem()) {
        Reset();
        return;
    }
    StartRead(item);
    item->setExpanded(true);
}

void TNavigatorPane::ShowMenu(QTreeWidgetItem* item, const QPoint& globalPos)
{
    const Node kind = KindOf(item);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("NavigatorMenu"));
    // Copied into the clipboard action, which therefore does not need the item.
    const QString name = SqlNameOf(item);
    if (!name.isEmpty()) {
        menu.addAction(QStringLiteral("Wstaw nazwę"), this, [this, item] { Activate(item); });
        if (IsTableLike(kind))
            menu.addAction(QStringLiteral("Wstaw SELECT"), this, [this, item] { InsertSelect(item); });
        menu.addAction(QStringLiteral("Kopiuj nazwę"), this, [name] { QApplication::clipboard()->setText(name); });
        if (IsTableLike(kind)) {
            // The column list is left empty here, so this works on a table whose columns have not
            // been read.
            menu.addAction(QStringLiteral("Pokaż dane"), this, [this, item] {
                if (Run)
                    Run(ToQString(SelectStatement(shape_, ObjectOf(item), {})));
            });
        }
    }
    const bool reads = item->data(0, StateRole).isValid();
    // A readable item refreshes itself. A message at the top level, such as a failed first read,
    // stands for the whole tree and refreshes the root; other items, columns and messages below a
    // node among them, offer no refresh.
    QTreeWidgetItem* target = reads                                      ? item
                              : kind == Node::Message && !item->parent() ? Tree->invisibleRootItem()
                                                                         : nullptr;
    // Without a connection there is nothing to read again, so a "Brak połączenia" row ends up with
    // an empty menu, which is not shown.
    if (target && serial_ != 0)
        menu.addAction(QStringLiteral("Odśwież"), this, [this, target] { Refresh(target); });
    if (menu.isEmpty())
        return;
    menu.exec(globalPos);
}

// The matches are registered in the same maps as the tree's items, so clearing the widget alone
// would leave pointers to deleted items in items_.
void TNavigatorPane::ClearMatches()
{
    for (int i = 0; i < Matches->topLevelItemCount(); ++i)
        Forget(Matches->topLevelItem(i));
    Matches->clear();
}

void TNavigatorPane::ApplyFilter(const QString& text)
{
    if (text.isEmpty() || serial_ == 0) { // without a connection "Brak połączenia" stays
        // Asked before the list is hidden, because a hidden widget loses the focus. The tree takes
        // it over so that keyboard use goes on.
        const bool hadFocus = Matches->hasFocus();
        ClearMatches();
        Matches->setVisible(false);
        Tree->setVisible(true);
        if (hadFocus)
            Tree->setFocus();
        lastFilter_.clear();
        matches_.clear();
        return;
    }
    const std::string needle = text.toStdString();
    // A longer filter only narrows what the shorter one matched, in the same list.
    const bool narrows = matchedTables_ == catalogue_.TablesSerial() && !lastFilter_.empty() &&
                         ContainsIgnoringCase(needle, lastFilter_);
    matches_ = catalogue_.TablesContaining(needle, narrows ? &matches_ : nullptr);
    matchedTables_ = catalogue_.TablesSerial();
    lastFilter_ = needle;

    Matches->setUpdatesEnabled(false);
    ClearMatches();
    QList<QTreeWidgetItem*> items;
    const std::vector<TableName>& places = catalogue_.TablePlaces();
    // Limits the items made, not the matches: matches_ keeps the full result, which the next
    // narrowing needs and from which the number in the last row is worked out.
    const std::size_t listed = std::min<std::size_t>(matches_.size(), kMaxListed);
    for (std::size_t n = 0; n < listed; ++n) {
        const TableName& t = places[matches_[n].index];
        const CatalogueObject object{t.view ? ObjectKind::View : ObjectKind::Table, t.catalog, t.schema, t.name};
        QTreeWidgetItem* item = MakeObject(object);
        // Shows where the table lives: the schema if the database has schemas or no catalog is
        // given, otherwise the catalog. It goes after the name, so the match's offset in the name
        // holds for the longer text too.
        const std::string& place = shape_.schemas || t.catalog.empty() ? t.schema : t.catalog;
        if (!place.empty())
            item->setText(0, item->text(0) + QStringLiteral("  (") + ToQString(place) + QLatin1Char(')'));
        // The match's place in characters: the offset is in bytes of the UTF-8 name.
        const auto offset = int(QString::fromUtf8(t.name.data(), qsizetype(matches_[n].offset)).size());
        item->setData(0, MatchRole, QPoint(offset, int(text.size())));
        items << item;
    }
    // At most one of the three rows is added. While the tables are still being read, what matches
    // so far is listed above the waiting row, and CatalogueChanged runs the filter again. With 30
    // matches over the limit the last row is "… i jeszcze 30".
    if (!catalogue_.TablesRead())
        items << Message(QStringLiteral("Wczytywanie…"));
    else if (matches_.empty())
        items << Message(QStringLiteral("Brak pasujących tabel i widoków"));
    else if (matches_.size() > listed)
        items << Message(QStringLiteral("… i jeszcze %1").arg(matches_.size() - listed));
    Matches->addTopLevelItems(items);
    Matches->setUpdatesEnabled(true);
    // The trees change places only when the filter is first used; later changes just refill the
    // list. The focus is asked for before the tree is hidden, and moves only if the tree had it,
    // so typing in the filter field is not interrupted.
    if (!Matches->isVisible()) {
        const bool hadFocus = Tree->hasFocus();
        Tree->setVisible(false);
        Matches->setVisible(true);
        if (hadFocus)
            Matches->setFocus();
    }
}

} // namespace vostrel
