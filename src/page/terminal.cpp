#include "page/terminal.h"

#include "page/layout/containers.h"
#include "page/layout/logo.h"
#include "page/terminalpage/serial.h"
#include "page/terminalpage/terminal.h"
#include "page/terminalpage/termlist.h"

#include <QVBoxLayout>

Terminal::Terminal(QWidget* parent)
    : QWidget(parent)
{
    auto* left = new ScrollColumn({}, {}, this);
    // The form first: it brings the controller into being that the list below uses.
    left->addPanel(new TerminalWindow(left->content()));
    left->addPanel(new SeriallWindow(left->content()));
    left->addPanel(new TermList(left->content()));
    auto* logo = new QWidget(this);
    auto* logoLayout = new QVBoxLayout(logo);
    logoLayout->addWidget(new LogoMark(120, logo), 0, Qt::AlignCenter);
    twoColumns(this, left, logo);
}
