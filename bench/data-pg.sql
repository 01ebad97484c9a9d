-- SPDX-License-Identifier: GPL-3.0-or-later
-- The benchmark table: 1,000,000 rows x 10 columns, the same values as
-- data-sqlite.sql, made from the row number alone.
DROP TABLE IF EXISTS bench_rows;
CREATE TABLE bench_rows (
    id      INTEGER PRIMARY KEY,
    qty     INTEGER,
    price   DOUBLE PRECISION,
    weight  DOUBLE PRECISION,
    amount  NUMERIC(12,2),
    name    VARCHAR(32),
    city    VARCHAR(24),
    code    VARCHAR(12),
    created TIMESTAMP,
    note    VARCHAR(72)
);
INSERT INTO bench_rows
SELECT i,
       (i::bigint * 7919) % 1000,
       ((i::bigint * 104729) % 1000000) / 100.0,
       (i % 9973) / 7.0,
       ((i::bigint * 7907) % 10000000) / 100.0,
       'customer account number ' || ((i::bigint * 31) % 50000),
       (ARRAY['Warszawa', 'Kraków', 'Gdańsk', 'Wrocław', 'Poznań', 'Łódź', 'Szczecin', 'Lublin'])[i % 8 + 1],
       'C' || lpad(((i::bigint * 13) % 10000000)::text, 7, '0'),
       timestamp '2020-01-01' + i * interval '17 seconds',
       CASE WHEN i % 5 = 0 THEN NULL ELSE 'delivery note ' || i || ' for order processing, second floor gate' END
FROM generate_series(1, 1000000) AS s(i);
ANALYZE bench_rows;
