#include "page/translations.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

class QtTranslations : public ::testing::Test {
protected:
    void SetUp() override
    {
        translator.reset(loadQtTranslations(*qApp));
        ASSERT_NE(translator, nullptr) << "Qt's Simplified Chinese translations are not installed";
    }
    // Deleting the translator takes it out of the application again for the other tests.
    std::unique_ptr<QTranslator> translator;
};

TEST_F(QtTranslations, ContextMenusOfTextFieldsAreChinese)
{
    QLineEdit line(QStringLiteral("abc"));
    QTextEdit text(QStringLiteral("abc"));
    QPlainTextEdit plain(QStringLiteral("abc"));
    // Each menu is a child of its field.
    const std::pair<const char*, QMenu*> menus[] = {
        { "line edit", line.createStandardContextMenu() },
        { "text edit", text.createStandardContextMenu() },
        { "plain text edit", plain.createStandardContextMenu() },
    };
    for (const auto& [name, menu] : menus) {
        const QString texts = actionTexts(menu).join(u'|');
        EXPECT_TRUE(texts.contains(QStringLiteral("复制"))) << name << ": " << texts.toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("Copy"))) << name << ": " << texts.toStdString();
    }
}

TEST_F(QtTranslations, FileDialogIsChinese)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_TRUE(labels.join(u'|').contains(QStringLiteral("查找范围"))) << labels.join(u'|').toStdString();
}

} // namespace
