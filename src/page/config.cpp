#include "page/config.h"

#include "page/layout.h"

#include <QHBoxLayout>

ConfigPage::ConfigPage(ConfigController* config, QWidget* parent)
    : QWidget(parent)
    , m_config(config)
{
    auto* left = new ScrollColumn({});
    auto* right = new ScrollColumn({ new LogoMark(50) });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(twoColumns(left, right));
}
