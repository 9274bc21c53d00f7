#pragma once

// The results table's model: the latest scan's finds (NetworktestController::scanFinds) with what is
// known of their hosts, sortable by any column and filtered to the hosts that answered. It follows the
// controller as finds come, a batch at a time, and asks the details for found hosts only.

#include "tools/scanfinds.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class NetworktestController;
class ScanDetails;

class ScanResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ScanResultsModel(NetworktestController& controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // "只看在线": only finds whose host answered.
    void setOnlineOnly(bool onlineOnly);
    bool onlineOnly() const { return m_onlineOnly; }
    // The finds shown, in the order shown (what the export writes).
    QList<ScanFind> shownFinds() const;
    const ScanFind& findAt(int row) const;

private:
    void rebuild();
    void takeAdded(qsizetype first);
    void detailsChanged(const QStringList& addresses);
    bool shows(const ScanFind& find) const { return !m_onlineOnly || find.online; }
    bool less(int a, int b) const;
    void sortRows(std::vector<int>::iterator begin, std::vector<int>::iterator end);
    // Moves the rows into sorted order as one layout change.
    void resortAll();
    // One layout change around arrange(), which reorders m_rows; the view's rows follow theirs.
    void reorder(const std::function<void()>& arrange);
    void requestDetails(qsizetype first);

    const QList<ScanFind>& m_finds;
    ScanDetails& m_details;
    std::vector<quint64> m_addressKeys; // per find: an IPv4 address as a number, others after all of them
    std::vector<int> m_rows; // the finds shown, by index, in the order shown
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_onlineOnly = false;
};
