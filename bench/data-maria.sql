-- SPDX-License-Identifier: GPL-3.0-or-later
-- The benchmark table: 1,000,000 rows x 10 columns, the same values as
-- data-sqlite.sql and data-pg.sql, made from the row number alone (the
-- divisions in double precision, as PostgreSQL stores them).
DROP TABLE IF EXISTS bench_rows;
CREATE TABLE bench_rows (
    id      INT PRIMARY KEY,
    qty     INT,
    price   DOUBLE,
    weight  DOUBLE,
    amount  DECIMAL(12,2),
    name    VARCHAR(32),
    city    VARCHAR(24),
    code    VARCHAR(12),
    created DATETIME,
    note    VARCHAR(72)
);
INSERT INTO bench_rows
SELECT seq,
       (seq * 7919) % 1000,
       ((seq * 104729) % 1000000) / 100e0,
       (seq % 9973) / 7e0,
       ((seq * 7907) % 10000000) / 100,
       CONCAT('customer account number ', (seq * 31) % 50000),
       ELT(seq % 8 + 1, 'Warszawa', 'Kraków', 'Gdańsk', 'Wrocław', 'Poznań', 'Łódź', 'Szczecin', 'Lublin'),
       CONCAT('C', LPAD((seq * 13) % 10000000, 7, '0')),
       TIMESTAMP '2020-01-01 00:00:00' + INTERVAL (seq * 17) SECOND,
       IF(seq % 5 = 0, NULL, CONCAT('delivery note ', seq, ' for order processing, second floor gate'))
FROM seq_1_to_1000000;
ANALYZE TABLE bench_rows;
