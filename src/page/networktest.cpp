#include "page/networktest.h"

#include "page/layout.h"

#include <QHBoxLayout>

NetWorkTest::NetWorkTest(QWidget* parent)
    : QWidget(parent)
{
    auto* left = new ScrollColumn({});
    auto* right = new QWidget;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(twoColumns(left, right));
}
