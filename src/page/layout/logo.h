#pragma once

#include <QWidget>

// The decorative mark shown in otherwise empty columns.
class LogoMark : public QWidget {
    Q_OBJECT
public:
    explicit LogoMark(int size = 120, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
};
