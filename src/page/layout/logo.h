#pragma once

#include <QIcon>
#include <QWidget>

class QPainter;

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

// The mark drawn into a square of `side` at the painter's origin.
void paintLogo(QPainter& painter, qreal side);

// The program's icon (window, task bar): the mark at the sizes the systems ask for.
QIcon logoIcon();
