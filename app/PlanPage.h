// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Plan" page: a statement's plan as a tree of its nodes, each with what
// it does and reads, the engine's estimates, what really happened where the
// statement was run, and its own share of the statement's time as a bar, so
// that the slowest nodes stand out; a node whose rows were ten times off
// its estimate is marked. The node chosen shows every field the engine gave
// for it; "Kopiuj plan" copies the engine's own text as it came.
#include "workbench/plan/Plan.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vostrel {

class TPlanPage : public QWidget {
    Q_OBJECT
public:
    explicit TPlanPage(QWidget* parent = nullptr);

    // Shows plan in place of the one shown before.
    void ShowPlan(Plan plan);
    const Plan& Shown() const { return plan_; }

    // The tree's columns.
    enum Column { kOperation, kTarget, kEstimatedRows, kCost, kActualRows, kLoops, kTime, kShare, kColumns };
    // The item's data (Qt::UserRole + n): its node's own share of the time
    // (0 to 1), whether its estimate was far off, whether it is the slowest.
    static constexpr int kShareRole = 0x0100 + 1;
    static constexpr int kMisestimatedRole = 0x0100 + 2;
    static constexpr int kSlowestRole = 0x0100 + 3;

    QTreeWidget* Tree() const { return tree_; }
    QTreeWidget* Fields() const { return fields_; }
    QPushButton* CopyButton() const { return copy_; }

private:
    void AddNodes(QTreeWidgetItem* parent, const std::vector<PlanNode>& nodes, const PlanNode* slowest);
    void ShowFields(QTreeWidgetItem* item);

    Plan plan_;
    QLabel* summary_;
    QTreeWidget* tree_;
    QTreeWidget* fields_;
    QPushButton* copy_;
};

} // namespace vostrel
