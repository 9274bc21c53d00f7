#include "page/tools.h"

#include "page/layout/containers.h"
#include "page/layout/logo.h"
#include "page/tools/passwordwindow.h"

#include <QHBoxLayout>

ToolsPage::ToolsPage(QWidget* parent)
    : QWidget(parent)
{
    const Columns columns = twoScrollColumns(this);
    columns.left->addPanel(new PasswordWindow(columns.left->content()));
    columns.right->addPanel(new LogoMark(50, columns.right->content()));
}
