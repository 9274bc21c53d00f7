#include "page/hotkey/hotkeychord.h"

#include <QKeySequence>

#include <array>

namespace {

struct NamedKey {
    Qt::Key key;
    std::uint32_t keysym;
    unsigned virtualKey;
};

// Keys other than letters, digits and function keys that a hotkey may use.
constexpr std::array namedKeys {
    NamedKey { Qt::Key_Space, 0x0020, 0x20 },
    NamedKey { Qt::Key_Return, 0xff0d, 0x0d },
    NamedKey { Qt::Key_Enter, 0xff8d, 0x0d },
    NamedKey { Qt::Key_Tab, 0xff09, 0x09 },
    NamedKey { Qt::Key_Backspace, 0xff08, 0x08 },
    NamedKey { Qt::Key_Insert, 0xff63, 0x2d },
    NamedKey { Qt::Key_Delete, 0xffff, 0x2e },
    NamedKey { Qt::Key_Home, 0xff50, 0x24 },
    NamedKey { Qt::Key_End, 0xff57, 0x23 },
    NamedKey { Qt::Key_PageUp, 0xff55, 0x21 },
    NamedKey { Qt::Key_PageDown, 0xff56, 0x22 },
    NamedKey { Qt::Key_Left, 0xff51, 0x25 },
    NamedKey { Qt::Key_Up, 0xff52, 0x26 },
    NamedKey { Qt::Key_Right, 0xff53, 0x27 },
    NamedKey { Qt::Key_Down, 0xff54, 0x28 },
    NamedKey { Qt::Key_Pause, 0xff13, 0x13 },
    NamedKey { Qt::Key_Print, 0xff61, 0x2c },
};

bool isLetter(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_Z;
}
bool isDigit(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}
bool isFunctionKey(int key)
{
    return key >= Qt::Key_F1 && key <= Qt::Key_F24;
}

const NamedKey* namedKey(int key)
{
    for (const NamedKey& named : namedKeys) {
        if (named.key == key) {
            return &named;
        }
    }
    return nullptr;
}

bool grabbable(int key)
{
    return isLetter(key) || isDigit(key) || isFunctionKey(key) || namedKey(key);
}

constexpr Qt::KeyboardModifiers holdingModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr Qt::KeyboardModifiers allowedModifiers = holdingModifiers | Qt::ShiftModifier;

} // namespace

QString hotkeyProblem(QKeyCombination chord)
{
    if (!grabbable(chord.key())) {
        return QStringLiteral("这个键不能用作快捷键,请使用字母、数字、功能键或方向键");
    }
    if (!(chord.keyboardModifiers() & holdingModifiers) || (chord.keyboardModifiers() & ~allowedModifiers)) {
        return QStringLiteral("快捷键需同时按住Ctrl、Alt或Win键之一");
    }
    return {};
}

std::optional<QKeyCombination> parseHotkey(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) {
        return std::nullopt;
    }
    const QKeyCombination chord = sequence[0];
    if (!hotkeyProblem(chord).isEmpty()) {
        return std::nullopt;
    }
    return chord;
}

QString hotkeyText(QKeyCombination chord)
{
    return QKeySequence(chord).toString(QKeySequence::PortableText);
}

std::optional<X11Chord> x11Chord(QKeyCombination chord)
{
    if (!hotkeyProblem(chord).isEmpty()) {
        return std::nullopt;
    }
    const int key = chord.key();
    X11Chord x11;
    if (isLetter(key)) {
        x11.keysym = static_cast<std::uint32_t>(key - Qt::Key_A + 'a');
    } else if (isDigit(key)) {
        x11.keysym = static_cast<std::uint32_t>(key);
    } else if (isFunctionKey(key)) {
        x11.keysym = 0xffbe + static_cast<std::uint32_t>(key - Qt::Key_F1);
    } else {
        x11.keysym = namedKey(key)->keysym;
    }
    const Qt::KeyboardModifiers held = chord.keyboardModifiers();
    x11.modifiers
        = static_cast<std::uint16_t>((held & Qt::ShiftModifier ? 1 : 0) | (held & Qt::ControlModifier ? 4 : 0)
            | (held & Qt::AltModifier ? 8 : 0) | (held & Qt::MetaModifier ? 64 : 0));
    return x11;
}

std::optional<WindowsChord> windowsChord(QKeyCombination chord)
{
    if (!hotkeyProblem(chord).isEmpty()) {
        return std::nullopt;
    }
    const int key = chord.key();
    WindowsChord windows;
    if (isLetter(key) || isDigit(key)) {
        // The virtual keys of letters and digits are their upper-case ASCII codes, as Qt's are.
        windows.virtualKey = static_cast<unsigned>(key);
    } else if (isFunctionKey(key)) {
        windows.virtualKey = 0x70 + static_cast<unsigned>(key - Qt::Key_F1);
    } else {
        windows.virtualKey = namedKey(key)->virtualKey;
    }
    const Qt::KeyboardModifiers held = chord.keyboardModifiers();
    // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4, MOD_WIN 8; MOD_NOREPEAT keeps a held key from toggling
    // the window over and over.
    windows.modifiers = (held & Qt::AltModifier ? 0x1u : 0u) | (held & Qt::ControlModifier ? 0x2u : 0u)
        | (held & Qt::ShiftModifier ? 0x4u : 0u) | (held & Qt::MetaModifier ? 0x8u : 0u) | 0x4000u;
    return windows;
}
