#pragma once

// The IP favourites as a JSON file: an array of objects with the texts "name", "ipaddress", "mask",
// "gateway", "dns1" and "dns2". Read back, every entry passes the IP form's checks or is named as bad.

#include "tools/database/database.h"
#include "tools/ipdata.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The file's text for these favourites (rows of "ipdata"; a null column is an empty text).
QByteArray favouritesJson(const QList<Row>& favourites);

struct FavouritesRead {
    QList<IpData> favourites; // the good entries, without ids
    QStringList problems; // one line per bad entry
    QString error; // set when the file as a whole is no favourites file; nothing is taken then
};

// A file larger than this is not read.
inline constexpr qsizetype maxFavouritesFileBytes = 32 * 1024 * 1024;

FavouritesRead readFavouritesJson(const QByteArray& bytes);
