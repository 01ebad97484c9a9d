#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the SQL that makes the large catalogue of completion_keystroke_ms
and navigator_filter_ms: 100,000 tables (views for SQLite) t000000 ...
t099999 of three columns, for sqlite3 or psql; with "wide", the table of
navigator_expand, bench_wide of 500 columns."""
import sys

TABLES = 100_000

WIDE_COLUMNS = 500


def wide_table():
    kinds = ["INTEGER", "VARCHAR(20)", "NUMERIC(12,2)", "DATE"]
    columns = ", ".join(f"c{i:03d} {kinds[i % len(kinds)]}" for i in range(1, WIDE_COLUMNS + 1))
    return f"CREATE TABLE IF NOT EXISTS bench_wide ({columns});"


if sys.argv[2:] == ["wide"]:
    print(wide_table())
elif sys.argv[1:] == ["sqlite"]:
    # Views written straight into the schema table, in one statement: each
    # CREATE re-reads the whole schema table, which at this size takes hours.
    # A view has columns without data pages, and the catalogue needs no more.
    print("PRAGMA writable_schema = ON;")
    print(f"""WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {TABLES - 1})
INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql)
SELECT 'view', printf('t%06d', i), printf('t%06d', i), 0,
       printf('CREATE VIEW t%06d AS SELECT 1 AS id, ''x'' AS name, 2 AS v', i) FROM n;""")
    print("PRAGMA writable_schema = OFF;")
elif sys.argv[1:] == ["postgres"]:
    # In a schema of its own, committed every 1,000 tables: one transaction
    # would run out of locks.
    print("CREATE SCHEMA IF NOT EXISTS many;")
    print(f"""DO $$
BEGIN
    FOR i IN 0..{TABLES - 1} LOOP
        EXECUTE format('CREATE TABLE IF NOT EXISTS many.t%s (id int, name text, v int)', lpad(i::text, 6, '0'));
        IF i % 1000 = 999 THEN
            COMMIT;
        END IF;
    END LOOP;
END $$;""")
else:
    sys.exit("usage: catalogue.py sqlite|postgres [wide]")
