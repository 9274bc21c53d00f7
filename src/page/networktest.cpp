#include "page/networktest.h"

#include "page/layout/containers.h"

#include <QHBoxLayout>

NetWorkTest::NetWorkTest(QWidget* parent)
    : QWidget(parent)
{
    twoColumns(this, new ScrollColumn({}, {}, this), new QWidget(this));
}
