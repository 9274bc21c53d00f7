#pragma once

// The scanner's lists of addresses and ports, from what the user typed and what the native library
// gives; text in, text out.

#include <QString>
#include <QStringList>

// MakeIpTable's text as a list: "[", "]" and blanks dropped, split at ",", empty and repeated items
// dropped (the first of each stays in its place).
QStringList cleanIpTable(const QString& table);

// A typed port list: items separated by ",", each a port or a range "a-b" of ports (both ends
// included), every port 0 to 65535. Repeats are dropped, the first of each staying in its place.
struct PortList {
    QStringList ports;
    // A message for each item refused, in order: a reversed range, and items that are empty, not
    // numbers or out of range.
    QStringList refusals;
};
PortList parsePortList(const QString& text);

// One message for all the refusals of a list: each kind once, followed by all its items (an empty item
// as "(空)"), the kinds on lines of their own; empty when nothing was refused.
QString portListMessage(const PortList& list);
