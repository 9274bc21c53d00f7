#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

// A page or dialog laid over the main page. It covers the whole host and is closed by the router.
// While it is on top, the keyboard stays on it as the mouse does: Tab cycles through its own widgets,
// Esc leaves it (escape()).
class Layer : public QWidget {
    Q_OBJECT
public:
    explicit Layer(QWidget* host);

    // The layer the widget stands on, or null when it is on the main page.
    static Layer* of(QWidget* widget);

    // Where the focus goes back to when the layer closes.
    QPointer<QWidget> returnFocus;

Q_SIGNALS:
    void closed();

protected:
    // Esc: what escape() does.
    void keyPressEvent(QKeyEvent* event) override;
    // A page leaves the way its back button does (a button marked with the property "pageBack").
    virtual void escape();
    bool focusNextPrevChild(bool next) override;
};

// Named pages pushed over the main page, and the stack of pages and dialogs above it. The table of
// the program's named pages is registered by registerRoutes() (page/route.h).
class Router : public QObject {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(const QVariant& argument)>;

    static Router& instance();

    // The widget that pages and dialogs cover: the window's content.
    void setHost(QWidget* host);
    QWidget* host() const { return m_host; }

    void registerPage(const QString& name, PageFactory factory);

    // Opens the named page over the current one; completes when that page has been closed.
    QCoro::Task<void> push(QString name, QVariant argument = {});

    // Lays a dialog (already filled) over everything; the router owns it from here on.
    void pushLayer(Layer* layer);

    // Closes the topmost dialog or page; nothing happens when only the main page is left.
    void back();
    // Closes that dialog or page wherever it stands; nothing happens when it is not open (any more).
    void close(Layer* layer);

    int depth() const { return int(m_layers.size()); }
    Layer* top() const { return m_layers.isEmpty() ? nullptr : m_layers.last().data(); }

    // Tests start over with a new host.
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_host;
    QHash<QString, PageFactory> m_pages;
    QList<QPointer<Layer>> m_layers;
};
