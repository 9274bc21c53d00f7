#include "tools/controllers/scanresults.h"

#include "tools/controllers/networktestcontroller.h"
#include "tools/scandetails.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// An IPv4 address as a number; host names and anything else after every address.
qint64 addressKey(const QString& address)
{
    quint32 value = 0;
    int part = -1;
    int parts = 0;
    for (QChar c : address) {
        if (c.isDigit()) {
            part = (part < 0 ? 0 : part * 10) + c.digitValue();
            if (part > 255) {
                return qint64(1) << 32;
            }
        } else if (c == u'.' && part >= 0 && parts < 3) {
            value = value << 8 | quint32(part);
            part = -1;
            ++parts;
        } else {
            return qint64(1) << 32;
        }
    }
    if (parts != 3 || part < 0) {
        return qint64(1) << 32;
    }
    return qint64(value << 8 | quint32(part));
}

} // namespace

ScanResultsModel::ScanResultsModel(NetworktestController& controller, QObject* parent)
    : QAbstractTableModel(parent)
    , m_finds(controller.scanFinds())
    , m_details(controller.scanDetails())
{
    connect(&controller, &NetworktestController::scanFindsReset, this, &ScanResultsModel::rebuild);
    connect(&controller, &NetworktestController::scanFindsAdded, this, &ScanResultsModel::takeAdded);
    connect(&m_details, &ScanDetails::changed, this, &ScanResultsModel::detailsChanged);
    rebuild();
}

int ScanResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ScanResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : scanColumnCount;
}

const ScanFind& ScanResultsModel::findAt(int row) const
{
    return m_finds.at(m_rows.at(size_t(row)));
}

QVariant ScanResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto column = ScanColumn(index.column());
    if (role == Qt::DisplayRole) {
        const ScanFind& find = findAt(index.row());
        return scanCellText(find, m_details.details(find.address), column);
    }
    if (role == Qt::TextAlignmentRole && (column == ScanColumn::Port || column == ScanColumn::Latency)) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ScanResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < scanColumnCount) {
        return scanColumnTitle(ScanColumn(section));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

ScanResultsModel::SortKey ScanResultsModel::sortKey(int index) const
{
    const ScanFind& find = m_finds.at(index);
    const HostDetails* known
        = m_sortColumn >= int(ScanColumn::HostName) && m_sortColumn <= int(ScanColumn::Vendor)
        ? m_details.details(find.address)
        : nullptr;
    switch (ScanColumn(m_sortColumn)) {
    case ScanColumn::Address:
        return { addressKey(find.address), find.address };
    case ScanColumn::Port:
        return { find.port.isEmpty() ? -1 : find.port.toLongLong(), QString() };
    case ScanColumn::Latency:
        // Hosts without a time after those with one.
        return { find.online && find.latency >= 0 ? find.latency : std::numeric_limits<qint64>::max(),
            QString() };
    case ScanColumn::HostName:
        return { 0, known ? known->hostName : QString() };
    case ScanColumn::Mac:
        return { 0, known ? known->mac : QString() };
    case ScanColumn::Vendor:
        return { 0, known ? known->vendor : QString() };
    case ScanColumn::Found:
        // Finds are kept in the order they came, which is the order of their times (and needs no
        // conversion of each local time).
        return { index, QString() };
    }
    return {};
}

void ScanResultsModel::extendKeys()
{
    if (m_sortColumn < 0) {
        m_keys.clear();
        return;
    }
    m_keys.reserve(size_t(m_finds.size()));
    for (qsizetype i = qsizetype(m_keys.size()); i < m_finds.size(); ++i) {
        m_keys.push_back(sortKey(int(i)));
    }
}

bool ScanResultsModel::less(int a, int b) const
{
    const SortKey& x = m_keys[size_t(a)];
    const SortKey& y = m_keys[size_t(b)];
    int order = x.number < y.number ? -1 : x.number > y.number ? 1 : x.text.compare(y.text);
    if (order == 0) {
        // Equal rows keep the order they came in, whichever way the column is sorted.
        return a < b;
    }
    return m_sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
}

void ScanResultsModel::sortRows(std::vector<int>::iterator begin, std::vector<int>::iterator end)
{
    if (m_sortColumn < 0) {
        return;
    }
    // Sorted as a run of keys side by side, not through the find index into the key table at every
    // comparison.
    struct Entry {
        qint64 number;
        const QString* text;
        int index;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(end - begin));
    for (auto it = begin; it != end; ++it) {
        const SortKey& key = m_keys[size_t(*it)];
        entries.push_back({ key.number, &key.text, *it });
    }
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    std::sort(entries.begin(), entries.end(), [ascending](const Entry& x, const Entry& y) {
        int order = x.number < y.number ? -1 : x.number > y.number ? 1 : 0;
        if (order == 0 && !x.text->isEmpty() | !y.text->isEmpty()) {
            order = x.text->compare(*y.text);
        }
        if (order == 0) {
            return x.index < y.index;
        }
        return ascending ? order < 0 : order > 0;
    });
    for (const Entry& entry : entries) {
        *begin++ = entry.index;
    }
}

void ScanResultsModel::rebuild()
{
    beginResetModel();
    m_keys.clear();
    extendKeys();
    m_rows.clear();
    for (qsizetype i = 0; i < m_finds.size(); ++i) {
        if (shows(m_finds.at(i))) {
            m_rows.push_back(int(i));
        }
    }
    sortRows(m_rows.begin(), m_rows.end());
    endResetModel();
    // After the table is first drawn: what it shows comes first.
    QTimer::singleShot(0, this, [this] { requestDetails(0); });
}

void ScanResultsModel::takeAdded(qsizetype first)
{
    std::vector<int> added;
    extendKeys();
    for (qsizetype i = first; i < m_finds.size(); ++i) {
        if (shows(m_finds.at(i))) {
            added.push_back(int(i));
        }
    }
    requestDetails(first);
    if (added.empty()) {
        return;
    }
    // The batch goes in at the end, then (when sorted) into place as one layout change: a merge, not
    // a sort of the whole table.
    const int old = int(m_rows.size());
    sortRows(added.begin(), added.end());
    beginInsertRows({}, old, old + int(added.size()) - 1);
    m_rows.insert(m_rows.end(), added.begin(), added.end());
    endInsertRows();
    if (m_sortColumn < 0) {
        return;
    }
    reorder([this, old] {
        std::inplace_merge(
            m_rows.begin(), m_rows.begin() + old, m_rows.end(), [this](int x, int y) { return less(x, y); });
    });
}

void ScanResultsModel::requestDetails(qsizetype first)
{
    QStringList hosts;
    for (qsizetype i = first; i < m_finds.size(); ++i) {
        if (m_finds.at(i).online) {
            hosts << m_finds.at(i).address;
        }
    }
    if (!hosts.isEmpty()) {
        m_details.request(hosts);
    }
}

void ScanResultsModel::detailsChanged()
{
    // Only the rows in sight are drawn again.
    if (!m_rows.empty()) {
        Q_EMIT dataChanged(
            index(0, int(ScanColumn::HostName)), index(rowCount() - 1, int(ScanColumn::Vendor)));
    }
}

void ScanResultsModel::resortAll()
{
    reorder([this] { sortRows(m_rows.begin(), m_rows.end()); });
}

void ScanResultsModel::reorder(const std::function<void()>& arrange)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> before;
    before.reserve(size_t(persistent.size()));
    for (const QModelIndex& index : persistent) {
        before.push_back(m_rows[size_t(index.row())]);
    }
    arrange();
    if (!persistent.isEmpty()) {
        std::vector<int> position(size_t(m_finds.size()), -1);
        for (size_t row = 0; row < m_rows.size(); ++row) {
            position[size_t(m_rows[row])] = int(row);
        }
        QModelIndexList after;
        for (qsizetype i = 0; i < persistent.size(); ++i) {
            after << index(position[size_t(before[size_t(i)])], persistent.at(i).column());
        }
        changePersistentIndexList(persistent, after);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ScanResultsModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column >= 0 && column < scanColumnCount ? column : -1;
    m_sortOrder = order;
    m_keys.clear();
    extendKeys();
    resortAll();
}

void ScanResultsModel::setOnlineOnly(bool onlineOnly)
{
    if (onlineOnly == m_onlineOnly) {
        return;
    }
    m_onlineOnly = onlineOnly;
    rebuild();
}

QList<ScanFind> ScanResultsModel::shownFinds() const
{
    QList<ScanFind> shown;
    shown.reserve(qsizetype(m_rows.size()));
    for (int index : m_rows) {
        shown << m_finds.at(index);
    }
    return shown;
}
