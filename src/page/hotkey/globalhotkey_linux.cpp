// The X11 form of the hotkey grab (built on Linux only, as every *_linux.cpp).
#include "page/hotkey/globalhotkey.h"
#include "page/hotkey/hotkeychord.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace {

// Num Lock (Mod2) and Caps Lock change the modifier state: the grab covers every mix of the two.
constexpr std::array<std::uint16_t, 4> lockVariants { 0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
    XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 };
constexpr std::uint16_t chordModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1
    | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

class XcbHotkey : public HotkeyBackend {
public:
    XcbHotkey(xcb_connection_t* connection, xcb_window_t root)
        : m_connection(connection)
        , m_root(root)
    {
    }
    ~XcbHotkey() override { release(); }

    bool grab(QKeyCombination chord) override
    {
        const std::optional<X11Chord> x11 = x11Chord(chord);
        if (!x11) {
            return false;
        }
        const xcb_keycode_t keycode = keycodeOf(x11->keysym);
        if (keycode == 0) {
            return false;
        }
        std::size_t grabbed = 0;
        for (const std::uint16_t lock : lockVariants) {
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root,
                x11->modifiers | lock, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Another client's grab of the same key answers BadAccess.
            if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
                std::free(error);
                break;
            }
            ++grabbed;
        }
        if (grabbed != lockVariants.size()) {
            for (std::size_t i = 0; i < grabbed; ++i) {
                xcb_ungrab_key(m_connection, keycode, m_root, x11->modifiers | lockVariants[i]);
            }
            xcb_flush(m_connection);
            return false;
        }
        m_keycode = keycode;
        m_modifiers = x11->modifiers;
        return true;
    }

    void release() override
    {
        if (m_keycode == 0) {
            return;
        }
        for (const std::uint16_t lock : lockVariants) {
            xcb_ungrab_key(m_connection, m_keycode, m_root, m_modifiers | lock);
        }
        xcb_flush(m_connection);
        m_keycode = 0;
    }

    bool isPress(const QByteArray& eventType, void* message) const override
    {
        if (m_keycode == 0 || eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS) {
            return false;
        }
        const auto* press = static_cast<const xcb_key_press_event_t*>(message);
        return press->detail == m_keycode && (press->state & chordModifiers) == m_modifiers;
    }

private:
    // The first key code whose unshifted symbol is the one asked for.
    xcb_keycode_t keycodeOf(std::uint32_t keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr);
        if (!mapping) {
            return 0;
        }
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        const int perCode = mapping->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        for (int column = 0; column < perCode && found == 0; ++column) {
            for (int code = 0; code < count; ++code) {
                if (symbols[code * perCode + column] == keysym) {
                    found = static_cast<xcb_keycode_t>(setup->min_keycode + code);
                    break;
                }
            }
        }
        std::free(mapping);
        return found;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_keycode_t m_keycode = 0;
    std::uint16_t m_modifiers = 0;
};

} // namespace

std::unique_ptr<HotkeyBackend> makeHotkeyBackend()
{
    // Only an X11 display has a grab to offer; Wayland and the offscreen platform have none.
    // (The offscreen platform answers the X11 interface too, without a display of its own.)
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem) {
        return nullptr;
    }
    return std::make_unique<XcbHotkey>(connection, screens.data->root);
}
