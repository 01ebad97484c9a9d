// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QueryGrid.h"

#include "app/Application.h"
#include "app/GridFindBar.h"
#include "app/QtText.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/DatabaseError.h"
#include "workbench/engine/Query.h"
#include "workbench/export/ExportFormats.h"
#include "workbench/export/SelectionCopy.h"
#include "workbench/texts/Texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

namespace vostrel {

namespace {

// Cells longer than this are drawn from their start only; the rest could
// not be seen in a grid cell anyway.
constexpr qsizetype kMaxPaintedChars = 1000;

} // namespace

// The model holds a reference to query, not a copy, so the query has to outlive it: the destructor
// still calls into it. The state listener turns a change of the query's state into a model reset,
// and the direct Reset() picks up a query that was active before the model was made.
TQueryModel::TQueryModel(TQuery& query, QObject* parent) : QAbstractTableModel(parent), query_(query)
{
    query_.SetStateListener([this] { Reset(); });
    Reset();
}

// The listener captured this, so it is replaced by an empty one before the model goes; otherwise a
// later change of the query's state would call into a destroyed object.
TQueryModel::~TQueryModel() { query_.SetStateListener({}); }

// Takes a fresh snapshot of the query's counts and drops what belonged to the earlier result:
// order, filter, sorted column and the mark of a failed fetch. An inactive query gives 0 rows and
// 0 columns, and the zero columns are what make Arrange, Find and canFetchMore give up early.
void TQueryModel::Reset()
{
    beginResetModel();
    const bool active = query_.Active();
    // Qt numbers rows with int while the query counts in size_t, so the count is capped at INT_MAX
    // before the cast.
    rows_ = active ? static_cast<int>(std::min<std::size_t>(query_.RecordCount(), INT_MAX)) : 0;
    columns_ = active ? static_cast<int>(query_.Fields().size()) : 0;
    fetchFailed_ = false;
    order_.reset();
    sortColumn_ = -1;
    filter_.reset();
    endResetModel();
}

// A table has no child rows, hence 0 for a valid parent. With an order in place its size counts,
// not rows_: a filter that keeps 40 of 1000 rows leaves rows_ at 1000 and this at 40.
int TQueryModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return order_ ? static_cast<int>(order_->Size()) : rows_;
}

namespace {

// Text in the order of the user's language: the system's collation, the
// one Qt's own comparison of texts uses, with keys for the sort.
TextCollation LanguageOrder() { return TextCollation(QLocale().name().toStdString()); }

} // namespace

// FetchAll reports nothing back and does nothing at all when fetching is not possible, so the
// answer is read from the query itself. After a failed fetch this stays false until Reset clears
// fetchFailed_, unless the query already has everything.
bool TQueryModel::ReadToEnd()
{
    FetchAll();
    return query_.Active() && query_.AllFetched();
}

// Runs pass over the fetched rows through the query and says whether it came to its end. A
// cancelled pass returns false without a signal; another error is also sent as FetchFailed,
// queued, so that it is heard after the caller has finished its own work.
bool TQueryModel::Pass(EngineWork work, std::function<void(const RowCache&, const std::function<void()>&)> pass)
{
    try {
        query_.PassOverRows(work, std::move(pass));
        return true;
    } catch (const std::exception& e) {
        if (e.what() != kCancelledMessage)
            QMetaObject::invokeMethod(
                this, [this, message = QString::fromStdString(e.what())] { Q_EMIT FetchFailed(message); },
                Qt::QueuedConnection);
        return false;
    }
}

// Builds a new order and swaps it in only when the whole pass has succeeded; after a false return
// the order, filter and sorted column are those from before. A negative column means no sorting,
// and no filter means every row, so -1 without a filter brings back the order the rows came in.
bool TQueryModel::Arrange(int column, Qt::SortOrder order, std::optional<RowSearch> filter)
{
    // An order lists positions within the complete result, so the remaining rows are read first.
    // The upper bound on column protects the index into Fields() below; a negative one passes on
    // purpose.
    if (columns_ == 0 || column >= columns_ || !ReadToEnd())
        return false;
    // A search for an empty text counts as no filter, which lets the test below skip the pass when
    // there is no column to sort by either.
    if (filter && filter->text.empty())
        filter.reset();
    // The pass's outcome lives with the pass: a call given up may end after the wait.
    auto made = std::make_shared<std::shared_ptr<const RowOrder>>();
    // When neither is asked for, the pass is skipped and made keeps its null pointer; that null
    // becomes order_ below and stands for the query's own order.
    if (column >= 0 || filter) {
        const CellKind kind = column >= 0 ? query_.Fields()[std::size_t(column)].Kind() : CellKind::Text;
        const bool descending = order == Qt::DescendingOrder;
        // Everything the pass needs is captured by value or by shared pointer. Nothing in it may
        // refer to this function's locals, since the pass can still be running after the function
        // has returned.
        const bool done = Pass(EngineWork::Sort, [made, column, kind, descending, filter, text = LanguageOrder()](
                                                     const RowCache& rows, const std::function<void()>& checkpoint) {
            std::shared_ptr<const RowOrder> o;
            // The filter goes first so that the sort has just the matching rows to compare.
            // Without a filter o is still null when it is handed to SortedRows; without a column
            // the filtered order is the outcome as it stands.
            if (filter)
                o = RowsAt(nullptr, MatchingPositions(rows, nullptr, *filter, checkpoint));
            if (column >= 0)
                o = SortedRows(rows, o.get(), std::size_t(column), kind, descending, text, checkpoint);
            *made = std::move(o);
        });
        if (!done)
            return false;
    }
    // The order, filter, sorted column and row count change together between the two reset calls,
    // so a view never sees a new order with an old count. The rows are taken quietly because
    // insert signals may not be sent inside a reset.
    beginResetModel();
    TakeNewRowsQuietly();
    order_ = std::move(*made);
    sortColumn_ = column;
    sortOrder_ = order;
    filter_ = std::move(filter);
    endResetModel();
    return true;
}

// Gives the matching positions, searching through the order now shown. An empty list means that
// nothing matched; nullopt means that the search did not take place or did not finish, because
// there is no result, the rows could not all be read, or the pass was stopped or failed.
std::optional<std::vector<std::uint32_t>> TQueryModel::Find(const RowSearch& search)
{
    if (columns_ == 0 || !ReadToEnd())
        return std::nullopt;
    // Rows that the query holds but the view has not been told of are announced first, so that a
    // match among them has a row in the model to go to.
    TakeNewRows();
    auto found = std::make_shared<std::vector<std::uint32_t>>();
    // The order is captured as its own shared pointer, so a pass that outlives the wait keeps the
    // one it started with even if order_ is replaced meanwhile.
    const bool done = Pass(EngineWork::Find, [found, search, order = order_](const RowCache& rows,
                                                                             const std::function<void()>& checkpoint) {
        *found = MatchingPositions(rows, order.get(), search, checkpoint);
    });
    if (!done)
        return std::nullopt;
    return std::move(*found);
}

int TQueryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant TQueryModel::data(const QModelIndex& index, int role) const
{
    // rows_ counts the rows of the query, not the rows shown; with a filter it is the looser bound
    // of the two.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    // The view's row is a place in the order shown, while the query is asked by the place in its
    // own result. Each access to the query below has to use the translated row.
    const std::size_t row = SourceRow(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A NULL is shown as an empty text here; the visible mark is added by TNullMarkDelegate.
        // The accessible text carries the mark itself, since a screen reader does not see what the
        // delegate paints.
        return query_.Cell(row, column).isNull ? QString() : ToQString(query_.DisplayText(row, column));
    case Qt::AccessibleTextRole:
        return query_.Cell(row, column).isNull ? TNullMarkDelegate::kMark : ToQString(query_.DisplayText(row, column));
    case IsNullRole:
        return query_.Cell(row, column).isNull;
    case Qt::ToolTipRole: {
        // A cut value's note sits at the end of a long text, out of sight in
        // the cell: the tip shows it.
        const CellView cell = query_.Cell(row, column);
        if (!cell.truncated)
            return {};
        const std::string text = query_.DisplayText(row, column);
        // DisplayText begins with the cell's own text and adds the note behind it, so the note is
        // what follows cell.text.size() bytes: with 4096 bytes of text the tip starts at byte
        // 4096. The cut is made in UTF-8, before the conversion, because the size counts bytes and
        // not QString's units.
        return ToQString(std::string_view(text).substr(cell.text.size())).trimmed();
    }
    case Qt::TextAlignmentRole:
        return query_.Fields()[column].IsNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Besides the row header this catches a column out of range, so the indexes into Fields()
    // below need no check of their own.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return ToQString(query_.Fields()[static_cast<std::size_t>(section)].FieldName);
    // A title stands over its values: a number's at the right, as they are.
    if (role == Qt::TextAlignmentRole)
        return query_.Fields()[static_cast<std::size_t>(section)].IsNumeric()
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TQueryModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Qt's views ask this again and again while they lay out and scroll. fetchFailed_ keeps a broken
// fetch from being repeated, with its error, at each of these questions until the next Reset;
// fetching_ keeps a second fetch from starting inside the first.
bool TQueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && columns_ > 0 && !fetchFailed_ && !fetching_ && query_.Active() &&
           !query_.AllFetched() && rows_ < INT_MAX;
}

void TQueryModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        Fetch(kFetchBlockRows);
}

// Asks for as many rows as an int can still number: with 500 rows already here that is 2147483647
// - 500 = 2147483147.
void TQueryModel::FetchAll()
{
    if (canFetchMore({}))
        Fetch(std::size_t(INT_MAX) - std::size_t(rows_));
}

// Both outcomes end in TakeNewRows, so rows that arrived before an error are shown as well.
// Callers go through canFetchMore first; this method does not test for itself whether a fetch is
// allowed.
void TQueryModel::Fetch(std::size_t maxRows)
{
    fetching_ = true;
    try {
        query_.FetchMore(maxRows);
        // Cleared before TakeNewRows, whose insert signals make the view work out its geometry and
        // possibly ask canFetchMore again; with the flag still up the answer would be no.
        fetching_ = false;
        TakeNewRows();
    } catch (const std::exception& e) {
        fetching_ = false;
        // Set before the rows are announced, so that the view's reaction to them cannot start the
        // failed fetch anew.
        fetchFailed_ = true;
        TakeNewRows();
        // The view asks for rows in the middle of its own painting and
        // scrolling: the error is reported once that has finished.
        QMetaObject::invokeMethod(
            this, [this, message = QString::fromStdString(e.what())] { Q_EMIT FetchFailed(message); },
            Qt::QueuedConnection);
    }
}

// Changes the count without telling the views, so it may be called only between beginResetModel
// and endResetModel, as Arrange does.
void TQueryModel::TakeNewRowsQuietly()
{
    rows_ = static_cast<int>(std::min<std::size_t>(query_.RecordCount(), INT_MAX));
}

void TQueryModel::TakeNewRows()
{
    // An order holds every row of the result: none comes after it.
    if (order_)
        return;
    const int total = static_cast<int>(std::min<std::size_t>(query_.RecordCount(), INT_MAX));
    // beginInsertRows needs a range with at least one row in it, so an unchanged count has to stop
    // here.
    if (total <= rows_)
        return;
    // The last row of the range is inclusive: going from 200 rows to 300 announces 200 to 299.
    // rows_ changes between the two calls, as Qt requires of a model.
    beginInsertRows({}, rows_, total - 1);
    rows_ = total;
    endInsertRows();
}

// True when the views have been told of all the rows the query holds. An order was made from the
// complete result, so it counts as settled without comparing.
bool TQueryModel::Settled() const
{
    if (order_)
        return true;
    return rows_ >= static_cast<int>(std::min<std::size_t>(query_.RecordCount(), INT_MAX));
}

const QString TNullMarkDelegate::kMark = QStringLiteral("NULL");

// Goes by IsNullRole and not by the text, so a string value that happens to read NULL is painted
// like other text. The mark is dimmed in the selected colour too, or it would look like a value as
// soon as its cell is selected.
void TNullMarkDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(TQueryModel::IsNullRole).toBool()) {
        option->text = kMark;
        option->font.setItalic(true);
        const QColor dimmed = option->palette.color(QPalette::Disabled, QPalette::Text);
        option->palette.setColor(QPalette::Text, dimmed);
        option->palette.setColor(QPalette::HighlightedText,
                                 option->palette.color(QPalette::Disabled, QPalette::HighlightedText));
    } else if (option->text.size() > kMaxPaintedChars) {
        // Caps what has to be laid out for one cell: a text of 50000 characters goes on as its
        // first 1000 and an ellipsis. The model's data stays whole, and copying does not read from
        // here.
        option->text.truncate(kMaxPaintedChars);
        option->text.append(QChar(0x2026));
    }
}

namespace {

// Lays text out as one line of width, keeping the glyphs for drawing.
QTextLine LayOutLine(QTextLayout& layout, const QTextOption& option, int width)
{
    layout.setTextOption(option);
    // With the cache on, the layout keeps its shaped glyphs after endLayout, so the later draw
    // does not have to shape the text again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    // One line is made and no more. Under the caller's ManualWrap a long text does not break at
    // the width; it runs past it, and naturalTextWidth tells paint by how much.
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

// The text cut with an ellipsis to width, where the style's elision cuts it:
// after the last whole character that leaves room for the ellipsis.
QString ElidedRight(const QTextLayout& layout, const QTextLine& line, const QFont& font, int width)
{
    QString ellipsis(QChar(0x2026));
    const QFontMetricsF metrics(font);
    if (!metrics.inFont(ellipsis.front()))
        ellipsis = QStringLiteral("...");
    // What is left for text beside the ellipsis: a width of 100 with an ellipsis of 12 leaves 88.
    // In a column narrower than the ellipsis this is negative, the loop stops at its first step
    // and the ellipsis alone is returned.
    const qreal room = width - metrics.horizontalAdvance(ellipsis);
    const QString& text = layout.text();
    int kept = 0;
    // Steps by cursor positions, so a surrogate pair or a letter with its combining marks is kept
    // or dropped as one. At the end of the text nextCursorPosition returns the position it was
    // given, and next > kept ends the loop.
    for (int next = layout.nextCursorPosition(0); next > kept; next = layout.nextCursorPosition(next)) {
        if (line.cursorToX(next) >= room)
            break;
        kept = next;
    }
    return text.left(kept) + ellipsis;
}

} // namespace

// Lays out and draws the common cell by itself, and hands the others to the style: the focused or
// edited cell, those with a check mark, an icon, wrapping or several lines, and empty ones. What
// it draws has to match the style's drawing, or a cell would shift when it gains or loses focus.
void TNullMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The current cell's focus frame is placed from the text's layout, and
    // check marks and icons take room from the text: the style draws those.
    const bool plain = !(cell.state & QStyle::State_HasFocus) && !(cell.state & QStyle::State_Editing) &&
                       !(cell.features & (QStyleOptionViewItem::HasCheckIndicator |
                                          QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText)) &&
                       !cell.text.contains(QChar::LineSeparator);
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (!plain || cell.text.isEmpty()) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    // The same text rectangle, margins and alignment as the style's own drawing.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(cell.direction);
    textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    QTextLayout layout(cell.text, cell.font);
    QTextLine line = LayOutLine(layout, textOption, textRect.width());
    if (line.naturalTextWidth() > textRect.width()) {
        // ElidedRight cuts at the right end of left-to-right text and nothing else; a long text
        // with another elision or direction is the style's to draw.
        if (cell.textElideMode != Qt::ElideRight || cell.direction != Qt::LeftToRight) {
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
            return;
        }
        // Cut from the layout at hand: the style measures the text several times over.
        layout.setText(ElidedRight(layout, line, cell.font, textRect.width()));
        line = LayOutLine(layout, textOption, textRect.width());
    }
    const QRect placed =
        QStyle::alignedRect(Qt::LeftToRight, cell.displayAlignment, layout.boundingRect().size().toSize(), textRect);

    painter->save();
    // Narrowed to the cell, but within a clip already set, so that a repaint of part of the view
    // does not draw outside that part. save and restore keep the clip and the pen from reaching
    // the next cell.
    painter->setClipRegion(painter->hasClipping() ? painter->clipRegion() & cell.rect : QRegion(cell.rect));
    // The panel is the cell's background, including its selection and hover look, so it has to
    // come before the text.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
    // Picks the palette group: a disabled view uses Disabled, an enabled one Normal, or Inactive
    // while its window is not the active one, which is how selected text follows the window's
    // state.
    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(
        cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    // The horizontal alignment is already inside the layout's line, which is as wide as textRect;
    // from placed only the top is used, to set the text at its height in the cell.
    layout.draw(painter, QPointF(textRect.x(), placed.top()));
    painter->restore();
}

namespace {

// The row header a table view keeps, without the rows: it stays with its
// empty model whatever the view is given.
class RowlessHeader : public QHeaderView {
public:
    explicit RowlessHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    void setModel(QAbstractItemModel*) override {}
    void setSelectionModel(QItemSelectionModel*) override {}
};

// The column titles, which are never drawn selected, with a selection of
// their own that stays empty: Qt's header asks of the view's selection, for
// each title it draws, whether every row of the title's column is selected,
// row by row, which after Ctrl+A over a million rows held the window's
// thread for a seventh of a second. A press on a title selects its column
// in the grid's own selection (TDBGrid connects it).
class TitleHeader : public QHeaderView {
public:
    // A QHeaderView made by hand is not clickable by default, and without this it would send
    // neither the pressed nor the clicked signal that TDBGrid relies on.
    explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) { setSectionsClickable(true); }
    void setSelectionModel(QItemSelectionModel* selection) override
    {
        // Without a selection or a model there is nothing to build an empty selection on, so the
        // call goes to the base unchanged.
        QAbstractItemModel* rows = selection ? selection->model() : nullptr;
        if (!rows) {
            QHeaderView::setSelectionModel(selection);
            return;
        }
        // A header accepts a selection model only if it works on the header's own model, so a
        // change of model needs a new one; for the same model the one at hand is used again.
        if (!none_ || none_->model() != rows)
            none_ = new QItemSelectionModel(rows, this);
        QHeaderView::setSelectionModel(none_);
    }

private:
    QPointer<QItemSelectionModel> none_;
};

} // namespace

// Rows have no sections of their own here. Each row is rowHeight_ high, and the vertical bar's
// value is the number of the top row; hit tests, painting and scrolling are worked out from these
// two. rowHeight_ is a divisor in several places and must stay above 0: a font 16 pixels high
// gives 22.
TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), header_(new TitleHeader(this)), rowHeight_(fontMetrics().height() + 6)
{
    setHorizontalHeader(header_);
    copyAction_ = new QAction(QStringLiteral("Kopiuj"), this);
    copyAction_->setObjectName(QStringLiteral("acCopy"));
    // Shown in the menu only: the key itself is handled in keyPressEvent.
    copyAction_->setShortcut(QKeySequence::Copy);
    copyAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction_, &QAction::triggered, this, &TDBGrid::CopySelection);
    copyAsMenu_ = new QMenu(QStringLiteral("Kopiuj jako"), this);
    copyAsMenu_->setObjectName(QStringLiteral("CopyAsMenu"));
    const auto addCopyAs = [this](const char* name, const QString& caption, ExportFormat format) {
        QAction* action = copyAsMenu_->addAction(caption, this, [this, format] { CopySelectionAs(format); });
        action->setObjectName(QLatin1String(name));
    };
    addCopyAs("acCopyJson", QStringLiteral("JSON"), ExportFormat::Json);
    addCopyAs("acCopyMarkdown", QStringLiteral("Markdown"), ExportFormat::Markdown);
    addCopyAs("acCopyInsert", QStringLiteral("Instrukcje INSERT…"), ExportFormat::SqlInsert);
    sortUpAction_ = new QAction(QStringLiteral("Sortuj rosnąco"), this);
    sortUpAction_->setObjectName(QStringLiteral("acSortAscending"));
    connect(sortUpAction_, &QAction::triggered, this, [this] { SortCurrentColumn(Qt::AscendingOrder); });
    sortDownAction_ = new QAction(QStringLiteral("Sortuj malejąco"), this);
    sortDownAction_->setObjectName(QStringLiteral("acSortDescending"));
    connect(sortDownAction_, &QAction::triggered, this, [this] { SortCurrentColumn(Qt::DescendingOrder); });
    engineOrderAction_ = new QAction(QStringLiteral("Kolejność z bazy danych"), this);
    engineOrderAction_->setObjectName(QStringLiteral("acEngineOrder"));
    connect(engineOrderAction_, &QAction::triggered, this, &TDBGrid::ShowEngineOrder);
    // The find bar is made when first asked for (FindBar()).
    // Find's keys work in the grid and in its find bar alike.
    const auto addKey = [this](const char* name, const QKeySequence& key, auto handler) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    addKey("acGridFind", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { FindBar()->Open(); });
    // F3 with nothing to find yet opens the bar to ask what.
    addKey("acGridFindNext", QKeySequence(Qt::Key_F3), [this] {
        // FindBar() makes the bar if there is none yet, so both branches may use findBar_ directly
        // afterwards.
        if (FindBar()->FindEdit->text().isEmpty())
            findBar_->Open();
        else
            findBar_->Find(true);
    });
    addKey("acGridFindPrevious", QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] {
        if (FindBar()->FindEdit->text().isEmpty())
            findBar_->Open();
        else
            findBar_->Find(false);
    });
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new TNullMarkDelegate(this));
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The vertical bar has to count rows and not pixels: TopRow returns its value as a row number.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalHeader(new RowlessHeader(this));
    verticalHeader()->hide();
    // The corner button selects all where both headers show; the table
    // view hides it when it places the headers, which the grid does itself.
    setCornerButtonEnabled(false);
    for (auto* corner : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        corner->hide();
    header_->setHighlightSections(false);

    // The table view selects a column from its row header's rows: a press
    // on a column's title selects the column here, a drag over the titles
    // the columns passed. The table view's own connections can be undone
    // only by their slots' names; a name Qt no longer has would undo
    // nothing without a word, and both selections would run.
    ownColumnSelection_ = disconnect(header_, SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int))) &&
                          disconnect(header_, SIGNAL(sectionEntered(int)), this, SLOT(_q_selectColumn(int)));
    if (!ownColumnSelection_)
        qCritical("TDBGrid: the table view's column selection is still connected to the column titles");
    connect(header_, &QHeaderView::sectionPressed, this, [this](int column) {
        if (!model() || model()->rowCount() == 0 || !selectionModel())
            return;
        const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
        // With Shift the range starts at the current cell's column, so with the current cell in
        // column 2 a press on column 5 selects 2 to 5. Without it the pressed column is both ends.
        // The start is kept in pressedColumn_ for a drag that may follow.
        const bool extend = (modifiers & Qt::ShiftModifier) && currentIndex().isValid();
        const int from = extend ? currentIndex().column() : column;
        pressedColumn_ = from;
        // The current cell moves to the top row in view, so the view has no reason to scroll up or
        // down, and NoUpdate leaves the selection to SelectColumns below.
        if (!extend)
            selectionModel()->setCurrentIndex(model()->index(TopRow(), column), QItemSelectionModel::NoUpdate);
        SelectColumns(from, column,
                      modifiers & Qt::ControlModifier ? QItemSelectionModel::Select
                                                      : QItemSelectionModel::ClearAndSelect);
    });
    // The arrow is the grid's to set: the titles would turn it over at each click by themselves.
    header_->setSortIndicatorShown(true);
    header_->setSortIndicator(-1, Qt::AscendingOrder);
    // A plain click sorts and leaves the column selected, as its press did;
    // with Shift or Ctrl the click only reaches the selection to the column.
    connect(header_, &QHeaderView::sectionClicked, this, [this](int column) {
        if (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
            // The header has turned its own arrow over before it sends the click, so the arrow is
            // set back to the order really shown.
            ShowSortIndicator();
            return;
        }
        // Sorting resets the model, and a reset clears the selection and the current cell that the
        // press had set; both are set again below.
        SortByColumn(column);
        if (model() && model()->rowCount() > 0 && selectionModel()) {
            selectionModel()->setCurrentIndex(model()->index(TopRow(), column), QItemSelectionModel::NoUpdate);
            SelectColumns(column, column, QItemSelectionModel::ClearAndSelect);
        }
    });
    connect(header_, &QHeaderView::sectionEntered, this, [this](int column) {
        // pressedColumn_ keeps its value after the button is let go, so the button is asked for
        // too; otherwise passing over the titles would go on selecting.
        if (pressedColumn_ >= 0 && (QApplication::mouseButtons() & Qt::LeftButton))
            SelectColumns(pressedColumn_, column, QItemSelectionModel::ClearAndSelect);
    });

    // Ends the pause in painting that reset() starts: with an interval of 0 it fires once when the
    // event loop next handles its timers.
    paintHold_.setSingleShot(true);
    paintHold_.setInterval(0);
    connect(&paintHold_, &QTimer::timeout, this, [this] { viewport()->setUpdatesEnabled(true); });
}

// Selects whole columns from one to the other as they stand on the screen. With columns shown in
// the order 0, 2, 1, going from 0 to 2 takes 0 and 2 and leaves 1 out. It needs a selection model
// and at least one row, and it covers the rows the model has now, not those fetched later.
void TDBGrid::SelectColumns(int from, int to, QItemSelectionModel::SelectionFlags command)
{
    const int rows = model()->rowCount();
    const int first = std::min(header_->visualIndex(from), header_->visualIndex(to));
    const int last = std::max(header_->visualIndex(from), header_->visualIndex(to));
    QItemSelection columns;
    for (int visual = first; visual <= last; ++visual) {
        const int column = header_->logicalIndex(visual);
        columns.select(model()->index(0, column), model()->index(rows - 1, column));
    }
    selectionModel()->select(columns, command);
}

// The base call comes first, so its own connections to the new model are made before the ones
// below. On a modelReset the view therefore resets itself first, and the arrow and the find bar
// are brought up to date after that.
void TDBGrid::setModel(QAbstractItemModel* model)
{
    QAbstractItemModel* const old = this->model();
    if (model == old)
        return;
    QTableView::setModel(model);
    // A grid that goes from model to model (the further result pages') hears only the one it shows.
    if (old)
        disconnect(old, nullptr, this, nullptr);
    if (model) {
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            updateGeometries();
            viewport()->update();
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            ShowSortIndicator();
            if (findBar_)
                findBar_->RowsReset();
        });
    }
    updateGeometries();
    ShowSortIndicator();
}

// Sets the arrow from the model's state, not from the last click. A model that is not a
// TQueryModel has no sorted column and gets no arrow.
void TDBGrid::ShowSortIndicator()
{
    auto* rows = qobject_cast<TQueryModel*>(model());
    if (rows && rows->SortColumn() >= 0)
        header_->setSortIndicator(rows->SortColumn(), rows->SortOrder());
    else
        header_->setSortIndicator(-1, Qt::AscendingOrder);
}

// Changes the sorting and passes the current filter along; without it the model would take the
// call as a request to drop the filter.
void TDBGrid::Arrange(int column, Qt::SortOrder order)
{
    auto* rows = qobject_cast<TQueryModel*>(model());
    if (rows)
        rows->Arrange(column, order, rows->Filter());
    // Also after a stop: the arrow says the order shown.
    ShowSortIndicator();
}

// Repeated calls for one column go round three states: ascending, descending, then the order from
// the database. Another column always starts at ascending.
void TDBGrid::SortByColumn(int column)
{
    auto* rows = qobject_cast<TQueryModel*>(model());
    if (!rows)
        return;
    if (rows->SortColumn() != column)
        Arrange(column, Qt::AscendingOrder);
    else if (rows->SortOrder() == Qt::AscendingOrder)
        Arrange(column, Qt::DescendingOrder);
    else
        Arrange(-1, Qt::AscendingOrder);
}

void TDBGrid::SortCurrentColumn(Qt::SortOrder order)
{
    if (currentIndex().isValid())
        Arrange(currentIndex().column(), order);
}

void TDBGrid::ShowEngineOrder() { Arrange(-1, Qt::AscendingOrder); }

// Stops painting until paintHold_ fires, so several resets in one go, such as closing one result
// and opening the next, are painted once. While the timer runs painting is already off, and a
// hidden grid has nothing to hold back; both return early.
void TDBGrid::reset()
{
    QTableView::reset();
    // A new result is shown from its first row and column.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateGeometries();
    if (paintHold_.isActive() || !isVisible())
        return;
    viewport()->setUpdatesEnabled(false);
    // A timer, not a queued call: those are delivered with the paint, in
    // the same pass.
    paintHold_.start();
}

// The scroll range grows with each insert, but the picture is repainted only if the first new row
// is in view. With row 0 at the top, rows 22 high and a viewport of 600, a block starting at row
// 200 lies at 4400 and paints nothing.
void TDBGrid::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTableView::rowsInserted(parent, start, end);
    updateGeometries();
    // Rows below the last one in view change nothing painted.
    if (!parent.isValid() && (start - TopRow()) * qint64(rowHeight_) < viewport()->height())
        viewport()->update();
}

void TDBGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // The same formula as in the constructor and in FitColumns; the three have to agree, or
        // rows would change height depending on which ran last.
        rowHeight_ = fontMetrics().height() + 6;
        updateGeometries();
    }
    QTableView::changeEvent(event);
}

int TDBGrid::TopRow() const { return verticalScrollBar()->value(); }

// Counts rows that fit completely: 100 pixels with rows of 22 give 4, and the fifth, partly
// visible, is left out. Code that must reach that one adds it. The minimum of 1 keeps paging
// moving in a very low window.
int TDBGrid::RowsInView() const { return std::max(1, viewport()->height() / rowHeight_); }

// Turns a height in the viewport into a row: with row 10 at the top and rows of 22, y = 50 gives
// 10 + 2 = 12. Above the viewport or below the last row the answer is -1.
int TDBGrid::rowAt(int y) const
{
    if (!model() || y < 0)
        return -1;
    const qint64 row = TopRow() + qint64(y / rowHeight_);
    return row < model()->rowCount() ? int(row) : -1;
}

QModelIndex TDBGrid::indexAt(const QPoint& point) const
{
    const int row = rowAt(point.y());
    const int column = header_->logicalIndexAt(point.x());
    return row < 0 || column < 0 ? QModelIndex() : model()->index(row, column, rootIndex());
}

// Worked out from the top row and rowHeight_. An index of another model gives an empty rectangle.
// The rectangle includes the pixel of the grid's lines, which paintEvent takes off for the cell
// itself.
QRect TDBGrid::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model())
        return {};
    // Rows far from the view are placed just outside it: their distance
    // in pixels need not fit an int.
    const qint64 y = (qint64(index.row()) - TopRow()) * rowHeight_;
    const int clamped = int(std::clamp<qint64>(y, -rowHeight_, viewport()->height() + qint64(rowHeight_)));
    return QRect(header_->sectionViewportPosition(index.column()), clamped, header_->sectionSize(index.column()),
                 rowHeight_);
}

// Moves the vertical bar in rows and the horizontal one in pixels. The targets may fall outside
// the range, for example below 0 for a row near the start; setValue brings them back into it.
void TDBGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model())
        return;
    const int rows = RowsInView();
    const int top = TopRow();
    int value = top;
    switch (hint) {
    case PositionAtTop:
        value = index.row();
        break;
    case PositionAtBottom:
        // Makes the row the last one fully in view: row 50 with 10 rows in view gives 41, so 41 to
        // 50 are shown.
        value = index.row() - rows + 1;
        break;
    case PositionAtCenter:
        value = index.row() - rows / 2;
        break;
    case EnsureVisible:
        if (index.row() < top)
            value = index.row();
        else if (index.row() >= top + rows)
            value = index.row() - rows + 1;
        break;
    }
    verticalScrollBar()->setValue(value);

    const int left = header_->sectionPosition(index.column());
    const int width = header_->sectionSize(index.column());
    const int shown = horizontalScrollBar()->value();
    const int room = viewport()->width();
    // A column cut at the left, or wider than the viewport, is set with its left edge in view.
    // Otherwise one cut at the right is moved in just far enough: left 500, width 100 and room 400
    // give 200.
    if (left < shown || width > room)
        horizontalScrollBar()->setValue(left);
    else if (left + width > shown + room)
        horizontalScrollBar()->setValue(left + width - room);
    viewport()->update();
}

int TDBGrid::horizontalOffset() const { return horizontalScrollBar()->value(); }

// In pixels, as Qt expects, although the bar counts rows. The product can exceed an int, as 100
// million rows of 22 pixels do, so it is made in 64 bits and capped.
int TDBGrid::verticalOffset() const { return int(std::min<qint64>(qint64(TopRow()) * rowHeight_, INT_MAX)); }

// Works with the column's place on the screen and turns it back into the model's column at the
// end, so moved columns are walked as the user sees them. Rows end at the last one the model has;
// keyPressEvent fetches the rest before Ctrl+End gets here.
QModelIndex TDBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (!model())
        return {};
    const int rows = model()->rowCount(rootIndex());
    const int columns = header_->count();
    if (rows == 0 || columns == 0)
        return {};
    const QModelIndex current = currentIndex();
    // Without a current cell every movement starts at the first row, in the column shown first.
    if (!current.isValid())
        return model()->index(0, header_->logicalIndex(0), rootIndex());
    int row = current.row();
    // Left and right go by the columns as shown.
    int column = header_->visualIndex(current.column());
    switch (cursorAction) {
    case MoveUp:
        row = std::max(0, row - 1);
        break;
    case MoveDown:
        row = std::min(rows - 1, row + 1);
        break;
    case MoveLeft:
        column = std::max(0, column - 1);
        break;
    case MoveRight:
        column = std::min(columns - 1, column + 1);
        break;
    // Previous and Next go on into the neighbouring row at the row's edge, and stay where they are
    // at the first and the last cell of the table.
    case MovePrevious:
        if (column > 0) {
            --column;
        } else if (row > 0) {
            --row;
            column = columns - 1;
        }
        break;
    case MoveNext:
        if (column < columns - 1) {
            ++column;
        } else if (row < rows - 1) {
            ++row;
            column = 0;
        }
        break;
    case MoveHome:
        column = 0;
        if (modifiers & Qt::ControlModifier)
            row = 0;
        break;
    case MoveEnd:
        column = columns - 1;
        if (modifiers & Qt::ControlModifier)
            row = rows - 1;
        break;
    case MovePageUp:
        row = std::max(0, row - RowsInView());
        break;
    case MovePageDown:
        // Added in 64 bits, since a row near INT_MAX plus a page would not fit an int.
        row = int(std::min<qint64>(rows - 1, qint64(row) + RowsInView()));
        break;
    }
    return model()->index(row, header_->logicalIndex(column), rootIndex());
}

void TDBGrid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel() || !model())
        return;
    const QRect r = rect.normalized();
    const QModelIndex from = indexAt(r.topLeft());
    const QModelIndex to = indexAt(r.bottomRight());
    // If a corner lies outside the cells, for example below the last row, the selection stays as
    // it was.
    if (!from.isValid() || !to.isValid())
        return;
    QItemSelection cells;
    const int firstColumn = std::min(header_->visualIndex(from.column()), header_->visualIndex(to.column()));
    const int lastColumn = std::max(header_->visualIndex(from.column()), header_->visualIndex(to.column()));
    // Moved columns that are neighbours on the screen need not be neighbours in the model, so each
    // gets a range of its own. Unmoved, the visual and the model's numbers are the same, and one
    // range covers the rectangle.
    if (header_->sectionsMoved()) {
        for (int visual = firstColumn; visual <= lastColumn; ++visual) {
            const int column = header_->logicalIndex(visual);
            cells.select(model()->index(from.row(), column), model()->index(to.row(), column));
        }
    } else {
        cells.select(model()->index(from.row(), firstColumn), model()->index(to.row(), lastColumn));
    }
    selectionModel()->select(cells, command);
}

// The region to repaint when the selection changes, limited to the rows in view, so a selection of
// a million rows costs no more here than one of a screenful. The extra row in bottom is the partly
// visible one.
QRegion TDBGrid::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const int top = TopRow();
    const int bottom = top + RowsInView() + 1;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.bottom() < top || range.top() > bottom)
            continue;
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        for (int column = range.left(); column <= range.right(); ++column) {
            const QRect a = visualRect(model()->index(first, column));
            const QRect b = visualRect(model()->index(last, column));
            region += a.united(b);
        }
    }
    return region;
}

// Paints the rows and columns that the event's rectangle touches, first the cells through the
// delegate, then the lines over them. The model is asked for nothing outside that rectangle, which
// keeps a repaint independent of the size of the result.
void TDBGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    if (!model() || header_->count() == 0)
        return;
    const int rows = model()->rowCount(rootIndex());
    const QRect area = event->rect();
    const int top = TopRow();
    const int firstRow = top + std::max(0, area.top()) / rowHeight_;
    // With row 10 at the top and rows of 22, a rectangle that ends at 65 reaches row 10 + 2 = 12.
    // An empty result gives -1, and the loop does not run.
    const int lastRow = int(std::min<qint64>(rows - 1, top + qint64(area.bottom()) / rowHeight_));
    int firstColumn = header_->visualIndexAt(area.left());
    int lastColumn = header_->visualIndexAt(area.right());
    // The header answers -1 for a place with no column, such as the space right of the last one;
    // the first or the last column is taken then.
    if (firstColumn < 0)
        firstColumn = 0;
    if (lastColumn < 0)
        lastColumn = header_->count() - 1;

    // One option serves all the cells, so its state has to be put back for each of them, or a
    // selected cell would pass its look on to the next. The delegate works on a copy, so its
    // changes do not come back.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    // The cell under the mouse, where the style draws one so.
    const QModelIndex hover = viewport()->testAttribute(Qt::WA_Hover) && viewport()->underMouse()
                                  ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                  : QModelIndex();
    QItemSelectionModel* const selection = selectionModel();
    QAbstractItemDelegate* const delegate = itemDelegate();
    // The grid's lines take the last pixel of each cell, as in a table view.
    constexpr int kGrid = 1;
    // The right edge of the columns painted; the horizontal lines end there and do not run on into
    // the empty space beside them.
    int right = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = (row - top) * rowHeight_;
        for (int visual = firstColumn; visual <= lastColumn; ++visual) {
            const int column = header_->logicalIndex(visual);
            if (header_->isSectionHidden(column))
                continue;
            const int x = header_->sectionViewportPosition(column);
            const int width = header_->sectionSize(column);
            right = std::max(right, x + width);
            const QModelIndex index = model()->index(row, column, rootIndex());
            option.rect = QRect(x, y, width - kGrid, rowHeight_ - kGrid);
            option.state = state;
            if (selection && selection->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (index == hover)
                option.state |= QStyle::State_MouseOver;
            if (state & QStyle::State_Enabled)
                option.palette.setCurrentColorGroup(QPalette::Normal);
            if (focus && index == current)
                option.state |= QStyle::State_HasFocus;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            delegate->paint(&painter, option, index);
        }
    }
    // No row was touched, because the result is empty or the rectangle lies below the last row, so
    // there are no lines either.
    if (lastRow < firstRow)
        return;
    const QColor line =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    painter.setPen(QPen(line, 0));
    const int bottom = (lastRow - top + 1) * rowHeight_;
    const int startY = (firstRow - top) * rowHeight_;
    for (int row = firstRow; row <= lastRow; ++row) {
        // The last pixel of the row, which the cell's rectangle left free: for the top row and a
        // height of 22 that is 21.
        const int y = (row - top + 1) * rowHeight_ - kGrid;
        painter.drawLine(area.left(), y, std::min(area.right(), right - 1), y);
    }
    for (int visual = firstColumn; visual <= lastColumn; ++visual) {
        const int column = header_->logicalIndex(visual);
        if (header_->isSectionHidden(column))
            continue;
        const int x = header_->sectionViewportPosition(column) + header_->sectionSize(column) - kGrid;
        painter.drawLine(x, startY, x, bottom - 1);
    }
}

TGridFindBar* TDBGrid::FindBar()
{
    if (!findBar_)
        findBar_ = new TGridFindBar(this);
    return findBar_;
}

void TDBGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (findBar_ && findBar_->isVisible())
        findBar_->Place();
}

void TDBGrid::updateGeometries()
{
    // Setting the margins and the bars' ranges can change the viewport and call this method again
    // from within; the flag stops that inner call.
    if (inGeometries_)
        return;
    inGeometries_ = true;
    const int height = header_->isHidden() ? 0 : std::max(header_->minimumHeight(), header_->sizeHint().height());
    setViewportMargins(0, height, 0, 0);
    // Read after the margins are set, because they decide where the viewport begins; the titles go
    // into the strip just above it.
    const QRect placed = viewport()->geometry();
    header_->setGeometry(placed.left(), placed.top() - height, placed.width(), height);

    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int inView = RowsInView();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(inView);
    // The highest value is the top row that still fills the view: 1000 rows with 20 in view give
    // 980. With fewer rows than fit, the range is 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, rows - inView));
    const int room = viewport()->width();
    horizontalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setPageStep(room);
    horizontalScrollBar()->setRange(0, std::max(0, header_->length() - room));
    header_->setOffset(horizontalScrollBar()->value());
    inGeometries_ = false;
    // The base of the table view's own: editors placed, more rows fetched if in view.
    QAbstractItemView::updateGeometries();
}

// Moves the picture already painted and lets just the uncovered strip be painted anew. From a jump
// of a viewport's height on nothing of it can be kept, so the whole is repainted; below that the
// distance also fits an int.
void TDBGrid::scrollContentsBy(int dx, int dy)
{
    // The titles are a widget of their own and do not move with the viewport, so they are given
    // the new offset here.
    if (dx != 0)
        header_->setOffset(horizontalScrollBar()->value());
    // A step of the vertical bar is a row.
    const qint64 pixels = qint64(dy) * rowHeight_;
    if (pixels != 0 && std::abs(pixels) >= viewport()->height()) {
        viewport()->update();
        return;
    }
    // Areas still waiting to be repainted are moved along first; otherwise they would be repainted
    // at their old place after the scroll.
    scrollDirtyRegion(dx, int(pixels));
    viewport()->scroll(dx, int(pixels));
}

// Measures the rows in view, with the partly visible one, and not the whole column, so a long
// result costs no more than a short one. The extra pixel is for the grid's line.
int TDBGrid::sizeHintForColumn(int column) const
{
    if (!model() || column < 0 || column >= header_->count())
        return -1;
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int top = TopRow();
    const int last = std::min(model()->rowCount(rootIndex()) - 1, top + RowsInView());
    int hint = 0;
    for (int row = top; row <= last; ++row) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        hint = std::max(hint, itemDelegate()->sizeHint(option, index).width());
    }
    return hint + 1;
}

void TDBGrid::FitColumns()
{
    rowHeight_ = fontMetrics().height() + 6;
    updateGeometries();
    if (!model())
        return;
    // Half the viewport, but at least 64, which also keeps the upper limit above the 48 below, as
    // std::clamp requires. In a viewport of 800 the limit is 400: a wanted width of 20 becomes 48
    // and one of 900 becomes 400.
    const int limit = std::max(64, viewport()->width() / 2);
    for (int column = 0; column < model()->columnCount(); ++column) {
        const int wanted = std::max(header_->sectionSizeHint(column), sizeHintForColumn(column));
        setColumnWidth(column, std::clamp(wanted + 8, 48, limit));
    }
    updateGeometries();
}

// Needs a selection model; the copying methods check for one first. Both ends of a range are
// inclusive, and its rows are those shown, so the receiver also needs the model's order to find
// them in the query.
std::vector<CellRange> TDBGrid::SelectedRanges() const
{
    // The selection's rectangles, not its cells: Ctrl+A over a million rows is one.
    std::vector<CellRange> ranges;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        if (r.isValid())
            ranges.push_back(CellRange{std::size_t(r.top()), std::size_t(r.left()), std::size_t(r.bottom()),
                                       std::size_t(r.right())});
    return ranges;
}

// Puts the selection on the clipboard in the format asked for. INSERT first asks for the table's
// name, offering the one found from the fields. Cancelling that question, an error or an empty
// outcome leaves the clipboard as it was.
void TDBGrid::CopySelectionAs(ExportFormat format)
{
    auto* rows = qobject_cast<TQueryModel*>(model());
    if (!rows || !selectionModel() || !selectionModel()->hasSelection())
        return;
    TQuery& query = rows->Query();
    ExportOptions options;
    if (format == ExportFormat::SqlInsert) {
        bool accepted = false;
        const QString table = QInputDialog::getText(window(), QStringLiteral("Kopiuj jako INSERT"),
                                                    QStringLiteral("&Tabela:"), QLineEdit::Normal,
                                                    ToQString(ResultTable(query.Fields())), &accepted);
        if (!accepted)
            return;
        options.insert.table = table.trimmed().toStdString();
        options.insert.engine = query.Database().Dbms();
        options.insert.backslashEscapes = query.Database().Dialect().backslashEscapes;
    }
    std::string text;
    try {
        // The qualified name is needed: inside the class the bare one would find this method and
        // not the function that makes the text.
        text = vostrel::CopySelectionAs(query, SelectedRanges(), format, options, rows->Order());
    } catch (const std::exception& e) {
        // Stopped by the user: nothing to say, the clipboard is as it was.
        if (e.what() != kCancelledMessage)
            ShowErrorMessage(window(), QStringLiteral("Error"), ToQString(e.what()));
        return;
    }
    if (!text.empty())
        QApplication::clipboard()->setText(ToQString(text));
}

void TDBGrid::CopySelection()
{
    auto* rows = qobject_cast<TQueryModel*>(model());
    if (!rows || !selectionModel() || !selectionModel()->hasSelection())
        return;
    const std::vector<CellRange> ranges = SelectedRanges();
    SelectionText copy;
    try {
        copy = vostrel::CopySelection(rows->Query(), ranges, rows->Order());
    } catch (const std::exception& e) {
        // Stopped by the user: nothing to say, the clipboard is as it was.
        if (e.what() != kCancelledMessage)
            ShowErrorMessage(window(), QStringLiteral("Error"), ToQString(e.what()));
        return;
    }
    if (copy.text.empty())
        return;
    auto* data = new QMimeData;
    // exchange takes the core's text out of copy, so its UTF-8 is freed as soon as it is converted
    // and a large selection is not held in both encodings longer than needed.
    data->setText(ToQString(std::exchange(copy.text, {})));
    data->setHtml(ToQString(std::exchange(copy.html, {})));
    // The clipboard takes over data from here, so it is not deleted in this method.
    QApplication::clipboard()->setMimeData(data);
    if (copy.cutValues > 0) {
        // The clipboard holds less than the data source: the user must hear it.
        ShowMessage(window(), QMessageBox::Information, QStringLiteral("Kopiuj"),
                    ToQString(CutValuesNote(copy.cutValues, rows->Query().BlobSizeBytes())));
    }
}

// Makes a new menu for each request, and it deletes itself when closed. The actions and the
// submenu belong to the grid and are only lent to it, so they survive; their enabled states are
// brought up to date here, just before they are shown.
void TDBGrid::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("GridMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    copyAction_->setEnabled(selectionModel() && selectionModel()->hasSelection());
    menu->addAction(copyAction_);
    copyAsMenu_->setEnabled(copyAction_->isEnabled());
    menu->addMenu(copyAsMenu_);
    // Goes by columns, not rows: a result without rows still counts as one for these actions.
    const bool hasResult = model() && model()->columnCount() > 0;
    for (QAction* action : menuActions_) {
        action->setEnabled(hasResult);
        menu->addAction(action);
    }
    menu->addSeparator();
    auto* rows = qobject_cast<TQueryModel*>(model());
    sortUpAction_->setEnabled(hasResult && currentIndex().isValid());
    sortDownAction_->setEnabled(sortUpAction_->isEnabled());
    engineOrderAction_->setEnabled(rows && rows->SortColumn() >= 0);
    menu->addAction(sortUpAction_);
    menu->addAction(sortDownAction_);
    menu->addAction(engineOrderAction_);
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the menu key: under the current cell, or the grid's corner.
        const QRect cell = visualRect(currentIndex());
        at = viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(0, 0));
    }
    menu->popup(at);
    event->accept();
}

// Decides what Ctrl+Home and Ctrl+End do to the selection: with Shift it is extended from where it
// began to the new cell, without it the new cell alone is selected. Other keys and the mouse
// follow the table view's own rules.
QItemSelectionModel::SelectionFlags TDBGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    if (event && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && (modifiers & Qt::ControlModifier)) {
            // The grid selects cells, not rows: no row or column flag.
            return modifiers & Qt::ShiftModifier ? QItemSelectionModel::SelectCurrent
                                                 : QItemSelectionModel::ClearAndSelect;
        }
    }
    return QTableView::selectionCommand(index, event);
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    // Tab moves between cells; Ctrl+Tab is the pages' own key, as on every
    // other page (the view would take it as one more Tab).
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        (event->modifiers() & Qt::ControlModifier)) {
        // An ignored event goes on to the parent widget, which is how the key gets past the grid.
        event->ignore();
        return;
    }
    // Caught before the base class sees it, since Qt's item view would copy the text of the
    // current cell alone.
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    // The rows have to be there before the base handles the key, because moveCursor takes the last
    // row from the model's count. If the fetch fails, the cursor goes to the last row that did
    // arrive.
    if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        // Ctrl+End goes to the last row of the result, not of the rows fetched so far.
        if (auto* rows = qobject_cast<TQueryModel*>(model()))
            rows->FetchAll();
    }
    QTableView::keyPressEvent(event);
}

} // namespace vostrel
