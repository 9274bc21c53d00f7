#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The source tree this test was built from.
QString sourceRoot()
{
    // (Not from __FILE__: a compiler cache may make that path relative to the build folder.)
    return QStringLiteral(VARNEK_TESTS_DIR "/../src");
}

// For each folder of src/ (relative, "page/homepage"), the folders its files include from, with one
// example include for each.
QMap<QString, QMap<QString, QString>> folderIncludes()
{
    const QDir root(sourceRoot());
    const QRegularExpression include(
        QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"), QRegularExpression::MultilineOption);
    QMap<QString, QMap<QString, QString>> graph;
    QDirIterator files(root.path(), { QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = root.relativeFilePath(files.next());
        QFile file(root.filePath(path));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString from = QFileInfo(path).path();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = include.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            const QString to = QFileInfo(target).path();
            if (to != from && root.exists(target)) {
                graph[from].insert(to, path + QStringLiteral(" includes ") + target);
            }
        }
    }
    return graph;
}

} // namespace

// The screens build on the shared pieces, never the other way round: page/layout includes nothing else
// of page/, and no feature folder of page/ includes anything from page/ itself (which composes them),
// so the two never include each other.
TEST(Layering, PageFoldersDoNotIncludeEachOtherInACircle)
{
    const auto graph = folderIncludes();
    ASSERT_TRUE(graph.contains(QStringLiteral("page")))
        << "source tree not found at " << sourceRoot().toStdString();
    for (auto folder = graph.cbegin(); folder != graph.cend(); ++folder) {
        if (!folder.key().startsWith(QLatin1String("page/"))) {
            continue;
        }
        for (auto to = folder->cbegin(); to != folder->cend(); ++to) {
            const bool intoPage = to.key() == QLatin1String("page");
            const bool layoutOutward
                = folder.key() == QLatin1String("page/layout") && to.key().startsWith(QLatin1String("page"));
            EXPECT_FALSE(intoPage || layoutOutward) << to.value().toStdString();
        }
    }
}

// The controllers hold state and build on the operations of tools/; an operation that needs a
// controller's state gets it through a seam the controller installs. So nothing else under tools/
// includes tools/controllers, and the two never include each other.
TEST(Layering, ToolsFoldersDoNotIncludeTheControllers)
{
    const auto graph = folderIncludes();
    const QString controllers = QStringLiteral("tools/controllers");
    ASSERT_TRUE(graph.value(controllers).contains(QStringLiteral("tools")))
        << "source tree not found at " << sourceRoot().toStdString();
    for (auto folder = graph.cbegin(); folder != graph.cend(); ++folder) {
        const bool inTools
            = folder.key() == QLatin1String("tools") || folder.key().startsWith(QLatin1String("tools/"));
        if (!inTools || folder.key() == controllers) {
            continue;
        }
        EXPECT_FALSE(folder->contains(controllers)) << folder->value(controllers).toStdString();
    }
}
