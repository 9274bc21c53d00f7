#include "page/home.h"

#include "page/homepage/ipset.h"
#include "page/homepage/netcardinfo.h"
#include "page/homepage/todolist.h"
#include "page/layout.h"

#include <QHBoxLayout>

// Quick start: command bar, cards and notes on the left; the IP form, then the quick test and the
// quick-launch list side by side on the right.
HomePage::HomePage(QWidget* parent)
    : QWidget(parent)
{
    // The right column first: its IP panel brings the card controller into being.
    auto* ipSet = new IpSetWindow;
    // Next in the right column: a ScrollRow of NetTestWindow and QstartWindow.
    auto* right = new ScrollColumn({ ipSet });
    // The left column: the command bar (SearcBar) above the cards, the notes (TodoListWindow) below.
    auto* cards = new NetCardinfoWindow;
    auto* left = new ScrollColumn({ cards, new TodoListWindow });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(twoColumns(left, right));
}
