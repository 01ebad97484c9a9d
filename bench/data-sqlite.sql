-- SPDX-License-Identifier: GPL-3.0-or-later
-- The benchmark table: 1,000,000 rows x 10 columns, the same values as
-- data-pg.sql (integers, doubles, a decimal, three short texts, a timestamp
-- and a nullable text), made from the row number alone.
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE bench_rows (
    id      INTEGER PRIMARY KEY,
    qty     INTEGER,
    price   DOUBLE,
    weight  DOUBLE,
    amount  DECIMAL(12,2),
    name    VARCHAR(32),
    city    VARCHAR(24),
    code    VARCHAR(12),
    created TIMESTAMP,
    note    VARCHAR(72)
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO bench_rows
SELECT i,
       (i * 7919) % 1000,
       ((i * 104729) % 1000000) / 100.0,
       (i % 9973) / 7.0,
       ((i * 7907) % 10000000) / 100.0,
       'customer account number ' || ((i * 31) % 50000),
       CASE i % 8 WHEN 0 THEN 'Warszawa' WHEN 1 THEN 'Kraków' WHEN 2 THEN 'Gdańsk' WHEN 3 THEN 'Wrocław'
                  WHEN 4 THEN 'Poznań' WHEN 5 THEN 'Łódź' WHEN 6 THEN 'Szczecin' ELSE 'Lublin' END,
       printf('C%07d', (i * 13) % 10000000),
       datetime(1577836800 + i * 17, 'unixepoch'),
       CASE WHEN i % 5 = 0 THEN NULL ELSE 'delivery note ' || i || ' for order processing, second floor gate' END
FROM n;
-- The types of value_open_ms's values: SQLite's driver types a column of a
-- compound select by the first select's declarations (an expression has none).
CREATE TABLE bench_value_kinds (bin BLOB, json TEXT, xml TEXT, text TEXT);
