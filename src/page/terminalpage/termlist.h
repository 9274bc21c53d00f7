#pragma once

#include "page/layout/listentry.h"

class TerminalController;

// "登录配置收藏夹": the saved logins, each started by a click, edited in "编辑启动器" or deleted; an add
// button beside the title makes a new empty one. Read when first shown; the list follows the
// controller's saved logins.
// It uses the TerminalController the login form brought into being.
class TermList : public SavedItemsPanel {
    Q_OBJECT
public:
    explicit TermList(QWidget* parent = nullptr);

protected:
    void addItem() override;
    void readItems() override;
    void startItem(int row) override;
    void editItem(int row) override;
    void removeItem(QVariant id, DialogLayer* dialog) override;

private:
    TerminalController* m_controller;
};
