#include "page/terminal.h"

#include "page/layout.h"

#include <QHBoxLayout>

Terminal::Terminal(QWidget* parent)
    : QWidget(parent)
{
    auto* left = new ScrollColumn({});
    auto* logo = new QWidget;
    auto* logoLayout = new QVBoxLayout(logo);
    logoLayout->addWidget(new LogoMark(120), 0, Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(twoColumns(left, logo));
}
