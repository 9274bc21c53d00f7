#include "page/config.h"

#include "page/config/hotkeyconfig.h"
#include "page/config/scanlogconfig.h"
#include "page/config/terminalconfig.h"
#include "page/config/themeconfig.h"
#include "page/layout/containers.h"
#include "page/layout/logo.h"

#include <QHBoxLayout>

// The options: the terminal client settings on the left, the logo on the right. The settings panel
// follows every "config" update itself.
ConfigPage::ConfigPage(ConfigController* config, QWidget* parent)
    : QWidget(parent)
    , m_config(config)
{
    const Columns columns = twoScrollColumns(this);
    columns.left->addPanel(new TerminalConfigWindow(columns.left->content()));
    columns.left->addPanel(new ThemeConfigWindow(columns.left->content()));
    columns.left->addPanel(new HotkeyConfigWindow(columns.left->content()));
    columns.left->addPanel(new ScanLogConfigWindow(columns.left->content()));
    columns.right->addPanel(new LogoMark(50, columns.right->content()));
}
