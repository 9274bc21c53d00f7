#include "page/home.h"

#include "page/homepage/ipset.h"
#include "page/homepage/netcardinfo.h"
#include "page/homepage/nettest.h"
#include "page/homepage/qstart.h"
#include "page/homepage/searchbar.h"
#include "page/homepage/todolist.h"
#include "page/layout/containers.h"

#include <QHBoxLayout>

// Quick start: the command bar, the cards and the notes on the left; on the right the IP form, the quick
// test panel and under it the quick-launch list (beside the quick test panel it would stand partly
// outside a 1280 wide window).
HomePage::HomePage(QWidget* parent)
    : QWidget(parent)
{
    const Columns columns = twoScrollColumns(this);
    // The right column first: its IP panel brings the card controller into being.
    columns.right->addPanel(new IpSetWindow(columns.right->content()));
    columns.right->addPanel(new NetTestWindow(columns.right->content()));
    columns.right->addPanel(new QstartWindow(columns.right->content()));
    columns.left->addPanel(new SearcBar(columns.left->content()));
    columns.left->addPanel(new NetCardinfoWindow(columns.left->content()));
    columns.left->addPanel(new TodoListWindow(columns.left->content()));
}
