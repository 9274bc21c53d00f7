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
    const QList<QWidget*> testRow { new NetTestWindow(columns.right->content()),
        new QstartWindow(columns.right->content()) };
    columns.right->addPanel(new ScrollRow(testRow, {}, Qt::AlignLeft, columns.right->content()));
    columns.left->addPanel(new SearcBar(columns.left->content()));
    columns.left->addPanel(new NetCardinfoWindow(columns.left->content()));
    columns.left->addPanel(new TodoListWindow(columns.left->content()));
}
