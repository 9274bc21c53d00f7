#pragma once

#include <QWidget>

class ConfigController;
class QLabel;
class QTextBrowser;

// The program's version, the newest version announced by the update server with its description and
// addresses, and the readme rendered as Markdown.
class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(ConfigController* config, QWidget* parent = nullptr);

private:
    // Shows the controller's values again.
    void refresh();

    ConfigController* m_config;
    QLabel* m_latest;
    QLabel* m_description;
    QLabel* m_url1;
    QLabel* m_url2;
    QList<QWidget*> m_lines;
    QTextBrowser* m_readme;
    QString m_shownReadme;
};
