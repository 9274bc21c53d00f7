#pragma once

#include "tools/platform/clock.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPixmap>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSlider;
class SearchController;

// The result rows of the file search page, painted line by line: icon, name, folder, size in MB and
// the two dates, each text at most two lines. A click and a long press on a line are signalled.
class SearchResultList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int contentWidth = 1260;
    static constexpr int rowHeight = 48;
    static constexpr std::chrono::milliseconds longPress { 500 };

    SearchResultList(std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    void setRows(QList<QVariantMap> rows);
    int rowCount() const { return int(m_rows.size()); }
    // The line under a point of the viewport, or -1.
    int rowAt(QPoint point) const;
    // Where a line stands in the viewport.
    QRect rowRect(int row) const;
    void scrollToTop();

Q_SIGNALS:
    void clicked(int row);
    void longPressed(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<void> watchPress(int press);
    void updateScrollBars();

    std::shared_ptr<Clock> m_clock;
    QList<QVariantMap> m_rows;
    int m_pressedRow = -1;
    int m_press = 0; // counts presses, so that a watch knows whether its press still lasts
    bool m_longPressFired = false;
    QPoint m_pressPoint;
};

// "/searchpage": finds files and folders by name through the desktop search engine. Its argument is
// the opening text, searched for two seconds after the page is set up unless the user has searched by
// then.
class SearchPage : public QWidget {
    Q_OBJECT
public:
    explicit SearchPage(
        QString openingText, std::shared_ptr<Clock> clock = Clock::system(), QWidget* parent = nullptr);
    ~SearchPage() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTopBar();
    QScrollArea* buildHeader();
    void refresh();
    void enter();
    void openRow(int row, const QString& key);
    QCoro::Task<void> firstSearch(std::shared_ptr<Clock> clock, QString text);

    SearchController* m_controller;
    QLineEdit* m_field = nullptr;
    QCheckBox* m_limit = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_count = nullptr;
    SearchResultList* m_list = nullptr;
    bool m_userSearched = false; // Enter ran a search
};

// Opens the file search page with a text; ends when the page has been closed.
QCoro::Task<void> openSearchPage(QString text);

// The icon of a file row, chosen by the MIME type of its name.
QPixmap iconFind(const QString& fullPath);

// The slider's stops: 1 to 500 in ten equal steps.
double searchSliderValue(int stop);
int searchSliderStop(double count);
