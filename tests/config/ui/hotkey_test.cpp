#include "configpagetest.h"
#include "page/config/hotkeyconfig.h"
#include "page/hotkey/globalhotkey.h"
#include "page/hotkey/hotkeychord.h"
#include "testutil.h"
#include "tools/controllers/configcontroller.h"
#include "tools/database/database.h"
#include "tools/registry.h"

#include <QGuiApplication>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

// What a stored text reads as, and what each system's grab is asked for.
TEST(HotkeyChord, StoredTextsAndTheirGrabs)
{
    struct Case {
        const char* text;
        bool usable;
        std::uint32_t keysym;
        std::uint16_t x11Modifiers;
        unsigned virtualKey;
        unsigned windowsModifiers;
    };
    const Case cases[] = {
        { "Ctrl+Alt+V", true, 'v', 4 | 8, 'V', 0x2 | 0x1 | 0x4000 },
        { "Ctrl+Shift+F5", true, 0xffc2, 4 | 1, 0x74, 0x2 | 0x4 | 0x4000 },
        { "Meta+Space", true, 0x20, 64, 0x20, 0x8 | 0x4000 },
        { "Alt+9", true, '9', 8, '9', 0x1 | 0x4000 },
        { "Ctrl+Alt+Down", true, 0xff54, 4 | 8, 0x28, 0x2 | 0x1 | 0x4000 },
        // A plain key or Shift alone would be taken from every other program.
        { "V", false, 0, 0, 0, 0 },
        { "Shift+V", false, 0, 0, 0, 0 },
        { "F5", false, 0, 0, 0, 0 },
        // Not one combination, or nothing a grab can name.
        { "Ctrl+Alt+V, Ctrl+B", false, 0, 0, 0, 0 },
        { "", false, 0, 0, 0, 0 },
        { "   ", false, 0, 0, 0, 0 },
        { "Ctrl+Alt+Nonsense", false, 0, 0, 0, 0 },
        { "#ff0000", false, 0, 0, 0, 0 },
        { "Ctrl+Alt+Escape", false, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto chord = parseHotkey(QString::fromLatin1(c.text));
        ASSERT_EQ(chord.has_value(), c.usable);
        if (!chord) {
            continue;
        }
        EXPECT_EQ(hotkeyText(*chord), QString::fromLatin1(c.text));
        const auto x11 = x11Chord(*chord);
        ASSERT_TRUE(x11);
        EXPECT_EQ(x11->keysym, c.keysym);
        EXPECT_EQ(x11->modifiers, c.x11Modifiers);
        const auto windows = windowsChord(*chord);
        ASSERT_TRUE(windows);
        EXPECT_EQ(windows->virtualKey, c.virtualKey);
        EXPECT_EQ(windows->modifiers, c.windowsModifiers);
    }
}

class HotkeyPageTest : public ConfigPageTest {
protected:
    void startPage()
    {
        ConfigPageTest::startPage();
        field = page->findChild<QKeySequenceEdit*>(QStringLiteral("hotkeyField"));
        ASSERT_NE(field, nullptr);
    }
    void TearDown() override
    {
        GlobalHotkey::instance().clear();
        HostTest::TearDown();
    }
    void type(QKeyCombination chord)
    {
        field->setKeySequence(QKeySequence(chord));
        Q_EMIT field->editingFinished();
    }

    QKeySequenceEdit* field = nullptr;
};

// Offscreen (as on Wayland) there is no grab: the field says so and cannot be used; nothing stored.
TEST_F(HotkeyPageTest, WithoutAGrabTheFieldSaysWhyAndStoresNothing)
{
    if (GlobalHotkey::instance().supported()) {
        GTEST_SKIP() << "this display offers a grab; the X11 cases cover it";
    }
    runTask(saveData(Context(), QStringLiteral("configdata"),
        Row { { "id", 1 }, { "windowsMaxHotKey", "Ctrl+Alt+V" }, { "themeColor", "#123456" } }));
    startPage();
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("hotkeyNote"))->text(), "当前显示系统不支持全局快捷键");
    EXPECT_EQ(field->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+V")));
    EXPECT_EQ(
        GlobalHotkey::instance().set(Qt::CTRL | Qt::ALT | Qt::Key_B), GlobalHotkey::Outcome::Unsupported);
    EXPECT_EQ(storedRow().value("themeColor").toString(), "#123456");
}

#if !defined(_WIN32)

// These need a real X server (they run under xvfb-run as their own test); offscreen they skip.
class HotkeyX11Test : public HotkeyPageTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs an X11 display (run by the test hotkey_x11 under xvfb-run)";
        }
        HotkeyPageTest::SetUp();
    }
    // Presses the combination through the X server as another program's input would arrive.
    static bool press(const char* keys)
    {
        return QProcess::execute(
                   QStringLiteral("xdotool"), { QStringLiteral("key"), QString::fromLatin1(keys) })
            == 0;
    }
};

TEST_F(HotkeyX11Test, TheKeyBringsTheWindowUpAndHidesItWhenActive)
{
    startPage();
    QWidget window;
    window.resize(400, 300);
    installStoredHotkey(config, &window);
    type(Qt::CTRL | Qt::ALT | Qt::Key_V);
    ASSERT_TRUE(
        waitUntil([&]() { return storedRow().value("windowsMaxHotKey").toString() == "Ctrl+Alt+V"; }));

    ASSERT_FALSE(window.isVisible());
    ASSERT_TRUE(press("ctrl+alt+v"));
    ASSERT_TRUE(waitUntil([&]() { return window.isVisible() && window.isActiveWindow(); }));
    ASSERT_TRUE(press("ctrl+alt+v"));
    EXPECT_TRUE(waitUntil([&]() { return window.isMinimized(); }));
    ASSERT_TRUE(press("ctrl+alt+v"));
    EXPECT_TRUE(waitUntil([&]() { return !window.isMinimized() && window.isVisible(); }));
}

TEST_F(HotkeyX11Test, ACombinationAnotherProgramHoldsIsRefusedAndNotStored)
{
    runTask(saveData(
        Context(), QStringLiteral("configdata"), Row { { "id", 1 }, { "windowsMaxHotKey", "Ctrl+Alt+V" } }));
    startPage();
    QWidget window;
    installStoredHotkey(config, &window);
    ASSERT_EQ(GlobalHotkey::instance().current(), QKeyCombination(Qt::CTRL | Qt::ALT | Qt::Key_V));

    // Another client of the same server grabs Ctrl+Alt+B first.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_setup_t* setup = xcb_get_setup(other);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    auto* mapping = xcb_get_keyboard_mapping_reply(other,
        xcb_get_keyboard_mapping(other, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1),
        nullptr);
    ASSERT_NE(mapping, nullptr);
    xcb_keycode_t b = 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    for (int code = 0; code <= setup->max_keycode - setup->min_keycode && !b; ++code) {
        if (symbols[code * mapping->keysyms_per_keycode] == 'b') {
            b = static_cast<xcb_keycode_t>(setup->min_keycode + code);
        }
    }
    free(mapping);
    ASSERT_EQ(xcb_request_check(other,
                  xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, b,
                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        nullptr);

    type(Qt::CTRL | Qt::ALT | Qt::Key_B);
    QWidget* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&]() {
        for (QLabel* label : host->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().contains(QStringLiteral("已被其他程序占用"))) {
                dialog = label;
            }
        }
        return dialog != nullptr;
    }));
    // The combination held before stays grabbed and stored; the field shows it again.
    EXPECT_EQ(GlobalHotkey::instance().current(), QKeyCombination(Qt::CTRL | Qt::ALT | Qt::Key_V));
    EXPECT_EQ(storedRow().value("windowsMaxHotKey").toString(), "Ctrl+Alt+V");
    EXPECT_EQ(field->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+V")));
    xcb_disconnect(other);
}

TEST_F(HotkeyX11Test, ClearingReleasesTheGrabAndStoresNone)
{
    runTask(saveData(
        Context(), QStringLiteral("configdata"), Row { { "id", 1 }, { "windowsMaxHotKey", "Ctrl+Alt+V" } }));
    startPage();
    QWidget window;
    installStoredHotkey(config, &window);
    QSignalSpy updates(config, &Controller::updated);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("hotkeyClear")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&]() { return updates.count() > 0; }));
    EXPECT_EQ(storedRow().value("windowsMaxHotKey").toString(), "");
    EXPECT_FALSE(GlobalHotkey::instance().current());
    ASSERT_TRUE(press("ctrl+alt+v"));
    QTest::qWait(200);
    EXPECT_FALSE(window.isVisible());
}

#endif
