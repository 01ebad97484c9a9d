#pragma once
// The window's tabbed pages ("Dane", the result pages of a script,
// "Struktura", "Historia"), tabs drawn at the bottom. Our own tab strip, not
// QTabBar: QTabBar lays out every tab at every insertion, so a script's
// thousand result pages took time in proportion to the square of their
// number. The strip measures a tab once, when it comes, keeps each tab's
// place and moves only the tabs after an insertion or a removal (the result
// pages go in before "Struktura" and "Historia"), and paints the tabs in
// view.
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <vector>

namespace vostrel {

class TPageTabs : public QWidget {
    Q_OBJECT
public:
    explicit TPageTabs(QWidget* parent);

    int count() const { return int(tabs_.size()); }
    QString tabText(int index) const;
    // Where the tab is in the strip now (scrolled); empty for no tab.
    QRect tabRect(int index) const;
    int tabAt(const QPoint& position) const;
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);

    // A widget shown inside the tab at its side (a close button); the tab
    // is measured again with it. The strip takes it as a child; nullptr
    // takes it away, leaving it to the caller.
    void setTabButton(int index, QTabBar::ButtonPosition side, QWidget* button);
    QWidget* tabButton(int index, QTabBar::ButtonPosition side) const;

    void InsertTab(int index, const QString& text);
    // The tab goes; current is the tab shown after it (the pages' choice).
    void RemoveTab(int index, int current);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Tab {
        QString text;
        int left = 0; // in the unscrolled strip
        int width = 0;
        QWidget* button = nullptr;
        QTabBar::ButtonPosition side = QTabBar::RightSide;
    };
    void InitStyleOption(QStyleOptionTab* option, int index) const;
    int Measure(int index) const;
    // The tab over x in the unscrolled strip, or -1.
    int TabContaining(int x) const;
    // Measures the tab at index again and moves the tabs after it.
    void Remeasure(int index);
    // Moves the tabs from index on to follow the one before it, and keeps
    // the strip scrolled within its tabs, with the tab at shown in view.
    void PlaceFrom(int index, int shown = -1);
    int TabHeight() const;
    int TotalWidth() const;
    // The width the tabs have in view (the scroll buttons' room taken off).
    int ViewWidth() const;
    // Scrolls the tab at index into view (none for -1), within the tabs' extent.
    void MakeVisible(int index);
    void Scroll(int by);
    void UpdateScrollButtons();
    void PlaceButtons();

    std::vector<Tab> tabs_;
    int buttons_ = 0; // tabs with a widget inside: most often none, else one
    int current_ = -1;
    int hover_ = -1;
    int scroll_ = 0;
    QToolButton* left_;
    QToolButton* right_;
};

class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent);

    int addTab(QWidget* page, const QString& text) { return insertTab(count(), page, text); }
    int insertTab(int index, QWidget* page, const QString& text);
    int count() const { return pages_->count(); }
    int indexOf(const QWidget* page) const { return pages_->indexOf(page); }
    QWidget* widget(int index) const { return pages_->widget(index); }
    QString tabText(int index) const { return tabs_->tabText(index); }
    int currentIndex() const { return pages_->currentIndex(); }
    QWidget* currentWidget() const { return pages_->currentWidget(); }
    void setCurrentIndex(int index) { tabs_->setCurrentIndex(index); }
    void setCurrentWidget(QWidget* page) { setCurrentIndex(indexOf(page)); }
    TPageTabs* tabBar() const { return tabs_; }

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The strip asks again for room (its font changed): the pages and the strip are placed anew.
    bool event(QEvent* event) override;

private:
    void Arrange();
    QRect FrameRect() const;

    QStackedWidget* pages_;
    TPageTabs* tabs_;
};

} // namespace vostrel
