#pragma once

#include "tools/controller.h"

// State of the password generator: the ticked classes and the figures of the last run.
class ToolsController : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("tools");

    using Controller::Controller;

    int count = 0;
    int length = 0;
    bool withDigits = false;
    bool withLower = false;
    bool withUpper = false;
    bool withSpecial = false;

    // Rebuilds the generator panel.
    void upDataPassWordPage();
};
