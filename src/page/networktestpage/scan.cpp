#include "page/networktestpage/scan.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/controllers/scancontrol.h"
#include "tools/registry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double rateFirst = 1;
constexpr double rateLast = 300;
constexpr int rateStops = 20;
constexpr double rateStep = (rateLast - rateFirst) / rateStops;
// The slider counts in hundredths, so that its stops (15.95, ...) and the 100 it starts at are exact.
constexpr int sliderScale = 100;

QLineEdit* addressField(QWidget* parent, const QString& name, const QString& hint, int width)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setFixedWidth(width);
    return field;
}

} // namespace

double scanSliderValue(int stop)
{
    return rateFirst + rateStep * std::clamp(stop, 0, rateStops);
}

int scanSliderStop(double rate)
{
    return std::clamp(int(std::lround((rate - rateFirst) / rateStep)), 0, rateStops);
}

QString scanProgressText(qint64 started, qint64 total, qint64 secondsLeft)
{
    const QString left = secondsLeft >= 60
        ? QStringLiteral("%1分%2秒").arg(secondsLeft / 60).arg(secondsLeft % 60, 2, 10, QLatin1Char('0'))
        : QStringLiteral("%1秒").arg(secondsLeft);
    return QStringLiteral("%1/%2  剩余约%3").arg(started).arg(total).arg(left);
}

ScanWindow::ScanWindow(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::put<NetworktestController>(NetworktestController::tag))
{
    const QColor primary = themeColors().primary;
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("IP扫描"), 10);
    auto* card = new QWidget(this);
    auto* rows = outlinedCard<QVBoxLayout>(card, QMargins(12, 12, 12, 12), 10);

    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    m_start = addressField(card, QStringLiteral("scanStartField"), QStringLiteral("ip地址或域名"), 180);
    m_end = addressField(card, QStringLiteral("scanEndField"), QStringLiteral("可为空,域名时无效"), 180);
    first->addWidget(new QLabel(QStringLiteral("开始地址:"), card));
    first->addWidget(m_start);
    first->addWidget(new QLabel(QStringLiteral("结束地址:"), card));
    first->addWidget(m_end);
    first->addStretch();
    rows->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    m_ping = new QCheckBox(QStringLiteral("Ping扫描"), card);
    m_ping->setObjectName(QStringLiteral("scanPingBox"));
    m_common = new QCheckBox(QStringLiteral("常用端口"), card);
    m_common->setObjectName(QStringLiteral("scanCommonBox"));
    m_custom = new QCheckBox(QStringLiteral("自定义端口:"), card);
    m_custom->setObjectName(QStringLiteral("scanCustomBox"));
    m_ports = addressField(card, QStringLiteral("scanPortsField"), QString(), 190);
    m_ports->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,\\-]*")), m_ports));
    second->addWidget(m_ping);
    second->addWidget(m_common);
    second->addWidget(m_custom);
    second->addWidget(m_ports);
    second->addStretch();
    rows->addLayout(second);

    auto* third = new QHBoxLayout;
    third->setSpacing(8);
    m_rateEnabled = new QCheckBox(QStringLiteral("每秒线程:"), card);
    m_rateEnabled->setObjectName(QStringLiteral("scanRateBox"));
    m_rate = new QSlider(Qt::Horizontal, card);
    m_rate->setObjectName(QStringLiteral("scanRateSlider"));
    m_rate->setRange(int(rateFirst * sliderScale), int(rateLast * sliderScale));
    m_rate->setSingleStep(int(std::lround(rateStep * sliderScale)));
    m_rate->setPageStep(int(std::lround(rateStep * sliderScale)));
    m_rate->setTickInterval(int(std::lround(rateStep * sliderScale)));
    m_rate->setTickPosition(QSlider::TicksBelow);
    m_rate->setFixedWidth(200);
    m_rateLabel = new QLabel(card);
    m_rateLabel->setObjectName(QStringLiteral("scanRateLabel"));
    m_rateLabel->setMinimumWidth(30);
    auto* stopButton
        = new QPushButton(materialIcon(QStringLiteral("stop"), 18, primary), QStringLiteral("停止"), card);
    stopButton->setObjectName(QStringLiteral("scanStopButton"));
    m_startButton
        = new QPushButton(materialIcon(QStringLiteral("start"), 18, primary), QStringLiteral("开始"), card);
    m_startButton->setObjectName(QStringLiteral("scanStartButton"));
    m_startButton->setProperty("emphasis", true);
    third->addWidget(m_rateEnabled);
    third->addWidget(m_rate);
    third->addWidget(m_rateLabel);
    third->addWidget(stopButton);
    third->addWidget(m_startButton);
    third->addStretch();
    rows->addLayout(third);

    // A range scan runs for minutes; this says how far it is.
    m_progressRow = new QWidget(card);
    m_progressRow->setObjectName(QStringLiteral("scanProgressRow"));
    auto* progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(8);
    m_progress = new QProgressBar(m_progressRow);
    m_progress->setObjectName(QStringLiteral("scanProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progressLabel = new QLabel(m_progressRow);
    m_progressLabel->setObjectName(QStringLiteral("scanProgressLabel"));
    progressLayout->addWidget(m_progress, 1);
    progressLayout->addWidget(m_progressLabel);
    rows->addWidget(m_progressRow);
    layout->addWidget(card, 0, Qt::AlignLeft);

    using Method = NetworktestController::ScanMethod;
    connect(m_ping, &QCheckBox::clicked, this,
        [this](bool checked) { m_controller->tickScanMethod(Method::Ping, checked); });
    connect(m_common, &QCheckBox::clicked, this,
        [this](bool checked) { m_controller->tickScanMethod(Method::CommonPorts, checked); });
    connect(m_custom, &QCheckBox::clicked, this,
        [this](bool checked) { m_controller->tickScanMethod(Method::CustomPorts, checked); });
    connect(m_rateEnabled, &QCheckBox::clicked, this, [this](bool checked) {
        m_controller->scanRateEnabled = checked;
        if (!checked) {
            m_controller->scanRate = 100;
        }
        m_controller->upStatesan();
    });
    connect(m_rate, &QSlider::valueChanged, this, [this](int hundredths) {
        m_controller->scanRate = scanSliderValue(scanSliderStop(double(hundredths) / sliderScale));
        m_controller->upStatesan();
    });
    connect(m_startButton, &QPushButton::clicked, this,
        [this] { m_controller->startScan(this, m_start->text(), m_end->text(), m_ports->text()); });
    connect(stopButton, &QPushButton::clicked, this, [this] { m_controller->stopScan(); });

    bindUpdates(this, m_controller, { QStringLiteral("ipsan") }, [this]() { refresh(); });
    refresh();
}

ScanWindow::~ScanWindow()
{
    m_controller->endScanWorkers();
}

void ScanWindow::refresh()
{
    m_ping->setChecked(m_controller->scanPing);
    m_common->setChecked(m_controller->scanCommonPorts);
    m_custom->setChecked(m_controller->scanCustomPorts);
    m_ports->setEnabled(m_controller->scanCustomPorts);
    m_rateEnabled->setChecked(m_controller->scanRateEnabled);
    {
        const QSignalBlocker block(m_rate);
        m_rate->setEnabled(m_controller->scanRateEnabled);
        m_rate->setValue(int(std::lround(m_controller->scanRate * sliderScale)));
    }
    m_rateLabel->setText(QString::number(std::lround(m_controller->scanRate)));
    m_startButton->setEnabled(!m_controller->scanRunning);

    const ScanProgress& progress = m_controller->scanProgress();
    m_progressRow->setVisible(progress.active);
    if (progress.active) {
        m_progress->setRange(0, int(std::min<qint64>(progress.total, INT_MAX)));
        m_progress->setValue(int(std::min<qint64>(progress.started, INT_MAX)));
        m_progressLabel->setText(scanProgressText(progress.started, progress.total,
            scanSecondsLeft(progress.started, progress.total, progress.rate)));
    }
}
