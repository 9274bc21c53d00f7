#pragma once

#include <QHash>
#include <QTabBar>
#include <QWidget>

class QStackedWidget;
class ConfigController;

// The tab strip of the title bar: icon and text in the on-primary colour, the selection indicator
// 5 above the strip's bottom, scrolling sideways when narrow. Dragging it moves the window.
class TabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

protected:
    // Measured once per text: the bar asks again at every layout. Its tabs all have icons of one
    // size; a change of font measures anew.
    QSize tabSizeHint(int index) const override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPoint m_pressPos;
    bool m_pressed = false;
    mutable QHash<QString, QSize> m_sizes;
    int m_hovered = -1;
};

// Title bar of 80 with the title, the window buttons and the tab strip.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(QWidget* parent = nullptr);
    TabStrip* tabs() const { return m_tabs; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TabStrip* m_tabs;
};

// The main page: starts the program's background work, then shows the six tabs. Ctrl+1 to Ctrl+6
// choose a tab and Ctrl+L puts the focus into the command bar while no page or dialog is open.
class TabPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabCount = 6;

    explicit TabPage(QWidget* parent = nullptr);

    TitleBar* titleBar() const { return m_titleBar; }
    QTabBar* tabController() const { return _tabController; }
    QStackedWidget* body() const { return m_body; }

private:
    // Ctrl+1 to Ctrl+6 choose the tabs, Ctrl+L puts the focus into the command bar.
    void addKeys();

    TitleBar* m_titleBar;
    QTabBar* _tabController;
    QStackedWidget* m_body;
};

// Starts a window move through the window manager; harmless where there is none.
void startWindowMove(QWidget* widget);
