#include "page/about.h"
#include "page/layout/dialogs.h"
#include "page/layout/router.h"
#include "theme/themedata.h"
#include "tools/paths.h"
#include "versionfixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextList>

#include <memory>

class AboutPageTest : public VersionFixture {
protected:
    void SetUp() override
    {
        VersionFixture::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(1280, 720);
        host->show();
        Router::instance().setHost(host.get());
    }
    void TearDown() override
    {
        host.reset();
        VersionFixture::TearDown();
    }

    AboutPage* buildPage()
    {
        auto* page = new AboutPage(config, host.get());
        page->resize(1280, 640);
        page->show();
        QCoreApplication::processEvents();
        return page;
    }
    static QString text(QWidget* page, const char* name)
    {
        auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
    // The colour the label's text is drawn in, as #rrggbb.
    static QString colour(QWidget* page, const char* name)
    {
        auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
        if (!label) {
            return QStringLiteral("<missing>");
        }
        label->ensurePolished();
        return label->palette().color(label->foregroundRole()).name();
    }
    void writeReadme(const QByteArray& text)
    {
        ASSERT_TRUE(QDir(workDir()).mkpath(QStringLiteral("readme")));
        QFile file(programPaths().readmeFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    std::unique_ptr<QWidget> host;
};

TEST_F(AboutPageTest, ShowsTheVersionsInTheirColours)
{
    const ColorScheme& c = themeColors();
    struct Case {
        const char* name;
        QByteArray version; // empty: the server cannot be reached
        QString latestLine;
        QColor colour;
        QString description, url1, url2;
    };
    const QList<Case> cases {
        { "same", "0.37", "最新版本: V0.37    ", c.onSurface, "更新内容: 修复若干问题",
            "发布地址: https://one.example/v.zip", "          https://two.example/v.zip" },
        { "newer", "0.38", "最新版本: V0.38    ", c.primary, "更新内容: 修复若干问题",
            "发布地址: https://one.example/v.zip", "          https://two.example/v.zip" },
        { "older", "0.36", "最新版本: V0.36    ", c.primary, "更新内容: 修复若干问题",
            "发布地址: https://one.example/v.zip", "          https://two.example/v.zip" },
        { "unreachable", "", "最新版本: V0.0    ", c.primary, "更新内容: ", "发布地址: ", "          " },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        restart();
        if (k.version.isEmpty()) {
            checkUnreachable();
        } else {
            checkVersion(k.version);
        }
        AboutPage* page = buildPage();
        EXPECT_EQ(text(page, "currentVersionLabel"), "当前版本: V0.37   ");
        EXPECT_EQ(text(page, "latestVersionLabel"), k.latestLine);
        EXPECT_EQ(colour(page, "latestVersionLabel"), k.colour.name());
        EXPECT_EQ(text(page, "updateDescriptionLabel"), k.description);
        EXPECT_EQ(text(page, "upgradeUrl1Label"), k.url1);
        EXPECT_EQ(text(page, "upgradeUrl2Label"), k.url2);
        delete page;
    }
}

TEST_F(AboutPageTest, FollowsACheckThatEndsAfterItWasBuilt)
{
    AboutPage* page = buildPage();
    EXPECT_EQ(text(page, "latestVersionLabel"), "最新版本: V0.0    ");
    EXPECT_EQ(colour(page, "latestVersionLabel"), themeColors().primary.name());
    checkVersion("0.37");
    EXPECT_EQ(text(page, "latestVersionLabel"), "最新版本: V0.37    ");
    EXPECT_EQ(colour(page, "latestVersionLabel"), themeColors().onSurface.name());
    EXPECT_EQ(text(page, "upgradeUrl2Label"), "          https://two.example/v.zip");
}

TEST_F(AboutPageTest, NewerVersionIsAnnouncedInTheInformationDialog)
{
    setInfoReporter(
        [](QObject* page, const QString& text) { updateDialog(qobject_cast<QWidget*>(page), text); });
    checkVersion("0.38");
    ASSERT_EQ(Router::instance().depth(), 1);
    auto* label = Router::instance().top()->findChild<QLabel*>(QStringLiteral("dialogText"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(),
        "发现新版本:V0.38\n  更新内容：\n修复若干问题\n\n  "
        "发布地址:\nhttps://one.example/v.zip\nhttps://two.example/v.zip");
}

TEST_F(AboutPageTest, RendersTheReadmeAsMarkdownWithoutFollowingLinks)
{
    writeReadme("# 使用说明\n\n- 第一项\n- 第二项\n\n更多见 [项目主页](https://example.invalid/varnek)。\n");
    AboutPage* page = buildPage();
    auto* view = page->findChild<QTextBrowser*>(QStringLiteral("readmeView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&]() { return view->toPlainText().contains(QStringLiteral("使用说明")); }));
    EXPECT_EQ(config->readmeText.left(6), "# 使用说明");

    QTextDocument* document = view->document();
    EXPECT_EQ(document->firstBlock().blockFormat().headingLevel(), 1);
    EXPECT_EQ(document->firstBlock().text(), "使用说明");
    int listItems = 0;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        listItems += block.textList() ? 1 : 0;
    }
    EXPECT_EQ(listItems, 2);
    EXPECT_FALSE(view->toPlainText().contains(QStringLiteral("](")));
    EXPECT_TRUE(view->textInteractionFlags() & Qt::TextSelectableByMouse);

    // A click on the link leaves the page as it is.
    const QString before = view->toHtml();
    QTextCursor cursor = document->find(QStringLiteral("项目主页"));
    ASSERT_FALSE(cursor.isNull());
    EXPECT_TRUE(cursor.charFormat().isAnchor());
    cursor.setPosition(cursor.selectionStart() + 1);
    const QPoint at = view->cursorRect(cursor).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->source().isEmpty());
    EXPECT_EQ(view->toHtml(), before);
    delete page;
}

TEST_F(AboutPageTest, MissingReadmeLeavesTheAreaEmpty)
{
    AboutPage* page = buildPage();
    auto* view = page->findChild<QTextBrowser*>(QStringLiteral("readmeView"));
    ASSERT_NE(view, nullptr);
    drainEvents();
    EXPECT_TRUE(view->toPlainText().isEmpty());
    EXPECT_TRUE(config->readmeText.isEmpty());
    delete page;
}

// The four lines start at one left edge and follow one another like lines of text; a line longer than
// the page scrolls sideways and only then makes room for its scroll bar.
TEST_F(AboutPageTest, LinesStandAlignedWithoutGaps)
{
    config->updateDescription = QStringLiteral("修复若干问题");
    config->upgradeUrl1 = QStringLiteral("https://127.0.0.1/") + QString(300, u'a');
    config->upgradeUrl2 = QStringLiteral("https://127.0.0.1/b");
    AboutPage* page = buildPage();
    config->update({ QStringLiteral("about") });
    QCoreApplication::processEvents();
    const char* names[]
        = { "currentVersionLabel", "updateDescriptionLabel", "upgradeUrl1Label", "upgradeUrl2Label" };
    QList<QRect> lines;
    for (const char* name : names) {
        auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        lines << QRect(label->mapTo(page, QPoint(0, 0)), label->size());
    }
    for (int i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].left(), lines[0].left()) << names[i];
    }
    QWidget* row = page->findChild<QLabel*>("upgradeUrl1Label");
    while (row && !qobject_cast<QScrollArea*>(row)) {
        row = row->parentWidget();
    }
    ASSERT_NE(row, nullptr);
    const int scrollBar = static_cast<QScrollArea*>(row)->horizontalScrollBar()->sizeHint().height();
    // Line 3 is the long one: it alone leaves room under it.
    EXPECT_EQ(lines[1].top() - lines[0].bottom() - 1, 0);
    EXPECT_EQ(lines[2].top() - lines[1].bottom() - 1, 0);
    EXPECT_EQ(lines[3].top() - lines[2].bottom() - 1, scrollBar);
}
