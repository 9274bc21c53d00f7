#include "page/terminalpage/logininputs.h"

#include "page/terminalpage/inputfilter.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

QLineEdit* input(QWidget* parent, const char* name, const QString& hint, int width)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(hint);
    edit->setFixedWidth(width);
    return edit;
}

} // namespace

LoginInputs addLoginInputs(QWidget* card, QBoxLayout* body, const LoginInputNames& names,
    const std::array<int, 4>& widths, bool (*portChar)(QChar))
{
    LoginInputs fields;
    auto* inputs = new QHBoxLayout;
    inputs->setSpacing(6);
    fields.target = input(card, names.target, QStringLiteral("ip地址或域名"), widths[0]);
    fields.port = input(card, names.port, QStringLiteral("端口"), widths[1]);
    fields.port->setValidator(new CharacterFilter(portChar, 5, fields.port));
    fields.user = input(card, names.user, QStringLiteral("用户名"), widths[2]);
    fields.password = input(card, names.password, QStringLiteral("密码"), widths[3]);
    fields.password->setEchoMode(QLineEdit::Password);
    inputs->addWidget(fields.target);
    inputs->addWidget(new QLabel(QStringLiteral(":"), card));
    inputs->addWidget(fields.port);
    inputs->addWidget(fields.user);
    inputs->addWidget(fields.password);
    inputs->addStretch();
    body->addLayout(inputs);
    return fields;
}
