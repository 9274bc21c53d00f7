#pragma once

#include <QWidget>

class NetWorkTest : public QWidget {
    Q_OBJECT
public:
    explicit NetWorkTest(QWidget* parent = nullptr);
};
