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

    // Where "导入" looks for the user's OpenSSH configuration and PuTTY sessions: the user's home
    // folder (QDir::homePath() at each import) unless set here. Windows takes the home from the
    // account, which no variable of a test can change.
    void setHomeFolder(const QString& folder);

protected:
    void addItem() override;
    void readItems() override;
    void startItem(int row) override;
    void editItem(int row) override;
    void removeItem(QVariant id, DialogLayer* dialog) override;

private:
    QString homeFolder() const;

    TerminalController* m_controller;
    QString m_home;
};
