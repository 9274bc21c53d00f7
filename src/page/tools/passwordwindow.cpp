#include "page/tools/passwordwindow.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "page/layout/dialogs.h"
#include "page/layout/textpieces.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/toolscontroller.h"
#include "tools/password_generate.h"
#include "tools/registry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QLineEdit* digitField(const QString& name, const QString& hint, int maxDigits)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setFixedWidth(100);
    field->setPlaceholderText(hint);
    field->setMaxLength(maxDigits);
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxDigits)), field));
    return field;
}

QCheckBox* classBox(const QString& name, const QString& text)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    QFont font = themeFont();
    font.setPixelSize(18);
    box->setFont(font);
    // Its box as tall as its text (theme style).
    box->setProperty("textSize", 18);
    return box;
}

} // namespace

PasswordWindow::PasswordWindow(QWidget* parent)
    : QWidget(parent)
    , m_controller(Registry::find<ToolsController>(ToolsController::tag))
{
    const ColorScheme& c = themeColors();
    QVBoxLayout* layout = titledPanel(this, QStringLiteral("密码生成器"), 10);

    auto* card = new QWidget;
    card->setFixedWidth(600);
    auto* rows = outlinedCard<QVBoxLayout>(card, QMargins(12, 12, 12, 12), 10);

    auto* first = new QHBoxLayout;
    first->setSpacing(0);
    lengthField = digitField(QStringLiteral("lengthField"), QStringLiteral("默认8位"), 2);
    countField = digitField(QStringLiteral("countField"), QStringLiteral("默认10个"), 3);
    auto* clear
        = new QPushButton(materialIcon(QStringLiteral("clear"), 18, c.primary), QStringLiteral("清空"));
    clear->setObjectName(QStringLiteral("clearButton"));
    auto* startButton
        = new QPushButton(materialIcon(QStringLiteral("start"), 18, c.primary), QStringLiteral("开始"));
    startButton->setObjectName(QStringLiteral("startButton"));
    startButton->setProperty("emphasis", true);
    first->addWidget(new QLabel(QStringLiteral("密码长度: ")));
    first->addWidget(lengthField);
    first->addSpacing(20);
    first->addWidget(new QLabel(QStringLiteral("生成数量: ")));
    first->addWidget(countField);
    first->addSpacing(20);
    first->addWidget(clear);
    first->addSpacing(20);
    first->addWidget(startButton);
    first->addStretch();
    rows->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(5);
    m_digits = classBox(QStringLiteral("digitsBox"), QStringLiteral("包含数字"));
    m_lower = classBox(QStringLiteral("lowerBox"), QStringLiteral("小写字母"));
    m_upper = classBox(QStringLiteral("upperBox"), QStringLiteral("大写字母"));
    m_special = classBox(QStringLiteral("specialBox"), QStringLiteral("特殊符号"));
    specialField = new QLineEdit(defaultSpecialCharacters);
    specialField->setObjectName(QStringLiteral("specialField"));
    specialField->setFixedWidth(145);
    specialField->setCursorPosition(0);
    for (QCheckBox* box : { m_digits, m_lower, m_upper, m_special }) {
        second->addWidget(box);
    }
    second->addWidget(specialField);
    second->addStretch();
    rows->addLayout(second);

    layout->addWidget(card, 0, Qt::AlignLeft);

    using Class = ToolsController::CharacterClass;
    const auto bindClass = [this](QCheckBox* box, Class characterClass) {
        connect(box, &QCheckBox::clicked, this,
            [this, characterClass](bool checked) { m_controller->setClass(characterClass, checked); });
    };
    bindClass(m_digits, Class::Digits);
    bindClass(m_lower, Class::Lower);
    bindClass(m_upper, Class::Upper);
    connect(m_special, &QCheckBox::clicked, this, [this](bool checked) {
        if (!checked) {
            specialField->setText(defaultSpecialCharacters);
            specialField->setCursorPosition(0);
        }
        m_controller->setClass(Class::Special, checked);
    });
    connect(clear, &QPushButton::clicked, this, &PasswordWindow::clearAll);
    connect(startButton, &QPushButton::clicked, this, &PasswordWindow::start);

    bindUpdates(this, m_controller, { QStringLiteral("password") }, [this]() { refresh(); });
    refresh();
}

void PasswordWindow::refresh()
{
    m_digits->setChecked(m_controller->withDigits);
    m_lower->setChecked(m_controller->withLower);
    m_upper->setChecked(m_controller->withUpper);
    m_special->setChecked(m_controller->withSpecial);
    specialField->setEnabled(m_controller->withSpecial);
}

void PasswordWindow::clearAll()
{
    lengthField->clear();
    countField->clear();
    m_controller->clear();
}

void PasswordWindow::start()
{
    m_controller->start(Context(this), countField->text(), lengthField->text(), specialField->text());
}
