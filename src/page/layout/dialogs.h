#pragma once

#include "page/layout/router.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// A dialog laid over the window behind a black barrier at 54 %: its content goes into frame(), which
// stands centred on the barrier. A click on the barrier rejects the dialog, which closes it unless a
// subclass says otherwise. open() lays it over everything; the router owns it from then on.
class DialogLayer : public Layer {
    Q_OBJECT
public:
    // Made over the router's host; frameName is the frame's object name, which gives it its look.
    explicit DialogLayer(const QString& frameName = QStringLiteral("dialogFrame"));

    QWidget* frame() const { return m_frame; }
    void open();
    // Closes this dialog, wherever it stands among the open ones (not whatever is on top).
    void dismiss();

protected:
    virtual void reject();
    // Esc does what a click beside the dialog does.
    void escape() override { reject(); }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* m_frame;
};

// The title line of a dialog, in the dialogs' title size.
QLabel* dialogTitle(const QString& text, QWidget* parent = nullptr);

// The top of a dialog that shows a text: the title "当前信息" over a box in which the text, plain and
// selectable, scrolls. The text is named textName; the caller adds its buttons to layout.
struct TextDialogParts {
    QVBoxLayout* layout;
    QLabel* title;
    QLabel* text;
    QScrollArea* scroll;
};
TextDialogParts addTextBox(DialogLayer* dialog, const QString& textName);

// Shared modal dialogs. Each closes on a click on its barrier and returns at once. `context` is the
// page asking (may be null).

// "发生错误: " followed by the message.
void showErrDialog(QWidget* context, const QString& message);

// The text as it is.
void updateDialog(QWidget* context, const QString& text);

// Follows an operation that is already running: its running text, then its value in a scrolling
// area, or "发生错误: " and the error. Closing neither waits for nor cancels it.
void showDialogFuture(QWidget* context, QCoro::Task<QString> operation);

// "确认删除": "取消" closes it; "确定" runs onConfirm with the dialog, which closes that dialog
// (dismiss()) once its work is done. The pointer is the dialog's, so work that awaits something
// guards it with a QPointer.
void confirmDeleteDialog(QWidget* context, std::function<void(DialogLayer* dialog)> onConfirm);

// Awaits work already running for a dialog, then closes the dialog if it is still open; work that
// fails leaves it open.
QCoro::Task<void> dismissAfter(QCoro::Task<void> work, QPointer<DialogLayer> dialog);

// Texts of the command-result dialog.
inline const QString runningText = QStringLiteral("执行中，等待结果.......");
inline const QString errorPrefix = QStringLiteral("发生错误: ");
