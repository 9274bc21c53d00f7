#pragma once

#include <QWidget>

class ConfigController;
class QKeySequenceEdit;
class QLabel;

// The show/hide hotkey: a key combination that brings the window up from any program, or hides it
// when it is the active one. Stored once the system has let the program grab it.
class HotkeyConfigWindow : public QWidget {
    Q_OBJECT
public:
    explicit HotkeyConfigWindow(QWidget* parent = nullptr);

private:
    void refresh();
    void choose();
    void clearHotkey();

    ConfigController* config;
    QKeySequenceEdit* hotkeyField;
    QLabel* note;
};

// Grabs the stored hotkey once the record is loaded and connects it to the window's toggle. A stored
// combination that does not parse, or that another program holds by now, is left unused quietly.
void installStoredHotkey(ConfigController* config, QWidget* window);

// Shows and raises the window, or minimises it when it is the active one.
void toggleWindowFromHotkey(QWidget* window);
