// Every screen and dialog at both window sizes, compared with its reference picture.

#include "screens.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

struct Shot {
    QString name;
    QSize size;
};

std::vector<Shot> shots()
{
    std::vector<Shot> all;
    for (const QString& name : screens::names()) {
        for (const QSize& size : screens::sizesOf(name)) {
            all.push_back({ name, size });
        }
    }
    return all;
}

class Screens : public ::testing::TestWithParam<Shot> {
protected:
    static void SetUpTestSuite() { screens::prepareApplication(*qApp); }
};

TEST_P(Screens, LookAsTheirReference)
{
    const Shot& shot = GetParam();
    const QString file = screens::fileName(shot.name, shot.size);
    const QImage actual = screens::render(shot.name, shot.size);
    ASSERT_EQ(actual.size(), shot.size);
    const QString referencePath = QDir(QStringLiteral(VARNEK_SCREENS_REFERENCE_DIR)).filePath(file);
    const QImage reference(referencePath);
    QImage difference;
    const screens::Comparison result = screens::compare(actual, reference, &difference);
    // The three pictures go where the failure message says, for a look at what changed; a pass removes
    // those of an earlier failure.
    const QDir failed(QStringLiteral(VARNEK_SCREENS_FAILURE_DIR));
    const QString base = file.chopped(4);
    if (result.same) {
        for (const char* kind : { "-actual.png", "-reference.png", "-difference.png" }) {
            QFile::remove(failed.filePath(base + QLatin1String(kind)));
        }
        return;
    }
    failed.mkpath(QStringLiteral("."));
    actual.save(failed.filePath(base + QStringLiteral("-actual.png")));
    if (!reference.isNull()) {
        reference.save(failed.filePath(base + QStringLiteral("-reference.png")));
        difference.save(failed.filePath(base + QStringLiteral("-difference.png")));
    }
    FAIL() << file.toStdString() << ": "
           << (reference.isNull() ? "no reference picture " + referencePath.toStdString()
                                  : result.reason.toStdString())
           << "\n  pictures in " << failed.absolutePath().toStdString() << "/" << base.toStdString()
           << "-{actual,reference,difference}.png"
           << "\n  an intended change: scripts/update-screens.sh, then look at every changed picture";
}

INSTANTIATE_TEST_SUITE_P(All, Screens, ::testing::ValuesIn(shots()), [](const auto& info) {
    QString name = info.param.name;
    name.replace(u'-', u'_');
    return QStringLiteral("%1_%2x%3")
        .arg(name)
        .arg(info.param.size.width())
        .arg(info.param.size.height())
        .toStdString();
});

} // namespace
