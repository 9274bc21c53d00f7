#include "tools/controllers/toolscontroller.h"

void ToolsController::upDataPassWordPage()
{
    update({ QStringLiteral("password") });
}
