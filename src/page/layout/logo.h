#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QPainter;

// The program's mark: a rounded square in the primary colour holding a stylised "V" of two strokes
// over a network of three nodes. Drawn into a square of side `size` at the painter's origin.
void paintLogo(QPainter& painter, qreal size);
// The same mark as an SVG document (the icon the package installs as scalable).
QString logoSvg(int size);
// The window's icon, drawn at the sizes window managers ask for.
QIcon logoIcon();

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
