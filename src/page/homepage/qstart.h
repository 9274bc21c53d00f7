#pragma once

#include "page/layout/listentry.h"

class Qstart;

// "快速启动": the quick-launch entries, each started by a click, edited in "编辑启动器" or deleted; the
// add button beside the title makes a new empty one. Read when first shown, rebuilt on "qslist".
class QstartWindow : public SavedItemsPanel {
    Q_OBJECT
public:
    explicit QstartWindow(QWidget* parent = nullptr);

protected:
    void addItem() override;
    void readItems() override;

private:
    void refresh();

    Qstart* m_controller;
};

// "编辑启动器" for the entry at this position of the controller's list: five labelled inputs filled from
// the entry, "返回不保存" and "返回并保存". A click beside it does not close it.
void qStartEditWindow(QWidget* context, int index);
