-- SPDX-License-Identifier: GPL-3.0-or-later
-- The demo database behind the "Demo" data source.
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
BEGIN;

CREATE TABLE first_names (i INTEGER PRIMARY KEY, name VARCHAR(20));
INSERT INTO first_names (i, name) VALUES
 (0,'Anna'),(1,'Piotr'),(2,'Maria'),(3,'Krzysztof'),(4,'Katarzyna'),(5,'Tomasz'),(6,'Małgorzata'),
 (7,'Paweł'),(8,'Agnieszka'),(9,'Michał'),(10,'Zofia'),(11,'Łukasz'),(12,'Ewa'),(13,'Jan'),
 (14,'Joanna'),(15,'Grzegorz'),(16,'Barbara'),(17,'Marek'),(18,'Dorota'),(19,'Jakub');
CREATE TABLE last_names (i INTEGER PRIMARY KEY, name VARCHAR(30));
INSERT INTO last_names (i, name) VALUES
 (0,'Nowak'),(1,'Kowalski'),(2,'Wiśniewski'),(3,'Wójcik'),(4,'Kowalczyk'),(5,'Kamiński'),
 (6,'Lewandowski'),(7,'Zieliński'),(8,'Szymański'),(9,'Woźniak'),(10,'Dąbrowski'),(11,'Kozłowski'),
 (12,'Jankowski'),(13,'Mazur'),(14,'Kwiatkowski'),(15,'Krawczyk'),(16,'Piotrowski'),(17,'Grabowski');
CREATE TABLE cities (i INTEGER PRIMARY KEY, name VARCHAR(40));
INSERT INTO cities (i, name) VALUES
 (0,'Warszawa'),(1,'Kraków'),(2,'Łódź'),(3,'Wrocław'),(4,'Poznań'),(5,'Gdańsk'),(6,'Szczecin'),
 (7,'Bydgoszcz'),(8,'Lublin'),(9,'Białystok'),(10,'Katowice'),(11,'Gdynia'),(12,'Częstochowa');

CREATE TABLE customers (
    id          INTEGER PRIMARY KEY,
    name        VARCHAR(60) NOT NULL,
    city        VARCHAR(40),
    email       VARCHAR(80),
    balance     DECIMAL(12,2),
    birth_date  DATE,
    created_at  TIMESTAMP,
    note        VARCHAR(200)
);
WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 2000)
INSERT INTO customers
SELECT k,
       f.name || ' ' || l.name,
       CASE WHEN k % 17 = 0 THEN NULL ELSE c.name END,
       lower(f.name) || '.' || k || '@example.com',
       round(((k * 7919) % 1000000) / 100.0 - 2500, 2),
       date('1950-01-01', '+' || ((k * 193) % 18000) || ' days'),
       datetime('2019-01-01 08:00:00', '+' || ((k * 7717) % 1800) || ' days', '+' || ((k * 37) % 86400) || ' seconds'),
       CASE WHEN k % 5 = 0 THEN 'Stały klient' WHEN k % 7 = 0 THEN '' ELSE NULL END
FROM n
JOIN first_names f ON f.i = k % 20
JOIN last_names l ON l.i = (k / 20) % 18
JOIN cities c ON c.i = k % 13;

CREATE TABLE products (
    id              INTEGER PRIMARY KEY,
    code            CHAR(8) NOT NULL,
    name            VARCHAR(60) NOT NULL,
    price           DECIMAL(10,2) NOT NULL,
    weight_kg       REAL,
    thumbnail       BLOB,
    discontinued_on DATE
);
INSERT INTO products VALUES
 (1,'KAW-0001','Kawa ziarnista 1 kg',64.99,1.0,x'89504E470D0A1A0A',NULL),
 (2,'HER-0002','Herbata zielona 100 g',18.50,0.1,x'FFD8FFE000104A46',NULL),
 (3,'CZE-0003','Czekolada gorzka 70%',7.49,0.1,NULL,'2024-06-30'),
 (4,'MAK-0004','Makaron świderki 500 g',5.29,0.5,x'47494638396101',NULL),
 (5,'OLI-0005','Oliwa z oliwek 0,75 l',39.90,0.82,NULL,NULL),
 (6,'MIO-0006','Miód lipowy 400 g',29.00,0.45,x'00FF10',NULL),
 (7,'RYZ-0007','Ryż basmati 1 kg',12.99,1.0,NULL,'2023-12-31'),
 (8,'SOK-0008','Sok jabłkowy 1 l',6.79,1.05,x'',NULL),
 (9,'MAS-0009','Masło 82% 200 g',8.99,0.2,NULL,NULL),
 (10,'SER-0010','Ser żółty gouda 150 g',9.49,0.15,x'CAFEBABE',NULL);

CREATE TABLE orders (
    id          INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    product_id  INTEGER NOT NULL REFERENCES products(id),
    quantity    INTEGER NOT NULL,
    amount      DECIMAL(12,2) NOT NULL,
    status      CHAR(1) NOT NULL,
    ordered_at  TIMESTAMP NOT NULL,
    shipped_on  DATE
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120000)
INSERT INTO orders
SELECT i,
       1 + (i * 7) % 2000,
       1 + (i * 3) % 10,
       1 + i % 9,
       round((1 + i % 9) * (5 + (i * 13) % 6000 / 100.0), 2),
       substr('NPWD', 1 + i % 4, 1),
       datetime('2022-01-01 00:00:00', '+' || (i * 263) || ' seconds'),
       CASE WHEN i % 4 = 0 THEN NULL ELSE date('2022-01-02', '+' || (i * 263 / 86400) || ' days') END
FROM n;

DROP TABLE first_names;
DROP TABLE last_names;
DROP TABLE cities;
COMMIT;
