#include "page/homepage/searchbar.h"

#include "page/layout/containers.h"
#include "page/layout/router.h"
#include "theme/icons.h"
#include "theme/themedata.h"
#include "tools/controllers/commandgate.h"
#include "tools/tasks.h"

#include <QAction>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int fieldWidth = 590;

} // namespace

SearcBar::SearcBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchBar"));
    auto* layout = titledPanel(this, QStringLiteral("快速命令行"), 10);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("searchBarField"));
    m_field->setProperty("commandField", true);
    m_field->setPlaceholderText(QStringLiteral("快速命令"));
    m_field->setFixedWidth(fieldWidth);
    auto* clear
        = m_field->addAction(materialIcon(QStringLiteral("close"), 18, themeColors().onSurfaceVariant),
            QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("searchBarClear"));
    connect(clear, &QAction::triggered, m_field, &QLineEdit::clear);
    connect(m_field, &QLineEdit::returnPressed, this, &SearcBar::enter);
    layout->addWidget(m_field, 0, Qt::AlignLeft);
}

void SearcBar::enter()
{
    commandGate(Context(this), m_field->text(), [](const QString& text) {
        startDetached(Router::instance().push(QStringLiteral("/searchpage"), text), "search page");
    });
}
