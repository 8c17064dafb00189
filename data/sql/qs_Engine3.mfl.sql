-- Estimate database "qs_Engine3.mfl": the tables the plan side reads and writes.
-- Yes/no columns hold -1 (yes) and 0 (no).
PRAGMA encoding = 'UTF-8';

CREATE TABLE "面積表" (
    "ID" INTEGER PRIMARY KEY,
    "面積" TEXT,
    "DispFlag" INTEGER NOT NULL DEFAULT 0
);
INSERT INTO "面積表" ("ID", "面積", "DispFlag") VALUES
    (1, '0.00', 0), (2, '0.00', 0), (3, '0.00', 0), (4, '0.00', 0), (5, '0.00', 0),
    (6, '0.00', 0), (7, '0.00', 0), (8, '0.00', 0), (9, '0.00', 0), (10, '0.00', 0);

CREATE TABLE "会社情報" (
    "Mark" INTEGER,
    "会社名" TEXT,
    "会社所在地1" TEXT,
    "会社所在地2" TEXT,
    "郵便番号" TEXT,
    "TEL番号" TEXT,
    "FAX番号" TEXT
);
INSERT INTO "会社情報" ("Mark", "会社名", "会社所在地1", "会社所在地2", "郵便番号", "TEL番号", "FAX番号")
    VALUES (1, NULL, NULL, NULL, NULL, NULL, NULL);

CREATE TABLE "物件シート" (
    "種別" INTEGER,
    "シートNo" INTEGER,
    "シートID" INTEGER,
    "シート名" TEXT,
    "シート属性" INTEGER,
    "部位ID" INTEGER,
    "部材ID" INTEGER,
    "積算数量" REAL,
    "計算式" TEXT
);
CREATE INDEX "物件シート_種別_シートNo" ON "物件シート" ("種別", "シートNo");
