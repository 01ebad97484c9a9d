#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs every benchmark figure: each program of ours against its anchor in
alternating runs (a process per run), the median ratio per figure. Prints the
table, ends with one line per figure, "RESULT <name> <ratio>", and writes the
table to RESULTS.md. bench/run prepares the data and the data sources first."""
import argparse
import datetime
import os
import platform
import statistics
import subprocess
import sys

SQL = "SELECT id, qty, price, weight, amount, name, city, code, created, note FROM bench_rows"
# The same statement, the same program, no rows: the baseline of the memory figure.
EMPTY_SQL = SQL + " WHERE id < 0"

# name, database, whether the data source streams
SOURCES = [
    ("BenchSqlite", "sqlite", True),
    ("BenchSqliteDefault", "sqlite", False),
    ("BenchPg", "postgres", True),
    ("BenchPgDefault", "postgres", False),
    # Debian 12's MariaDB driver (3.1.15) reads the whole result at execute
    # whatever the data source says: NO_CACHE and FORWARDONLY, which make
    # BenchMaria stream, take effect from 3.1.17 on.
    ("BenchMaria", "mariadb", False),
    ("BenchMariaDefault", "mariadb", False),
]

CLOSING_NOTE = "## Closing note"

TARGETS = {
    "first_screen": 1.10,
    "fetch_all": 1.25,
    "fetch_all_kept": 1.10,
    "export_csv": 1.15,
    "export_json": 1.2,
    "export_insert": 1.2,
    "export_xlsx": 1.3,
    "qodbc_over_ours": 3.0,
    "memory": 1.12,
    "startup": 1.5,
    "scroll_block_ms": 50.0,
    "ui_stall_ms": 16.0,
    "completion_keystroke_ms": 20.0,
    "huge_result": 1.2,
    "long_session": 1.2,
    "script_overhead": 1.3,
    "navigator_filter_ms": 16.0,
    "navigator_expand": 1.2,
    "chart_draw_ms": 16.0,
    "value_open_ms": 100.0,
    "sort": 1.5,
    "filter": 1.5,
}

# sort: the cached rows sorted by these columns of SQL (name, 0-based index,
# the anchor's rule: a locale's collation or "number"); filter: the rows
# that hold the word (typed in lower case, found without regard to case; the
# anchor looks for it as it is written).
SORT_LOCALE = "pl_PL"
SORT_COLUMNS = [("name", 5, SORT_LOCALE), ("amount", 4, "number")]
FILTER_WORD = "szczecin"
FILTER_WORD_AS_WRITTEN = "Szczecin"

# navigator_expand: the table of 500 columns (bench/catalogue.py wide) on these data sources.
EXPAND_SOURCES = [("BenchSqlite", "sqlite"), ("BenchPg", "postgres")]
EXPAND_TABLE = "bench_wide"

# first_screen on a streaming data source whose plain program takes under
# FIRST_SCREEN_FAST_MS is also met at most FIRST_SCREEN_SLACK_MS slower than it.
FIRST_SCREEN_FAST_MS = 10.0
FIRST_SCREEN_SLACK_MS = 1.0

# huge_result: the 1M-row table read HUGE_COPIES times over (20M rows), on the
# streaming SQLite data source, with the row cache limited to HUGE_LIMIT_MB.
HUGE_COPIES = int(os.environ.get("BENCH_HUGE_COPIES", "20"))
HUGE_LIMIT_MB = 256
HUGE_MEMORY_SLACK_MB = 64
HUGE_SQL = ("WITH k(n) AS (VALUES " + ",".join(f"({i})" for i in range(HUGE_COPIES)) + ") "
            "SELECT id, qty, price, weight, amount, name, city, code, created, note FROM k CROSS JOIN bench_rows")

# Data sources with 100,000 tables in their catalogue (bench/catalogue.py).
CATALOGUE_SOURCES = [("BenchCatalogueSqlite", "sqlite"), ("BenchPg", "postgres")]


def log(text):
    print(text, flush=True)


class Bench:
    def __init__(self, bin_dir, rounds):
        self.bin = bin_dir
        self.rounds = rounds
        # For the sides that take many seconds a run.
        self.short_rounds = min(rounds, 3)
        self.rows = []      # the table
        self.results = {}   # figure -> headline value

    def has(self, program):
        return os.access(os.path.join(self.bin, program), os.X_OK)

    def run(self, program, *args, env=None):
        cmd = [os.path.join(self.bin, program), *map(str, args)]
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=900,
                           env={**os.environ, **(env or {})})
        if p.returncode != 0:
            sys.exit(f"{program} {args[0]} failed ({p.returncode}): {p.stderr.strip()}")
        line = p.stdout.strip().splitlines()[-1]
        return {k: float(v) for k, v in (kv.split("=", 1) for kv in line.split())}

    def alternate(self, sides, rounds=None, limited=None):
        """Runs the sides (name -> callable) once per round, rotating the
        order each round so that none always runs first; a side named in
        limited (name -> rounds) runs only in that many first rounds. Returns
        a list of {name: result} per round."""
        out = []
        for r in range(rounds or self.rounds):
            names = [n for n in sides if r < (limited or {}).get(n, r + 1)]
            order = names[r % len(names):] + names[:r % len(names)]
            out.append({n: sides[n]() for n in order})
        return out

    def add(self, figure, source, ours, anchor, ratio, target, met):
        self.rows.append((figure, source, ours, anchor, ratio, target, met))
        log(f"  {figure:16} {source:19} ours {ours:>12}  anchor {anchor:>12}  ratio {ratio:>6}  "
            f"target {target}  {met}")


def credentials(database):
    prefix = {"postgres": "VOSTREL_TEST_PG_", "mariadb": "VOSTREL_TEST_MARIA_"}.get(database)
    if not prefix:
        return {"BENCH_UID": "", "BENCH_PWD": ""}
    return {"BENCH_UID": os.environ[prefix + "USER"], "BENCH_PWD": os.environ[prefix + "PASSWORD"]}


def ms(value):
    return f"{value:.2f} ms" if value < 10 else f"{value:.1f} ms" if value < 1000 else f"{value:.0f} ms"


def ratio_text(value, ok):
    # A miss shows a third decimal, so that it never reads as its target.
    return f"{value:.2f}" if ok else f"{value:.3f}"


def yes(ok):
    return "yes" if ok else "**no**"


def first_screen(b, dsn, env, streams):
    # Streaming data sources answer in milliseconds: the median of several
    # opens in one process; the others take a full read per open.
    repeats = 5 if streams else 1
    ours_prog = "bench_grid" if b.has("bench_grid") else "bench_ours"
    runs = b.alternate({
        "plain": lambda: b.run("bench_plain", "first_screen", dsn, SQL, repeats, env=env),
        "ours": lambda: b.run(ours_prog, "first_screen", dsn, SQL, repeats, env=env),
    }, rounds=None if streams else b.short_rounds)
    ratio = statistics.median(r["ours"]["ms"] / r["plain"]["ms"] for r in runs)
    ours = statistics.median(r["ours"]["ms"] for r in runs)
    plain = statistics.median(r["plain"]["ms"] for r in runs)
    execute = statistics.median(r["plain"]["execute_ms"] for r in runs)
    ours_text = ms(ours)
    if "display_ms" in runs[0]["ours"]:
        display = statistics.median(r["ours"]["display_ms"] for r in runs)
        ours_text += f" ({ms(display)} with the display text)"
    if streams:
        # A first screen within a millisecond of a fast plain program is one
        # nobody can tell from it: either the ratio or that difference meets
        # the target, and both are shown.
        more = ours - plain
        ratio_ok = ratio <= TARGETS["first_screen"]
        near_ok = plain < FIRST_SCREEN_FAST_MS and more <= FIRST_SCREEN_SLACK_MS
        ok = ratio_ok or near_ok
        target = (f"<= {TARGETS['first_screen']:.2f}, or <= {FIRST_SCREEN_SLACK_MS:.0f} ms more where the plain "
                  f"program takes < {FIRST_SCREEN_FAST_MS:.0f} ms")
        b.add("first_screen", dsn, f"{ours_text}; {more:+.2f} ms", ms(plain), ratio_text(ratio, ok), target, yes(ok))
        return ratio
    else:
        target, ok = f"<= execute {execute:.0f} + 50 ms", ours <= execute + 50
    b.add("first_screen", dsn, ours_text, ms(plain), ratio_text(ratio, ok), target, yes(ok))
    return ratio


def fetch_all(b, dsn, env, streams):
    sides = {
        "plain": lambda: b.run("bench_plain", "fetch_all", dsn, SQL, env=env),
        "kept": lambda: b.run("bench_plain", "fetch_all_kept", dsn, SQL, env=env),
        "ours": lambda: b.run("bench_ours", "fetch_all", dsn, SQL, env=env),
        "qodbc": lambda: b.run("bench_qodbc", dsn, SQL, env=env),
    }
    # QSqlQuery takes several times as long as either: fewer runs of it keep
    # bench/run short (fewest where the driver first reads the whole result).
    runs = b.alternate(sides, limited={"qodbc": b.short_rounds if streams else min(b.short_rounds, 2)})
    first = runs[0]
    if not (first["plain"]["rows"] == first["kept"]["rows"] == first["ours"]["rows"] == first["qodbc"]["rows"]) or \
            not (first["plain"]["bytes"] == first["kept"]["bytes"] == first["ours"]["bytes"]):
        sys.exit(f"{dsn}: the programs read different row counts: {first}")
    if first["plain"]["cut"]:
        sys.exit(f"{dsn}: the plain program's buffers were too small")
    fetch = statistics.median(r["ours"]["ms"] / r["plain"]["ms"] for r in runs)
    kept = statistics.median(r["ours"]["ms"] / r["kept"]["ms"] for r in runs)
    kept_s = statistics.median(r["kept"]["ms"] for r in runs) / 1000
    qodbc = statistics.median(r["qodbc"]["ms"] / r["ours"]["ms"] for r in runs if "qodbc" in r)
    ours_s = statistics.median(r["ours"]["ms"] for r in runs) / 1000
    plain_s = statistics.median(r["plain"]["ms"] for r in runs) / 1000
    qt_s = statistics.median(r["qodbc"]["ms"] for r in runs if "qodbc" in r) / 1000
    ok = fetch <= TARGETS["fetch_all"]
    b.add("fetch_all", dsn, f"{ours_s:.2f} s", f"{plain_s:.2f} s", ratio_text(fetch, ok),
          f"<= {TARGETS['fetch_all']}", yes(ok))
    ok = kept <= TARGETS["fetch_all_kept"]
    b.add("fetch_all_kept", dsn, f"{ours_s:.2f} s", f"{kept_s:.2f} s (keeping)", ratio_text(kept, ok),
          f"<= {TARGETS['fetch_all_kept']}", yes(ok))
    ok = qodbc >= TARGETS["qodbc_over_ours"]
    b.add("qodbc_over_ours", dsn, f"{ours_s:.2f} s", f"{qt_s:.2f} s (QSqlQuery)", ratio_text(qodbc, ok),
          f">= {TARGETS['qodbc_over_ours']:.0f}", yes(ok))

    # Memory: the same program with the same statement made empty.
    empty = statistics.median(b.run("bench_ours", "fetch_all", dsn, EMPTY_SQL, env=env)["peak_kb"] for _ in range(3))
    full = statistics.median(r["ours"]["peak_kb"] for r in runs)
    text = first["ours"]["bytes"]
    memory = (full - empty) * 1024 / text
    if streams:
        target, met = f"<= {TARGETS['memory']}", yes(memory <= TARGETS["memory"])
    else:
        # The driver keeps its own copy of the whole result (as strings)
        # until the cursor closes; that copy is the driver's setting's cost.
        target, met = "none (driver holds the whole result)", "—"
    b.add("memory", dsn, f"{(full - empty) / 1024:.0f} MB", f"{text / 2**20:.0f} MB text",
          ratio_text(memory, met != "**no**"), target, met)
    return fetch, kept, qodbc, memory


def export_against_fetch(b, dsn, env, streams, mode, out, fresh=False):
    """Runs bench_grid's export mode writing out against our own fetch_all of
    the same result, alternately; returns the runs, the median ratio and the
    two median times in seconds. fresh: each export writes a new file."""
    def export():
        if fresh and os.path.exists(out):
            os.remove(out)
        return b.run("bench_grid", mode, dsn, SQL, out, env=env)
    sides = {
        "fetch": lambda: b.run("bench_ours", "fetch_all", dsn, SQL, env=env),
        "export": export,
    }
    runs = b.alternate(sides, rounds=None if streams else b.short_rounds)
    first = runs[0]
    if first["export"]["rows"] != first["fetch"]["rows"]:
        sys.exit(f"{dsn}: {mode} wrote {first['export']['rows']} rows of {first['fetch']['rows']}")
    ratio = statistics.median(r["export"]["ms"] / r["fetch"]["ms"] for r in runs)
    export_s = statistics.median(r["export"]["ms"] for r in runs) / 1000
    fetch_s = statistics.median(r["fetch"]["ms"] for r in runs) / 1000
    return runs, ratio, export_s, fetch_s


def export_csv(b, dsn, env, streams, sqlite_db):
    """The whole result saved as CSV the way the window saves it, against our
    own fetch_all of the same result in the same rounds; the peak memory
    against the text of the result, as for the memory figure. Beside it, as a
    peer figure, sqlite3 -csv writing the same table."""
    out = os.path.join(b.bin, "export.csv")
    runs, ratio, export_s, fetch_s = export_against_fetch(b, dsn, env, streams, "export_csv", out)
    first = runs[0]
    peer = ""
    if sqlite_db and dsn.startswith("BenchSqlite"):
        times = []
        for _ in range(b.short_rounds):
            with open(out, "wb") as f:
                t = datetime.datetime.now()
                subprocess.run(["sqlite3", "-csv", "-header", sqlite_db, SQL], stdout=f, check=True)
                times.append((datetime.datetime.now() - t).total_seconds())
        peer = f"; sqlite3 -csv {statistics.median(times):.2f} s"
    ok = ratio <= TARGETS["export_csv"]
    b.add("export_csv", dsn, f"{export_s:.2f} s ({first['export']['file_bytes'] / 2**20:.0f} MB)",
          f"{fetch_s:.2f} s (fetch_all){peer}", ratio_text(ratio, ok), f"<= {TARGETS['export_csv']}", yes(ok))
    if streams:
        # The baseline is the same window program with an empty result: it loads Qt, bench_ours does not.
        empty = statistics.median(b.run("bench_grid", "export_csv", dsn, EMPTY_SQL, out, env=env)["peak_kb"]
                                  for _ in range(3))
        full = statistics.median(r["export"]["peak_kb"] for r in runs)
        memory = (full - empty) * 1024 / first["fetch"]["bytes"]
        met = memory <= TARGETS["memory"]
        b.add("memory", dsn + " (export)", f"{(full - empty) / 1024:.0f} MB",
              f"{first['fetch']['bytes'] / 2**20:.0f} MB text", ratio_text(memory, met),
              f"<= {TARGETS['memory']}", yes(met))
    os.remove(out)
    return ratio


def export_format(b, dsn, env, streams, figure):
    """The whole result saved as JSON or as INSERT statements (in batches of
    1,000 rows) the way the window saves it, against our own fetch_all of
    the same result in the same rounds. Each run writes a new file: putting
    it over the last run's would add the system's freeing of that file (a
    tenth of a second for 240 MB on ext4) to the export's time."""
    out = os.path.join(b.bin, "export." + figure)
    runs, ratio, export_s, fetch_s = export_against_fetch(b, dsn, env, streams, figure, out, fresh=True)
    first = runs[0]
    ok = ratio <= TARGETS[figure]
    b.add(figure, dsn, f"{export_s:.2f} s ({first['export']['file_bytes'] / 2**20:.0f} MB)",
          f"{fetch_s:.2f} s (fetch_all)", ratio_text(ratio, ok), f"<= {TARGETS[figure]}", yes(ok))
    os.remove(out)
    return ratio


def export_xlsx(b, dsn, env):
    """The whole result saved as an Excel workbook the way the window saves
    it, against a plain program that fetches the same rows through ODBC and
    writes the same values with libxlsxwriter in its constant-memory mode;
    our peak memory with the row cache limited to HUGE_LIMIT_MB against the
    limit plus HUGE_MEMORY_SLACK_MB."""
    out = os.path.join(b.bin, "export.xlsx")
    env = {**env, "VOSTREL_CACHE_LIMIT_MB": str(HUGE_LIMIT_MB)}
    runs = b.alternate({
        "plain": lambda: b.run("bench_plain", "export_xlsx", dsn, SQL, out, env=env),
        "ours": lambda: b.run("bench_grid", "export_xlsx", dsn, SQL, out, env=env),
    }, rounds=b.short_rounds)
    first = runs[0]
    if first["ours"]["rows"] != first["plain"]["rows"]:
        sys.exit(f"{dsn}: export_xlsx wrote {first['ours']['rows']} rows of {first['plain']['rows']}")
    ratio = statistics.median(r["ours"]["ms"] / r["plain"]["ms"] for r in runs)
    ours_s = statistics.median(r["ours"]["ms"] for r in runs) / 1000
    plain_s = statistics.median(r["plain"]["ms"] for r in runs) / 1000
    ok = ratio <= TARGETS["export_xlsx"]
    b.add("export_xlsx", dsn, f"{ours_s:.2f} s ({first['ours']['file_bytes'] / 2**20:.0f} MB)",
          f"{plain_s:.2f} s (libxlsxwriter)", ratio_text(ratio, ok), f"<= {TARGETS['export_xlsx']}", yes(ok))
    peak_mb = max(r["ours"]["peak_kb"] for r in runs) / 1024
    ok_memory = peak_mb <= HUGE_LIMIT_MB + HUGE_MEMORY_SLACK_MB
    b.add("export_xlsx RSS", f"{dsn} (limit {HUGE_LIMIT_MB} MB)", f"{peak_mb:.0f} MB peak", "—", "—",
          f"<= {HUGE_LIMIT_MB + HUGE_MEMORY_SLACK_MB} MB", yes(ok_memory))
    log(f"RESULT export_xlsx_peak_mb {dsn} {peak_mb:.0f} (limit + {HUGE_MEMORY_SLACK_MB} MB: {yes(ok_memory)})")
    os.remove(out)
    return ratio


def scroll(b, dsn, env):
    r = b.run("bench_grid", "scroll", dsn, SQL, env=env)
    b.add("scroll_block_ms", dsn,
          f"{ms(r['max_step_ms'])} (fetchMore at most {ms(r['max_fetch_ms'])}, the view at most "
          f"{ms(r['max_view_ms'])}; {r['over_50ms']:.0f} of {r['steps']:.0f} steps over 50 ms)",
          "—", "—", f"<= {TARGETS['scroll_block_ms']:.0f} ms", yes(r["max_step_ms"] <= TARGETS["scroll_block_ms"]))
    return r["max_step_ms"]


def ui_stall(b, dsn, env):
    r = b.run("bench_grid", "ui_stall", dsn, SQL, env=env)
    ok = r["max_stall_ms"] <= TARGETS["ui_stall_ms"]
    b.add("ui_stall_ms", dsn, f"{ms(r['max_stall_ms'])} (open {ms(r['open_ms'])}, scrolling {ms(r['scroll_ms'])}, "
          f"Ctrl+End to {r['rows']:.0f} rows {ms(r['end_ms'])}, close {ms(r['close_ms'])}; "
          f"the thread's own processor time at most {ms(r['max_cpu_ms'])})",
          "—", "—", f"<= {TARGETS['ui_stall_ms']:.0f} ms", yes(ok))
    # The window's sort, search and sums of the whole result.
    w = b.run("bench_grid", "ui_stall_window", dsn, SQL, env=env)
    ok = w["max_stall_ms"] <= TARGETS["ui_stall_ms"]
    b.add("ui_stall_ms", f"{dsn} (window)",
          f"{ms(w['max_stall_ms'])} (run {ms(w['run_ms'])}, sort of {w['rows']:.0f} rows {ms(w['sort_ms'])}, "
          f"find and {w['matching']:.0f} matching shown {ms(w['find_ms'])}, Ctrl+A summed {ms(w['sum_ms'])}; "
          f"the thread's own processor time at most {ms(w['max_cpu_ms'])})",
          "—", "—", f"<= {TARGETS['ui_stall_ms']:.0f} ms", yes(ok))
    return max(r["max_stall_ms"], w["max_stall_ms"])


def sort(b, dsn, env):
    """The cached rows sorted by a column as a click on its title sorts them,
    against std::sort of the same values in memory in a plain program."""
    worst = 0.0
    for name, index, rule in SORT_COLUMNS:
        runs = b.alternate({
            "ours": lambda: b.run("bench_grid", "sort", dsn, SQL, index, env=env),
            "plain": lambda: b.run("bench_plain", "sort", dsn, SQL, index, rule, env=env),
        }, rounds=b.short_rounds)
        if runs[0]["ours"]["rows"] != runs[0]["plain"]["rows"]:
            sys.exit(f"{dsn}: the sort had {runs[0]['ours']['rows']:.0f} rows of {runs[0]['plain']['rows']:.0f}")
        ratio = statistics.median(r["ours"]["ms"] / r["plain"]["ms"] for r in runs)
        ours = statistics.median(r["ours"]["ms"] for r in runs)
        plain = statistics.median(r["plain"]["ms"] for r in runs)
        ok = ratio <= TARGETS["sort"]
        b.add("sort", f"{dsn} ({name})", f"{ms(ours)} ({runs[0]['ours']['rows']:.0f} rows)",
              f"{ms(plain)} (std::sort)", ratio_text(ratio, ok), f"<= {TARGETS['sort']}", yes(ok))
        worst = max(worst, ratio)
    return worst


def filter_rows(b, dsn, env):
    """The rows that hold a word, found as the find bar finds them, against a
    plain memmem pass over the same text in memory."""
    runs = b.alternate({
        "ours": lambda: b.run("bench_grid", "filter", dsn, SQL, FILTER_WORD, env=env),
        "plain": lambda: b.run("bench_plain", "filter", dsn, SQL, FILTER_WORD_AS_WRITTEN, env=env),
    }, rounds=b.short_rounds)
    if runs[0]["ours"]["matching"] != runs[0]["plain"]["matching"]:
        sys.exit(f"{dsn}: the search found {runs[0]['ours']['matching']:.0f} rows, memmem "
                 f"{runs[0]['plain']['matching']:.0f}")
    ratio = statistics.median(r["ours"]["ms"] / r["plain"]["ms"] for r in runs)
    ours = statistics.median(r["ours"]["ms"] for r in runs)
    plain = statistics.median(r["plain"]["ms"] for r in runs)
    ok = ratio <= TARGETS["filter"]
    b.add("filter", dsn, f"{ms(ours)} ({runs[0]['ours']['matching']:.0f} of {runs[0]['ours']['rows']:.0f} rows)",
          f"{ms(plain)} (memmem, {runs[0]['plain']['bytes'] / 2**20:.0f} MB)", ratio_text(ratio, ok),
          f"<= {TARGETS['filter']}", yes(ok))
    return ratio


def completion(b, dsn, env):
    r = b.run("bench_completion", dsn, env=env)
    ok = r["max_key_ms"] <= TARGETS["completion_keystroke_ms"]
    b.add("completion_keystroke_ms", dsn,
          f"{ms(r['max_key_ms'])} (median {ms(r['median_key_ms'])}, Ctrl+Space at most {ms(r['max_ctrl_space_ms'])}; "
          f"{r['tables']:.0f} tables read in {ms(r['read_ms'])})",
          "—", "—", f"<= {TARGETS['completion_keystroke_ms']:.0f} ms", yes(ok))
    return r["max_key_ms"]


def huge_result(b, dsn="BenchSqlite"):
    """A result larger than the row cache's memory limit taken to its end
    with Ctrl+End in the grid, against the plain program's fetch of the same
    rows; its peak memory against the limit plus 64 MB."""
    env = {**credentials("sqlite"), "VOSTREL_CACHE_LIMIT_MB": str(HUGE_LIMIT_MB)}
    runs = b.alternate({
        "plain": lambda: b.run("bench_plain", "fetch_all", dsn, HUGE_SQL, env=env),
        "ours": lambda: b.run("bench_grid", "huge_result", dsn, HUGE_SQL, env=env),
    }, rounds=min(b.short_rounds, 2))
    if runs[0]["ours"]["rows"] != runs[0]["plain"]["rows"]:
        sys.exit(f"{dsn}: Ctrl+End brought {runs[0]['ours']['rows']:.0f} of {runs[0]['plain']['rows']:.0f} rows")
    ratio = statistics.median(r["ours"]["ms"] / r["plain"]["ms"] for r in runs)
    ours_s = statistics.median(r["ours"]["ms"] for r in runs) / 1000
    plain_s = statistics.median(r["plain"]["ms"] for r in runs) / 1000
    peak_mb = max(r["ours"]["peak_kb"] for r in runs) / 1024
    back = max(r["ours"]["back_stall_ms"] for r in runs)
    rows = runs[0]["ours"]["rows"]
    ok = ratio <= TARGETS["huge_result"]
    b.add("huge_result", f"{dsn} ({rows / 1e6:.0f}M rows)", f"{ours_s:.1f} s (Ctrl+End)", f"{plain_s:.1f} s",
          ratio_text(ratio, ok), f"<= {TARGETS['huge_result']}", yes(ok))
    ok_memory = peak_mb <= HUGE_LIMIT_MB + HUGE_MEMORY_SLACK_MB
    b.add("huge_result RSS", f"{dsn} (limit {HUGE_LIMIT_MB} MB)",
          f"{peak_mb:.0f} MB peak; back to the first rows and the middle: longest stall {ms(back)}", "—", "—",
          f"<= {HUGE_LIMIT_MB + HUGE_MEMORY_SLACK_MB} MB", yes(ok_memory))
    log(f"RESULT huge_result_peak_mb {peak_mb:.0f} (limit + {HUGE_MEMORY_SLACK_MB} MB: {yes(ok_memory)})")
    return ratio


# long_session: runs through the window's Execute command in one process.
SESSION_RUNS = int(os.environ.get("BENCH_SESSION_RUNS", "10000"))
SESSION_SOURCES = [("BenchSqlite", "sqlite"), ("BenchPg", "postgres")]
SESSION_GROWTH_MB = 10


def long_session(b, dsn, database):
    """The last 100 runs against the 100 after the warm-up, and the resident
    memory after the last run, less the history's growth, against after the
    100th."""
    r = b.run("bench_session", dsn, SESSION_RUNS, env=credentials(database))
    ratio = r["last_ms"] / r["warm_ms"]
    growth_mb = (r["rss_last_kb"] * 1024 - r["rss_100_kb"] * 1024
                 - (r["history_bytes"] - r["history_100_bytes"])) / 2**20
    ok = ratio <= TARGETS["long_session"]
    b.add("long_session", f"{dsn} ({r['runs']:.0f} runs)",
          f"last 100 runs {ms(r['last_ms'])}", f"{ms(r['warm_ms'])} (runs 101-200)", ratio_text(ratio, ok),
          f"<= {TARGETS['long_session']}", yes(ok))
    ok_memory = growth_mb <= SESSION_GROWTH_MB
    b.add("long_session RSS", dsn,
          f"{r['rss_last_kb'] / 1024:.0f} MB after the last run, {r['history_bytes'] / 2**20:.1f} MB history text",
          f"{r['rss_100_kb'] / 1024:.0f} MB after the 100th", f"+{growth_mb:.1f} MB",
          f"<= +{SESSION_GROWTH_MB} MB", yes(ok_memory))
    log(f"RESULT long_session_growth_mb {dsn} {growth_mb:.1f} ({yes(ok_memory)})")
    return ratio


# script_overhead: SCRIPT_STATEMENTS one-row statements as one script through
# the window's F5 (a result page and history entry each), against the plain
# ODBC program executing and reading the same statements one after another.
SCRIPT_STATEMENTS = 1000
SCRIPT_PREFIX = "SELECT id, name FROM bench_rows WHERE id = "
SCRIPT_SOURCES = [("BenchSqlite", "sqlite"), ("BenchPg", "postgres")]


def script_overhead(b, dsn, database):
    env = credentials(database)
    runs = b.alternate({
        "ours": lambda: b.run("bench_script", dsn, SCRIPT_STATEMENTS, SCRIPT_PREFIX, env=env),
        "plain": lambda: b.run("bench_plain", "script", dsn, SCRIPT_PREFIX, SCRIPT_STATEMENTS, env=env),
    })
    ours = statistics.median(r["ours"]["ms"] for r in runs)
    plain = statistics.median(r["plain"]["ms"] for r in runs)
    ratio = ours / plain
    ok = ratio <= TARGETS["script_overhead"]
    b.add("script_overhead", f"{dsn} ({SCRIPT_STATEMENTS} statements)", ms(ours), ms(plain), ratio_text(ratio, ok),
          f"<= {TARGETS['script_overhead']}", yes(ok))
    return ratio


def navigator_filter(b, dsn, env):
    r = b.run("bench_navigator", "filter", dsn, env=env)
    ok = r["max_key_ms"] <= TARGETS["navigator_filter_ms"]
    b.add("navigator_filter_ms", dsn,
          f"{ms(r['max_key_ms'])} (median {ms(r['median_key_ms'])}; {r['keys']:.0f} keys over {r['tables']:.0f} tables)",
          "—", "—", f"<= {TARGETS['navigator_filter_ms']:.0f} ms", yes(ok))
    return r["max_key_ms"]


def navigator_expand(b, dsn, database):
    env = credentials(database)
    runs = b.alternate({
        # The first expand of the table, as a user makes it, against the first SQLColumns of a
        # connection: once in each process on both sides.
        "ours": lambda: b.run("bench_navigator", "expand", dsn, EXPAND_TABLE, 1, env=env),
        "plain": lambda: b.run("bench_plain", "columns", dsn, EXPAND_TABLE, 1, env=env),
    })
    ours = statistics.median(r["ours"]["ms"] for r in runs)
    plain = statistics.median(r["plain"]["ms"] for r in runs)
    ratio = ours / plain
    ok = ratio <= TARGETS["navigator_expand"]
    made = statistics.median(r["ours"]["made_ms"] for r in runs)
    b.add("navigator_expand", f"{dsn} ({runs[0]['plain']['columns']:.0f} columns)",
          f"{ms(ours)} (nodes made at {ms(made)})", ms(plain),
          ratio_text(ratio, ok), f"<= {TARGETS['navigator_expand']}", yes(ok))
    return ratio


# value_open_ms: the pane "Wartość" opened on each of these values in turn.
# The texts stay under BLOB SIZE (999 KB), so that JSON and XML are whole and
# shown indented; the binary value is BLOB SIZE itself.
VALUE_ROWS = 18000
VALUE_SQL = {
    "sqlite": "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {rows}) "
              "SELECT bin, json, xml, text FROM bench_value_kinds WHERE 0 UNION ALL "
              "SELECT randomblob(999 * 1024), "
              "(SELECT '[' || group_concat('{{\"id\": ' || i || ', \"name\": \"row ' || i || "
              "'\", \"tags\": [\"a\", \"b\"]}}', ', ') || ']' FROM n), "
              "(SELECT '<rows>' || group_concat('<row id=\"' || i || '\"><name>row ' || i || "
              "'</name></row>', '') || '</rows>' FROM n), "
              "(SELECT group_concat('word' || i || ' lorem ipsum dolor sit amet,', ' ') FROM n)",
    "postgres": "SELECT decode(repeat(md5('value'), 999 * 1024 / 16), 'hex') AS bin, "
                "(SELECT '[' || string_agg(format('{{\"id\": %s, \"name\": \"row %s\", "
                "\"tags\": [\"a\", \"b\"]}}', i, i), ', ') || ']' FROM generate_series(1, {rows}) i) AS json, "
                "(SELECT '<rows>' || string_agg(format('<row id=\"%s\"><name>row %s</name></row>', i, i), '') "
                "|| '</rows>' FROM generate_series(1, {rows}) i) AS xml, "
                "(SELECT string_agg('word' || i || ' lorem ipsum dolor sit amet,', ' ') "
                "FROM generate_series(1, {rows}) i) AS text",
}
VALUE_SOURCES = [("BenchSqlite", "sqlite"), ("BenchPg", "postgres")]


def value_open(b, dsn, database):
    """The pane opened on a 999 KB binary value (its hex view) until it is
    drawn: the median of the runs against the target. Beside it the same for
    JSON and XML texts of some 900 KB (indented, foldable) and a plain text of
    700 KB in one paragraph (wrapped)."""
    runs = [b.run("bench_value", dsn, VALUE_SQL[database].format(rows=VALUE_ROWS), 7, env=credentials(database))
            for _ in range(b.short_rounds)]
    medians = {k: statistics.median(r[f"{k}_ms"] for r in runs) for k in ("bin", "json", "xml", "text")}
    worst = max(r["bin_max_ms"] for r in runs)
    ok = medians["bin"] <= TARGETS["value_open_ms"]
    b.add("value_open_ms", dsn,
          f"{ms(medians['bin'])} (at most {ms(worst)}; beside it JSON {ms(medians['json'])}, "
          f"XML {ms(medians['xml'])}, plain text {ms(medians['text'])})",
          "—", "—", f"<= {TARGETS['value_open_ms']:.0f} ms", yes(ok))
    return medians["bin"]


def chart_draw(b):
    """A line chart of 1,000,000 rows: the window thread's part of a draw
    once the points are reduced (reduced off the thread, timed apart)."""
    runs = [b.run("bench_chart") for _ in range(b.short_rounds)]
    draw = statistics.median(r["ms"] for r in runs)
    reduce = statistics.median(r["reduce_ms"] for r in runs)
    ok = draw <= TARGETS["chart_draw_ms"]
    b.add("chart_draw_ms", f"1,000,000 rows, {runs[0]['points']:.0f} points drawn",
          f"{ms(draw)} a draw (reduced off the thread in {ms(reduce)})", "—", "—",
          f"<= {TARGETS['chart_draw_ms']:.0f} ms", yes(ok))
    return draw


def startup(b):
    # One warm-up each: the first start reads the libraries from disk.
    b.run("bench_launch", os.path.join(b.bin, "bench_window"))
    b.run("bench_launch", os.path.join(b.bin, "bench_empty_window"))
    runs = b.alternate({
        "ours": lambda: b.run("bench_launch", os.path.join(b.bin, "bench_window")),
        "empty": lambda: b.run("bench_launch", os.path.join(b.bin, "bench_empty_window")),
    })
    ratio = statistics.median(r["ours"]["ms"] / r["empty"]["ms"] for r in runs)
    ours = statistics.median(r["ours"]["ms"] for r in runs)
    empty = statistics.median(r["empty"]["ms"] for r in runs)
    ok = ratio <= TARGETS["startup"]
    b.add("startup", "—", ms(ours), f"{ms(empty)} (empty QTableView)", ratio_text(ratio, ok),
          f"<= {TARGETS['startup']}", yes(ok))
    return ratio


def command_output(*cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True).stdout.strip()
    except OSError:
        return ""


def machine():
    cpu = next((l.split(":", 1)[1].strip() for l in command_output("lscpu").splitlines()
                if l.startswith("Model name")), platform.processor())
    mem = next((int(l.split()[1]) // 1024 for l in open("/proc/meminfo") if l.startswith("MemTotal")), 0)
    osname = next((l.split("=", 1)[1].strip().strip('"') for l in open("/etc/os-release")
                   if l.startswith("PRETTY_NAME")), platform.system())

    def version(pkg):
        return command_output("dpkg-query", "-W", "-f=${Version}", pkg) or "?"
    cpus = sorted(os.sched_getaffinity(0))
    held = f", the run held to {','.join(map(str, cpus))} (`BENCH_CPUS`)" if len(cpus) < os.cpu_count() else ""
    pg = command_output("sh", "-c", "ls -d /usr/lib/postgresql/*/bin/postgres | sort -V | tail -n 1")
    pg_version = command_output(pg, "--version") if pg else "?"
    return [
        f"CPU: {cpu}, {os.cpu_count()} logical CPUs{held}; memory {mem} MiB",
        f"System: {osname}, kernel {platform.release()}",
        f"unixODBC {version('unixodbc')}, psqlODBC {version('odbc-postgresql')}, "
        f"SQLite ODBC {version('libsqliteodbc')}, {pg_version} on loopback, Qt {version('libqt6core6')}",
        f"MariaDB Connector/ODBC {version('odbc-mariadb')}, MariaDB {version('mariadb-server-core')} on loopback",
    ]


def write_results(path, b, started, seconds):
    lines = [
        "# Benchmark results",
        "",
        "Written by `bench/run` (see README, \"Benchmarks\"). Our side against its anchor, each in its own",
        f"process, in {b.rounds} alternating runs (fewer for the slow sides: `QSqlQuery` {b.short_rounds} on the",
        f"streaming data sources and 2 on the others, `first_screen` {b.short_rounds} on the data sources that read",
        "the whole result at execute); the ratio is the median of the per-run ratios.",
        "",
        f"- Date: {started:%Y-%m-%d %H:%M} UTC; the run took {seconds / 60:.1f} min",
        *[f"- {m}" for m in machine()],
        "- Data: `bench_rows`, 1,000,000 rows x 10 columns (2 integers, 2 doubles, a decimal, 3 short texts,",
        "  a timestamp, a nullable text), the same in SQLite, PostgreSQL and MariaDB. Data sources: `BenchSqlite`",
        "  (`StepAPI=1`), `BenchPg` (`UseDeclareFetch=1`, `Fetch=1000`) stream; `BenchSqliteDefault` and",
        "  `BenchPgDefault` have the drivers' defaults (the whole result is read at execute). `BenchMaria`",
        "  (`NO_CACHE=1`, `FORWARDONLY=1`) and `BenchMariaDefault` both read the whole result at execute:",
        "  Debian 12's MariaDB driver (3.1.15) knows no streaming option (they take effect from 3.1.17 on).",
        "",
        "| figure | data source | ours | anchor | ratio | target | met? |",
        "|---|---|---|---|---|---|---|",
    ]
    lines += ["| " + " | ".join(row) + " |" for row in b.rows]
    lines += [
        "",
        "Figures: `first_screen` = execute until the first 100 rows are available to the grid (our engine and",
        "result model) / a plain ODBC program (forward-only cursor, every column bound as `SQL_C_CHAR`,",
        "fetching those 100 rows; on both sides the previous repeat's statement is closed and freed before",
        "the timer starts); `fetch_all` = every row into the grid's cache / the plain program's bound",
        "fetch of every row in 1,000-row blocks; `fetch_all_kept` = the same / the plain program keeping what it",
        "fetches (each block's values appended to one growing store, each after its length);",
        "`qodbc_over_ours` = `QSqlQuery` (QODBC, forward only) reading every value as `QString` / ours;",
        "`memory` = (peak RSS with every row held - peak RSS of the same",
        "program with an empty result) / the result's size as display text (the `(export)` row: the same for",
        "`export_csv`); `export_csv` = the result opened into the grid and saved whole as CSV (comma, UTF-8)",
        "the way the window's command saves it / our own `fetch_all` in the same rounds, with `sqlite3 -csv`",
        "writing the same table beside it as a peer figure; `export_json` and `export_insert` = the same saved",
        "as JSON and as INSERT statements in batches of 1,000 rows / our own `fetch_all`; `export_xlsx` = the",
        "same saved as an Excel workbook (streaming data sources) / a plain program fetching the rows through",
        f"ODBC and writing the same values with libxlsxwriter in constant-memory mode, its `RSS` row our peak",
        f"with the row cache limited to {HUGE_LIMIT_MB} MB; `startup` = program start until",
        "the window is first painted / a minimal Qt program showing an empty `QTableView` (both offscreen);",
        "`scroll_block_ms` = the longest single scroll step of the grid to its last row (the view asks for",
        "the next block, the model fetches it, the view repaints), in milliseconds; `ui_stall_ms` = the",
        "longest time the window's thread is kept from its event loop (a timer firing on every pass of the",
        "loop) while the result is opened, scrolled 20 blocks, taken to its end with Ctrl+End and closed,",
        "waiting for the engine thread as the window does, in milliseconds (beside it the longest processor",
        "time the thread spent in one such pass, which other programs on a busy machine do not stretch;",
        "the `(window)` row the same in the window while the result is run, sorted by `name` (\"Sortuj rosnąco\"; read",
        f"to its end first), searched for `{FILTER_WORD}` with the find bar, \"Tylko pasujące\" on and off, and",
        "every cell selected with Ctrl+A and summed);",
        "`completion_keystroke_ms` = the",
        "longest time one key press in the editor keeps the window's thread (the key handled, completion",
        "offered, the events it queued delivered) while statements are typed with completion on, connected to",
        "a catalogue of 100,000 tables (`BenchCatalogueSqlite`; `BenchPg` with the schema `many`), in milliseconds;",
        "`navigator_filter_ms` = the same for a key press in the filter of the pane \"Obiekty\" (words typed key",
        "by key over the same catalogues, the matches listed); `navigator_expand` = a table of 500 columns",
        "(`bench_wide`) expanded in the pane for the first time until its columns are shown (read on the",
        "catalogue's connection, the nodes made and painted; the pane open already) / the plain program's",
        "first `SQLColumns` of it on its connection, each row's name, type, size and NULL read and kept.",
        f"`huge_result` = the table read {HUGE_COPIES} times over on `BenchSqlite` taken to its end with Ctrl+End in",
        f"the grid, the row cache limited to {HUGE_LIMIT_MB} MB (`VOSTREL_CACHE_LIMIT_MB`) / the plain program's fetch",
        "of the same rows, its `RSS` row the peak resident memory and the longest stall while the grid goes",
        f"back to rows in the temporary file; `long_session` = {SESSION_RUNS} runs of small statements (one in ten",
        "failing) through the window's Execute command in one process: the last 100 runs / runs 101-200, its",
        "`RSS` row the growth of the resident memory from the 100th run to the last, less the history's text.",
        "`value_open_ms` = the pane \"Wartość\" opened (as Shift+Enter opens it) on a 999 KB binary value until",
        "its hex view is drawn and the event loop is free, the median of 7 opens a run, in milliseconds; beside",
        "it the same on JSON and XML texts of some 900 KB (indented, foldable) and on a plain text of 700 KB in",
        "one paragraph (wrapped).",
        f"`sort` = the 1,000,000 cached rows sorted by a column as a click on its title sorts them (`name` in",
        f"Polish order, `amount` as exact decimals; the reading of the rows not timed) / `std::sort` of the same",
        f"values in memory in a plain program (numbers as doubles, text by ICU's `{SORT_LOCALE}` collation);",
        f"`filter` = the rows that hold `{FILTER_WORD}` found as the find bar finds them (any column, without",
        f"regard to case) / a plain `memmem` pass for `{FILTER_WORD_AS_WRITTEN}` over the same text in one buffer",
        "(cells after a tab, rows after a line feed; the pass goes on at the next row after a match).",
        "",
    ]
    # The closing note (what holds a missed target back, with its profile) is
    # written by hand after a run and kept when the table is rewritten.
    try:
        with open(path) as f:
            old = f.read()
        note = old[old.index(CLOSING_NOTE):]
    except (OSError, ValueError):
        note = ""
    with open(path, "w") as f:
        f.write("\n".join(lines) + ("\n" + note if note else ""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--results", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--sqlite-db", default="", help="the SQLite file, for the sqlite3 -csv peer figure")
    parser.add_argument("--sources", default="",
                        help="only these data sources (comma-separated), without the completion and startup figures")
    parser.add_argument("--figures", default="",
                        help="only these figures (comma-separated: first_screen, fetch_all, scroll_block_ms, "
                             "ui_stall_ms, export_csv, export_json, export_insert, export_xlsx, completion_keystroke_ms, long_session, script_overhead, huge_result, "
                             "startup, navigator_filter_ms, navigator_expand, chart_draw_ms, value_open_ms, sort, "
                             "filter)")
    args = parser.parse_args()
    chosen = set(filter(None, args.sources.split(",")))
    only = set(filter(None, args.figures.split(",")))
    unknown = only - set(TARGETS)
    if unknown:
        parser.error(f"unknown figures: {', '.join(sorted(unknown))}")

    def wanted(name):
        return not only or name in only
    b = Bench(args.bin, args.rounds)
    started = datetime.datetime.now(datetime.timezone.utc)
    t0 = datetime.datetime.now()

    figures = {k: [] for k in TARGETS}
    for dsn, database, streams in SOURCES:
        if chosen and dsn not in chosen:
            continue
        log(f"== {dsn}")
        env = credentials(database)
        if wanted("first_screen"):
            ratio = first_screen(b, dsn, env, streams)
            if streams:
                figures["first_screen"].append(ratio)
        if wanted("fetch_all"):
            fetch, kept, qodbc, memory = fetch_all(b, dsn, env, streams)
            figures["fetch_all"].append(fetch)
            figures["fetch_all_kept"].append(kept)
            figures["qodbc_over_ours"].append(qodbc)
            if streams:
                figures["memory"].append(memory)
        if b.has("bench_grid"):
            if wanted("scroll_block_ms"):
                figures["scroll_block_ms"].append(scroll(b, dsn, env))
            if wanted("ui_stall_ms"):
                figures["ui_stall_ms"].append(ui_stall(b, dsn, env))
            if wanted("export_csv"):
                figures["export_csv"].append(export_csv(b, dsn, env, streams, args.sqlite_db))
            for figure in ("export_json", "export_insert"):
                if wanted(figure):
                    figures[figure].append(export_format(b, dsn, env, streams, figure))
            if wanted("export_xlsx") and streams:
                figures["export_xlsx"].append(export_xlsx(b, dsn, env))
            if wanted("sort"):
                figures["sort"].append(sort(b, dsn, env))
            if wanted("filter"):
                figures["filter"].append(filter_rows(b, dsn, env))
    if b.has("bench_completion") and not chosen and wanted("completion_keystroke_ms"):
        for dsn, database in CATALOGUE_SOURCES:
            log(f"== {dsn}: completion")
            figures["completion_keystroke_ms"].append(completion(b, dsn, credentials(database)))
    if b.has("bench_navigator") and not chosen and wanted("navigator_filter_ms"):
        for dsn, database in CATALOGUE_SOURCES:
            log(f"== {dsn}: navigator_filter_ms")
            figures["navigator_filter_ms"].append(navigator_filter(b, dsn, credentials(database)))
    if b.has("bench_navigator") and wanted("navigator_expand"):
        for dsn, database in EXPAND_SOURCES:
            if chosen and dsn not in chosen:
                continue
            log(f"== {dsn}: navigator_expand")
            figures["navigator_expand"].append(navigator_expand(b, dsn, database))
    if b.has("bench_session") and wanted("long_session"):
        for dsn, database in SESSION_SOURCES:
            log(f"== {dsn}: long_session")
            figures["long_session"].append(long_session(b, dsn, database))
    if b.has("bench_script") and wanted("script_overhead"):
        for dsn, database in SCRIPT_SOURCES:
            if chosen and dsn not in chosen:
                continue
            log(f"== {dsn}: script_overhead")
            figures["script_overhead"].append(script_overhead(b, dsn, database))
    if b.has("bench_grid") and os.environ.get("BENCH_SKIP_HUGE") != "1" and wanted("huge_result"):
        log("== huge_result")
        figures["huge_result"].append(huge_result(b))
    if b.has("bench_chart") and not chosen and wanted("chart_draw_ms"):
        log("== chart_draw_ms")
        figures["chart_draw_ms"].append(chart_draw(b))
    if b.has("bench_value") and wanted("value_open_ms"):
        for dsn, database in VALUE_SOURCES:
            if chosen and dsn not in chosen:
                continue
            log(f"== {dsn}: value_open_ms")
            figures["value_open_ms"].append(value_open(b, dsn, database))
    if b.has("bench_window") and b.has("bench_empty_window") and not chosen and wanted("startup"):
        log("== startup")
        figures["startup"].append(startup(b))

    seconds = (datetime.datetime.now() - t0).total_seconds()
    write_results(args.results, b, started, seconds)
    log(f"\nTable written to {args.results}\n")
    with open(args.results) as f:
        log(f.read())
    # The headline of a figure is its worst case over the data sources its
    # target applies to.
    for name, values in figures.items():
        if not values:
            log(f"RESULT {name} not-measured")
        elif name == "qodbc_over_ours":
            log(f"RESULT {name} {ratio_text(min(values), min(values) >= TARGETS[name])}")
        else:
            log(f"RESULT {name} {ratio_text(max(values), max(values) <= TARGETS[name])}")


if __name__ == "__main__":
    main()
