#pragma once

#include <QWidget>

class Terminal : public QWidget {
    Q_OBJECT
public:
    explicit Terminal(QWidget* parent = nullptr);
};
