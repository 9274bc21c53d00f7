// A big note for the benchmarks: sections of headings, formatted paragraphs, lists of every kind,
// code blocks and quotes, repeated until its stored body has the size asked for.
#pragma once

#include "tools/notes/deltaconvert.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <map>
#include <memory>

namespace bignote {

// One section of a realistic note: a heading, paragraphs with formatted runs, lists of every kind, a
// code block and a quote.
void appendSection(QTextCursor& cursor, int n)
{
    const QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italicColour;
    italicColour.setFontItalic(true);
    italicColour.setForeground(QColor("#c62828"));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.com/page/%1").arg(n));
    QTextCharFormat code;
    code.setProperty(DeltaCodeProperty, true);
    QTextCharFormat sized;
    sized.setFontPointSize(14);
    sized.setFontFamilies(QStringList { "Noto Serif" });
    sized.setBackground(QColor("#fff59d"));

    auto newLine = [&](const QTextBlockFormat& format) { cursor.insertBlock(format, plain); };

    QTextBlockFormat heading;
    heading.setHeadingLevel(2);
    newLine(heading);
    cursor.insertText(QStringLiteral("第 %1 节 Section %1").arg(n), plain);

    for (int p = 0; p < 3; ++p) {
        newLine(QTextBlockFormat());
        cursor.insertText(QStringLiteral("重要数据,记得备份.. The switch in rack %1 uses ").arg(p), plain);
        cursor.insertText(QStringLiteral("192.168.%1.1").arg(n % 256), bold);
        cursor.insertText(QStringLiteral(" as its gateway; "), plain);
        cursor.insertText(QStringLiteral("do not change it"), italicColour);
        cursor.insertText(QStringLiteral(" without asking. See "), plain);
        cursor.insertText(QStringLiteral("the wiki"), link);
        cursor.insertText(QStringLiteral(" or run "), plain);
        cursor.insertText(QStringLiteral("ping -t 10.0.0.1"), code);
        cursor.insertText(QStringLiteral(" first. "), plain);
        cursor.insertText(QStringLiteral("备注 note"), sized);
    }

    const QTextListFormat::Style styles[] = { QTextListFormat::ListDisc, QTextListFormat::ListDecimal };
    for (const auto style : styles) {
        newLine(QTextBlockFormat());
        QTextList* list = cursor.createList(style);
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                newLine(QTextBlockFormat());
                list->add(cursor.block());
            }
            cursor.insertText(
                QStringLiteral("列表项 item %1 of section %2").arg(i).arg(n), i == 2 ? bold : plain);
        }
    }
    QTextBlockFormat checked;
    checked.setMarker(QTextBlockFormat::MarkerType::Checked);
    newLine(checked);
    QTextList* checks = cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("已完成 done"), plain);
    QTextBlockFormat unchecked;
    unchecked.setMarker(QTextBlockFormat::MarkerType::Unchecked);
    newLine(unchecked);
    checks->add(cursor.block());
    cursor.insertText(QStringLiteral("待办 todo"), plain);

    QTextBlockFormat codeBlock;
    codeBlock.setProperty(QTextFormat::BlockCodeFence, QStringLiteral("`"));
    for (int i = 0; i < 3; ++i) {
        newLine(codeBlock);
        cursor.insertText(
            QStringLiteral("netsh interface ip set address \"以太网\" static 10.0.%1.%2").arg(n % 256).arg(i),
            plain);
    }
    QTextBlockFormat quote;
    quote.setProperty(QTextFormat::BlockQuoteLevel, 1);
    quote.setIndent(1);
    newLine(quote);
    cursor.insertText(QStringLiteral("引用 A quoted remark about section %1.").arg(n), plain);
}

// A note whose stored body is at least the given bytes of UTF-8.
struct BigNote {
    QTextDocument doc;
    QString json;
    int sections = 0;

    explicit BigNote(qsizetype bytes)
    {
        QTextCursor cursor(&doc);
        cursor.beginEditBlock();
        cursor.insertText(QStringLiteral("大笔记 A big note"));
        // A hundred sections at a time; once their size is known, most of the rest in one go, so that
        // the body is written only a few times.
        for (;;) {
            for (int i = 0; i < 100; ++i) {
                appendSection(cursor, sections++);
            }
            json = documentToDelta(&doc);
            const qsizetype size = json.toUtf8().size();
            if (size >= bytes) {
                break;
            }
            for (qsizetype more = (bytes - size) / (size / sections) - 100; more > 0; --more) {
                appendSection(cursor, sections++);
            }
        }
        cursor.endEditBlock();
    }

    static const BigNote& get(qsizetype bytes)
    {
        static std::map<qsizetype, std::unique_ptr<BigNote>> notes;
        auto& note = notes[bytes];
        if (!note) {
            note = std::make_unique<BigNote>(bytes);
        }
        return *note;
    }
};

} // namespace bignote
