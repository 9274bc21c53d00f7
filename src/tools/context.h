#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

// The page on whose behalf an operation runs. Logic never shows widgets itself: messages go to the
// reporters that the user interface installs at start-up (tests install their own).
class Context {
public:
    Context() = default;
    Context(QObject* page)
        : m_page(page)
    {
    }
    QObject* page() const { return m_page; }

private:
    QPointer<QObject> m_page;
};

using MessageReporter = std::function<void(QObject* page, const QString& message)>;

// The error dialog: the message is shown after "发生错误: ".
void setErrorReporter(MessageReporter reporter);
void reportError(const Context& context, const QString& message);

// The information dialog: the text is shown as it is.
void setInfoReporter(MessageReporter reporter);
void reportInfo(const Context& context, const QString& text);

// The command-result dialog: a waiting text while the operation runs, then the text it yields.
using ResultReporter = std::function<void(QObject* page, QCoro::Task<QString> pending)>;
void setResultReporter(ResultReporter reporter);
void reportResult(const Context& context, QCoro::Task<QString> pending);
