#include "page/networktestpage/scanresults.h"

#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/context.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/controllers/scanresults.h"
#include "tools/csvfile.h"
#include "tools/registry.h"
#include "tools/scandetails.h"
#include "tools/tasks.h"

#include "page/layout/filedialogs.h"
#include <QCheckBox>
#include <QDateTime>

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

QCoro::Task<QString> chooseCsvFile(QWidget* parent, QString suggested)
{
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("saveCsvDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("CSV (*.csv)"));
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->selectFile(QDir::current().filePath(suggested));
    auto chosen = chosenFile(dialog);
    co_return co_await std::move(chosen);
}

QCoro::Task<void> saveCsv(
    QPointer<QWidget> parent, CsvFileChooser chooser, QString suggestedName, QByteArray csv)
{
    // Not a conditional expression around the co_await: GCC 12 destroys its temporaries too early.
    QString path;
    if (chooser) {
        path = chooser(parent, suggestedName);
    } else {
        path = co_await chooseCsvFile(parent, suggestedName);
    }
    if (path.isEmpty() || !parent) {
        co_return;
    }
    if (const std::optional<QString> error = writeFileAtomically(path, csv)) {
        reportError(parent.data(),
            QStringLiteral("导出文件出错,无法写入 ") + QDir::toNativeSeparators(path)
                + QStringLiteral(",error:") + *error);
    }
}

ScanResultsWindow::ScanResultsWindow(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::put<NetworktestController>(NetworktestController::tag))
    , m_model(new ScanResultsModel(*m_controller, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    m_onlineOnly = new QCheckBox(QStringLiteral("只看在线"), this);
    m_onlineOnly->setObjectName(QStringLiteral("onlineOnlyBox"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("resultsCount"));
    auto* exportButton
        = new QPushButton(materialIcon(QStringLiteral("file_download"), 18, themeColors().primary),
            QStringLiteral("导出扫描结果"), this);
    exportButton->setObjectName(QStringLiteral("exportResultsButton"));
    // The button before the count: the card is wider than a narrow window's column, and its right
    // part is the first to go out of sight.
    bar->addWidget(m_onlineOnly);
    bar->addWidget(exportButton);
    bar->addWidget(m_count, 1);
    layout->addLayout(bar);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("resultsTable"));
    m_table->verticalHeader()->hide();
    // Rows of one height, set before the model comes: the view places a row without measuring the
    // ones before it, and a change of the height after would resize every row of a large table.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(QFontMetrics(themeFont()).height() + 8);
    m_table->setModel(m_model);
    // Unsorted until a heading is clicked: the finds in the order they came (set before sorting is
    // switched on, which sorts by the indicator's column at once).
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFrameShape(QFrame::NoFrame);
    const int widths[] = { 110, 50, 64, 120, 130, 140, 140 };
    for (int column = 0; column < int(std::size(widths)); ++column) {
        m_table->setColumnWidth(column, widths[column]);
    }
    layout->addWidget(m_table, 1);

    connect(m_onlineOnly, &QCheckBox::toggled, this, [this](bool checked) {
        m_model->setOnlineOnly(checked);
        showCount();
    });
    connect(exportButton, &QPushButton::clicked, this, &ScanResultsWindow::exportFinds);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ScanResultsWindow::showCount);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ScanResultsWindow::showCount);
    connect(&m_controller->scanDetails(), &ScanDetails::changed, this, &ScanResultsWindow::showCount);
    showCount();
}

ScanResultsWindow::~ScanResultsWindow() = default;

void ScanResultsWindow::showCount()
{
    QString text = QStringLiteral("%1 条").arg(m_model->rowCount());
    const QString& error = m_controller->scanDetails().neighbourError();
    if (!error.isEmpty()) {
        text += QStringLiteral("  (邻居表读取失败,无MAC地址: ") + error + u')';
    }
    m_count->setText(text);
}

void ScanResultsWindow::exportFinds()
{
    const QString name = QStringLiteral("扫描结果-%1.csv")
                             .arg(m_controller->clock()->now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    startDetached(saveCsv(this, m_chooser, name,
                      scanFindsCsv(m_model->shownFinds(), m_controller->scanDetails().all())),
        "scan results export");
}
