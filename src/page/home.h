#pragma once

#include <QList>
#include <QWidget>

class ScrollColumn;

class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);

protected:
    // Tab in reading order: the left column (the command bar first), then the right one.
    bool focusNextPrevChild(bool next) override;

private:
    QList<ScrollColumn*> m_columns;
};
