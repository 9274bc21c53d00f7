// The Windows form of the hotkey grab (built on Windows only, as every *_windows.cpp).
#include "page/hotkey/globalhotkey.h"
#include "page/hotkey/hotkeychord.h"

#include <windows.h>

namespace {

constexpr int hotkeyId = 0x5648; // any id of this thread's own

// A thread hotkey (no window): WM_HOTKEY comes through the event dispatcher's native filter.
class WindowsHotkey : public HotkeyBackend {
public:
    ~WindowsHotkey() override { release(); }

    bool grab(QKeyCombination chord) override
    {
        const std::optional<WindowsChord> windows = windowsChord(chord);
        if (!windows) {
            return false;
        }
        // Fails with ERROR_HOTKEY_ALREADY_REGISTERED when another program holds it.
        if (!RegisterHotKey(nullptr, hotkeyId, windows->modifiers, windows->virtualKey)) {
            return false;
        }
        m_registered = true;
        return true;
    }

    void release() override
    {
        if (m_registered) {
            UnregisterHotKey(nullptr, hotkeyId);
            m_registered = false;
        }
    }

    bool isPress(const QByteArray& eventType, void* message) const override
    {
        if (!m_registered || (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")) {
            return false;
        }
        const MSG* msg = static_cast<const MSG*>(message);
        return msg->message == WM_HOTKEY && msg->wParam == static_cast<WPARAM>(hotkeyId);
    }

private:
    bool m_registered = false;
};

} // namespace

std::unique_ptr<HotkeyBackend> makeHotkeyBackend()
{
    return std::make_unique<WindowsHotkey>();
}
