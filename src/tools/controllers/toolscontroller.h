#pragma once

#include "tools/context.h"
#include "tools/controller.h"

// State of the password generator: the ticked classes and the figures of the last run.
class ToolsController : public Controller {
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("tools");
    static inline const QString nothingTicked = QStringLiteral("请选择包含元素");
    static inline const QString noSpecialCharacters = QStringLiteral("请输入要包含的特殊字符");

    enum class CharacterClass { Digits, Lower, Upper, Special };

    using Controller::Controller;

    int count = 0;
    int length = 0;
    bool withDigits = false;
    bool withLower = false;
    bool withUpper = false;
    bool withSpecial = false;

    // Ticks or unticks a class and rebuilds the panel.
    void setClass(CharacterClass characterClass, bool ticked);
    // Unticks every class and rebuilds the panel.
    void clear();

    // Generates a batch into the command-result dialog. An empty count or length means 10 or 8
    // passwords of 8 characters. Refused with a message (false) when no class is ticked, or when the
    // special characters are ticked but none are given.
    bool start(Context context, QString countText, QString lengthText, QString special);

    // Rebuilds the generator panel.
    void upDataPassWordPage();
};
