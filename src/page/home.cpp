#include "page/home.h"

#include "page/homepage/ipset.h"
#include "page/homepage/netcardinfo.h"
#include "page/homepage/nettest.h"
#include "page/homepage/qstart.h"
#include "page/homepage/searchbar.h"
#include "page/homepage/todolist.h"
#include "page/layout/containers.h"

#include <QHBoxLayout>

// Quick start: the command bar, the cards and the notes on the left; on the right the IP form, then the quick
// test panel and the quick-launch list side by side.
HomePage::HomePage(QWidget* parent)
    : QWidget(parent)
{
    const Columns columns = twoScrollColumns(this);
    // The right column first: its IP panel brings the card controller into being.
    columns.right->addPanel(new IpSetWindow(columns.right->content()));
    // The row's panels are built inside it: moved in after being built, each would be styled again.
    auto* testRow = new ScrollRow({}, {}, Qt::AlignLeft, columns.right->content());
    testRow->addPanel(new NetTestWindow(testRow->content()));
    testRow->addPanel(new QstartWindow(testRow->content()));
    columns.right->addPanel(testRow);
    columns.left->addPanel(new SearcBar(columns.left->content()));
    columns.left->addPanel(new NetCardinfoWindow(columns.left->content()));
    columns.left->addPanel(new TodoListWindow(columns.left->content()));
}
