#include "page/terminalpage/serial.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "tools/context.h"
#include "tools/controllers/configcontroller.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/launch/nettest.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QStringList& SeriallWindow::baudRates()
{
    static const QStringList rates { "75", "110", "130", "150", "300", "600", "1200", "1800", "2400", "4800",
        "7200", "9600", "14400", "19200", "38400", "57600", "115200", "128000" };
    return rates;
}

SeriallWindow::SeriallWindow(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::put<TerminalController>(TerminalController::tag))
{
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("串口登录"), 6);
    auto* card = new QWidget(this);
    layout->addWidget(card, 0, Qt::AlignLeft);
    auto* row = outlinedCard<QHBoxLayout>(card, QMargins(12, 10, 12, 10), 6);

    m_ports = new QComboBox(card);
    m_ports->setObjectName(QStringLiteral("serialPorts"));
    m_ports->setMinimumWidth(140);
    m_baudRates = new QComboBox(card);
    m_baudRates->setObjectName(QStringLiteral("baudRates"));
    m_baudRates->addItems(baudRates());
    auto* refreshButton = new QPushButton(QStringLiteral("刷新"), card);
    refreshButton->setObjectName(QStringLiteral("serialRefresh"));
    auto* startButton = new QPushButton(QStringLiteral("开始"), card);
    startButton->setObjectName(QStringLiteral("serialStart"));
    startButton->setProperty("emphasis", true);
    row->addWidget(new QLabel(QStringLiteral("串口:"), card));
    row->addWidget(m_ports);
    row->addWidget(new QLabel(QStringLiteral("波特率:"), card));
    row->addWidget(m_baudRates);
    row->addWidget(refreshButton);
    row->addWidget(startButton);
    row->addStretch();

    // Only the user's choices change the state; refilling the menus does not.
    connect(m_ports, &QComboBox::activated, this,
        [this](int index) { m_controller->serialPort = m_ports->itemText(index); });
    connect(m_baudRates, &QComboBox::activated, this,
        [this](int index) { m_controller->baudRate = m_baudRates->itemText(index); });
    connect(refreshButton, &QPushButton::clicked, m_controller, &TerminalController::updataSerial);
    connect(startButton, &QPushButton::clicked, this, &SeriallWindow::start);

    bindUpdates(this, m_controller, { QStringLiteral("serial") }, [this]() { refresh(); });
    // Listed afresh each time the panel is built; the update fills the menus.
    m_controller->updataSerial();
}

void SeriallWindow::refresh()
{
    m_ports->clear();
    m_ports->addItems(m_controller->serialPorts);
    // A chosen port stays chosen when it is no longer listed; the menu then names it as its hint.
    m_ports->setCurrentIndex(int(m_controller->serialPorts.indexOf(m_controller->serialPort)));
    m_ports->setPlaceholderText(m_controller->serialPort);
    m_baudRates->setCurrentIndex(int(baudRates().indexOf(m_controller->baudRate)));
    m_baudRates->setPlaceholderText(m_controller->baudRate);
}

void SeriallWindow::start()
{
    if (m_controller->serialPort.isEmpty()) {
        reportError(Context(this), QStringLiteral("请选择串口设备."));
        return;
    }
    startDetached(serialClient(Context(this), launchSettings()), "serial login");
}
