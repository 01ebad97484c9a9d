// SPDX-License-Identifier: GPL-3.0-or-later
// The same texts cut into statements by us and by each engine's own client,
// compared statement by statement: sqlite3_complete() (SQLite's own test of
// a complete statement), psql and mariadb. The texts are statements built
// at random from quoted texts with escapes, comments of each kind, dollar
// quotes, names with marks and blank lines (VOSTREL_SPLIT_SEED repeats a
// run; the seed is printed), and for psql also the SQL files PostgreSQL's
// packages install. Each client reads the whole corpus in one run.
#include "tests/support/TestDataSources.h"
#include "tests/support/TestFiles.h"
#include "workbench/sqltext/SqlScanner.h"
#include "workbench/sqltext/StatementAtCaret.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace vostrel;
using namespace vostrel::test;

namespace {

constexpr int kStatements = 400;

enum class Client { Sqlite, Psql, Mariadb };

std::uint32_t Seed()
{
    static const std::uint32_t seed = [] {
        const char* given = std::getenv("VOSTREL_SPLIT_SEED");
        const std::uint32_t s = given ? std::uint32_t(std::strtoul(given, nullptr, 10)) : std::random_device{}();
        std::printf("VOSTREL_SPLIT_SEED=%u\n", s);
        return s;
    }();
    return seed;
}

// What a statement is built from, for one engine. Line comments are always
// followed by a line break.
struct Parts {
    std::vector<std::string> code;
    std::vector<std::string> lineComments;
    std::vector<std::string> blockComments;
};

Parts PartsOf(Client client)
{
    // Words that are none of the mariadb client's own commands.
    Parts p{{"select",
             "a",
             "b1",
             "x",
             "from",
             "t",
             "where",
             "and",
             "1",
             "2.5",
             ",",
             "(",
             ")",
             "+",
             "=",
             "*",
             "-",
             ":p",
             "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87",
             "'a;b'",
             "'it''s; x'",
             "'\n\n;'",
             "\"n;m\"",
             "''",
             "\"q\"\"r;\""},
            {"-- c;d", "--", "-- 'e"},
            {"/* c; d */", "/* a\n\n; */", "/**/", "/* ' */"}};
    const auto add = [](std::vector<std::string>& to, std::initializer_list<const char*> more) {
        to.insert(to.end(), more.begin(), more.end());
    };
    switch (client) {
    case Client::Sqlite:
        add(p.code, {"'a\\'", "[a;b]", "`c;d`", "`e``f`", "$$", "begin", "end", "case", "create", "trigger", "temp",
                     "temporary", "explain", "on", "when", "then",
                     "create trigger tr after insert on t begin select 1; update t set a = 2; end",
                     "create temp trigger tr before delete on t when 1 begin select 'x;y'; end"});
        add(p.blockComments, {"/* a /* b; */"});
        break;
    case Client::Psql:
        add(p.code, {"'a\\'",
                     "E'a\\';b'",
                     "e'\\\\'",
                     "E'x''y;\\''",
                     "U&'d;a'",
                     "U&\"n;m\"",
                     "X'1F'",
                     "$$a;b$$",
                     "$t$ $$; $t$",
                     "$\xC5\xBC$;$\xC5\xBC$",
                     "$1",
                     "a$b",
                     "::int",
                     "(a; b)",
                     "`a;b`",
                     "begin",
                     "end",
                     "case",
                     "create",
                     "function",
                     "procedure",
                     "or",
                     "replace",
                     "atomic",
                     "create function f() returns int begin atomic select 1; end",
                     "create or replace procedure p() begin atomic select case when true then 1 end; end"});
        add(p.blockComments, {"/* a /* b; */ c; */"});
        break;
    case Client::Mariadb:
        add(p.code, {"'a\\'b;'", "'a\\\\'", "\"a\\\";b\"", "`c;d`", "`e``f`", "'\\\\'", "--x", "/*!40101 a */",
                     "/*M!100000 b */"});
        add(p.lineComments, {"# c;d", "#", "--\tc;", "# it's"});
        break;
    }
    return p;
}

template <typename T>
const T& Pick(std::mt19937& rng, const std::vector<T>& from)
{
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

// Statements of one to seven parts, each with at least one part that is
// code, ended by ";" (the last one may go without); on SQLite and MariaDB
// also statements of only comments, which are none. psql sends those to the
// server as they are, so its texts have none.
std::string Generate(Client client, std::mt19937& rng)
{
    const Parts parts = PartsOf(client);
    const std::vector<std::string> blanks{" ", "\n", "\n\n", "\t", "  \n  ", " \n\n "};
    std::uniform_int_distribution<int> percent(0, 99);
    std::string text;
    const auto separate = [&] { text += Pick(rng, blanks); };
    for (int s = 0; s < kStatements; ++s) {
        if (client != Client::Psql && percent(rng) < 5) {
            text += percent(rng) < 50 ? Pick(rng, parts.blockComments) : std::string();
            text += ";";
            separate();
            continue;
        }
        const int count = std::uniform_int_distribution<int>(1, 7)(rng);
        bool code = false;
        for (int i = 0; i < count || !code; ++i) {
            const int kind = percent(rng);
            if (kind < 75 || i >= count) {
                text += Pick(rng, parts.code);
                code = true;
                separate();
            } else if (kind < 87) {
                text += Pick(rng, parts.lineComments);
                text += "\n";
            } else {
                text += Pick(rng, parts.blockComments);
                separate();
            }
        }
        if (s + 1 < kStatements || percent(rng) < 50)
            text += ";";
        separate();
    }
    return text;
}

// Runs a shell command line; the output files are read by the caller.
void Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    ASSERT_NE(status, -1) << command;
}

std::string Quoted(const std::string& s)
{
    std::string out = "'";
    for (const char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool IsBlank(char c) { return IsSqlBlank(c) || c == '\n'; }

std::string Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

std::string WithoutBlanks(std::string_view s)
{
    std::string out;
    for (const char c : s)
        if (!IsBlank(c))
            out += c;
    return out;
}

// Ours, each statement as text.
std::vector<std::string> Ours(std::string_view text, const SqlDialect& dialect)
{
    std::vector<std::string> out;
    for (const TextRange r : Statements(text, dialect))
        out.emplace_back(text.substr(r.begin, r.end - r.begin));
    return out;
}

void ExpectSame(const std::vector<std::string>& ours, const std::vector<std::string>& theirs, const char* client)
{
    const std::size_t n = std::min(ours.size(), theirs.size());
    for (std::size_t i = 0; i < n; ++i)
        if (ours[i] != theirs[i]) {
            ADD_FAILURE() << "statement " << i + 1 << " differs from " << client << "'s\nours:   [" << ours[i]
                          << "]\ntheirs: [" << theirs[i] << "]\nseed " << Seed();
            return;
        }
    EXPECT_EQ(ours.size(), theirs.size()) << "seed " << Seed() << "; the first statement that only one side has: ["
                                          << (ours.size() > n     ? ours[n]
                                              : theirs.size() > n ? theirs[n]
                                                                  : "")
                                          << "]";
}

// SQLite: a ";" ends a statement when sqlite3_complete() says the text up
// to it is complete; a piece that sqlite3_prepare_v2 finds no SQL in (only
// blanks and comments) is none.
std::vector<std::string> BySqliteComplete(const std::string& text)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    std::vector<std::string> out;
    const auto take = [&](const std::string& piece, bool ended) {
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v2(db, piece.c_str(), int(piece.size()), &stmt, nullptr);
        const bool empty = rc == SQLITE_OK && stmt == nullptr;
        sqlite3_finalize(stmt);
        std::string trimmed = Trimmed(piece);
        if (ended)
            trimmed = Trimmed(std::string_view(trimmed).substr(0, trimmed.size() - 1));
        if (!empty)
            out.push_back(trimmed);
    };
    std::size_t start = 0;
    for (std::size_t i = text.find(';'); i != std::string::npos; i = text.find(';', i + 1)) {
        const std::string piece = text.substr(start, i + 1 - start);
        if (sqlite3_complete(piece.c_str())) {
            take(piece, true);
            start = i + 1;
        }
    }
    take(text.substr(start), false);
    sqlite3_close(db);
    return out;
}

// psql drops blanks and "--" comments before a statement and blank lines
// inside it: what is compared is the statement from its first byte that is
// neither, without blanks, and without psql's closing ";".
std::string PsqlForm(std::string_view s)
{
    for (;;) {
        while (!s.empty() && IsBlank(s.front()))
            s.remove_prefix(1);
        if (!s.starts_with("--"))
            break;
        const std::size_t eol = s.find('\n');
        s.remove_prefix(eol == std::string_view::npos ? s.size() : eol);
    }
    std::string out = WithoutBlanks(s);
    if (!out.empty() && out.back() == ';')
        out.pop_back();
    return out;
}

// psql in single-step mode shows each statement before it would send it,
// and sends nothing when told "x".
std::vector<std::string> ByPsql(const std::string& text)
{
    TempDir dir;
    const std::string input = dir / "input.sql";
    const std::string answers = dir / "answers";
    const std::string output = dir / "output";
    std::ofstream(input, std::ios::binary) << text;
    {
        std::ofstream a(answers);
        for (std::size_t i = 0, n = std::count(text.begin(), text.end(), ';') + 2; i < n; ++i)
            a << "x\n";
    }
    setenv("PGPASSWORD", RequiredEnv("VOSTREL_TEST_PG_PASSWORD").c_str(), 1);
    Shell("psql -X -q -s -h 127.0.0.1 -p " + Quoted(RequiredEnv("VOSTREL_TEST_PG_PORT")) + " -U " +
          Quoted(RequiredEnv("VOSTREL_TEST_PG_USER")) + " -d vostrel -f " + Quoted(input) + " <" + Quoted(answers) +
          " >" + Quoted(output) + " 2>" + Quoted(dir / "errors"));
    std::istringstream lines(ReadFile(output));
    std::vector<std::string> out;
    std::string line;
    std::string statement;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("***(Single step mode: verify command)")) {
            inside = true;
            statement.clear();
        } else if (line.starts_with("***(press return to proceed")) {
            inside = false;
            if (std::string form = PsqlForm(statement); !form.empty())
                out.push_back(form);
        } else if (inside) {
            statement += (statement.empty() ? "" : "\n") + line;
        }
    }
    EXPECT_FALSE(out.empty()) << ReadFile(dir / "errors");
    return out;
}

std::vector<std::string> OursInPsqlForm(const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& s : Ours(text, kPostgresSql))
        if (std::string form = PsqlForm(s); !form.empty())
            out.push_back(form);
    return out;
}

// mariadb strips comments before it sends a statement and shows it between
// two lines of dashes when verbose; compared without comments and blanks.
std::vector<std::string> ByMariadb(const std::string& text)
{
    TempDir dir;
    const std::string input = dir / "input.sql";
    const std::string output = dir / "output";
    std::ofstream(input, std::ios::binary) << text;
    setenv("MYSQL_PWD", RequiredEnv("VOSTREL_TEST_MARIA_PASSWORD").c_str(), 1);
    Shell("mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P " + Quoted(RequiredEnv("VOSTREL_TEST_MARIA_PORT")) +
          " -u " + Quoted(RequiredEnv("VOSTREL_TEST_MARIA_USER")) +
          " -D vostrel --default-character-set=utf8mb4 --init-command='SET SESSION TRANSACTION READ ONLY'"
          " --force -v <" +
          Quoted(input) + " >" + Quoted(output) + " 2>" + Quoted(dir / "errors"));
    std::istringstream lines(ReadFile(output));
    const std::string kRule = "--------------";
    std::vector<std::string> out;
    std::string line;
    while (std::getline(lines, line)) {
        if (line != kRule)
            continue; // a result's rows
        std::string statement;
        while (std::getline(lines, line) && line != kRule)
            statement += line + "\n";
        out.push_back(WithoutBlanks(statement));
    }
    EXPECT_FALSE(out.empty()) << ReadFile(dir / "errors");
    return out;
}

std::vector<std::string> OursInMariadbForm(const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& s : Ours(text, kMariaSql)) {
        std::string code;
        SqlScanner scanner(s, kMariaSql);
        SqlToken token;
        while (scanner.Next(token))
            if (token.kind != SqlTokenKind::LineComment && token.kind != SqlTokenKind::BlockComment)
                code += s.substr(token.begin, token.end - token.begin);
        if (std::string form = WithoutBlanks(code); !form.empty())
            out.push_back(form);
    }
    return out;
}

TEST(ClientSplit, AsSqlite3CompleteEndsThem)
{
    std::mt19937 rng(Seed());
    const std::string text = Generate(Client::Sqlite, rng);
    ExpectSame(Ours(text, kSqliteSql), BySqliteComplete(text), "sqlite3_complete");
}

TEST(ClientSplit, AsPsqlEndsThem)
{
    std::mt19937 rng(Seed() + 1);
    const std::string text = Generate(Client::Psql, rng);
    ExpectSame(OursInPsqlForm(text), ByPsql(text), "psql");
}

// The extension scripts open with a "\echo ... \quit" line for psql: such
// lines are dropped for both sides.
TEST(ClientSplit, AsPsqlEndsThoseOfPostgresqlsOwnScripts)
{
    const std::filesystem::path folder = "/usr/share/postgresql/15/extension";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".sql")
            files.push_back(entry.path());
    ASSERT_FALSE(files.empty()) << folder;
    std::sort(files.begin(), files.end());
    std::string text;
    for (const auto& file : files) {
        std::istringstream lines(ReadFile(file.string()));
        std::string line;
        while (std::getline(lines, line))
            if (!line.starts_with("\\"))
                text += line + "\n";
    }
    ExpectSame(OursInPsqlForm(text), ByPsql(text), "psql");
}

TEST(ClientSplit, AsMariadbEndsThem)
{
    std::mt19937 rng(Seed() + 2);
    const std::string text = Generate(Client::Mariadb, rng);
    ExpectSame(OursInMariadbForm(text), ByMariadb(text), "mariadb");
}

} // namespace
