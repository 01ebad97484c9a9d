// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A statement's plan as the engine gives it, read into one tree of nodes:
// what each node does and reads, the engine's estimates, what really
// happened where the statement was run, and each node's own share of the
// time. The engine's own text is kept beside the tree, for copying as it
// came. Each engine explains in its own words (Engines.cpp: what goes before
// the statement, how the answer reads); the tree is the same for all.
#include "workbench/engine/Engines.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

class TQuery;

// One field of a node as the engine named it, its value as text (a list or
// an object of the engine's written as JSON).
struct PlanField {
    std::string name;
    std::string value;
};

struct PlanNode {
    // What the node does ("Seq Scan", "Hash Join", "SCAN", "ALL") and what
    // it reads (a table and its alias, an index), empty where nothing.
    std::string operation;
    std::string target;
    // The engine's estimates: rows (each time the node runs) and the cost
    // of the node with everything under it.
    std::optional<double> estimatedRows;
    std::optional<double> estimatedCost;
    // With execution: rows each time it ran, how many times, and the
    // milliseconds it took in all, its children's included.
    std::optional<double> actualRows;
    std::optional<double> loops;
    std::optional<double> totalTime;
    // Milliseconds without its children's; 0 without execution.
    double ownTime = 0;
    // The actual rows are at least kMisestimateFactor times the estimate,
    // or at most a kMisestimateFactor-th of it.
    bool misestimated = false;
    std::vector<PlanField> fields;
    std::vector<PlanNode> children;
};

struct Plan {
    std::vector<PlanNode> roots;
    // The statement was run to make it: the actual figures are there.
    bool executed = false;
    // Milliseconds of the whole statement, the sum of the roots' times; 0
    // without execution.
    double totalTime = 0;
    // The engine's answer as it came: the JSON document, or the rows as
    // lines of tab-separated values.
    std::string engineText;
};

inline constexpr double kMisestimateFactor = 10;

// The statement that asks engine for the plan of sql (without its closing
// ";"), run or not. Throws Exception with a plain message where the engine
// gives no such plan.
std::string ExplainStatement(DbmsKind engine, std::string_view sql, bool withExecution);

// The engine's answer read into the tree: rows of text, NULL as nullopt,
// as the explaining statement's result gave them. Throws Exception when
// the answer is not what the engine gives.
using PlanRow = std::vector<std::optional<std::string>>;
Plan ReadPlan(DbmsKind engine, bool executed, const std::vector<PlanRow>& rows);

// The plan in the result of the explaining statement that query ran, read
// whole by the query's one reading of a result (the rest of its rows
// fetched). Throws Exception when a value of it was cut at BLOB SIZE or the
// reading was stopped, EDatabaseError when the fetch fails.
Plan ReadPlan(DbmsKind engine, bool executed, TQuery& query);

// The readers behind ReadPlan, one per engine's answer.
Plan ReadPostgresPlan(std::string_view json, bool executed);
Plan ReadMariaPlan(std::string_view json, bool executed);
Plan ReadSqlitePlan(const std::vector<PlanRow>& rows);

} // namespace vostrel
