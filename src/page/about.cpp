#include "page/about.h"

#include "page/layout/binding.h"
#include "page/layout/containers.h"
#include "theme/themedata.h"
#include "tools/controllers/configcontroller.h"
#include "tools/tasks.h"
#include "tools/upgrade.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// A line of the page: a row that scrolls sideways when its text is wider than the page, and is only as
// tall as its text while it fits (a plain row keeps room for its scroll bar under every line).
constexpr int lineIndent = 20;

class AboutLine : public ScrollRow {
public:
    AboutLine(const QList<QWidget*>& children)
        : ScrollRow(children, QMargins(lineIndent, 0, 0, 0))
    {
    }
    QSize sizeHint() const override
    {
        const QSize content = widget()->sizeHint();
        return { content.width(),
            content.height() + (overflows() ? horizontalScrollBar()->sizeHint().height() : 0) };
    }
    QSize minimumSizeHint() const override { return { 0, sizeHint().height() }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ScrollRow::resizeEvent(event);
        if (overflows() != m_overflowed) {
            m_overflowed = overflows();
            updateGeometry();
        }
    }

private:
    bool overflows() const { return width() > 0 && widget()->sizeHint().width() > width(); }

    bool m_overflowed = false;
};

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
    // The four lines start where the first one does, one under another like lines of text.
    layout->addWidget(m_lines.emplace_back(new AboutLine({ current, m_latest })));
    m_description = textLabel(QStringLiteral("updateDescriptionLabel"));
    layout->addWidget(m_lines.emplace_back(new AboutLine({ m_description })));
    m_url1 = textLabel(QStringLiteral("upgradeUrl1Label"));
    layout->addWidget(m_lines.emplace_back(new AboutLine({ m_url1 })));
    m_url2 = textLabel(QStringLiteral("upgradeUrl2Label"));
    layout->addWidget(m_lines.emplace_back(new AboutLine({ m_url2 })));
    layout->addSpacing(5);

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
    // A longer or shorter text may make a line scroll sideways or stop doing so.
    for (QWidget* line : std::as_const(m_lines)) {
        line->updateGeometry();
    }
    // Rendering again would reset the reader's scroll position.
    if (m_shownReadme != m_config->readmeText) {
        m_shownReadme = m_config->readmeText;
        m_readme->setMarkdown(m_shownReadme);
    }
}
