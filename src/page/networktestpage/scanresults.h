#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class NetworktestController;
class QCheckBox;
class QLabel;
class QTableView;
class ScanResultsModel;

// "扫描结果": the latest scan's finds as a table, sortable by any column, filtered by "只看在线",
// exported by "导出扫描结果".
class ScanResultsWindow : public QWidget {
    Q_OBJECT
public:
    // Asks for the file to write; an empty name is a cancel.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;

    explicit ScanResultsWindow(QWidget* parent = nullptr);
    ~ScanResultsWindow() override;

    ScanResultsModel* model() const { return m_model; }
    // The save dialog by default.
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    void exportFinds();

private:
    void showCount();

    NetworktestController* m_controller;
    ScanResultsModel* m_model;
    QTableView* m_table;
    QCheckBox* m_onlineOnly;
    QLabel* m_count;
    FileChooser m_chooser;
};

// Asks for a CSV file name to save as, starting from the suggestion (the save dialog).
QString chooseCsvFile(QWidget* parent, const QString& suggested);
// Writes a CSV document chosen through the chooser; a failure goes to the error dialog.
void saveCsv(QWidget* parent, const ScanResultsWindow::FileChooser& chooser, const QString& suggestedName,
    const QByteArray& csv);
