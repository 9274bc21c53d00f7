#include "page/terminalpage/termedit.h"

#include "page/layout/editdialog.h"
#include "page/terminalpage/inputfilter.h"
#include "theme/themedata.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/registry.h"
#include "tools/tasks.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The protocols of the menu, in the menu's order.
const QStringList menuProtocols { "SSH", "RDP", "SFTP", "SCP", "FTP", "HTTPS", "TELNET", "HTTP" };

struct Inputs {
    QLineEdit* name;
    QLineEdit* icon;
    QLineEdit* ip;
    QLineEdit* port;
    QLineEdit* username;
    QLineEdit* password;
    QLineEdit* back1;

    TermData values() const
    {
        return { name->text(), icon->text(), ip->text(), port->text(), username->text(), password->text(),
            back1->text() };
    }
};

// Saves, and closes the dialog once the list shows the change; a refused save leaves it open.
QCoro::Task<void> saveAndClose(QPointer<DialogLayer> layer, Row stored, TermData edited)
{
    auto* controller = Registry::find<TerminalController>(TerminalController::tag);
    auto save = controller->editLogin(Context(layer.data()), std::move(stored), std::move(edited));
    const bool saved = co_await std::move(save);
    if (saved && layer) {
        layer->dismiss();
    }
}

} // namespace

void termEditWindow(QWidget*, int index)
{
    auto* controller = Registry::find<TerminalController>(TerminalController::tag);
    if (index < 0 || index >= controller->termList.size()) {
        return;
    }
    const Row stored = controller->termList[index];
    controller->selectedProtocol = stored.value(QStringLiteral("protocol")).toString();

    auto* layer = new EditDialog(QStringLiteral("termEditBarrier"), QStringLiteral("编辑启动器"));
    QVBoxLayout* layout = layer->body();

    const QList<QLineEdit*> edits = layer->addFields(QStringLiteral("termEdit_"),
        {
            { QStringLiteral("名      称  :"), "name", QStringLiteral("自定义名称") },
            { QStringLiteral("图      标  :"), "icon", QStringLiteral("c:\\1.png完整路径,支持常见图片格式") },
            { QStringLiteral("目标地址:"), "ip", QStringLiteral("域名或IP地址") },
            { QStringLiteral("端      口  :"), "port", QStringLiteral("为空使用协议默认端口") },
            { QStringLiteral("用 户 名 :"), "username", QString() },
            { QStringLiteral("密      码  :"), "password", QString() },
            { QStringLiteral("快速命令:"), "back1", QStringLiteral("快速命令行\"term \"执行,") },
        },
        [&stored](const QString& column) { return stored.value(column).toString(); });
    const Inputs inputs { edits[0], edits[1], edits[2], edits[3], edits[4], edits[5], edits[6] };
    inputs.port->setValidator(new CharacterFilter(&CharacterFilter::digit, 5, inputs.port));
    inputs.password->setEchoMode(QLineEdit::Password);
    inputs.back1->setValidator(new CharacterFilter(&CharacterFilter::asciiLetterOrDigit, 15, inputs.back1));

    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("选择协议:"), layer->frame()));
    auto* menu = new QComboBox(layer->frame());
    menu->setObjectName(QStringLiteral("termEditProtocol"));
    menu->addItems(menuProtocols);
    menu->setCurrentIndex(int(menuProtocols.indexOf(controller->selectedProtocol)));
    QObject::connect(menu, &QComboBox::activated, controller,
        [controller, menu](int at) { controller->selectedProtocol = menu->itemText(at); });
    choice->addWidget(menu);
    choice->addStretch();
    layout->addLayout(choice);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* discard = new QPushButton(QStringLiteral("返回不保存"), layer->frame());
    discard->setObjectName(QStringLiteral("termEditDiscard"));
    auto* save = new QPushButton(QStringLiteral("返回并保存"), layer->frame());
    save->setObjectName(QStringLiteral("termEditSave"));
    save->setProperty("emphasis", true);
    buttons->addWidget(discard);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    QPointer<DialogLayer> guard(layer);
    QObject::connect(discard, &QPushButton::clicked, layer, &DialogLayer::dismiss);
    QObject::connect(save, &QPushButton::clicked, layer, [guard, stored, inputs]() {
        startDetached(saveAndClose(guard, stored, inputs.values()), "saved login edit");
    });
    layer->open();
}
