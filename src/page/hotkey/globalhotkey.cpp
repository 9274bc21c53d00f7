#include "page/hotkey/globalhotkey.h"

#include <QCoreApplication>
#include <QGuiApplication>

GlobalHotkey& GlobalHotkey::instance()
{
    static GlobalHotkey hotkey;
    return hotkey;
}

HotkeyBackend* GlobalHotkey::backend()
{
    // Made on first use: nothing of it runs at start-up unless a hotkey is stored.
    if (!m_backendMade) {
        m_backendMade = true;
        m_backend = makeHotkeyBackend();
    }
    return m_backend.get();
}

bool GlobalHotkey::supported()
{
    return backend() != nullptr;
}

QString GlobalHotkey::unsupportedReason()
{
    if (supported()) {
        return {};
    }
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return QStringLiteral("Wayland桌面不允许程序占用全局快捷键,请在桌面的键盘设置中为本程序设置快捷键");
    }
    return QStringLiteral("当前显示系统不支持全局快捷键");
}

GlobalHotkey::Outcome GlobalHotkey::set(QKeyCombination chord)
{
    HotkeyBackend* grab = backend();
    if (!grab) {
        return Outcome::Unsupported;
    }
    if (m_current == chord) {
        return Outcome::Grabbed;
    }
    const std::optional<QKeyCombination> before = m_current;
    grab->release();
    m_current.reset();
    if (!grab->grab(chord)) {
        if (before && grab->grab(*before)) {
            m_current = before;
        }
        return Outcome::Taken;
    }
    m_current = chord;
    if (!m_filtering) {
        m_filtering = true;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    return Outcome::Grabbed;
}

void GlobalHotkey::clear()
{
    if (m_backend) {
        m_backend->release();
    }
    m_current.reset();
}

bool GlobalHotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_current || !m_backend || !m_backend->isPress(eventType, message)) {
        return false;
    }
    Q_EMIT activated();
    return true;
}
