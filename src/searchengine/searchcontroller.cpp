#include "searchengine/searchcontroller.h"

#include "searchengine/engineproblem.h"
#include "searchengine/everything.h"
#include "tools/desktop/logcategories.h"
#include "tools/typename.h"

#include <algorithm>
#include <cmath>

SearchController::SearchController(QString libraryPath, QObject* parent)
    : Controller(parent)
    , m_libraryPath(std::move(libraryPath))
{
}

void SearchController::setLimitEnabled(bool enabled)
{
    limitEnabled = enabled;
    if (!enabled) {
        maxCount = 100;
    }
    upDataSearchPage();
}

void SearchController::setMaxCount(double count)
{
    if (!limitEnabled) {
        return;
    }
    maxCount = count;
    upDataSearchPage();
}

uint32_t SearchController::roundedCount(double count)
{
    return count <= 0 ? 0 : uint32_t(std::lround(count));
}

QString SearchController::sizeText(int64_t bytes)
{
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 2);
}

void SearchController::fill(const QString& text)
{
    auto client = Everything::fromLibraryPath(m_libraryPath);
    Query query;
    query.search = text;
    query.max = roundedCount(maxCount);
    query.offset = 0;
    query.sort = sortColumn == SortColumn::Name && sortOrder == Qt::DescendingOrder
        ? EverythingSort::nameDescending
        : EverythingSort::nameAscending;
    query.requestFlags = searchPageRequestFlags();
    const Results results = client->runQuery(query);
    if (results.items.isEmpty() && client->lastError() == uint32_t(EverythingErrorCode::errorIpc)) {
        engineProblem = engineProblemText(m_libraryPath, hostOs);
        qCWarning(lcSearch).noquote() << "no search engine answered:" << engineProblem;
    }
    for (qsizetype index = 0; index < results.items.size(); ++index) {
        const ResultItem& item = results.items[index];
        Q_EMIT scrollToTop();
        resultRows.append(QVariantMap {
            { QStringLiteral("fullpathname"), item.fullPathName.value_or(QString()) },
            { QStringLiteral("filename"), item.filename.value_or(QString()) },
            { QStringLiteral("path"), item.path.value_or(QString()) },
            { QStringLiteral("size"), sizeText(item.size.value_or(0)) },
            { QStringLiteral("creattime"), item.dateCreated ? item.dateCreated->toString() : QString() },
            { QStringLiteral("edittime"), item.dateModified ? item.dateModified->toString() : QString() },
            { QStringLiteral("isfile"), client->isFileResult(uint32_t(index)) },
        });
    }
}

QCoro::Task<void> SearchController::searchrun(QString text)
{
    m_lastSearch = text;
    resultRows.clear();
    engineProblem.clear();
    try {
        fill(text);
    } catch (const std::exception& error) {
        qCWarning(lcSearch, "search failed (%s)", readableTypeName(typeid(error)).c_str());
        // No message of its own: the table shows nothing. Rows read before the failure go too, so
        // that a half-read answer is never shown as the whole one.
        resultRows.clear();
    }
    sortRows();
    // Also after a failure, so that the table no longer shows the rows of an earlier search.
    Q_EMIT resultsChanged();
    upDataSearchPage();
    co_return;
}

void SearchController::sortRows()
{
    if (sortColumn == SortColumn::Name) {
        return;
    }
    // Sizes are numbers; the dates' texts have one fixed form, which sorts as they do.
    const auto key = [this](const QVariantMap& row) -> QVariant {
        switch (sortColumn) {
        case SortColumn::Size:
            return row.value(QStringLiteral("size")).toString().toDouble();
        case SortColumn::Modified:
            return row.value(QStringLiteral("edittime")).toString();
        default:
            return row.value(QStringLiteral("creattime")).toString();
        }
    };
    const bool descending = sortOrder == Qt::DescendingOrder;
    std::stable_sort(resultRows.begin(), resultRows.end(), [&](const QVariantMap& a, const QVariantMap& b) {
        const QVariant left = key(descending ? b : a), right = key(descending ? a : b);
        return QVariant::compare(left, right) == QPartialOrdering::Less;
    });
}

QCoro::Task<void> SearchController::sortBy(SortColumn column, Qt::SortOrder order)
{
    const bool byEngine = column == SortColumn::Name;
    sortColumn = column;
    sortOrder = order;
    if (byEngine && m_lastSearch) {
        co_await searchrun(*m_lastSearch);
        co_return;
    }
    if (byEngine) {
        // Nothing searched yet: the next search asks in this order.
        co_return;
    }
    sortRows();
    Q_EMIT scrollToTop();
    Q_EMIT resultsChanged();
    upDataSearchPage();
}
