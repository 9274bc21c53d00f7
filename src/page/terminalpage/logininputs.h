#pragma once

#include <QBoxLayout>
#include <QChar>
#include <QLineEdit>
#include <QWidget>

#include <array>

// The four login fields on one line, "target : port  user  password", as the quick-test panel and the
// terminal panel both show them.
struct LoginInputs {
    QLineEdit* target = nullptr;
    QLineEdit* port = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
};

struct LoginInputNames {
    const char* target;
    const char* port;
    const char* user;
    const char* password;
};

// Adds the row to the card's layout; widths are target, port, user and password, in that order. The
// port takes at most five characters that portChar allows; the password is masked.
LoginInputs addLoginInputs(QWidget* card, QBoxLayout* body, const LoginInputNames& names,
    const std::array<int, 4>& widths, bool (*portChar)(QChar));
