#include "page/networktest.h"

#include "page/layout/containers.h"
#include "page/networktestpage/output.h"
#include "page/networktestpage/ping.h"
#include "page/networktestpage/scan.h"

#include <QVBoxLayout>

NetWorkTest::NetWorkTest(QWidget* parent)
    : QWidget(parent)
{
    auto* left = new ScrollColumn({}, {}, this);
    // The ping panel is built first: its controller is the one the page shares.
    left->addPanel(new PingWindow(left->content()));
    left->addPanel(new ScanWindow(left->content()));

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new OutPutWindow(right));
    twoColumns(this, left, right);
}
