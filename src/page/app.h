#pragma once

#include <QMainWindow>

#include <memory>

class TabPage;

// The one frameless window. Its content is the host over which pages and dialogs are laid.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize initialSize { 1280, 720 };
    static constexpr QSize minimumWindowSize { 800, 600 };

    explicit MainWindow(QWidget* parent = nullptr);

    // Brings the window to normal, sizes it, centres it on the primary screen's work area, hides the
    // system title bar, shows and focuses it, and sets the minimum size.
    void prepare();

    // A later start of the program asked for the window: shown, raised and activated as it was, a
    // minimised one restored.
    void bringToFront();

    TabPage* tabPage() const { return m_tabPage; }

private:
    TabPage* m_tabPage = nullptr;
};

// Messages, notices and operation outcomes from the logic go to the shared dialogs.
void installDialogReporters();

// The application object: the theme, the named pages and the initial page "/tab".
class MyApp {
public:
    MyApp();
    // Closes the window, then ends the program's work (tools/controllers/startup.h) while the application
    // object still exists.
    ~MyApp();
    MainWindow* window() const { return m_window.get(); }

private:
    std::unique_ptr<MainWindow> m_window;
};
