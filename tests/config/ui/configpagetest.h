#pragma once

#include "hosttest.h"
#include "page/config.h"
#include "testutil.h"
#include "tools/controllers/configcontroller.h"
#include "tools/database/database.h"
#include "tools/registry.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

// The options page over a fresh database, with the record's controller it stores through.
class ConfigPageTest : public HostTest {
protected:
    // Builds the page anew (1280 × 640, shown) over the record as it stands, with the client forms of
    // the given system.
    void startPage(Os forms = hostOs)
    {
        delete page;
        config = Registry::put<ConfigController>(ConfigController::tag);
        config->clientForms = forms;
        runTask(config->initConfigData());
        page = new ConfigPage(config, host.get());
        page->resize(1280, 640);
        page->show();
    }
    // Runs an action of the page and waits until the record has been stored.
    void andWaitForStore(const std::function<void()>& action)
    {
        QSignalSpy updates(config, &Controller::updated);
        action();
        ASSERT_TRUE(waitUntil([&]() { return updates.count() > 0; })) << "nothing stored";
    }
    Row storedRow() { return runTask(queryDataFromTableWhere(QVariantList { 1 })); }

    ConfigController* config = nullptr;
    ConfigPage* page = nullptr;
};
