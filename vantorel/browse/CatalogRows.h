#pragma once
// The catalog statement's rows read straight into node records: no result table in between,
// and the texts that repeat from release to release stored once.
#include "browse/CatalogModel.h"

#include <QString>
#include <QVector>

class TSQLiteDatabase;

// Runs sql, whose columns are name, platform, year, publisher, productid, genre, region, cname,
// and returns one record per row in the statement's order (NULL reads as empty text, the box-art
// flag stays empty). Engine errors raise EVantorel with the engine's text and the statement.
QVector<TCatRow> ReadCatRows(TSQLiteDatabase &db, const QString &sql);
