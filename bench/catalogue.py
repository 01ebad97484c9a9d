#!/usr/bin/env python3
"""Prints the SQL that makes the large catalogue of completion_keystroke_ms:
100,000 tables t000000 ... t099999 of three columns, for sqlite3 or psql."""
import sys

TABLES = 100_000

if sys.argv[1:] == ["sqlite"]:
    # Small pages and no journal: the file is made once, and quickly.
    print("PRAGMA page_size = 1024; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;")
    print("BEGIN;")
    for i in range(TABLES):
        print(f"CREATE TABLE t{i:06d} (id INTEGER, name TEXT, v INTEGER);")
    print("COMMIT;")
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
    sys.exit("usage: catalogue.py sqlite|postgres")
