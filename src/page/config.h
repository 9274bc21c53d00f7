#pragma once

#include <QWidget>

class ConfigController;

class ConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit ConfigPage(ConfigController* config, QWidget* parent = nullptr);

private:
    ConfigController* m_config;
};
