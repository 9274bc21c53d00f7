#include "tools/context.h"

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
        qWarning().noquote() << "发生错误: " + message;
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
        qInfo().noquote() << text;
    }
}
