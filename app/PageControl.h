// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's tabbed pages ("Dane", the result pages of a script,
// "Struktura", "Historia"), tabs drawn at the bottom. Our own tab strip, not
// QTabBar: QTabBar lays out every tab at every insertion, so a script's
// thousand result pages took time in proportion to the square of their
// number. The strip measures a tab once, the first time it is placed, and
// places tabs from the left only as far as they are looked at (the tabs in
// view and those before them); an insertion or a removal unplaces only the
// tabs after it (the result pages go in before "Struktura" and "Historia").
// It paints the tabs in view.
#include <QStackedWidget>
#include <QStyle>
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
    int TabHeight() const;
    // The width the tabs take up to most (sizeHint's, without placing every tab).
    int WidthWithin(int most) const;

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
        int left = 0;   // in the unscrolled strip, once placed
        int width = -1; // measured when first placed
        QWidget* button = nullptr;
        QTabBar::ButtonPosition side = QTabBar::RightSide;
    };
    void InitStyleOption(QStyleOptionTab* option, int index) const;
    int Measure(int index) const;
    // The tab over x in the unscrolled strip, or -1.
    int TabContaining(int x) const;
    // The tabs from index on are to be placed again (one came, went or changed there).
    void Unplace(int index);
    // Places the tabs up to index, measuring those not measured yet.
    void Place(int index) const;
    const Tab& Placed(int index) const;
    // Places tabs until they reach x, or there are no more.
    void PlaceUntil(int x) const;
    // The right end of the tabs placed.
    int RightEnd() const;
    // The tabs reach past x in the unscrolled strip.
    bool Beyond(int x) const;
    // The width the tabs have in view (the scroll buttons' room taken off).
    int ViewWidth() const;
    // Scrolls the tab at index into view (none for -1), within the tabs' extent;
    // the scroll buttons and the widgets inside tabs follow.
    void MakeVisible(int index);
    void Scroll(int by);
    void UpdateScrollButtons();
    void PlaceButtons();

    // Tabs are measured and placed from the left as far as they are looked
    // at: a script's thousand pages go in after the first result page, and
    // their captions measured one by one were a fifth of its time, while
    // only the tabs in view and those before them are ever needed.
    mutable std::vector<Tab> tabs_;
    mutable int placed_ = 0; // the tabs before it are placed
    int buttons_ = 0;        // tabs with a widget inside: most often none, else one
    int current_ = -1;
    int hover_ = -1;
    int scroll_ = 0;
    QToolButton* left_;
    QToolButton* right_;
};

// The pages and their tabs. Several tabs may show one page widget (a
// script's result pages share one grid, which the tabs' owner points at the
// result of the tab shown): a widget of its own for each of a thousand tabs
// was a third of the window's time per statement.
class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent);
    // The pages go after the control's own parts: nobody follows them then.
    ~TPageControl() override;

    int addTab(QWidget* page, const QString& text) { return insertTab(count(), page, text); }
    // The control takes page as a child, if it has not yet (another tab shows it).
    int insertTab(int index, QWidget* page, const QString& text);
    // The tab goes; its page stays, with the control (as a child), for its
    // other tabs or the caller. The tab shown instead of a tab shown is the
    // one after it, else the one before.
    void removeTab(int index);
    int count() const { return int(pageOf_.size()); }
    // The first tab showing page, or -1.
    int indexOf(const QWidget* page) const;
    QWidget* widget(int index) const;
    QString tabText(int index) const { return tabs_->tabText(index); }
    int currentIndex() const { return tabs_->currentIndex(); }
    QWidget* currentWidget() const { return widget(currentIndex()); }
    void setCurrentIndex(int index) { tabs_->setCurrentIndex(index); }
    void setCurrentWidget(QWidget* page) { setCurrentIndex(indexOf(page)); }
    TPageTabs* tabBar() const { return tabs_; }
    // Whether the frame is drawn through clips in pieces under this style
    // (the style's frame is the same either way), or whole.
    static bool DrawsFrameInPieces(const QStyle* style);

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
    // The tabs of a page widget deleted go with it.
    void RemoveTabsOfGonePages();

    QStackedWidget* pages_;
    TPageTabs* tabs_;
    std::vector<QWidget*> pageOf_; // each tab's page
};

} // namespace vostrel
