#pragma once

#include <QAbstractTableModel>

class SearchController;

// The file search page's results as a table: the icon column, then name, folder, size in MB and the
// two dates. It reads the controller's rows and starts afresh whenever they change. RowRole gives a
// row's map; the icon column's display text is empty.
class SearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        IconColumn,
        NameColumn,
        PathColumn,
        SizeColumn,
        ModifiedColumn,
        CreatedColumn,
        ColumnCount
    };
    static constexpr int RowRole = Qt::UserRole + 1;

    explicit SearchResultModel(SearchController* controller, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The key of a row's map a column shows ("" for the icon column).
    static QString keyOf(int column);

private:
    SearchController* m_controller;
};
