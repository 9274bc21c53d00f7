#pragma once

#include "theme/themedata.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>

// The program's theme on the application for one test; the plain look comes back at the end.
class ProgramTheme {
public:
    ProgramTheme()
        : m_style(qApp->style()->name())
        , m_palette(qApp->palette())
        , m_font(qApp->font())
    {
        applyTheme(*qApp);
    }
    ~ProgramTheme()
    {
        qApp->setStyle(m_style);
        qApp->setPalette(m_palette);
        qApp->setFont(m_font);
    }

private:
    QString m_style;
    QPalette m_palette;
    QFont m_font;
};
