#include "page/homepage/qstart.h"

#include "page/layout/dialogs.h"
#include "page/layout/editdialog.h"
#include "page/terminalpage/inputfilter.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/qstart.h"
#include "tools/registry.h"
#include "tools/rowlistmodel.h"
#include "tools/tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int listWidth = 300;
constexpr int listHeight = 280;
constexpr int fieldWidth = 350;

} // namespace

QstartWindow::QstartWindow(QWidget* parent)
    : SavedItemsPanel(
        QStringLiteral("qstart"), QStringLiteral("快速启动"), QSize(listWidth, listHeight), parent)
    , m_controller(Registry::put<Qstart>(Qstart::tag))
{
    setObjectName(QStringLiteral("qstartWindow"));
    setRows(new RowListModel(
        m_controller, &m_controller->entries, Qstart::listId,
        [](const Row& row) {
            return RowListModel::Texts { textOf(row, QStringLiteral("name")),
                textOf(row, QStringLiteral("path")), textOf(row, QStringLiteral("icon")) };
        },
        this));
}

void QstartWindow::addItem()
{
    startDetached(m_controller->addEntry(Context(this)), "quick-launch add");
}

void QstartWindow::readItems()
{
    startDetached(m_controller->initDataList(), "quick-launch read");
}

void QstartWindow::startItem(int row)
{
    if (row >= 0 && row < m_controller->entries.size()) {
        m_controller->start(Context(this), m_controller->entries[row]);
    }
}

void QstartWindow::editItem(int row)
{
    qStartEditWindow(this, row);
}

void QstartWindow::removeItem(QVariant id, DialogLayer* dialog)
{
    startDetached(dismissAfter(m_controller->deleteEntry(std::move(id)), QPointer<DialogLayer>(dialog)),
        "quick-launch delete");
}

void qStartEditWindow(QWidget*, int index)
{
    auto* controller = Registry::find<Qstart>(Qstart::tag);
    if (index < 0 || index >= controller->entries.size()) {
        return;
    }
    const Row stored = controller->entries[index];

    auto* layer = new EditDialog(QStringLiteral("qstartEditBarrier"), QStringLiteral("编辑启动器"));
    QVBoxLayout* layout = layer->body();

    const QList<QLineEdit*> edits = layer->addFields(
        QStringLiteral("qstartEdit_"),
        {
            { QStringLiteral("名     称  :"), "name", QStringLiteral("自定义名称") },
            { QStringLiteral("路     径  :"), "path",
                QStringLiteral("c:\\1.exe完整路径或url或cmd、mstsc等") },
            { QStringLiteral("图标路径:"), "icon", QStringLiteral("同上,支持jpg、png、bmp、gif等常见格式") },
            { QStringLiteral("快速命令:"), "back1", QStringLiteral("快速命令行\"qs \"执行,") },
            { QStringLiteral("启动参数:"), "cmmd", QStringLiteral("可为空") },
        },
        [&stored](const QString& column) { return textOf(stored, column); }, fieldWidth);
    // The quick command is typed after "qs " in the command bar: letters and digits only.
    edits[3]->setValidator(new CharacterFilter(&CharacterFilter::asciiLetterOrDigit, 15, edits[3]));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* discard = new QPushButton(materialIcon(QStringLiteral("clear_all"), 18, themeColors().secondary),
        QStringLiteral("返回不保存"), layer->frame());
    discard->setObjectName(QStringLiteral("qstartEditDiscard"));
    discard->setProperty("tone", QStringLiteral("secondary"));
    auto* save = new QPushButton(materialIcon(QStringLiteral("done"), 18, themeColors().primary),
        QStringLiteral("返回并保存"), layer->frame());
    save->setObjectName(QStringLiteral("qstartEditSave"));
    save->setProperty("emphasis", true);
    buttons->addWidget(discard);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    QPointer<DialogLayer> guard(layer);
    const QVariant id = stored.value(QStringLiteral("id"));
    QObject::connect(discard, &QPushButton::clicked, layer, &DialogLayer::dismiss);
    QObject::connect(save, &QPushButton::clicked, layer, [guard, id, edits]() {
        const QstartData edited { edits[0]->text(), edits[1]->text(), edits[2]->text(), edits[3]->text(),
            edits[4]->text() };
        startDetached(
            dismissAfter(
                Registry::find<Qstart>(Qstart::tag)->saveEntry(Context(guard.data()), id, edited), guard),
            "quick-launch edit");
    });
    layer->open();
}
