#include "launchfixture.h"
#include "tools/launch/openurl.h"

TEST(LoginUrl, PrefixRemovedAndWrittenInTheStandardForm)
{
    const struct {
        const char* scheme;
        const char* host;
        const char* port;
        const char* url; // "" when no address can be made
    } rows[] = {
        { "http", "http://127.0.0.1", "", "http://127.0.0.1" },
        { "http", "http://127.0.0.1", "8080", "http://127.0.0.1:8080" },
        { "http", "127.0.0.1", "80", "http://127.0.0.1" },
        { "https", "127.0.0.1", "443", "https://127.0.0.1" },
        { "https", "127.0.0.1", "80", "https://127.0.0.1:80" },
        { "http", "127.0.0.1", "443", "http://127.0.0.1:443" },
        { "https", "https://127.0.0.1", "", "https://127.0.0.1" },
        { "http", "https://127.0.0.1", "65535", "http://127.0.0.1:65535" },
        // "http://" goes first, then "https://": each once.
        { "https", "http://https://127.0.0.1", "", "https://127.0.0.1" },
        { "http", "LOCALHOST", "8080", "http://localhost:8080" },
        { "http", "::1", "8080", "http://[::1]:8080" },
        // No port number, or none a connection can have.
        { "http", "127.0.0.1", "0", "" },
        { "http", "127.0.0.1", "65536", "" },
        { "http", "127.0.0.1", "1.5", "" },
        { "http", "127.0.0.1", "http", "" },
        { "http", "127.0.0.1", "+80", "" },
        { "http", "127.0.0.1", " 80", "" },
        // No host.
        { "http", "", "", "" },
        { "http", "http://", "8080", "" },
        { "http", "127.0.0.1:8080", "", "" },
        { "http", "127.0.0.1/admin", "", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.scheme) + " " + row.host + " " + row.port);
        const QUrl url = loginUrl(row.scheme, row.host, row.port);
        if (*row.url) {
            EXPECT_EQ(url.toString(), row.url);
        } else {
            EXPECT_FALSE(url.isValid()) << url.toString().toStdString();
        }
    }
}

// The address goes to the system's handler (the desktop's opener, the shell's open verb); when it
// answers with a failure, or no address can be made, the user reads "无法打开" and the address.
TEST_F(LaunchTest, OpenersHandTheAddressToTheSystemAndReportWhatCannotBeOpened)
{
    const QString opener = FakePrograms::urlOpener();
    runTask(openHttpUrl(Context(), "http://127.0.0.1", "8080"));
    runTask(openHttpsUrl(Context(), "127.0.0.1", ""));
    EXPECT_EQ(started(),
        (QList<QStringList> { { opener, "http://127.0.0.1:8080" }, { opener, "https://127.0.0.1" } }));
    EXPECT_EQ(errors, QStringList());

    fakes.setExitCode(opener, 4);
    runTask(openHttpsUrl(Context(), "127.0.0.1", "8443"));
    EXPECT_EQ(errors, QStringList { "无法打开https://127.0.0.1:8443" });

    errors.clear();
    fakes.clearCalls();
    runTask(openHttpUrl(Context(), "127.0.0.1", "1.5"));
    runTask(openHttpUrl(Context(), "http://127.0.0.1", "65536"));
    EXPECT_EQ(started(), QList<QStringList>());
    EXPECT_EQ(errors, (QStringList { "无法打开http://127.0.0.1:1.5", "无法打开http://127.0.0.1:65536" }));
}
