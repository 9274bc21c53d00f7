// The IP favourites file: any bytes are either refused as a whole or split into entries that pass the
// IP form's checks and named bad ones; the good ones written out again read back unchanged.

#include "common/fuzzsupport.h"
#include "tools/imports/ipfavourites.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const FavouritesRead read = readFavouritesJson(bytes);
    if (!read.error.isEmpty()) {
        FUZZ_ASSERT(read.favourites.isEmpty() && read.problems.isEmpty());
        return 0;
    }
    QList<Row> rows;
    for (const IpData& favourite : read.favourites) {
        FUZZ_ASSERT(ipFormValid(favourite) && !favourite.id);
        rows << favourite.toMap();
    }
    const FavouritesRead again = readFavouritesJson(favouritesJson(rows));
    FUZZ_ASSERT(again.error.isEmpty() && again.problems.isEmpty());
    FUZZ_ASSERT(again.favourites.size() == read.favourites.size());
    for (qsizetype i = 0; i < read.favourites.size(); ++i) {
        FUZZ_ASSERT(again.favourites[i].toMap() == rows[i]);
    }
    return 0;
}
