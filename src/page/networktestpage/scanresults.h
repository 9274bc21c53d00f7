#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class NetworktestController;
class QCheckBox;
class QLabel;
class QTableView;
class ScanResultsModel;

// Asks for the file to write a CSV to, starting from a suggested name; an empty name is a cancel.
using CsvFileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
// The save dialog, window-modal over the parent's window, in the working directory.
QCoro::Task<QString> chooseCsvFile(QWidget* parent, QString suggested);
// Writes a CSV document to the file chosen (through the chooser, or the save dialog when there is
// none); a failure goes to the error dialog.
QCoro::Task<void> saveCsv(
    QPointer<QWidget> parent, CsvFileChooser chooser, QString suggestedName, QByteArray csv);

// "扫描结果": the latest scan's finds as a table, sortable by any column, filtered by "只看在线",
// exported by "导出扫描结果".
class ScanResultsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScanResultsWindow(QWidget* parent = nullptr);
    ~ScanResultsWindow() override;

    ScanResultsModel* model() const { return m_model; }
    // The save dialog unless one is set.
    void setFileChooser(CsvFileChooser chooser) { m_chooser = std::move(chooser); }
    void exportFinds();

private:
    void showCount();

    NetworktestController* m_controller;
    ScanResultsModel* m_model;
    QTableView* m_table;
    QCheckBox* m_onlineOnly;
    QLabel* m_count;
    CsvFileChooser m_chooser;
};
