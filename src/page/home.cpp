#include "page/home.h"

#include "page/homepage/ipset.h"
#include "page/homepage/netcardinfo.h"
#include "page/homepage/todolist.h"
#include "page/layout/containers.h"

#include <QHBoxLayout>

// Quick start: the cards and the notes on the left, the IP form on the right.
HomePage::HomePage(QWidget* parent)
    : QWidget(parent)
{
    const Columns columns = twoScrollColumns(this);
    // The right column first: its IP panel brings the card controller into being.
    columns.right->addPanel(new IpSetWindow(columns.right->content()));
    columns.left->addPanel(new NetCardinfoWindow(columns.left->content()));
    columns.left->addPanel(new TodoListWindow(columns.left->content()));
}
