// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/plan/Plan.h"

#include "systools/Exception.h"
#include "workbench/engine/EngineThread.h"
#include "workbench/engine/Query.h"
#include "workbench/engine/RowSink.h"

#include <algorithm>
#include <map>
#include <memory>

namespace vostrel {

namespace {

// Builds the statement that asks an engine for its plan, and turns the answer into a tree of nodes
// with their own times and misestimates worked out. The TQuery form of ReadPlan collects the
// result as rows of text and hands them to the form that takes rows, which picks a reader by the
// engine's PlanText. The readers fill in what the engine said; Finish then walks each root, so it
// has to come after them. SQLite's rows are read here, JSON goes to ReadPostgresPlan or
// ReadMariaPlan.
bool IsStatementEnd(char c) { return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Each node's own time and whether its estimate was far off, after the
// readers have filled in what the engine said.
void Finish(PlanNode& node)
{
    // Children are finished first, since a grouping child may get its total only in its own
    // Finish, and this sum needs it. With a total of 10 ms over children of 3 and 4 ms, the node's
    // own time is 3 ms.
    double children = 0;
    bool timedChildren = false;
    for (PlanNode& child : node.children) {
        Finish(child);
        children += child.totalTime.value_or(0);
        timedChildren = timedChildren || child.totalTime;
    }
    // A node that only groups others (MariaDB's nested loop) took their time.
    if (!node.totalTime && timedChildren)
        node.totalTime = children;
    // The children's sum can exceed the node's own figure, so the difference is held at 0 rather
    // than going negative.
    if (node.totalTime)
        node.ownTime = std::max(0.0, *node.totalTime - children);
    // A node that ran 0 times says nothing about its estimate and is left unmarked; an engine that
    // gives no loop count is taken as one run. An estimate of 5 rows against 60 actual gives 12,
    // past the factor of 10, and is marked; 0 against 0 gives 1 and is not.
    if (node.estimatedRows && node.actualRows && node.loops.value_or(1) > 0) {
        // A node estimated at 0 rows that gives none is right; floors of one
        // row keep a ratio of nothing to nothing out.
        const double ratio = std::max(*node.actualRows, 1.0) / std::max(*node.estimatedRows, 1.0);
        node.misestimated = ratio >= kMisestimateFactor || ratio <= 1 / kMisestimateFactor;
    }
}

// A NULL becomes an empty value between its tabs, so the columns keep their places in the text for
// copying.
std::string Line(const PlanRow& row)
{
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i)
            line += '\t';
        line += row[i].value_or("");
    }
    return line;
}

// SQLite's words for what a node does, before what it reads.
constexpr std::string_view kReadingWords[] = {"SCAN ", "SEARCH "};

} // namespace

// The engine's abilities are checked before the statement, so an engine without plans is reported
// even for empty text. Nothing is put between prefix and statement: the prefix has to end with its
// own space.
std::string ExplainStatement(DbmsKind engine, std::string_view sql, bool withExecution)
{
    const EngineRow& row = EngineOf(engine);
    const std::string name = row.dbmsName.empty() ? std::string("this engine") : std::string(row.dbmsName);
    if (row.planText == PlanText::None || row.explainPrefix.empty())
        throw Exception("Vostrel does not know the plans of " + name + ".");
    if (withExecution && row.explainWithExecutionPrefix.empty())
        throw Exception(name + " gives no plan with execution: it shows only the plan it would use, without running "
                               "the statement (Pokaż plan, Ctrl+E).");
    // "SELECT 1 ; " is cut back to "SELECT 1", and text of nothing but semicolons and blanks to
    // nothing, which the next check refuses.
    while (!sql.empty() && IsStatementEnd(sql.back()))
        sql.remove_suffix(1);
    if (sql.find_first_not_of(" \t\r\n") == std::string_view::npos)
        throw Exception("There is no statement to explain.");
    std::string text(withExecution ? row.explainWithExecutionPrefix : row.explainPrefix);
    text += sql;
    return text;
}

Plan ReadPlan(DbmsKind engine, bool executed, const std::vector<PlanRow>& rows)
{
    Plan plan;
    switch (EngineOf(engine).planText) {
    case PlanText::SqliteRows:
        plan = ReadSqlitePlan(rows);
        break;
    case PlanText::PostgresJson:
    case PlanText::MariaJson: {
        // One document, in the first column; a driver may hand it over in
        // several rows.
        std::string json;
        // Joined with nothing in between, because a break between rows may fall inside a string or
        // a number of the document.
        for (const PlanRow& row : rows)
            if (!row.empty() && row[0])
                json += *row[0];
        plan = EngineOf(engine).planText == PlanText::PostgresJson ? ReadPostgresPlan(json, executed)
                                                                   : ReadMariaPlan(json, executed);
        break;
    }
    case PlanText::None:
        throw Exception("Vostrel does not know the plans of this engine.");
    }
    // The roots' times are added only after Finish, which may have given a root its total from its
    // children.
    for (PlanNode& root : plan.roots) {
        Finish(root);
        plan.totalTime += root.totalTime.value_or(0);
    }
    return plan;
}

Plan ReadPlan(DbmsKind engine, bool executed, TQuery& query)
{
    // The explaining statement's answer, kept as text: a few rows, or one
    // JSON document.
    class PlanRows : public RowSink {
    public:
        explicit PlanRows(std::size_t blobSizeBytes) : blobSizeBytes_(blobSizeBytes) {}
        // Begin has to come before the first Row: cells is a bare pointer, and columns_ is the
        // only bound on reading it.
        void Begin(const std::vector<TField>& fields) override { columns_ = fields.size(); }
        void Row(const CellView* cells) override
        {
            PlanRow& row = rows.emplace_back();
            for (std::size_t c = 0; c < columns_; ++c) {
                // A cut value stops the reading here, since a shortened JSON document would fail
                // later with a misleading parse error and a shortened SQLite detail would pass
                // unnoticed.
                if (cells[c].truncated)
                    throw Exception("The plan is longer than BLOB SIZE keeps (" +
                                    std::to_string(blobSizeBytes_ / 1024) +
                                    " KB): connect with a larger BLOB SIZE to read it.");
                row.push_back(cells[c].isNull ? std::nullopt : std::optional<std::string>(std::string(cells[c].text)));
            }
        }
        void End() override {}

        std::vector<PlanRow> rows;

    private:
        const std::size_t blobSizeBytes_;
        std::size_t columns_ = 0;
    };
    auto sink = std::make_shared<PlanRows>(query.BlobSizeBytes());
    query.ReadRows(RowsToRead::All(true), sink, EngineWork::Fetch);
    return ReadPlan(engine, executed, sink->rows);
}

Plan ReadSqlitePlan(const std::vector<PlanRow>& rows)
{
    Plan plan;
    // Nodes by id, each placed under its parent; SQLite lists a parent
    // before its children.
    struct Placed {
        // Indexes rather than pointers: adding a sibling can move the whole vector of nodes and
        // leave pointers dangling, while an index stays right because nodes are only ever
        // appended.
        std::vector<std::size_t> path; // indexes from the roots down
    };
    std::map<std::string, Placed> placed;
    for (const PlanRow& row : rows) {
        if (!plan.engineText.empty())
            plan.engineText += '\n';
        plan.engineText += Line(row);
        // The columns are taken by position: id, parent, one that is not read, and detail.
        if (row.size() < 4 || !row[0] || !row[3])
            throw Exception("The plan SQLite gave has no id and detail in a row.");
        PlanNode node;
        const std::string& detail = *row[3];
        node.operation = detail;
        // The word is compared with its trailing space, which is then dropped: "SCAN orders" gives
        // the operation "SCAN" and the target "orders". Any other detail stays whole as the
        // operation, with no target.
        for (std::string_view word : kReadingWords)
            if (detail.compare(0, word.size(), word) == 0) {
                node.operation = std::string(word.substr(0, word.size() - 1));
                node.target = detail.substr(word.size());
            }
        node.fields = {{"id", *row[0]}, {"parent", row[1].value_or("")}, {"detail", detail}};
        std::vector<PlanNode>* siblings = &plan.roots;
        std::vector<std::size_t> path;
        // A parent that has not been placed makes the node a root; that is how SQLite's parent 0
        // for top-level nodes works. Rows with id and parent (2, 0), (5, 2), (7, 2) get the paths
        // {0}, {0, 0}, {0, 1}.
        if (auto parent = placed.find(row[1].value_or("0")); parent != placed.end()) {
            path = parent->second.path;
            PlanNode* at = &plan.roots[path[0]];
            for (std::size_t i = 1; i < path.size(); ++i)
                at = &at->children[path[i]];
            siblings = &at->children;
        }
        // The size before the push is the index the new node will have, so this line has to stay
        // ahead of push_back.
        path.push_back(siblings->size());
        siblings->push_back(std::move(node));
        placed[*row[0]] = Placed{std::move(path)};
    }
    if (plan.roots.empty())
        throw Exception("SQLite gave no plan for the statement.");
    return plan;
}

} // namespace vostrel
