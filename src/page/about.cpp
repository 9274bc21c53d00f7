#include "page/about.h"

#include <QVBoxLayout>

AboutPage::AboutPage(ConfigController* config, QWidget* parent)
    : QWidget(parent)
    , m_config(config)
{
    new QVBoxLayout(this);
}
