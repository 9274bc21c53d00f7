#pragma once

// The results table's model: the latest scan's finds (NetworktestController::scanFinds) with what is
// known of their hosts, sortable by any column and filtered to the hosts that answered. It follows the
// controller as finds come, a batch at a time, and asks the details for found hosts only.
//
// A sort orders the rows by what their cells say at that moment, and later finds are merged into that
// order; names and addresses that arrive afterwards do not move rows under the user's eyes (a click on
// the heading sorts again). Each row's key for the sorted column is made once, so a sort of 65,536
// rows compares numbers or texts, not lookups.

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
    void detailsChanged();
    bool shows(const ScanFind& find) const { return !m_onlineOnly || find.online; }
    struct SortKey {
        qint64 number = 0;
        QString text;
    };
    SortKey sortKey(int find) const;
    // Keys for the finds up to the last, for the sorted column.
    void extendKeys();
    bool less(int a, int b) const;
    void sortRows(std::vector<int>::iterator begin, std::vector<int>::iterator end);
    // Moves the rows into sorted order as one layout change.
    void resortAll();
    // One layout change around arrange(), which reorders m_rows; the view's rows follow theirs.
    void reorder(const std::function<void()>& arrange);
    void requestDetails(qsizetype first);

    const QList<ScanFind>& m_finds;
    ScanDetails& m_details;
    std::vector<SortKey> m_keys; // per find, for the sorted column
    std::vector<int> m_rows; // the finds shown, by index, in the order shown
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_onlineOnly = false;
};
