#pragma once

#include <QWidget>

class ConfigController;

class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(ConfigController* config, QWidget* parent = nullptr);

private:
    ConfigController* m_config;
};
