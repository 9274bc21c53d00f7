#include "page/homepage/ipset.h"

#include "page/layout/binding.h"
#include "page/layout/buttons.h"
#include "page/layout/containers.h"
#include "page/layout/dialogs.h"
#include "page/layout/filedialogs.h"
#include "page/layout/router.h"
#include "page/layout/textpieces.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/ipdatacontroller.h"
#include "tools/registry.h"
#include "tools/rowlistmodel.h"
#include "tools/tasks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int fieldWidth = 200;
// The line under a field for its message.
constexpr int messageHeight = 16;

} // namespace

IpV4SetForm::IpV4SetForm(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::find<IpDataController>(IpDataController::tag))
{
    const ColorScheme& c = themeColors();
    m_ip.kind = IpField::Ip;
    m_mask.kind = IpField::Mask;
    m_gateway.kind = IpField::Gateway;
    m_dns1.kind = IpField::Dns1;
    m_dns2.kind = IpField::Dns2;

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    outer->addLayout(column);

    const struct {
        Field* field;
        const char* name;
        QString label;
    } rows[] = {
        { &m_name, "nameField", QStringLiteral("名      称   :") },
        { &m_ip, "ipField", QStringLiteral("I P 地 址 :") },
        { &m_mask, "maskField", QStringLiteral("子网掩码:") },
        { &m_gateway, "gatewayField", QStringLiteral("默认网关:") },
        { &m_dns1, "dns1Field", QStringLiteral("首选DNS:") },
        { &m_dns2, "dns2Field", QStringLiteral("备用DNS:") },
    };
    auto* grid = m_grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    // Digits and dots only, at most 15 of them: the longest dotted IPv4 address.
    const QRegularExpression addressCharacters(QStringLiteral("[0-9.]{0,15}"));
    for (const auto& row : rows) {
        Field& field = *row.field;
        field.edit = new QLineEdit;
        field.edit->setObjectName(QLatin1String(row.name));
        field.edit->setFixedWidth(fieldWidth);
        if (&field != &m_name) {
            field.edit->setMaxLength(15);
            field.edit->setValidator(new QRegularExpressionValidator(addressCharacters, field.edit));
            connect(field.edit, &QLineEdit::textEdited, this, [this, &field]() {
                field.checked = true;
                check(field);
            });
        }
        // The message sits under its field, the label beside the field.
        const int at = 2 * int(&row - rows);
        auto* label = new TextItem(this, row.label);
        m_texts.append(label);
        grid->addItem(label, at, 0);
        grid->addWidget(field.edit, at, 1);
        grid->addItem(new QSpacerItem(0, messageHeight, QSizePolicy::Minimum, QSizePolicy::Fixed), at + 1, 1);
    }
    column->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* clear
        = new QPushButton(materialIcon(QStringLiteral("clear_all"), 18, c.primary), QStringLiteral("清空"));
    clear->setObjectName(QStringLiteral("clearButton"));
    auto* dhcp
        = new QPushButton(materialIcon(QStringLiteral("autorenew"), 18, c.primary), QStringLiteral("DHCP"));
    dhcp->setObjectName(QStringLiteral("dhcpButton"));
    auto* apply = new QPushButton(QStringLiteral("开始配置"));
    apply->setObjectName(QStringLiteral("applyButton"));
    apply->setProperty("emphasis", true);
    buttons->addWidget(clear);
    buttons->addWidget(dhcp);
    buttons->addWidget(apply);
    buttons->addStretch();
    column->addSpacing(4);
    column->addLayout(buttons);

    auto* save = iconButton(QStringLiteral("saveFavouriteButton"), QStringLiteral("double_arrow"), 28,
        c.primary, QStringLiteral("保存当前配置到收藏夹"));
    outer->addWidget(save, 0, Qt::AlignVCenter);

    connect(clear, &QPushButton::clicked, this, &IpV4SetForm::clearAll);
    connect(dhcp, &QPushButton::clicked, this, &IpV4SetForm::applyDhcp);
    connect(apply, &QPushButton::clicked, this, &IpV4SetForm::applyStatic);
    connect(save, &QToolButton::clicked, this, &IpV4SetForm::saveFavourite);

    bindUpdates(this, m_controller, { QStringLiteral("ipform") }, [this]() { refill(); });
    refill();
}

void IpV4SetForm::refill()
{
    const QMap<QString, QString>& data = m_controller->formData;
    const QString name = data.value(QStringLiteral("name"));
    m_name.edit->setText(name == QLatin1String("null") ? QString() : name);
    m_ip.edit->setText(data.value(QStringLiteral("ipaddress")));
    m_mask.edit->setText(data.value(QStringLiteral("mask")));
    m_gateway.edit->setText(data.value(QStringLiteral("gateway")));
    m_dns1.edit->setText(data.value(QStringLiteral("dns1")));
    m_dns2.edit->setText(data.value(QStringLiteral("dns2")));
    // Messages already shown follow the new texts.
    for (Field* field : { &m_ip, &m_mask, &m_gateway, &m_dns1, &m_dns2 }) {
        if (field->checked) {
            check(*field);
        }
    }
}

void IpV4SetForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawTextItems(painter, m_texts);
}

bool IpV4SetForm::check(Field& field)
{
    const QString message = ipFieldMessage(field.kind, field.edit->text());
    showMessage(field, message);
    return message.isEmpty();
}

void IpV4SetForm::showMessage(Field& field, const QString& message)
{
    if (!field.message) {
        if (message.isEmpty()) {
            return;
        }
        // The line under the field ("ipField" → "ipError") takes the place of its spacer.
        int row = 0, column = 0, rows = 0, columns = 0;
        m_grid->getItemPosition(m_grid->indexOf(field.edit), &row, &column, &rows, &columns);
        delete m_grid->takeAt(m_grid->indexOf(m_grid->itemAtPosition(row + 1, column)));
        field.message = new FieldMessage(messageHeight, this);
        field.message->setObjectName(field.edit->objectName().chopped(5) + QStringLiteral("Error"));
        field.message->setIndent(4);
        m_grid->addWidget(field.message, row + 1, column);
        field.message->show();
    }
    field.message->setText(message);
}

bool IpV4SetForm::validate()
{
    bool valid = true;
    for (Field* field : { &m_ip, &m_mask, &m_gateway, &m_dns1, &m_dns2 }) {
        field->checked = true;
        valid = check(*field) && valid;
    }
    return valid;
}

void IpV4SetForm::clearAll()
{
    // Empty fields have nothing to say until they are edited again.
    for (Field* field : { &m_name, &m_ip, &m_mask, &m_gateway, &m_dns1, &m_dns2 }) {
        field->edit->clear();
        field->checked = false;
        if (field->message) {
            field->message->clear();
        }
    }
}

IpData IpV4SetForm::form() const
{
    return IpData { std::nullopt, m_name.edit->text(), m_ip.edit->text(), m_mask.edit->text(),
        m_gateway.edit->text(), m_dns1.edit->text(), m_dns2.edit->text() };
}

void IpV4SetForm::applyDhcp()
{
    m_controller->applyDhcp(Context(this));
}

void IpV4SetForm::applyStatic()
{
    // The messages show what the controller refuses.
    validate();
    m_controller->applySettings(Context(this), form());
}

void IpV4SetForm::saveFavourite()
{
    validate();
    startDetached(m_controller->saveFavourite(Context(this), form()), "favourite save");
}

namespace {

const QString favouritesFilter = QStringLiteral("配置文件 (*.json)");

// "导出配置" (a file to write) and "导入配置" (a file to read): the file is asked for, then the
// controller writes or reads it.
QCoro::Task<void> favouritesFile(QPointer<QWidget> panel, FileChoice choice)
{
    const bool write = choice == FileChoice::Save;
    auto ask = askFileName(
        panel, choice, write ? QStringLiteral("导出配置") : QStringLiteral("导入配置"), favouritesFilter);
    const QString path = co_await std::move(ask);
    if (path.isEmpty() || !panel) {
        co_return;
    }
    auto* controller = Registry::find<IpDataController>(IpDataController::tag);
    if (write) {
        auto exported = controller->exportFavourites(Context(panel), path);
        co_await std::move(exported);
    } else {
        auto imported = controller->importFavourites(Context(panel), path);
        co_await std::move(imported);
    }
}

} // namespace

IpColeection::IpColeection(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::find<IpDataController>(IpDataController::tag))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(2);
    auto* title = new TextLabel(QStringLiteral("配置收藏夹"));
    title->setFont(titleFont());
    title->setAlignment(Qt::AlignCenter);
    heading->addWidget(title, 1);
    auto* exportButton = iconButton(QStringLiteral("exportFavourites"), QStringLiteral("file_upload"), 20,
        themeColors().primary, QStringLiteral("导出配置"));
    connect(exportButton, &QToolButton::clicked, this,
        [this]() { startDetached(favouritesFile(this, FileChoice::Save), "favourites export"); });
    heading->addWidget(exportButton);
    auto* importButton = iconButton(QStringLiteral("importFavourites"), QStringLiteral("file_download"), 20,
        themeColors().primary, QStringLiteral("导入配置"));
    connect(importButton, &QToolButton::clicked, this,
        [this]() { startDetached(favouritesFile(this, FileChoice::Open), "favourites import"); });
    heading->addWidget(importButton);
    layout->addLayout(heading);

    // A row shows the name, or the address when the name is empty.
    m_model = new RowListModel(
        m_controller, &m_controller->favourites, IpDataController::listId,
        [](const Row& row) {
            const QString name = row.value(QStringLiteral("name")).toString();
            return RowListModel::Texts {
                name.isEmpty() ? row.value(QStringLiteral("ipaddress")).toString() : name, {}, {}
            };
        },
        this);
    SavedItemsView::Look look;
    look.avatar = false;
    look.subtitle = false;
    look.titleAlignment = Qt::AlignHCenter;
    look.rowHeight = 30;
    look.rowSpacing = 0;
    look.margins = QMargins(4, 0, 0, 0);
    look.spacing = 0;
    look.clickStarts = false;
    const QColor color = themeColors().primary;
    m_view = new SavedItemsView(m_model, look,
        {
            { QStringLiteral("keyboard_double_arrow_left"), QStringLiteral("读取配置"), color,
                [this](int row) { load(row); } },
            { QStringLiteral("delete"), QStringLiteral("删除"), color,
                [this](int row) {
                    confirmRowDelete(this, m_model, row, [](QVariant id, DialogLayer* dialog) {
                        startDetached(
                            dismissAfter(
                                Registry::find<IpDataController>(IpDataController::tag)->deleteFavourite(id),
                                QPointer<DialogLayer>(dialog)),
                            "favourite delete");
                    });
                },
                Qt::Key_Delete },
        },
        this);
    m_view->setObjectName(QStringLiteral("favouriteList"));
    m_view->setFixedSize(250, 210);
    m_view->setAccessibleName(QStringLiteral("配置收藏夹"));
    // Enter loads the favourite; a click on the row itself does nothing.
    m_view->setStart([this](int row) { load(row); });
    layout->addWidget(m_view);
    layout->addStretch();
}

void IpColeection::load(int row)
{
    if (row >= 0 && row < m_controller->favourites.size()) {
        m_controller->loadFavourite(m_controller->favourites[row]);
    }
}

void IpColeection::showEvent(QShowEvent* event)
{
    if (!m_shown) {
        m_shown = true;
        startDetached(m_controller->initIpColeection(), "favourites read");
    }
    QWidget::showEvent(event);
}

IpSetWindow::IpSetWindow(QWidget* parent)
    : QWidget(parent)
{
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("网卡IP配置"), 6);
    // Built top-down, each widget into its final parent: a filled widget moved into a parent has
    // its whole tree restyled again.
    auto* card = new QWidget(this);
    auto* row = outlinedCard<QHBoxLayout>(card, QMargins(12, 10, 12, 10), 8);
    row->addWidget(new IpV4SetForm(card));
    row->addWidget(new IpColeection(card), 0, Qt::AlignTop);
    row->addStretch();
    layout->addWidget(card, 0, Qt::AlignLeft);
}
