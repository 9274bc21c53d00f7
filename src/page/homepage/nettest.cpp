#include "page/homepage/nettest.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "page/layout/dialogs.h"
#include "page/terminalpage/inputfilter.h"
#include "page/terminalpage/logininputs.h"
#include "tools/controllers/configcontroller.h"
#include "tools/nettestwindows.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The frame of both test windows: "当前信息", a scrolling text of about 700 × 400 and "返回".
class TestOutputDialog : public DialogLayer {
public:
    TestOutputDialog(const QString& textName, bool closedByBarrier)
        : m_closedByBarrier(closedByBarrier)
    {
        const TextDialogParts parts = addTextBox(this, textName);
        QVBoxLayout* layout = parts.layout;
        m_text = parts.text;
        m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_scroll = parts.scroll;
        // About 700 × 400, less where the window is smaller.
        const QWidget* host = Router::instance().host();
        const QSize room = host ? host->size() - QSize(120, 240) : QSize(700, 400);
        m_scroll->setFixedSize(qBound(300, room.width(), 700), qBound(160, room.height(), 400));

        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        m_back = new QPushButton(QStringLiteral("返回"));
        m_back->setObjectName(QStringLiteral("testBack"));
        buttons->addWidget(m_back);
        layout->addLayout(buttons);
    }

    QPushButton* backButton() const { return m_back; }

    void setText(const QString& text)
    {
        // Output that grows keeps its newest lines in view, unless the user has scrolled up to read.
        QScrollBar* bar = m_scroll->verticalScrollBar();
        const bool atEnd = bar->value() >= bar->maximum();
        m_text->setText(text);
        if (atEnd) {
            m_text->adjustSize();
            bar->setValue(bar->maximum());
        }
    }

protected:
    void reject() override
    {
        if (m_closedByBarrier) {
            DialogLayer::reject();
        }
    }

private:
    bool m_closedByBarrier;
    QLabel* m_text;
    QScrollArea* m_scroll;
    QPushButton* m_back;
};

TestDataControl* testController()
{
    return Registry::put<TestDataControl>(TestDataControl::tag);
}

struct ButtonEntry {
    QuickButton button;
    const char* name;
    QString text;
};

} // namespace

NetTestWindow::NetTestWindow(QWidget* parent)
    : QWidget(parent)
    , m_controller(testController())
{
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("快速检测&登录"), 6);
    auto* card = new QWidget(this);
    auto* body = outlinedCard<QVBoxLayout>(card, QMargins(12, 8, 12, 8), 6);
    layout->addWidget(card, 0, Qt::AlignLeft);

    // The four inputs on one line, so that the panel fits under the IP form on the first screen.
    m_fields = addLoginInputs(card, body, { "quickTarget", "quickPort", "quickUser", "quickPassword" },
        { 150, 56, 100, 100 }, &CharacterFilter::digit);

    const QList<QList<ButtonEntry>> rows {
        { { QuickButton::Ping, "quickPing", QStringLiteral("ping检测") },
            { QuickButton::PortTest, "quickPortTest", QStringLiteral("端口检测") },
            { QuickButton::Trace, "quickTrace", QStringLiteral("tracerout") } },
        { { QuickButton::Ssh, "quickSsh", QStringLiteral("SSH登录") },
            { QuickButton::RemoteDesktop, "quickRdp", QStringLiteral("远程桌面") },
            { QuickButton::Telnet, "quickTelnet", QStringLiteral("Telnet登录") } },
        { { QuickButton::Sftp, "quickSftp", QStringLiteral("SFTP") },
            { QuickButton::Scp, "quickScp", QStringLiteral("SCP") },
            { QuickButton::Ftp, "quickFtp", QStringLiteral("FTP") } },
        { { QuickButton::Https, "quickHttps", QStringLiteral("浏览器打开(https)") },
            { QuickButton::Http, "quickHttp", QStringLiteral("浏览器打开(http)") } },
    };
    for (const QList<ButtonEntry>& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        for (const ButtonEntry& entry : row) {
            auto* button = new QPushButton(entry.text, card);
            button->setObjectName(QLatin1String(entry.name));
            const QuickButton which = entry.button;
            connect(button, &QPushButton::clicked, this, [this, which]() { press(which); });
            line->addWidget(button);
        }
        line->addStretch();
        body->addLayout(line);
    }
}

void NetTestWindow::press(QuickButton button)
{
    const QuickInputs inputs { m_fields.target->text(), m_fields.port->text(), m_fields.user->text(),
        m_fields.password->text() };
    if (const std::optional<QString> refusal = quickButtonRefusal(button, inputs)) {
        reportError(Context(this), *refusal);
        return;
    }
    switch (button) {
    case QuickButton::Ping:
    case QuickButton::Trace:
        cmmdWindow(this, quickButtonCommand(button, inputs.target, m_controller->os()));
        break;
    case QuickButton::PortTest:
        tcpTestWindow(this, inputs.target, inputs.port);
        break;
    default:
        startQuickLogin(Context(this), launchSettings(), button, inputs);
        break;
    }
}

void cmmdWindow(QWidget* context, QString program, QStringList arguments)
{
    Command command;
    command.program = std::move(program);
    command.arguments = std::move(arguments);
    cmmdWindow(context, std::move(command));
}

void cmmdWindow(QWidget*, Command command)
{
    TestDataControl* controller = testController();
    startDetached(controller->cmmdFunc(std::move(command)), "command window");
    auto* dialog = new TestOutputDialog(QStringLiteral("commandText"), false);
    dialog->setText(controller->cmdOutput);
    bindUpdates(dialog, controller, { QStringLiteral("pingtest") },
        [dialog, controller]() { dialog->setText(controller->cmdOutput); });
    QObject::connect(dialog->backButton(), &QPushButton::clicked, dialog, &DialogLayer::dismiss);
    // However the window closes, no command outlives it.
    QObject::connect(dialog, &Layer::closed, controller, &TestDataControl::stopCmmdFunc);
    dialog->open();
}

void tcpTestWindow(QWidget*, QString host, QString port)
{
    TestDataControl* controller = testController();
    startDetached(controller->tcpPingUpdata(std::move(host), std::move(port)), "port test");
    auto* dialog = new TestOutputDialog(QStringLiteral("dialogText"), true);
    dialog->setText(controller->tcpOutput);
    bindUpdates(dialog, controller, { QStringLiteral("tcptest") },
        [dialog, controller]() { dialog->setText(controller->tcpOutput); });
    QObject::connect(dialog->backButton(), &QPushButton::clicked, dialog, &DialogLayer::dismiss);
    dialog->open();
}
