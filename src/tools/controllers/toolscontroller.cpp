#include "tools/controllers/toolscontroller.h"

#include "tools/password_generate.h"

namespace {

// The number typed into a field (digits only), or the default when it is empty.
int numberOr(const QString& text, int fallback)
{
    return text.isEmpty() ? fallback : text.toInt();
}

} // namespace

void ToolsController::upDataPassWordPage()
{
    update({ QStringLiteral("password") });
}

void ToolsController::setClass(CharacterClass characterClass, bool ticked)
{
    switch (characterClass) {
    case CharacterClass::Digits:
        withDigits = ticked;
        break;
    case CharacterClass::Lower:
        withLower = ticked;
        break;
    case CharacterClass::Upper:
        withUpper = ticked;
        break;
    case CharacterClass::Special:
        withSpecial = ticked;
        break;
    }
    upDataPassWordPage();
}

void ToolsController::clear()
{
    withDigits = withLower = withUpper = withSpecial = false;
    upDataPassWordPage();
}

bool ToolsController::start(Context context, QString countText, QString lengthText, QString special)
{
    if (!withDigits && !withLower && !withUpper && !withSpecial) {
        reportError(context, nothingTicked);
        return false;
    }
    count = numberOr(countText, 10);
    length = numberOr(lengthText, 8);
    if (withSpecial && special.isEmpty()) {
        reportError(context, noSpecialCharacters);
        return false;
    }
    reportResult(context,
        generatePasswords(count, length, withDigits, withLower, withUpper, withSpecial, std::move(special)));
    return true;
}
