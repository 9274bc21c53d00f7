#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeyCombination>
#include <QObject>

#include <memory>
#include <optional>

// What a system's grab of a key combination needs: the X11 form (XGrabKey on the root window through
// the xcb connection Qt holds) and the Windows form (RegisterHotKey) live in files of their own.
class HotkeyBackend {
public:
    virtual ~HotkeyBackend() = default;
    // False when another program holds the combination.
    virtual bool grab(QKeyCombination chord) = 0;
    virtual void release() = 0;
    // Whether a native event is the grabbed combination being pressed.
    virtual bool isPress(const QByteArray& eventType, void* message) const = 0;
};

// The grab of this system's display, or nothing where none is possible (Wayland, offscreen).
std::unique_ptr<HotkeyBackend> makeHotkeyBackend();

// The one show/hide hotkey of the program.
class GlobalHotkey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum class Outcome { Grabbed, Taken, Unsupported };

    static GlobalHotkey& instance();

    // Whether this display lets a program grab a key at all.
    bool supported();
    // Why not, for the options page; empty where it is supported.
    QString unsupportedReason();

    // Grabs the combination in place of the one held before. When it cannot be had, the one held
    // before stays grabbed.
    Outcome set(QKeyCombination chord);
    void clear();
    std::optional<QKeyCombination> current() const { return m_current; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void activated();

private:
    GlobalHotkey() = default;
    HotkeyBackend* backend();

    std::unique_ptr<HotkeyBackend> m_backend;
    bool m_backendMade = false;
    bool m_filtering = false;
    std::optional<QKeyCombination> m_current;
};
