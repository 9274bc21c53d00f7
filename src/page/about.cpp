#include "page/about.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "theme/themedata.h"
#include "tools/controllers/configcontroller.h"
#include "tools/tasks.h"
#include "tools/upgrade.h"

#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QLabel* textLabel(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

AboutPage::AboutPage(ConfigController* config, QWidget* parent)
    : QWidget(parent)
    , m_config(config)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* current = textLabel(QStringLiteral("currentVersionLabel"));
    current->setText(QStringLiteral("当前版本: V") + versionText(programVersion) + QStringLiteral("   "));
    m_latest = textLabel(QStringLiteral("latestVersionLabel"));
    layout->addWidget(new ScrollRow({ current, m_latest }, QMargins(20, 0, 0, 0)));
    m_description = textLabel(QStringLiteral("updateDescriptionLabel"));
    layout->addWidget(new ScrollRow({ m_description }));
    m_url1 = textLabel(QStringLiteral("upgradeUrl1Label"));
    layout->addWidget(new ScrollRow({ m_url1 }));
    m_url2 = textLabel(QStringLiteral("upgradeUrl2Label"));
    layout->addWidget(new ScrollRow({ m_url2 }));

    auto* divider = new QWidget;
    divider->setObjectName(QStringLiteral("aboutDivider"));
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    // Links in the readme are shown but never followed.
    m_readme = new QTextBrowser;
    m_readme->setObjectName(QStringLiteral("readmeView"));
    m_readme->setOpenLinks(false);
    m_readme->setOpenExternalLinks(false);
    m_readme->setFrameShape(QFrame::NoFrame);
    m_readme->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_readme->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* readmeBox = new QVBoxLayout;
    readmeBox->setContentsMargins(20, 0, 16, 16);
    readmeBox->addWidget(m_readme);
    layout->addLayout(readmeBox, 1);

    bindUpdates(this, m_config, { QStringLiteral("about") }, [this]() { refresh(); });
    refresh();
    startDetached(m_config->loadReadme(), "readme read");
}

void AboutPage::refresh()
{
    const ColorScheme& c = themeColors();
    const double latest = m_config->latestVersion;
    m_latest->setText(QStringLiteral("最新版本: V") + versionText(latest) + QStringLiteral("    "));
    // A version other than this one stands out.
    QPalette palette = m_latest->palette();
    palette.setColor(QPalette::WindowText, latest != programVersion ? c.primary : c.onSurface);
    m_latest->setPalette(palette);
    m_description->setText(QStringLiteral("更新内容: ") + m_config->updateDescription);
    m_url1->setText(QStringLiteral("发布地址: ") + m_config->upgradeUrl1);
    m_url2->setText(QStringLiteral("          ") + m_config->upgradeUrl2);
    // Rendering again would reset the reader's scroll position.
    if (m_shownReadme != m_config->readmeText) {
        m_shownReadme = m_config->readmeText;
        m_readme->setMarkdown(m_shownReadme);
    }
}
