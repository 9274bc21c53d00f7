#pragma once

#include <QKeyCombination>
#include <QString>

#include <cstdint>
#include <optional>

// A show/hide key combination as the options page stores it ("Ctrl+Alt+V", Qt's portable text), and
// what each system's grab needs of it. Pure data: tested on every system.

// The stored text read back: one chord with Ctrl, Alt or the Windows key held. Nothing for an empty,
// malformed or multi-chord text, a key no grab can name, or a chord of Shift alone (a global grab of
// a plain key would take it from every other program).
std::optional<QKeyCombination> parseHotkey(const QString& text);

// The stored form of a combination.
QString hotkeyText(QKeyCombination chord);

// Why a combination cannot be a hotkey, as the options page says it; empty when it can.
QString hotkeyProblem(QKeyCombination chord);

// X11: the key symbol and the core modifier mask (Shift 1, Control 4, Mod1 = Alt 8, Mod4 = Super 64).
struct X11Chord {
    std::uint32_t keysym = 0;
    std::uint16_t modifiers = 0;
};
std::optional<X11Chord> x11Chord(QKeyCombination chord);

// Windows: the virtual-key code and RegisterHotKey's MOD_ flags (MOD_NOREPEAT included).
struct WindowsChord {
    unsigned virtualKey = 0;
    unsigned modifiers = 0;
};
std::optional<WindowsChord> windowsChord(QKeyCombination chord);
