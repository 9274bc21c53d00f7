#pragma once

#include "page/layout/router.h"
#include "programstate.h"

#include <QWidget>

#include <memory>

// A test of widgets over a shown 1280 × 720 host that pages and dialogs are laid over, with the
// program's database in the test's working directory.
class HostTest : public VarnekTest {
protected:
    void SetUp() override
    {
        startDatabase();
        host = std::make_unique<QWidget>();
        host->resize(1280, 720);
        host->show();
        Router::instance().setHost(host.get());
    }
    void TearDown() override { host.reset(); }

    std::unique_ptr<QWidget> host;
};
