// SPDX-License-Identifier: GPL-3.0-or-later
// The plans that come as JSON documents: PostgreSQL's list of statements,
// each a tree of nodes under "Plan" and "Plans", and MariaDB's query block
// with the tables it reads nested in loops, sorts and subqueries.
#include "systools/Exception.h"
#include "workbench/plan/Plan.h"

#include <nlohmann/json.hpp>

namespace vostrel {

namespace {

using nlohmann::json;

// The engine's document, kept as it came in plan.
json Parse(Plan& plan, std::string_view text, bool executed, std::string_view engine)
{
    plan.engineText = std::string(text);
    plan.executed = executed;
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        throw Exception(std::string("The plan ") + std::string(engine) + " gave is no JSON document: " + e.what());
    }
}

std::string Text(const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::optional<double> Number(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

std::string String(const json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Every member but the children, as the engine named and wrote it.
void TakeFields(PlanNode& node, const json& object, std::initializer_list<std::string_view> children)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(children.begin(), children.end(), it.key()) != children.end())
            continue;
        node.fields.push_back({it.key(), Text(it.value())});
    }
}

PlanNode PostgresNode(const json& object)
{
    if (!object.is_object())
        throw Exception("A node of the plan PostgreSQL gave is no JSON object.");
    PlanNode node;
    node.operation = String(object, "Node Type");
    // As EXPLAIN's text writes them: "Hash Left Join", "Merge Anti Join".
    if (const std::string join = String(object, "Join Type"); !join.empty() && join != "Inner") {
        if (const auto at = node.operation.rfind("Join"); at != std::string::npos)
            node.operation.insert(at, join + " ");
    }
    if (const std::string index = String(object, "Index Name"); !index.empty())
        node.target = "using " + index;
    std::string relation = String(object, "Relation Name");
    if (relation.empty())
        relation = String(object, "CTE Name");
    if (relation.empty())
        relation = String(object, "Function Name");
    if (!relation.empty()) {
        if (const std::string schema = String(object, "Schema"); !schema.empty())
            relation = schema + "." + relation;
        if (const std::string alias = String(object, "Alias");
            !alias.empty() && alias != String(object, "Relation Name"))
            relation += " " + alias;
        node.target += (node.target.empty() ? "on " : " on ") + relation;
    }
    node.estimatedRows = Number(object, "Plan Rows");
    node.estimatedCost = Number(object, "Total Cost");
    node.actualRows = Number(object, "Actual Rows");
    node.loops = Number(object, "Actual Loops");
    // EXPLAIN gives the time of one loop.
    if (const auto time = Number(object, "Actual Total Time"))
        node.totalTime = *time * node.loops.value_or(1);
    TakeFields(node, object, {"Plans"});
    if (const auto plans = object.find("Plans"); plans != object.end() && plans->is_array())
        for (const json& child : *plans)
            node.children.push_back(PostgresNode(child));
    return node;
}

// MariaDB's members that hold nodes rather than values.
bool IsMariaNode(const json& value)
{
    if (value.is_object())
        return true;
    return value.is_array() && !value.empty() && value.front().is_object();
}

PlanNode MariaNode(const std::string& name, const json& object);

// The nodes an array of MariaDB's holds: each element an object with one
// member that names its kind ({"table": {...}}), or a node of the array's
// own kind.
void MariaChildren(PlanNode& parent, const std::string& name, const json& value)
{
    if (value.is_object()) {
        parent.children.push_back(MariaNode(name, value));
        return;
    }
    for (const json& element : value) {
        if (!element.is_object())
            continue;
        if (element.size() == 1 && element.begin()->is_object())
            parent.children.push_back(MariaNode(element.begin().key(), *element.begin()));
        else
            parent.children.push_back(MariaNode(name, element));
    }
}

PlanNode MariaNode(const std::string& name, const json& object)
{
    PlanNode node;
    node.operation = name;
    if (name == "table") {
        node.operation = String(object, "access_type");
        if (node.operation.empty())
            node.operation = "table";
        node.target = String(object, "table_name");
        if (const std::string key = String(object, "key"); !key.empty())
            node.target += " using " + key;
        // The rows that leave the table: what it reads, filtered by the
        // conditions on it, as PostgreSQL counts a node's rows.
        node.estimatedRows = Number(object, "rows");
        if (const auto filtered = Number(object, "filtered"); node.estimatedRows && filtered)
            *node.estimatedRows *= *filtered / 100;
        node.actualRows = Number(object, "r_rows");
        if (const auto filtered = Number(object, "r_filtered"); node.actualRows && filtered)
            *node.actualRows *= *filtered / 100;
    } else if (name == "query_block") {
        if (const auto id = Number(object, "select_id"))
            node.target = "select #" + std::to_string(static_cast<long long>(*id));
    }
    node.estimatedCost = Number(object, "cost");
    node.loops = Number(object, "r_loops");
    node.totalTime = Number(object, "r_total_time_ms");
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (IsMariaNode(it.value()))
            MariaChildren(node, it.key(), it.value());
        else
            node.fields.push_back({it.key(), Text(it.value())});
    }
    return node;
}

} // namespace

Plan ReadPostgresPlan(std::string_view text, bool executed)
{
    Plan plan;
    const json doc = Parse(plan, text, executed, "PostgreSQL");
    if (!doc.is_array() || doc.empty())
        throw Exception("The plan PostgreSQL gave holds no statement.");
    for (const json& statement : doc) {
        const auto root = statement.find("Plan");
        if (root == statement.end())
            throw Exception("The plan PostgreSQL gave has a statement without its \"Plan\".");
        plan.roots.push_back(PostgresNode(*root));
    }
    return plan;
}

Plan ReadMariaPlan(std::string_view text, bool executed)
{
    Plan plan;
    const json doc = Parse(plan, text, executed, "MariaDB");
    if (!doc.is_object() || doc.empty())
        throw Exception("The plan MariaDB gave holds no query block.");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it->is_object())
            plan.roots.push_back(MariaNode(it.key(), it.value()));
    if (plan.roots.empty())
        throw Exception("The plan MariaDB gave holds no query block.");
    return plan;
}

} // namespace vostrel
