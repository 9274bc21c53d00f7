#pragma once

#include "page/layout/listentry.h"
#include "tools/rowlistmodel.h"

#include <QTest>

// A saved-items list as its user sees it: the rows' texts, and clicks on a row or on one of its
// buttons where they are painted.
struct SavedList {
    SavedItemsView* view;

    int size() const { return view->model()->rowCount(); }
    QString title(int row) const { return view->model()->index(row, 0).data(Qt::DisplayRole).toString(); }
    QString subtitle(int row) const
    {
        return view->model()->index(row, 0).data(RowListModel::SubtitleRole).toString();
    }
    bool showsImage(int row) const { return !view->avatarOf(row).isNull(); }
    QRect rowRect(int row) const { return view->visualRect(view->model()->index(row, 0)); }
    // What a tool tip over the button says.
    QString buttonTip(int row, int button) const
    {
        return view->toolTipAt(view->buttonRect(row, button).center());
    }
    void click(int row) const
    {
        const QRect rect = rowRect(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 60, rect.center().y()));
    }
    void clickButton(int row, int button) const
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->buttonRect(row, button).center());
    }
};
