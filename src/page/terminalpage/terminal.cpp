#include "page/terminalpage/terminal.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "page/terminalpage/inputfilter.h"
#include "page/terminalpage/logininputs.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TerminalWindow::TerminalWindow(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::put<TerminalController>(TerminalController::tag))
{
    const ColorScheme& c = themeColors();
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("终端登录"), 6);
    auto* card = new QWidget(this);
    auto* body = outlinedCard<QVBoxLayout>(card, QMargins(12, 10, 12, 10), 8);
    layout->addWidget(card, 0, Qt::AlignLeft);

    m_fields = addLoginInputs(card, body, { "targetField", "portField", "userField", "passwordField" },
        { 170, 64, 120, 120 }, &CharacterFilter::digitOrDot);

    // Five boxes on the first row; three and the buttons on the second.
    const QStringList firstRow { "SSH", "TELNET", "RDP", "SFTP", "SCP" };
    const QStringList secondRow { "FTP", "HTTPS", "HTTP" };
    auto* boxes = new QGridLayout;
    boxes->setHorizontalSpacing(14);
    boxes->setVerticalSpacing(6);
    const QStringList& order = TerminalController::protocols();
    m_boxes.resize(order.size());
    for (const QStringList* row : { &firstRow, &secondRow }) {
        for (const QString& protocol : *row) {
            auto* box = new QCheckBox(protocol, card);
            box->setObjectName(QStringLiteral("protocol_") + protocol);
            connect(box, &QCheckBox::clicked, this,
                [this, protocol](bool checked) { m_controller->setSelected(protocol, checked); });
            boxes->addWidget(box, row == &firstRow ? 0 : 1, int(row->indexOf(protocol)));
            m_boxes[order.indexOf(protocol)] = box;
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* clear = new QPushButton(
        materialIcon(QStringLiteral("clear_all"), 18, c.primary), QStringLiteral("清空"), card);
    clear->setObjectName(QStringLiteral("terminalClear"));
    auto* save
        = new QPushButton(materialIcon(QStringLiteral("save"), 18, c.primary), QStringLiteral("保存"), card);
    save->setObjectName(QStringLiteral("terminalSave"));
    auto* start = new QPushButton(QStringLiteral("开始"), card);
    start->setObjectName(QStringLiteral("terminalStart"));
    start->setProperty("emphasis", true);
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addWidget(start);
    boxes->addLayout(buttons, 1, int(secondRow.size()), 1, int(firstRow.size() - secondRow.size()) + 1);
    boxes->setColumnStretch(int(firstRow.size()) + 1, 1);
    body->addLayout(boxes);

    connect(clear, &QPushButton::clicked, this, &TerminalWindow::clearAll);
    connect(start, &QPushButton::clicked, this, [this]() {
        m_controller->startLogin(Context(this), m_fields.target->text(), m_fields.port->text(),
            m_fields.user->text(), m_fields.password->text());
    });
    connect(save, &QPushButton::clicked, this, [this]() {
        startDetached(m_controller->saveLogin(Context(this), m_fields.target->text(), m_fields.port->text(),
                          m_fields.user->text(), m_fields.password->text()),
            "saved login store");
    });

    bindUpdates(this, m_controller, { QStringLiteral("terminal") }, [this]() { refresh(); });
    refresh();
}

void TerminalWindow::refresh()
{
    const QStringList& order = TerminalController::protocols();
    for (int i = 0; i < order.size(); ++i) {
        m_boxes[i]->setChecked(m_controller->isSelected(order[i]));
    }
}

void TerminalWindow::clearAll()
{
    for (QLineEdit* edit : { m_fields.target, m_fields.port, m_fields.user, m_fields.password }) {
        edit->clear();
    }
    m_controller->clearSelection();
}
