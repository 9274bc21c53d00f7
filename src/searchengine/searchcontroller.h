#pragma once

#include "tools/controller.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>

// State of the file search page: whether the result count is limited, the count asked for and the rows
// of the last search. Belongs to the page: registered when it opens, removed when it closes.
class SearchController : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("search");
    static inline const QString pageId = QStringLiteral("searchpage");

    // libraryPath: the engine's SDK library, Everything64.dll in the working directory.
    explicit SearchController(QString libraryPath, QObject* parent = nullptr);

    // The columns a click on the table's titles sorts by.
    enum class SortColumn { Name, Size, Modified, Created };

    bool limitEnabled = false;
    double maxCount = 100;
    // "fullpathname", "filename", "path", "size", "creattime", "edittime" (texts) and "isfile" (bool),
    // in the engine's order, or by size or a date when that column was chosen.
    QList<QVariantMap> resultRows;
    // Set when the last search found no engine to answer it: why, in a sentence the page shows.
    QString engineProblem;
    SortColumn sortColumn = SortColumn::Name;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;

    const QString& libraryPath() const { return m_libraryPath; }

    // Ticking the box, or clearing it (the count goes back to 100).
    void setLimitEnabled(bool enabled);
    // The slider moved; ignored while the box is clear.
    void setMaxCount(double count);
    void upDataSearchPage() { update({ pageId }); }

    // Runs one search and fills resultRows; a library that cannot be loaded or an error of the engine
    // leaves them empty, with no message.
    QCoro::Task<void> searchrun(QString text);

    // Sorts the results: by name through the engine (the last search runs again with that order), by
    // size or a date over the rows at hand. The order holds for later searches.
    QCoro::Task<void> sortBy(SortColumn column, Qt::SortOrder order);

    // maxCount to the nearest whole number, halves away from zero.
    static uint32_t roundedCount(double count);
    // Bytes as megabytes with two decimals.
    static QString sizeText(int64_t bytes);

Q_SIGNALS:
    // The rows were replaced: the list goes back to its top.
    void scrollToTop();
    // resultRows changed (a search ended, or they were sorted).
    void resultsChanged();

private:
    void fill(const QString& text);
    void sortRows();

    QString m_libraryPath;
    std::optional<QString> m_lastSearch;
};
