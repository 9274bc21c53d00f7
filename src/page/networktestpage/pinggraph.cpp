#include "page/networktestpage/pinggraph.h"

#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/pingseries.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString milliseconds(double value)
{
    return QString::number(value, 'f', value == std::floor(value) ? 0 : 1);
}

// A round step for about four grid lines up to the top value.
double gridStep(double top)
{
    const double rough = top / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : { 1.0, 2.0, 5.0 }) {
        if (factor * power >= rough) {
            return factor * power;
        }
    }
    return 10 * power;
}

} // namespace

QString pingStatisticsText(const PingSeries& series)
{
    const PingStatisticsSoFar& s = series.statistics();
    const auto time = [](bool known, double value) {
        return known ? milliseconds(value) + QStringLiteral("ms") : QStringLiteral("-");
    };
    const QString loss = s.sent ? QStringLiteral("%1/%2 (%3%)")
                                      .arg(s.sent - s.received)
                                      .arg(s.sent)
                                      .arg(QString::number(s.lossPercent(), 'f', 1))
                                : QStringLiteral("-");
    return QStringLiteral("最小 %1  平均 %2  最大 %3  丢失 %4  抖动 %5")
        .arg(time(s.timed > 0, s.minimum), time(s.timed > 0, s.average), time(s.timed > 0, s.maximum), loss,
            time(s.timed > 1, s.jitter));
}

PingGraph::PingGraph(PingSeries& series, QWidget* parent)
    : QWidget(parent)
    , m_series(series)
{
    setObjectName(QStringLiteral("pingGraph"));
    setMinimumHeight(160);
    // Repaints are merged by the toolkit: a burst of replies costs one.
    connect(&m_series, &PingSeries::added, this, qOverload<>(&QWidget::update));
    connect(&m_series, &PingSeries::restarted, this, qOverload<>(&QWidget::update));
}

void PingGraph::paintEvent(QPaintEvent*)
{
    const ColorScheme& colors = themeColors();
    QPainter painter(this);
    painter.setFont(themeFont(smallTextSize));
    const QFontMetrics metrics = painter.fontMetrics();
    const int left = metrics.horizontalAdvance(QStringLiteral("00000ms")) + 6;
    const QRect plot = rect().adjusted(left, metrics.height() / 2 + 2, -8, -metrics.height() - 6);
    if (plot.width() < 2 || plot.height() < 2) {
        return;
    }
    const QList<PingColumn> columns = m_series.columns(plot.width());
    double top = 1;
    for (const PingColumn& column : columns) {
        if (column.replies) {
            top = std::max(top, column.high);
        }
    }
    const double step = gridStep(top * 1.1);
    top = std::ceil(top * 1.1 / step) * step;
    const auto y = [&](double latency) { return plot.bottom() - latency / top * plot.height(); };

    painter.setPen(colors.outlineVariant);
    for (double value = 0; value <= top + step / 2; value += step) {
        const int line = int(std::lround(y(value)));
        painter.drawLine(plot.left(), line, plot.right(), line);
        painter.setPen(colors.onSurfaceVariant);
        painter.drawText(QRect(0, line - metrics.height() / 2, left - 6, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, milliseconds(value) + QStringLiteral("ms"));
        painter.setPen(colors.outlineVariant);
    }
    if (m_series.samples().empty()) {
        painter.setPen(colors.onSurfaceVariant);
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("暂无Ping数据"));
        return;
    }
    const qint64 span = m_series.samples().back().at - m_series.samples().front().at;
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), metrics.height()), Qt::AlignRight,
        QStringLiteral("%1秒").arg(span / 1000));

    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen curve(colors.primary, 1.5);
    painter.setPen(curve);
    QPointF previous;
    bool joined = false;
    const QColor lostColor = QColor::fromRgb(cardOtherColor);
    for (int x = 0; x < columns.size(); ++x) {
        const PingColumn& column = columns.at(x);
        const double px = plot.left() + x;
        if (column.lostCount) {
            painter.setPen(QPen(lostColor, 1));
            painter.drawLine(QPointF(px, plot.bottom()), QPointF(px, plot.bottom() - 6));
            painter.setPen(curve);
        }
        if (!column.replies) {
            // A lost reply breaks the line.
            if (column.lostCount) {
                joined = false;
            }
            continue;
        }
        if (joined) {
            painter.drawLine(previous, QPointF(px, y(column.first)));
        }
        if (column.high > column.low) {
            painter.drawLine(QPointF(px, y(column.low)), QPointF(px, y(column.high)));
        } else {
            painter.drawPoint(QPointF(px, y(column.low)));
        }
        previous = QPointF(px, y(column.last));
        joined = true;
    }
}

PingGraphWindow::PingGraphWindow(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::put<NetworktestController>(NetworktestController::tag))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* bar = new QHBoxLayout;
    m_statistics = new QLabel(this);
    m_statistics->setObjectName(QStringLiteral("pingStatistics"));
    m_statistics->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* exportButton
        = new QPushButton(materialIcon(QStringLiteral("file_download"), 18, themeColors().primary),
            QStringLiteral("导出Ping数据"), this);
    exportButton->setObjectName(QStringLiteral("exportPingButton"));
    // As in the results: the button first, where a narrow window still shows it.
    bar->addWidget(exportButton);
    bar->addWidget(m_statistics, 1);
    layout->addLayout(bar);
    m_graph = new PingGraph(m_controller->pingSeries(), this);
    layout->addWidget(m_graph, 1);

    connect(exportButton, &QPushButton::clicked, this, &PingGraphWindow::exportRun);
    connect(&m_controller->pingSeries(), &PingSeries::added, this, &PingGraphWindow::showStatistics);
    connect(&m_controller->pingSeries(), &PingSeries::restarted, this, &PingGraphWindow::showStatistics);
    showStatistics();
}

void PingGraphWindow::showStatistics()
{
    m_statistics->setText(pingStatisticsText(m_controller->pingSeries()));
}

QString PingGraphWindow::statisticsText() const
{
    return m_statistics->text();
}

void PingGraphWindow::exportRun()
{
    const QString name = QStringLiteral("Ping-%1.csv")
                             .arg(m_controller->clock()->now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    startDetached(saveCsv(this, m_chooser, name, m_controller->pingSeries().csv()), "ping export");
}
