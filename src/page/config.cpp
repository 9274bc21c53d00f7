#include "page/config.h"

#include "page/config/terminalconfig.h"
#include "page/layout.h"

#include <QHBoxLayout>

// The options: the terminal client settings on the left, the logo on the right. The settings panel
// follows every "config" update itself.
ConfigPage::ConfigPage(ConfigController* config, QWidget* parent)
    : QWidget(parent)
    , m_config(config)
{
    auto* left = new ScrollColumn({ new TerminalConfigWindow });
    auto* right = new ScrollColumn({ new LogoMark(50) });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(twoColumns(left, right));
}
