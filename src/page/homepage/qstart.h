#pragma once

#include "page/layout/listentry.h"

class Qstart;

// "快速启动": the quick-launch entries, each started by a click, edited in "编辑启动器" or deleted; the
// add button beside the title makes a new empty one. Read when first shown; the list follows the
// controller's entries.
class QstartWindow : public SavedItemsPanel {
    Q_OBJECT
public:
    explicit QstartWindow(QWidget* parent = nullptr);

protected:
    void addItem() override;
    void readItems() override;
    void startItem(int row) override;
    void editItem(int row) override;
    void removeItem(QVariant id, DialogLayer* dialog) override;

private:
    Qstart* m_controller;
};

// "编辑启动器" for the entry at this position of the controller's list: five labelled inputs filled from
// the entry, "返回不保存" and "返回并保存". A click beside it does not close it.
void qStartEditWindow(QWidget* context, int index);
