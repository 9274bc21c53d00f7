#pragma once

#include "page/layout/listentry.h"

#include "tools/controllers/ipdatacontroller.h"

#include <QWidget>

class QGridLayout;
class TextItem;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The IPv4 settings of the chosen card: six fields, their checks, and the buttons that apply them as
// static settings, switch the card to DHCP, or save them to the favourites. Refilled on "ipform".
class IpV4SetForm : public QWidget {
    Q_OBJECT
public:
    explicit IpV4SetForm(QWidget* parent = nullptr);

    // Runs every check, shows their messages, and says whether all passed.
    bool validate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Field {
        QLineEdit* edit = nullptr;
        // Made when the field first has something to say; until then an empty line keeps its place.
        QLabel* message = nullptr;
        IpField kind = IpField::Ip; // which check applies (none for the name)
        bool checked = false; // whether the field's message is kept up to date
    };

    void refill();
    bool check(Field& field);
    void showMessage(Field& field, const QString& message);
    void clearAll();
    IpData form() const;
    void applyDhcp();
    void applyStatic();
    void saveFavourite();

    IpDataController* m_controller;
    QGridLayout* m_grid = nullptr;
    QList<TextItem*> m_texts; // the field names, drawn by the form
    Field m_name;
    Field m_ip;
    Field m_mask;
    Field m_gateway;
    Field m_dns1;
    Field m_dns2;
};

// "配置收藏夹": the saved settings, each one loaded into the form ("读取配置", or Enter) or deleted. The
// list follows the controller's favourites.
class IpColeection : public QWidget {
    Q_OBJECT
public:
    explicit IpColeection(QWidget* parent = nullptr);

    SavedItemsView* view() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load(int row);

    IpDataController* m_controller;
    RowListModel* m_model;
    SavedItemsView* m_view;
    bool m_shown = false;
};

// "网卡IP配置": the form and the favourites side by side.
class IpSetWindow : public QWidget {
    Q_OBJECT
public:
    explicit IpSetWindow(QWidget* parent = nullptr);
};
