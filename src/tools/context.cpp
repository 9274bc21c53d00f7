#include "tools/context.h"
#include "tools/desktop/logcategories.h"

#include "tools/tasks.h"

#include <QDebug>

namespace {
MessageReporter& errorReporter()
{
    static MessageReporter reporter;
    return reporter;
}
MessageReporter& infoReporter()
{
    static MessageReporter reporter;
    return reporter;
}
ResultReporter& resultReporter()
{
    static ResultReporter reporter;
    return reporter;
}
} // namespace

void setErrorReporter(MessageReporter reporter)
{
    errorReporter() = std::move(reporter);
}

void reportError(const Context& context, const QString& message)
{
    if (errorReporter()) {
        errorReporter()(context.page(), message);
    } else {
        qCWarning(lcUi).noquote() << "发生错误: " + message;
    }
}

void setInfoReporter(MessageReporter reporter)
{
    infoReporter() = std::move(reporter);
}

void reportInfo(const Context& context, const QString& text)
{
    if (infoReporter()) {
        infoReporter()(context.page(), text);
    } else {
        qCInfo(lcUi).noquote() << text;
    }
}

void setResultReporter(ResultReporter reporter)
{
    resultReporter() = std::move(reporter);
}

void reportResult(const Context& context, QCoro::Task<QString> pending)
{
    if (resultReporter()) {
        resultReporter()(context.page(), std::move(pending));
    } else {
        // Nobody to show it to: the operation still runs to its end. Its text is not logged, as it can
        // hold generated passwords.
        startDetached(std::move(pending), "operation");
    }
}
