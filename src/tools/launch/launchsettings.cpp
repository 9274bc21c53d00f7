#include "tools/launch/launchsettings.h"

namespace {

std::function<std::optional<QString>(const QString&)>& valueReader()
{
    static std::function<std::optional<QString>(const QString&)> reader;
    return reader;
}

std::function<SerialLine()>& serialLineReader()
{
    static std::function<SerialLine()> reader;
    return reader;
}

} // namespace

std::optional<QString> configuredValue(const QString& key)
{
    return valueReader() ? valueReader()(key) : std::nullopt;
}

void setConfiguredValueReader(std::function<std::optional<QString>(const QString&)> reader)
{
    valueReader() = std::move(reader);
}

SerialLine chosenSerialLine()
{
    // A copy runs: the reader may make the controller, whose construction installs the reader again.
    const auto reader = serialLineReader();
    return reader ? reader() : SerialLine();
}

void setSerialLineReader(std::function<SerialLine()> reader)
{
    serialLineReader() = std::move(reader);
}
