#include "versionfixture.h"

#include <QSignalSpy>

using VersionCheckTest = VersionFixture;

TEST_F(VersionCheckTest, AppliesTheDocumentAndAnnouncesOnlyNewerVersions)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        double latest;
        QString description, url1, url2;
        bool announced;
        bool aboutSignalled;
    };
    const QString d = description, u1 = url1, u2 = url2;
    const QList<Case> cases {
        { "same version", 200, document("0.37"), 0.37, d, u1, u2, false, true },
        { "newer version", 200, document("0.38"), 0.38, d, u1, u2, true, true },
        { "older version", 200, document("0.36"), 0.36, d, u1, u2, false, true },
        { "whole version written with a fraction", 200, document("1.0"), 1.0, d, u1, u2, true, true },
        { "http error", 404, document("0.38"), 0.0, "", "", "", false, false },
        { "server error", 500, document("0.38"), 0.0, "", "", "", false, false },
        { "not json", 200, "<html>vnk</html>", 0.0, "", "", "", false, false },
        { "json array", 200, "[0.38]", 0.0, "", "", "", false, false },
        { "whole-number version", 200, document("1"), 0.0, "", "", "", false, false },
        { "text version", 200, document("\"0.38\""), 0.0, "", "", "", false, false },
        { "no version", 200, R"({"contexts":{"description":"x","upgradeurl1":"a","upgradeurl2":"b"}})", 0.0,
            "", "", "", false, false },
        { "no contexts", 200, R"({"version":0.38})", 0.38, "", "", "", true, false },
        { "no second address", 200, R"({"version":0.39,"contexts":{"description":"x","upgradeurl1":"a"}})",
            0.39, "x", "a", "", true, false },
        { "no description", 200, R"({"version":0.39,"contexts":{"upgradeurl1":"a","upgradeurl2":"b"}})", 0.39,
            "", "", "", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        server.respond(c.status, c.body);
        QSignalSpy updates(config, &Controller::updated);
        check();
        EXPECT_EQ(server.lastPath(), "/vnk.json");
        EXPECT_DOUBLE_EQ(config->latestVersion, c.latest);
        EXPECT_EQ(config->updateDescription, c.description);
        EXPECT_EQ(config->upgradeUrl1, c.url1);
        EXPECT_EQ(config->upgradeUrl2, c.url2);
        EXPECT_EQ(updates.count(), c.aboutSignalled ? 1 : 0);
        if (c.announced) {
            ASSERT_EQ(notices.size(), 1);
            EXPECT_EQ(notices.first(), newVersionNotice(c.latest, c.description, c.url1, c.url2));
        } else {
            EXPECT_TRUE(notices.isEmpty());
        }
    }
}

TEST_F(VersionCheckTest, NoticeTextIsExact)
{
    checkVersion("0.38");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first(),
        "发现新版本:V0.38\n  更新内容：\n修复若干问题\n\n  "
        "发布地址:\nhttps://one.example/v.zip\nhttps://two.example/v.zip");
}

TEST_F(VersionCheckTest, UsesTheInstanceRegisteredFirst)
{
    checkVersion("0.36");
    EXPECT_EQ(Registry::find<ConfigController>("config"), config);
    EXPECT_DOUBLE_EQ(config->latestVersion, 0.36);
}

TEST_F(VersionCheckTest, UnreachableServerChangesNothing)
{
    checkUnreachable();
    EXPECT_DOUBLE_EQ(config->latestVersion, 0.0);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(VersionCheckTest, CertificateIsVerified)
{
    // Without the test CA the server's certificate is untrusted: the check must not read the answer.
    server.respond(200, document("0.38"));
    runTask(getVersion(Context(), server.url(), {}));
    EXPECT_EQ(server.requests(), 0);
    EXPECT_DOUBLE_EQ(config->latestVersion, 0.0);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(VersionCheckTest, NoAddressOrAPlainOneMakesNoRequest)
{
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress(QHostAddress::LocalHost), 0));
    runTask(getVersion(Context(), QString(), {}));
    runTask(
        getVersion(Context(), QStringLiteral("http://127.0.0.1:%1/vnk.json").arg(plain.serverPort()), {}));
    // A connection made would be waiting in the listener's queue by now: both checks have ended.
    EXPECT_FALSE(plain.waitForNewConnection(0));
    EXPECT_DOUBLE_EQ(config->latestVersion, 0.0);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(VersionCheckTest, EndlessAnswerIsAbandonedAtTheSizeCap)
{
    // Without a cap the check would read all of the server's 64 MB (and, from a real endless server,
    // grow without bound).
    constexpr qint64 serverLimit = 64 * 1024 * 1024;
    server.respondEndless(R"({"version":0.38,"contexts":{"description":")", serverLimit);
    check();
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(waitUntil([this]() { return server.clientLeft(); }));
    EXPECT_LT(server.bodyBytesSent(), serverLimit / 4);
    EXPECT_DOUBLE_EQ(config->latestVersion, 0.0);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(VersionCheckTest, OversizedDocumentIsIgnoredAndALongOneIsCutInTheNotice)
{
    const auto withDescription = [](const QByteArray& text) {
        return R"({"version":0.38,"contexts":{"description":")" + text
            + R"(","upgradeurl1":"a","upgradeurl2":"b"}})";
    };
    // 1 MB: over the cap, so the check reads nothing of it.
    server.respond(200, withDescription(QByteArray(1024 * 1024, 'd')));
    check();
    EXPECT_DOUBLE_EQ(config->latestVersion, 0.0);
    EXPECT_TRUE(notices.isEmpty());

    // Under the cap: applied whole, but the notice shows only the beginning; a character outside the
    // BMP at the cut is not split.
    restart();
    const QString longText
        = QString(maxNoticeTextLength - 1, u'd') + QStringLiteral("😀") + QString(40000, u'e');
    server.respond(200, withDescription(longText.toUtf8()));
    check();
    EXPECT_EQ(config->updateDescription, longText);
    ASSERT_EQ(notices.size(), 1);
    const QString expected = QString(maxNoticeTextLength - 1, u'd') + QStringLiteral("…");
    EXPECT_EQ(notices.first(), newVersionNotice(0.38, expected, "a", "b"));
    EXPECT_TRUE(
        notices.first().contains(QStringLiteral("\n  更新内容：\n") + expected + QStringLiteral("\n\n")));
}

TEST_F(VersionCheckTest, SlowAnswerIsAbandonedAtTheDeadline)
{
    // A document trickling in a byte every 50 ms would take over 10 s.
    server.respondSlowly(document("0.38"), 50);
    runTask(getVersion(Context(), server.url(), server.testCa(), std::chrono::milliseconds(500)));
    EXPECT_TRUE(waitUntil([this]() { return server.clientLeft(); }));
    EXPECT_DOUBLE_EQ(config->latestVersion, 0.0);
    EXPECT_TRUE(notices.isEmpty());
}

TEST(VersionText, ShortestDecimalWithOneDigitAfterThePoint)
{
    EXPECT_EQ(versionText(0.0), "0.0");
    EXPECT_EQ(versionText(0.38), "0.38");
    EXPECT_EQ(versionText(1.0), "1.0");
    EXPECT_EQ(versionText(0.37), "0.37");
    EXPECT_EQ(versionText(12.5), "12.5");
}
