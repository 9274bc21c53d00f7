#pragma once

#include <QColor>
#include <QTextBlock>
#include <QTextEdit>

#include <functional>

class QTextBlockFormat;

// The rich-text editor of a note. Its commands produce exactly the formats the Delta converter reads
// and writes, so everything they do survives a save and reopen. Line formats follow the usual editor
// rules: heading, list, code block and quote exclude each other; indent goes with any of them.
class NoteEditor : public QTextEdit {
    Q_OBJECT
public:
    enum class Inline { Bold, Italic, Underline, Strike, Code };
    enum class List { None, Ordered, Bullet, Check };
    static constexpr int maxIndent = 8;

    explicit NoteEditor(QWidget* parent = nullptr);

    // Replaces the content with the body; false (with *error) when it was not a valid Delta, in which
    // case what could be read is shown.
    bool setBody(const QString& json, QString* error = nullptr);
    QString body() const;

    // Run formats. Without a selection they apply to what is typed next.
    bool hasInline(Inline format) const;
    void toggleInline(Inline format);
    void applyTextColor(const QColor& color); // an invalid colour goes back to the default
    void applyBackgroundColor(const QColor& color);
    void applyFontFamily(const QString& family);
    void applyFontSize(qreal points);
    void clearRunFormats();
    QString linkAtCursor() const;
    void applyLink(const QString& address); // an empty address removes the link

    // Line formats, for every line the selection touches.
    int headingLevel() const;
    void applyHeadingLevel(int level); // 0: body text
    List listKind() const;
    void toggleList(List kind);
    bool isCodeBlock() const;
    void toggleCodeBlock();
    bool isQuote() const;
    void toggleQuote();
    void changeIndent(int delta);

    // Edits put only the lines they touched in shape; on, every edit puts the whole document in shape,
    // as the reference the lines-only way is held to.
    void setNormalizeWholeDocument(bool whole);

Q_SIGNALS:
    // The formats at the cursor may have changed: the toolbar shows them again.
    void formatStateChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    using RunChange = std::function<void(QTextCharFormat& format)>;
    using LineChange = std::function<void(QTextCursor& cursor, const QTextBlock& block)>;

    void changeRuns(const RunChange& change);
    bool allRuns(const std::function<bool(const QTextCharFormat&)>& test) const;
    void changeLines(const LineChange& change);
    void toggleLineKind(bool (*isKind)(const QTextBlockFormat&), void (*setKind)(const QTextBlock&, bool));
    QList<QTextBlock> selectedBlocks() const;
    // Runs an edit and the normalisation after it as one undo step; touched is a line the edit changed
    // away from the cursor.
    void editAndNormalize(const std::function<void()>& edit, const QTextBlock& touched = QTextBlock());
    bool handleStructureKey(QKeyEvent* event);
    // The first line that reaches down to y, in document coordinates.
    QTextBlock firstBlockFrom(int y) const;

    bool m_normalizeWholeDocument = false;
};
