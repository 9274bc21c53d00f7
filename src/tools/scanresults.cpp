#include "tools/scanresults.h"

#include "tools/controllers/networktestcontroller.h"
#include "tools/scandetails.h"

#include <QHostAddress>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

quint64 addressKey(const QString& address)
{
    bool ok = false;
    const quint32 ipv4 = QHostAddress(address).toIPv4Address(&ok);
    return ok ? ipv4 : (quint64(1) << 32);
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

bool ScanResultsModel::less(int a, int b) const
{
    const ScanFind& x = m_finds.at(a);
    const ScanFind& y = m_finds.at(b);
    int order = 0;
    const auto compareText = [](const QString& p, const QString& q) { return p.compare(q); };
    const auto detail = [this](const ScanFind& find, QString HostDetails::*field) {
        const HostDetails* known = m_details.details(find.address);
        return known ? known->*field : QString();
    };
    switch (ScanColumn(m_sortColumn)) {
    case ScanColumn::Address:
        order = m_addressKeys[size_t(a)] < m_addressKeys[size_t(b)] ? -1
            : m_addressKeys[size_t(a)] > m_addressKeys[size_t(b)]   ? 1
                                                                    : compareText(x.address, y.address);
        break;
    case ScanColumn::Port: {
        const int p = x.port.isEmpty() ? -1 : x.port.toInt();
        const int q = y.port.isEmpty() ? -1 : y.port.toInt();
        order = p < q ? -1 : p > q ? 1 : 0;
        break;
    }
    case ScanColumn::Latency: {
        // Hosts without a time after those with one.
        const qint64 p = x.online && x.latency >= 0 ? x.latency : std::numeric_limits<qint64>::max();
        const qint64 q = y.online && y.latency >= 0 ? y.latency : std::numeric_limits<qint64>::max();
        order = p < q ? -1 : p > q ? 1 : 0;
        break;
    }
    case ScanColumn::HostName:
        order = compareText(detail(x, &HostDetails::hostName), detail(y, &HostDetails::hostName));
        break;
    case ScanColumn::Mac:
        order = compareText(detail(x, &HostDetails::mac), detail(y, &HostDetails::mac));
        break;
    case ScanColumn::Vendor:
        order = compareText(detail(x, &HostDetails::vendor), detail(y, &HostDetails::vendor));
        break;
    case ScanColumn::Found:
        order = x.found < y.found ? -1 : y.found < x.found ? 1 : 0;
        break;
    }
    if (order == 0) {
        // Equal rows keep the order they came in, whichever way the column is sorted.
        return a < b;
    }
    return m_sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
}

void ScanResultsModel::sortRows(std::vector<int>::iterator begin, std::vector<int>::iterator end)
{
    if (m_sortColumn >= 0) {
        std::sort(begin, end, [this](int a, int b) { return less(a, b); });
    }
}

void ScanResultsModel::rebuild()
{
    beginResetModel();
    m_addressKeys.clear();
    m_rows.clear();
    m_addressKeys.reserve(size_t(m_finds.size()));
    for (qsizetype i = 0; i < m_finds.size(); ++i) {
        m_addressKeys.push_back(addressKey(m_finds.at(i).address));
        if (shows(m_finds.at(i))) {
            m_rows.push_back(int(i));
        }
    }
    sortRows(m_rows.begin(), m_rows.end());
    endResetModel();
    requestDetails(0);
}

void ScanResultsModel::takeAdded(qsizetype first)
{
    std::vector<int> added;
    for (qsizetype i = qsizetype(m_addressKeys.size()); i < m_finds.size(); ++i) {
        m_addressKeys.push_back(addressKey(m_finds.at(i).address));
    }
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

void ScanResultsModel::detailsChanged(const QStringList& addresses)
{
    const auto column = ScanColumn(m_sortColumn);
    if (column == ScanColumn::HostName || column == ScanColumn::Mac || column == ScanColumn::Vendor) {
        resortAll();
        return;
    }
    const QSet<QString> changed(addresses.begin(), addresses.end());
    int low = -1;
    int high = -1;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (changed.contains(m_finds.at(m_rows[row]).address)) {
            low = low < 0 ? int(row) : low;
            high = int(row);
        }
    }
    if (low >= 0) {
        Q_EMIT dataChanged(index(low, int(ScanColumn::HostName)), index(high, int(ScanColumn::Vendor)));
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
