#include "page/networktestpage/ping.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/networktestcontroller.h"
#include "tools/registry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Digits and dots only, as many as maxLength.
QLineEdit* numberField(QWidget* parent, const QString& name, const QString& hint, int width, int maxLength)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    // Wide enough for the whole hint: the box's padding and border and the field's own margin on
    // each side.
    constexpr int room = 2 * (6 + 1 + 2) + 2;
    field->setFixedWidth(std::max(width, field->fontMetrics().horizontalAdvance(hint) + room));
    field->setMaxLength(maxLength);
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]{0,%1}").arg(maxLength)), field));
    return field;
}

QCheckBox* flagBox(QWidget* parent, const QString& name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QLabel* bar(QWidget* parent)
{
    return new QLabel(QStringLiteral("|"), parent);
}

QPushButton* textButton(QWidget* parent, const QString& name, const QString& icon, const QString& text)
{
    auto* button = new QPushButton(materialIcon(icon, 18, themeColors().primary), text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

PingWindow::PingWindow(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::put<NetworktestController>(NetworktestController::tag))
{
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("Ping工具"), 10);
    auto* card = new QWidget(this);
    auto* rows = outlinedCard<QVBoxLayout>(card, QMargins(12, 12, 12, 12), 10);

    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    m_target = new QLineEdit(card);
    m_target->setObjectName(QStringLiteral("targetField"));
    m_target->setPlaceholderText(QStringLiteral("ip地址或域名"));
    m_target->setFixedWidth(270);
    auto* stopButton
        = textButton(card, QStringLiteral("stopButton"), QStringLiteral("stop"), QStringLiteral("停止"));
    m_start
        = textButton(card, QStringLiteral("startButton"), QStringLiteral("start"), QStringLiteral("开始"));
    m_start->setProperty("emphasis", true);
    first->addWidget(new QLabel(QStringLiteral("目标地址:"), card));
    first->addWidget(m_target);
    first->addWidget(stopButton);
    first->addWidget(m_start);
    first->addStretch();
    rows->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(8);
    m_loop = flagBox(card, QStringLiteral("loopBox"), QStringLiteral("-t"));
    m_count = numberField(card, QStringLiteral("countField"), QStringLiteral("请求个数"), 90, 5);
    m_size = numberField(card, QStringLiteral("sizeField"), QStringLiteral("包大小(字节)"), 90, 5);
    m_timeout = numberField(card, QStringLiteral("timeoutField"), QStringLiteral("超时(毫秒)"), 90, 5);
    m_ttl = numberField(card, QStringLiteral("ttlField"), QStringLiteral("TTL值"), 90, 5);
    second->addWidget(new QLabel(QStringLiteral("详细参数:"), card));
    second->addWidget(m_loop);
    for (QLineEdit* field : { m_count, m_size, m_timeout, m_ttl }) {
        second->addWidget(bar(card));
        second->addWidget(field);
    }
    second->addStretch();
    rows->addLayout(second);

    auto* third = new QHBoxLayout;
    third->setSpacing(8);
    m_setSource = flagBox(card, QStringLiteral("sourceBox"), QStringLiteral("设置源地址:"));
    m_source = numberField(card, QStringLiteral("sourceField"), QString(), 120, 15);
    m_noFragment = flagBox(card, QStringLiteral("noFragmentBox"), QStringLiteral("不分段标记"));
    third->addWidget(m_setSource);
    third->addWidget(m_source);
    third->addWidget(bar(card));
    third->addWidget(m_noFragment);
    third->addStretch();
    rows->addLayout(third);
    layout->addWidget(card, 0, Qt::AlignLeft);

    const auto bindFlag = [this](QCheckBox* box, bool NetworktestController::*flag) {
        connect(box, &QCheckBox::clicked, this, [this, box, flag](bool checked) {
            m_controller->*flag = checked;
            if (box == m_loop && checked) {
                m_count->clear();
            }
            m_controller->upState();
        });
    };
    bindFlag(m_loop, &NetworktestController::pingLoop);
    bindFlag(m_setSource, &NetworktestController::pingSetSource);
    bindFlag(m_noFragment, &NetworktestController::pingNoFragment);
    connect(m_start, &QPushButton::clicked, this, &PingWindow::start);
    connect(stopButton, &QPushButton::clicked, this, &PingWindow::stop);

    bindUpdates(this, m_controller, { QStringLiteral("pingtest") }, [this]() { refresh(); });
    refresh();
}

void PingWindow::refresh()
{
    m_loop->setChecked(m_controller->pingLoop);
    m_setSource->setChecked(m_controller->pingSetSource);
    m_noFragment->setChecked(m_controller->pingNoFragment);
    m_count->setEnabled(!m_controller->pingLoop);
    m_source->setEnabled(m_controller->pingSetSource);
    m_start->setEnabled(!m_controller->pingRunning);
}

void PingWindow::start()
{
    PingOptions typed;
    typed.target = m_target->text();
    typed.count = m_count->text();
    typed.size = m_size->text();
    typed.timeout = m_timeout->text();
    typed.ttl = m_ttl->text();
    typed.source = m_source->text();
    m_controller->startPing(this, typed);
}

void PingWindow::stop()
{
    m_controller->stopProcess();
    m_controller->upState();
    m_controller->upStateOutPut();
}
