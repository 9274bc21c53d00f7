#include "page/terminalpage/termlist.h"

#include "page/layout/buttons.h"
#include "page/layout/dialogs.h"
#include "page/terminalpage/termedit.h"
#include "theme/themedata.h"
#include "tools/controllers/terminalcontroller.h"
#include "tools/imports/puttysessions.h"
#include "tools/registry.h"
#include "tools/rowlistmodel.h"
#include "tools/tasks.h"

#include <QDir>
#include <QMenu>
#include <QPointer>

namespace {

constexpr int listWidth = 520;
constexpr int listHeight = 260;

// "protocol://user@ip:port" of a saved login.
QString subtitleOf(const Row& row)
{
    QString subtitle;
    for (const char* column : { "protocol", "://", "username", "@", "ip", ":", "port" }) {
        const bool isColumn = QChar::fromLatin1(column[0]).isLetter();
        subtitle += isColumn ? textOf(row, QString::fromLatin1(column)) : QString::fromLatin1(column);
    }
    return subtitle;
}

} // namespace

TermList::TermList(QWidget* parent)
    : SavedItemsPanel(
        QStringLiteral("term"), QStringLiteral("登录配置收藏夹"), QSize(listWidth, listHeight), parent)
    , m_controller(Registry::find<TerminalController>(TerminalController::tag))
{
    // "导入": logins the user keeps for OpenSSH or PuTTY already.
    auto* import = iconButton(QStringLiteral("termImport"), QStringLiteral("input"), 20,
        themeColors().primary, QStringLiteral("导入"), this);
    import->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(import);
    menu->setObjectName(QStringLiteral("termImportMenu"));
    menu->addAction(QStringLiteral("从SSH配置导入"), this, [this]() {
        startDetached(m_controller->importSshConfig(Context(this), homeFolder()), "ssh config import");
    });
    menu->addAction(QStringLiteral("从PuTTY会话导入"), this, [this]() {
        startDetached(
            m_controller->importPuttySessions(Context(this), puttySessionsLocation(hostOs, homeFolder())),
            "putty sessions import");
    });
    import->setMenu(menu);
    // Made before the list: Tab reaches the heading's buttons first, then the rows.
    addHeadingButton(import);

    setRows(new RowListModel(
        m_controller, &m_controller->termList, TerminalController::listId,
        [](const Row& row) {
            return RowListModel::Texts { textOf(row, QStringLiteral("name")), subtitleOf(row),
                textOf(row, QStringLiteral("icon")) };
        },
        this));
}

void TermList::setHomeFolder(const QString& folder)
{
    m_home = folder;
}

QString TermList::homeFolder() const
{
    return m_home.isEmpty() ? QDir::homePath() : m_home;
}

void TermList::addItem()
{
    startDetached(m_controller->addLogin(Context(this)), "saved login add");
}

void TermList::readItems()
{
    startDetached(m_controller->initTermDataList(), "saved logins read");
}

void TermList::startItem(int row)
{
    if (row >= 0 && row < m_controller->termList.size()) {
        m_controller->startFavourite(Context(this), m_controller->termList[row]);
    }
}

void TermList::editItem(int row)
{
    termEditWindow(this, row);
}

void TermList::removeItem(QVariant id, DialogLayer* dialog)
{
    startDetached(dismissAfter(m_controller->deleteLogin(std::move(id)), QPointer<DialogLayer>(dialog)),
        "saved login delete");
}
