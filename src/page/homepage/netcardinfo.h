#pragma once

#include <QWidget>

class IpDataController;
class QScrollArea;

// "网卡信息": a selector of the network cards and the details of the chosen one. Rebuilt on "ipinfo".
class NetCardinfoWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize panelSize { 600, 300 };

    explicit NetCardinfoWindow(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void choose(int entry);
    QWidget* buildBody();

    IpDataController* m_controller;
    QScrollArea* m_scroll = nullptr;
    bool m_shown = false;
};
