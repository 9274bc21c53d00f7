#include "tools/controllers/commandhistory.h"

#include "tools/barcommand.h"
#include "tools/controllers/commandgate.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/controllers/qstart.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/database/database.h"
#include "tools/registry.h"

#include <QPointer>

namespace {

// One column of every row of a controller's list, leaving out the placeholder row of a list not read
// yet and empty texts.
QStringList columnOf(const QList<Row>& rows, const QString& column, const QString& otherwise = {})
{
    QStringList texts;
    for (const Row& row : rows) {
        QString text = row.value(column).toString();
        if (text.isEmpty() && !otherwise.isEmpty()) {
            text = row.value(otherwise).toString();
        }
        if (!text.isEmpty() && text != Controller::loadingText) {
            texts << text;
        }
    }
    return texts;
}

} // namespace

QCoro::Task<void> CommandHistory::load()
{
    if (m_loaded || m_loading) {
        co_return;
    }
    m_loading = true;
    QPointer<CommandHistory> self(this);
    QStringList stored;
    try {
        auto read = readCommandHistory(keep);
        stored = co_await std::move(read);
    } catch (...) {
        // No database to read (yet): the next need tries again.
        if (self) {
            self->m_loading = false;
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    // Lines run while the read was under way are newer than what it found.
    for (const QString& line : std::as_const(stored)) {
        if (!lines.contains(line)) {
            lines << line;
        }
    }
    lines = lines.mid(0, keep);
    m_loading = false;
    m_loaded = true;
    update({ tag });
}

QCoro::Task<void> CommandHistory::remember(QString text)
{
    const std::optional<QString> line = isBarCommand(text) ? barHistoryLine(text) : std::nullopt;
    if (!line) {
        co_return;
    }
    lines.removeAll(*line);
    lines.prepend(*line);
    lines = lines.mid(0, keep);
    update({ tag });
    auto append = appendCommandHistory(*line, keep);
    co_await std::move(append);
}

QStringList CommandHistory::completions(const QString& typed) const
{
    CompletionSources sources;
    sources.history = lines;
    if (auto* qstart = Registry::tryFind<Qstart>(Qstart::tag)) {
        sources.quickCommands = columnOf(qstart->entries, QStringLiteral("back1"));
    }
    if (auto* ipdata = Registry::tryFind<IpDataController>(IpDataController::tag)) {
        sources.favourites
            = columnOf(ipdata->favourites, QStringLiteral("name"), QStringLiteral("ipaddress"));
    }
    if (auto* terminal = Registry::tryFind<TerminalController>(TerminalController::tag)) {
        sources.logins = columnOf(terminal->termList, QStringLiteral("back1"));
    }
    return barCompletions(typed, sources);
}
