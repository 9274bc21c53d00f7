#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <stdexcept>

// One network card: "listindex" (its position, from 0) and the keys the native library gives ("idx",
// "cardname", "description", "status", "ipaddress", "mask", "gateway", "dns1", "dns2", "dncpEable",
// maybe "errstr").
using CardRecord = QMap<QString, QString>;

// The card list text does not have the library's form (no record, a field without a colon).
class CardListFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns the library's card list text into records, in the library's order. A value holding a colon
// keeps only what stands before its first colon. Throws CardListFormatError.
QList<CardRecord> parseNetCardInfo(const QString& text);

// Reads the cards from the native library (synchronously: the call blocks the caller's thread) and
// parses them. Fails with GolibError or CardListFormatError.
QCoro::Task<QList<CardRecord>> getNetCardInfo();
