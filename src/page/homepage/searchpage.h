#pragma once

#include "tools/platform/clock.h"

#include <QList>
#include <QPixmap>
#include <QTableView>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class QCheckBox;
class QMenu;
class SearchResultModel;
class QLabel;
class QLineEdit;
class QSlider;
class SearchController;

// The result rows of the file search page as a table over a SearchResultModel: icon, name, folder,
// size in MB and the two dates, each text at most two lines, under a row of titles. A click on a row
// asks to open it, a long press to open its folder; so do Enter and Ctrl+Enter on the current row, and
// the context menu ("打开", "打开所在文件夹", "复制路径"). A click on a title asks to sort by it.
class SearchResultList : public QTableView {
    Q_OBJECT
public:
    static constexpr int contentWidth = 1260;
    static constexpr int rowHeight = 48;
    static constexpr std::chrono::milliseconds longPress { 500 };

    SearchResultList(SearchResultModel* model, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    int rowCount() const { return model()->rowCount(); }
    // The line under a point of the viewport, or -1.
    int rowAt(QPoint point) const;
    // Where a line stands in the viewport.
    QRect rowRect(int row) const;
    // Where a column's title stands in the header's viewport ("名称" is column 1).
    QRect titleRect(int column) const;
    // The context menu of a row; the caller owns it.
    QMenu* menuFor(int row, QWidget* parent);
    // The sort the header shows beside its title (none while it is the name, ascending).
    void showSort(int column, Qt::SortOrder order);

    class Delegate;
    class Header;

Q_SIGNALS:
    void openRequested(int row);
    void openFolderRequested(int row);
    void sortRequested(int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QCoro::Task<void> watchPress(int press);

    std::shared_ptr<Clock> m_clock;
    Header* m_header;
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
    void refresh();
    void enter();
    void openRow(int row, const QString& key);
    void sortBy(int column);
    QCoro::Task<void> firstSearch(std::shared_ptr<Clock> clock, QString text);

    SearchController* m_controller;
    QLineEdit* m_field = nullptr;
    QCheckBox* m_limit = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_count = nullptr;
    SearchResultModel* m_model = nullptr;
    SearchResultList* m_list = nullptr;
    QLabel* m_problem = nullptr;
    bool m_userSearched = false; // Enter ran a search
};

// Opens the file search page with a text; ends when the page has been closed.
QCoro::Task<void> openSearchPage(QString text);

// The icon of a file row, chosen by the MIME type of its name.
QPixmap iconFind(const QString& fullPath);

// The slider's stops: 1 to 500 in ten equal steps.
double searchSliderValue(int stop);
int searchSliderStop(double count);
