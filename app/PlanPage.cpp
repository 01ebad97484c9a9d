// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlanPage.h"

#include "app/QtText.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace vostrel {

namespace {

// The node's own share of the time as a bar across its cell, in the
// palette's highlight over the base, with the percentage over it.
class ShareDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only cells given a share by AddNodes get a bar; the others are painted as ordinary
        // cells.
        const QVariant share = index.data(TPlanPage::kShareRole);
        if (!share.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The style draws the cell's background and selection without text; the text is drawn
        // last, otherwise the bar would cover it.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QRect bar = opt.rect.adjusted(2, 3, -2, -3);
        // In a cell 104 pixels wide the margins leave 100, so a share of 0.25 gives a bar of 25.
        // The clamp keeps a share above 1 inside the cell.
        bar.setWidth(static_cast<int>(bar.width() * std::clamp(share.toDouble(), 0.0, 1.0)));
        painter->save();
        QColor fill = opt.palette.color(QPalette::Highlight);
        // Partly transparent, so the cell's own background, selected or not, shows through the
        // bar.
        fill.setAlpha(140);
        painter->fillRect(bar, fill);
        painter->setPen(
            opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(opt.rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight, text);
        painter->restore();
    }
};

QString Figure(const std::optional<double>& value, int decimals)
{
    // A figure the engine did not give leaves the cell empty, which keeps it apart from a real
    // zero.
    if (!value)
        return {};
    return QLocale::c().toString(*value, 'f', decimals);
}

QString Rows(const std::optional<double>& value)
{
    // Estimates and MariaDB's averages come with fractions; a row count reads whole.
    if (!value)
        return {};
    // 12.0 reads "12", 0.333 reads "0.3".
    return QLocale::c().toString(*value, 'f', *value == static_cast<long long>(*value) ? 0 : 1);
}

// Walks the tree depth first, each node before its children, carrying the best found so far
// through the recursion. The strict comparison keeps the first of equals: a parent with 2 ms and
// two children with 5 ms each give the first child. Nodes without time of their own are passed
// over, so the result is null when no node has any. The pointer returned points into nodes itself,
// not at a copy.
const PlanNode* SlowestOf(const std::vector<PlanNode>& nodes, const PlanNode* best)
{
    for (const PlanNode& node : nodes) {
        if (node.ownTime > 0 && (!best || node.ownTime > best->ownTime))
            best = &node;
        best = SlowestOf(node.children, best);
    }
    return best;
}

} // namespace

TPlanPage::TPlanPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PlanPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 2, 4, 2);
    summary_ = new QLabel(QStringLiteral("Brak planu"), this);
    summary_->setObjectName(QStringLiteral("PlanSummary"));
    copy_ = new QPushButton(QStringLiteral("Kopiuj plan"), this);
    copy_->setObjectName(QStringLiteral("PlanCopy"));
    copy_->setEnabled(false);
    top->addWidget(summary_, 1);
    top->addWidget(copy_);
    layout->addLayout(top);

    auto* split = new QSplitter(Qt::Vertical, this);
    tree_ = new QTreeWidget(split);
    tree_->setObjectName(QStringLiteral("PlanTree"));
    tree_->setAccessibleName(QStringLiteral("Plan"));
    tree_->setColumnCount(kColumns);
    tree_->setHeaderLabels({QStringLiteral("Operacja"), QStringLiteral("Czyta"), QStringLiteral("Wiersze (szac.)"),
                            QStringLiteral("Koszt"), QStringLiteral("Wiersze"), QStringLiteral("Pętle"),
                            QStringLiteral("Czas [ms]"), QStringLiteral("Udział w czasie")});
    // A view does not take ownership of its delegate, so the tree is made its parent to have it
    // deleted along with the tree.
    tree_->setItemDelegateForColumn(kShare, new ShareDelegate(tree_));
    tree_->setUniformRowHeights(true);
    tree_->header()->setStretchLastSection(true);
    fields_ = new QTreeWidget(split);
    fields_->setObjectName(QStringLiteral("PlanFields"));
    fields_->setAccessibleName(QStringLiteral("Pola węzła"));
    fields_->setRootIsDecorated(false);
    fields_->setHeaderLabels({QStringLiteral("Pole"), QStringLiteral("Wartość")});
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    // The item is null when the tree has no current item any more; ShowFields then just empties
    // the list.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ShowFields(item); });
    // Reads plan_ at the moment of the click, so the one connection serves each later plan too.
    connect(copy_, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(ToQString(plan_.engineText)); });
}

void TPlanPage::ShowPlan(Plan plan)
{
    plan_ = std::move(plan);
    tree_->clear();
    fields_->clear();
    const bool run = plan_.executed;
    // Set both ways on each call, so that a plan with execution brings back the columns an earlier
    // plan without it had hidden.
    for (int c : {kActualRows, kLoops, kTime, kShare})
        tree_->setColumnHidden(c, !run);
    summary_->setText(run ? QStringLiteral("Plan z wykonaniem: %1 ms").arg(Figure(plan_.totalTime, 3))
                          : QStringLiteral("Plan bez wykonania"));
    // SlowestOf and the items both work with addresses of nodes inside plan_.roots. The plan
    // therefore has to be in plan_ before this, and its nodes must stay where they are for as long
    // as the items are in use.
    AddNodes(nullptr, plan_.roots, run ? SlowestOf(plan_.roots, nullptr) : nullptr);
    tree_->expandAll();
    for (int c = 0; c < kColumns; ++c)
        tree_->resizeColumnToContents(c);
    copy_->setEnabled(!plan_.engineText.empty());
    // Making the first root current fires currentItemChanged, which fills the field list through
    // ShowFields. A plan with no nodes leaves both trees empty.
    if (tree_->topLevelItemCount() > 0)
        tree_->setCurrentItem(tree_->topLevelItem(0));
}

// Adds one item per node and recurses into its children with that item as parent; a null parent
// means the top level. slowest is matched by address, so it must come from the same tree as nodes;
// null marks nothing, as for a plan without execution.
void TPlanPage::AddNodes(QTreeWidgetItem* parent, const std::vector<PlanNode>& nodes, const PlanNode* slowest)
{
    for (const PlanNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(kOperation, ToQString(node.operation));
        item->setText(kTarget, ToQString(node.target));
        item->setText(kEstimatedRows, Rows(node.estimatedRows));
        item->setText(kCost, Figure(node.estimatedCost, 2));
        item->setText(kActualRows, Rows(node.actualRows));
        item->setText(kLoops, Rows(node.loops));
        item->setText(kTime, Figure(node.totalTime, 3));
        for (int c : {kEstimatedRows, kCost, kActualRows, kLoops, kTime})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // The test also keeps the division from a zero total. A node with 3 ms of its own out of
        // 12 gets the share 0.25 and the text "25.0 %"; when the test fails, the role stays unset
        // and ShareDelegate draws no bar.
        if (plan_.executed && plan_.totalTime > 0) {
            const double share = node.ownTime / plan_.totalTime;
            item->setData(kShare, kShareRole, share);
            item->setText(kShare, QStringLiteral("%1 %").arg(QLocale::c().toString(share * 100, 'f', 1)));
        }
        // Both marks are kept on the operation column, whichever column shows their effect, so
        // they have to be read from there.
        item->setData(kOperation, kMisestimatedRole, node.misestimated);
        item->setData(kOperation, kSlowestRole, &node == slowest);
        // Must follow the setting of the row text above, because it appends to it: 500 becomes
        // "500 (×10 od szacunku)". The wording is the same whether the rows were more or fewer
        // than estimated.
        if (node.misestimated) {
            // Said in words as well, for a screen reader and a glance.
            item->setText(kActualRows, item->text(kActualRows) + QStringLiteral(" (×10 od szacunku)"));
            item->setToolTip(kActualRows, QStringLiteral("Wierszy jest co najmniej 10 razy więcej lub mniej, niż "
                                                         "szacował planista: jego statystyki mogą być nieaktualne."));
            QFont bold = item->font(kActualRows);
            bold.setBold(true);
            item->setFont(kActualRows, bold);
        }
        if (&node == slowest) {
            QFont bold = item->font(kOperation);
            bold.setBold(true);
            for (int c = 0; c < kColumns; ++c)
                item->setFont(c, bold);
            item->setToolTip(kShare, QStringLiteral("Najwolniejszy węzeł planu"));
        }
        // Keeps the node's address as an integer, for ShowFields to turn back into a pointer. It
        // refers to the element inside plan_, which is why the loop must go by reference: the
        // address of a loop copy would be dead after the step. Qt::UserRole itself is free for
        // this, as the page's own roles start one above it.
        item->setData(kTarget, Qt::UserRole, QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(&node)));
        AddNodes(item, node.children, slowest);
    }
}

void TPlanPage::ShowFields(QTreeWidgetItem* item)
{
    fields_->clear();
    if (!item)
        return;
    // The reverse of the casts in AddNodes. An item without the data yields 0 and so a null
    // pointer, caught below.
    const auto* node =
        reinterpret_cast<const PlanNode*>(static_cast<quintptr>(item->data(kTarget, Qt::UserRole).value<qulonglong>()));
    if (!node)
        return;
    // Constructing an item with the tree as parent inserts it there and hands it to the tree, so
    // the pointer need not be kept.
    for (const PlanField& field : node->fields)
        new QTreeWidgetItem(fields_, {ToQString(field.name), ToQString(field.value)});
    fields_->resizeColumnToContents(0);
}

} // namespace vostrel
