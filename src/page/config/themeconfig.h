#pragma once

#include <QWidget>

class ConfigController;
class QButtonGroup;
class QComboBox;

// The look: the theme's seed colour (a named one or any through the colour dialog) and light, dark
// or the desktop's preference. A change repaints the running program at once and is stored.
class ThemeConfigWindow : public QWidget {
    Q_OBJECT
public:
    explicit ThemeConfigWindow(QWidget* parent = nullptr);

private:
    void refresh();
    void chooseColor(int index);
    void store(const QColor& seed, int appearance);

    ConfigController* config;
    QComboBox* colorBox;
    QButtonGroup* appearances;
};

// Shows the stored look once the record is loaded, and follows the desktop's colour preference
// while "跟随系统" is chosen.
void installStoredTheme(ConfigController* config, QWidget* window);
