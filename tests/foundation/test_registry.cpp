#include "programstate.h"
#include "tools/controller.h"
#include "tools/registry.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {
class SampleController : public Controller {
public:
    explicit SampleController(int value = 0)
        : value(value)
    {
    }
    int value;
};
class OtherController : public Controller { };
} // namespace

// The registry starts empty in every test.
using RegistryTest = VarnekTest;

TEST_F(RegistryTest, FirstInstanceWinsAndLaterOnesAreDropped)
{
    SampleController* first = Registry::put<SampleController>("a", std::make_unique<SampleController>(1));
    QPointer<SampleController> dropped = new SampleController(2);
    SampleController* second
        = Registry::put<SampleController>("a", std::unique_ptr<SampleController>(dropped.data()));
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->value, 1);
    EXPECT_TRUE(dropped.isNull());
    EXPECT_EQ(Registry::put<SampleController>("a"), first);
}

TEST_F(RegistryTest, TypeAndTagTogetherNameAnEntry)
{
    SampleController* a = Registry::put<SampleController>("a");
    SampleController* b = Registry::put<SampleController>("b");
    EXPECT_NE(a, b);
    EXPECT_THROW(Registry::find<OtherController>("a"), std::out_of_range);
    EXPECT_EQ(Registry::find<SampleController>("b"), b);
}

TEST_F(RegistryTest, FindFailsForUnregisteredAndRemoved)
{
    EXPECT_THROW(Registry::find<SampleController>("none"), std::out_of_range);
    Registry::put<SampleController>("gone");
    Registry::remove<SampleController>("gone");
    EXPECT_THROW(Registry::find<SampleController>("gone"), std::out_of_range);
    EXPECT_EQ(Registry::tryFind<SampleController>("gone"), nullptr);
}

TEST_F(RegistryTest, UpdatesReachBoundListeners)
{
    auto* controller = Registry::put<SampleController>("s");
    QStringList seen;
    QObject::connect(controller, &Controller::updated, [&](const QStringList& ids) { seen += ids; });
    controller->update({ "x", "y" });
    EXPECT_EQ(seen, (QStringList { "x", "y" }));
}
