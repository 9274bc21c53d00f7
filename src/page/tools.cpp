#include "page/tools.h"

#include "page/layout.h"
#include "page/tools/passwordwindow.h"

#include <QHBoxLayout>

ToolsPage::ToolsPage(QWidget* parent)
    : QWidget(parent)
{
    auto* left = new ScrollColumn({ new PasswordWindow });
    auto* right = new ScrollColumn({ new LogoMark(50) });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(twoColumns(left, right));
}
