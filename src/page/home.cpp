#include "page/home.h"

#include "page/homepage/ipset.h"
#include "page/homepage/netcardinfo.h"
#include "page/homepage/todolist.h"
#include "page/layout/containers.h"

#include <QHBoxLayout>

// Quick start: command bar, cards and notes on the left; the IP form, then the quick test and the
// quick-launch list side by side on the right.
HomePage::HomePage(QWidget* parent)
    : QWidget(parent)
{
    const Columns columns = twoScrollColumns(this);
    // The right column first: its IP panel brings the card controller into being.
    columns.right->addPanel(new IpSetWindow(columns.right->content()));
    // Next in the right column: a ScrollRow of NetTestWindow and QstartWindow.
    // The left column: the command bar (SearcBar) above the cards, the notes (TodoListWindow) below.
    columns.left->addPanel(new NetCardinfoWindow(columns.left->content()));
    columns.left->addPanel(new TodoListWindow(columns.left->content()));
}
