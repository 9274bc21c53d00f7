#include "page/terminal.h"

#include "page/layout/containers.h"
#include "page/layout/logo.h"

#include <QHBoxLayout>

Terminal::Terminal(QWidget* parent)
    : QWidget(parent)
{
    auto* left = new ScrollColumn({}, {}, this);
    auto* logo = new QWidget(this);
    auto* logoLayout = new QVBoxLayout(logo);
    logoLayout->addWidget(new LogoMark(120, logo), 0, Qt::AlignCenter);
    twoColumns(this, left, logo);
}
