#pragma once

#include "tools/database/database.h"

#include <QCoro/QCoroTask>

#include <functional>

struct ImportedRows {
    int added = 0;
    int skipped = 0; // saved already, or given twice
};

// Adds to the table, in one transaction, the rows whose identity is neither that of a row saved there
// nor that of an earlier row of the list.
QCoro::Task<ImportedRows> saveNewRows(
    QString table, QList<Row> rows, std::function<QString(const Row&)> identity);
