// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PageControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <QPointer>

#include <algorithm>
#include <vector>

namespace vostrel {

namespace {
// The strip's options, the strip's height and the frame's option share this shape, so the style
// draws the tabs as hanging from the frame's bottom edge.
constexpr QTabBar::Shape kShape = QTabBar::RoundedSouth;
// The frame's edge drawn apart from its inside, wider than any style's lines,
// and the most pixels the raster engine blends on the painting thread.
constexpr int kFrameBand = 4;
constexpr int kSpanBatch = 95;
// The room between a tab's caption and a widget inside it, as QTabBar keeps it.
constexpr int kButtonPadding = 4;

// What assistive technology sees of the strip: a list of page tabs, as of a
// QTabBar, each one named by its caption, selected while its page is shown,
// and pressed to show it.
class PageTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The index stays fixed, so this stands for a position and not for a tab: after an insert or a
    // removal it reports whichever tab lies there now.
    PageTabAccessible(TPageTabs* tabs, int index) : tabs_(tabs), index_(index) {}

    // False once the strip is destroyed, or while fewer tabs than this position needs are left;
    // the answers that read a tab test it first.
    bool isValid() const override { return tabs_ && index_ < tabs_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return tabs_ ? tabs_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(tabs_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? tabs_->tabText(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = tabs_->tabRect(index_);
        return {tabs_->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        // Both flags start as "is the current tab"; the next line then keeps the focus flag only
        // while the strip itself has the keyboard focus.
        s.selected = s.focused = index_ == tabs_->currentIndex();
        s.focused = s.focused && tabs_->hasFocus();
        // tabRect() is already shifted by the scroll offset, so a tab scrolled wholly out on
        // either side misses the strip's rectangle.
        s.invisible = !tabs_->tabRect(index_).intersects(tabs_->rect());
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base, at another address than the
        // object's start, and a plain this turned into void* would point at the wrong one.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid())
            tabs_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<TPageTabs> tabs_;
    const int index_;
};

// The strip's own interface. It hands out one child a position, registers it with QAccessible at
// the first request and keeps just the id; the destructor deletes the registered children.
class PageTabsAccessible : public QAccessibleWidget {
public:
    explicit PageTabsAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::PageTabList) {}
    ~PageTabsAccessible() override
    {
        for (const QAccessible::Id id : children_)
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return Tabs()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Zero marks a position not asked for yet: asking for child 5 first makes six entries,
        // five of them zero. The list does not shrink with the tabs; a child past the end reports
        // itself invalid.
        if (index >= int(children_.size()))
            children_.resize(std::size_t(index) + 1, 0);
        // A reference into the vector, so it has to be taken after the resize above, which may
        // move the elements.
        QAccessible::Id& id = children_[std::size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new PageTabAccessible(Tabs(), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < children_.size(); ++i)
            if (children_[i] && QAccessible::accessibleInterface(children_[i]) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Outside the tabs tabAt() gives -1, which child() turns into null.
        return child(Tabs()->tabAt(Tabs()->mapFromGlobal(QPoint(x, y))));
    }

private:
    TPageTabs* Tabs() const { return static_cast<TPageTabs*>(widget()); }
    // One interface a position, made when asked for.
    mutable std::vector<QAccessible::Id> children_;
};

QAccessibleInterface* MakePageTabsAccessible(const QString& className, QObject* object)
{
    // Qt asks the installed factories by class name; null for other classes leaves them to the
    // next factory or to Qt's own.
    if (className == QLatin1String(TPageTabs::staticMetaObject.className()) && object && object->isWidgetType())
        return new PageTabsAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// Before the first strip is made: the interface Qt makes for a widget the
// first time it is asked stays the widget's.
QWidget* InstallingPageTabsAccessible(QWidget* parent)
{
    // A static local is initialised once, so the factory is installed once however many strips are
    // made. The call sits in the argument of the QWidget base, hence it runs before that base is
    // constructed.
    static const bool installed = [] {
        QAccessible::installFactory(MakePageTabsAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    return parent;
}
} // namespace

// The tabs are plain records, measured and placed from the left only as far as something asks. The
// first placed_ of them have a valid left, counted from the first tab's edge, and scroll_ turns
// that into the strip's coordinates. A change to the tabs calls Unplace() from the first one
// affected and then MakeVisible(), which sets the scroll offset, the arrows and the tabs' buttons
// right again.
TPageTabs::TPageTabs(QWidget* parent)
    : QWidget(InstallingPageTabsAccessible(parent)), left_(new QToolButton(this)), right_(new QToolButton(this))
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without tracking, moves would arrive only while a mouse button is held, and hover_ would not
    // follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QStringLiteral("Strony"));
    const auto makeArrow = [this](QToolButton* button, Qt::ArrowType arrow, const QString& name, int by) {
        button->setArrowType(arrow);
        // Held down, an arrow goes on emitting clicked, and each click scrolls by one tab.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(name);
        button->hide();
        connect(button, &QToolButton::clicked, this, [this, by] { Scroll(by); });
    };
    makeArrow(left_, Qt::LeftArrow, QStringLiteral("Przewiń w lewo"), -1);
    makeArrow(right_, Qt::RightArrow, QStringLiteral("Przewiń w prawo"), 1);
}

QString TPageTabs::tabText(int index) const
{
    return index >= 0 && index < count() ? tabs_[std::size_t(index)].text : QString();
}

QRect TPageTabs::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const Tab& tab = Placed(index);
    // From the tabs' own coordinates to the strip's: a tab at 300 with the strip scrolled by 120
    // is at x 180. Tabs scrolled out on the left get a negative x.
    return {tab.left - scroll_, 0, tab.width, TabHeight()};
}

int TPageTabs::tabAt(const QPoint& position) const
{
    // ViewWidth() leaves out the scroll arrows, so a tab lying beneath them is not hit.
    if (position.x() < 0 || position.x() >= ViewWidth() || position.y() < 0 || position.y() >= height())
        return -1;
    return TabContaining(position.x() + scroll_);
}

int TPageTabs::TabContaining(int x) const
{
    // The tabs lie left to right without gaps: the last one starting at or before x.
    PlaceUntil(x + 1);
    // With tabs starting at 0, 80 and 150, x = 100 finds the one at 150, and the tab before it, at
    // 80, is the answer.
    const auto after = std::upper_bound(tabs_.begin(), tabs_.begin() + placed_, x,
                                        [](int at, const Tab& tab) { return at < tab.left; });
    // Reached with no tabs or a negative x, as when Scroll() asks for the pixel before the first
    // tab.
    if (after == tabs_.begin())
        return -1;
    const auto tab = std::prev(after);
    return x < tab->left + tab->width ? int(tab - tabs_.begin()) : -1;
}

// An index out of range or already current returns without a signal, so callers may repeat a call
// freely.
void TPageTabs::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == current_)
        return;
    // Set before the signal goes out, so that a slot asking for the current index gets the new
    // one.
    current_ = index;
    MakeVisible(index);
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
    Q_EMIT currentChanged(index);
}

void TPageTabs::setTabButton(int index, QTabBar::ButtonPosition side, QWidget* button)
{
    if (index < 0 || index >= count())
        return;
    Tab& tab = tabs_[std::size_t(index)];
    // The button replaced is hidden but not deleted; it stays a child of the strip.
    if (tab.button && tab.button != button)
        tab.button->hide();
    // buttons_ counts the tabs that have a button: replacing one adds 1 - 1 = 0, clearing one
    // subtracts 1.
    buttons_ += (button ? 1 : 0) - (tab.button ? 1 : 0);
    tab.button = button;
    tab.side = side;
    if (button) {
        button->setParent(this);
        button->show();
    }
    // The button's width is part of the tab's, so the tab is measured again, and those after it
    // move.
    tab.width = -1;
    Unplace(index);
    // -1 brings no tab into view; it just clamps the scroll offset and lays out the arrows and
    // buttons again.
    MakeVisible(-1);
}

QWidget* TPageTabs::tabButton(int index, QTabBar::ButtonPosition side) const
{
    if (index < 0 || index >= count())
        return nullptr;
    const Tab& tab = tabs_[std::size_t(index)];
    return tab.side == side ? tab.button : nullptr;
}

void TPageTabs::InsertTab(int index, const QString& text)
{
    index = std::clamp(index, 0, count());
    tabs_.insert(tabs_.begin() + index, Tab{text});
    // The same page stays current under its new number: with 2 current, an insert at 1 makes it 3,
    // and no signal is sent.
    if (current_ >= index)
        ++current_;
    Unplace(index);
    MakeVisible(-1);
    // The first tab becomes current at once, which emits currentChanged(0) from within this call;
    // the owner must have its page in place by then.
    if (count() == 1)
        setCurrentIndex(0);
}

// The second argument is the index to be current as counted after the removal, -1 for none.
void TPageTabs::RemoveTab(int index, int current)
{
    if (index < 0 || index >= count())
        return;
    if (QWidget* button = tabs_[std::size_t(index)].button) {
        button->hide();
        // Deleted later, not here, as a click on this very button may be what led to the removal.
        button->deleteLater();
        --buttons_;
    }
    const bool wasCurrent = index == current_;
    tabs_.erase(tabs_.begin() + index);
    // Where the old current tab lies after the erase; if that is also the new current index, the
    // page has not changed.
    const int before = current_ > index ? current_ - 1 : current_;
    current_ = current < count() ? current : -1;
    hover_ = -1;
    Unplace(index);
    MakeVisible(current_);
    // The number alone does not tell: with tabs A, B, C and B current, removing B may leave index
    // 1 current, but it is now C.
    if (wasCurrent || before != current_)
        Q_EMIT currentChanged(current_);
}

// The full hint needs the right end of the last tab, so this measures every tab not measured yet.
QSize TPageTabs::sizeHint() const
{
    if (count() > 0)
        Place(count() - 1);
    return {RightEnd(), TabHeight()};
}

// Measures no further than needed to reach the limit, so a caller with a bounded width avoids the
// cost of sizeHint().
int TPageTabs::WidthWithin(int most) const
{
    PlaceUntil(most);
    return std::min(RightEnd(), most);
}

QSize TPageTabs::minimumSizeHint() const
{
    return {2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this), TabHeight()};
}

void TPageTabs::InitStyleOption(QStyleOptionTab* option, int index) const
{
    const Tab& tab = tabs_[std::size_t(index)];
    option->initFrom(this);
    // initFrom() copies the whole strip's focus and hover; left in, they would show on each tab
    // drawn. They are set again below for the one tab concerned.
    option->state &= ~QStyle::State(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option->shape = kShape;
    option->text = tab.text;
    option->row = 0;
    option->documentMode = false;
    if (index == current_) {
        option->state |= QStyle::State_Selected;
        if (hasFocus())
            option->state |= QStyle::State_HasFocus;
    }
    if (index == hover_)
        option->state |= QStyle::State_MouseOver;
    if (count() == 1)
        option->position = QStyleOptionTab::OnlyOneTab;
    else if (index == 0)
        option->position = QStyleOptionTab::Beginning;
    else if (index == count() - 1)
        option->position = QStyleOptionTab::End;
    else
        option->position = QStyleOptionTab::Middle;
    if (current_ == index - 1)
        option->selectedPosition = QStyleOptionTab::PreviousIsSelected;
    else if (current_ == index + 1)
        option->selectedPosition = QStyleOptionTab::NextIsSelected;
    else
        option->selectedPosition = QStyleOptionTab::NotAdjacent;
    const QSize buttonSize = tab.button ? tab.button->sizeHint() : QSize();
    (tab.side == QTabBar::LeftSide ? option->leftButtonSize : option->rightButtonSize) = buttonSize;
}

int TPageTabs::Measure(int index) const
{
    // As QTabBar measures a tab: the caption, the style's room around it and
    // the widget inside; the height is the strip's.
    QStyleOptionTab option;
    InitStyleOption(&option, index);
    const Tab& tab = tabs_[std::size_t(index)];
    // The captions carry no mnemonic: their advance is their width, and it
    // costs a fraction of laying the text out.
    int width =
        fontMetrics().horizontalAdvance(tab.text) + style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    if (tab.button)
        width += tab.button->sizeHint().width() + kButtonPadding;
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, QSize(width, TabHeight()), this).width();
}

// Can lower the count of placed tabs, not raise it: with 7 placed, index 3 gives 3 and index 9
// leaves 7. The measured widths are kept.
void TPageTabs::Unplace(int index) { placed_ = std::min(placed_, std::max(index, 0)); }

void TPageTabs::Place(int index) const
{
    // placed_ is itself the loop counter, as RightEnd() reads the tab before it: the new left has
    // to be set before the count goes up.
    for (; placed_ <= index; ++placed_) {
        Tab& tab = tabs_[std::size_t(placed_)];
        // Negative means not measured; a tab that merely moved keeps its width and gets a new
        // left.
        if (tab.width < 0)
            tab.width = Measure(placed_);
        tab.left = placed_ == 0 ? 0 : RightEnd();
    }
}

const TPageTabs::Tab& TPageTabs::Placed(int index) const
{
    Place(index);
    return tabs_[std::size_t(index)];
}

void TPageTabs::PlaceUntil(int x) const
{
    // With tabs 80 wide, x = 200 places three, ending at 240. It also ends when the tabs run out,
    // so the right end may still be short of x.
    while (placed_ < count() && RightEnd() < x)
        Place(placed_);
}

// The end of the tabs placed so far; the strip's full width only once the last one is placed.
int TPageTabs::RightEnd() const
{
    if (placed_ == 0)
        return 0;
    const Tab& last = tabs_[std::size_t(placed_) - 1];
    return last.left + last.width;
}

// Strictly past x: tabs ending exactly at 400 are not beyond 400, so a strip 400 wide needs no
// arrows.
bool TPageTabs::Beyond(int x) const
{
    PlaceUntil(x + 1);
    return RightEnd() > x;
}

int TPageTabs::TabHeight() const
{
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = kShape;
    const int content = fontMetrics().height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, QSize(0, content), this).height();
}

int TPageTabs::ViewWidth() const
{
    if (!Beyond(width()))
        return width();
    // The arrows take room only when the tabs overflow: 300 pixels with arrows 16 wide leave 268.
    // A strip narrower than its arrows gives 0.
    return std::max(0, width() - 2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this));
}

void TPageTabs::MakeVisible(int index)
{
    if (index >= 0 && index < count()) {
        const Tab& tab = Placed(index);
        // A tab cut at the left is aligned to the left edge, one cut at the right to the right
        // edge: a tab from 250 to 330 in a view of 268 scrolls to 62.
        if (tab.left < scroll_)
            scroll_ = tab.left;
        else if (tab.left + tab.width > scroll_ + ViewWidth())
            scroll_ = tab.left + tab.width - ViewWidth();
    }
    // Never scrolled past the last tab; where that is shows once the tabs
    // are placed to the view's right edge.
    if (!Beyond(scroll_ + ViewWidth()))
        scroll_ = RightEnd() - ViewWidth();
    // Tabs narrower than the view give a negative offset above, which becomes 0. The arrows and
    // buttons are laid out after this, as they read the final offset.
    scroll_ = std::max(scroll_, 0);
    UpdateScrollButtons();
    PlaceButtons();
    update();
}

void TPageTabs::Scroll(int by)
{
    // One tab further: the one cut at the edge scrolled towards comes whole into view.
    if (by < 0) {
        // The pixel just left of the view belongs to the tab cut or hidden there; at offset 0 that
        // is -1 and nothing moves.
        if (const int index = TabContaining(scroll_ - 1); index >= 0)
            scroll_ = Placed(index).left;
    } else if (const int index = TabContaining(scroll_ + ViewWidth()); index >= 0) {
        // With tabs 80 wide and a view of 200 at offset 0, pixel 200 lies in the tab from 160 to
        // 240, so the offset becomes 40; the next click gives 120.
        scroll_ = Placed(index).left + Placed(index).width - ViewWidth();
    }
    MakeVisible(-1);
}

void TPageTabs::UpdateScrollButtons()
{
    // Asks about the full width, not ViewWidth(), which is already reduced when the arrows are
    // shown.
    const bool overflow = Beyond(width());
    left_->setVisible(overflow);
    right_->setVisible(overflow);
    if (!overflow)
        return;
    const int button = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    left_->setGeometry(width() - 2 * button, 0, button, height());
    right_->setGeometry(width() - button, 0, button, height());
    left_->setEnabled(scroll_ > 0);
    right_->setEnabled(Beyond(scroll_ + ViewWidth()));
}

void TPageTabs::PlaceButtons()
{
    // Leaves early as the loop below would otherwise walk through all the tabs at each scroll and
    // resize.
    if (buttons_ == 0)
        return;
    for (int i = 0; i < count(); ++i) {
        const Tab& tab = tabs_[std::size_t(i)];
        if (!tab.button)
            continue;
        QStyleOptionTab option;
        InitStyleOption(&option, i);
        option.rect = tabRect(i);
        const QRect rect = style()->subElementRect(tab.side == QTabBar::LeftSide ? QStyle::SE_TabBarTabLeftButton
                                                                                 : QStyle::SE_TabBarTabRightButton,
                                                   &option, this);
        tab.button->setGeometry(rect);
        // Scrolled under the scroll buttons, it is out of view.
        tab.button->setVisible(rect.right() < ViewWidth());
    }
}

void TPageTabs::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    // Keeps a tab cut at the right edge from being painted beneath the arrows.
    painter.setClipRect(0, 0, ViewWidth(), height());
    // tabAt() gives -1 with no tabs or no room, which becomes 0.
    const int first = std::max(0, tabAt(QPoint(0, 0)));
    const auto draw = [&](int i) {
        QStyleOptionTab option;
        InitStyleOption(&option, i);
        option.rect = tabRect(i);
        painter.drawControl(QStyle::CE_TabBarTab, option);
    };
    // Stops at the first tab starting past the view, so painting does not measure the tabs further
    // right.
    for (int i = first; i < count() && Placed(i).left - scroll_ < ViewWidth(); ++i)
        if (i != current_)
            draw(i);
    // The tab shown last, over its neighbours.
    if (current_ >= 0 && tabRect(current_).intersects(rect()))
        draw(current_);
}

void TPageTabs::resizeEvent(QResizeEvent*) { MakeVisible(current_); }

void TPageTabs::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Ignored, the press goes on to the parent widget.
        event->ignore();
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
}

void TPageTabs::mouseMoveEvent(QMouseEvent* event)
{
    const int index = tabAt(event->position().toPoint());
    if (index != hover_) {
        hover_ = index;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TPageTabs::leaveEvent(QEvent* event)
{
    hover_ = -1;
    update();
    QWidget::leaveEvent(event);
}

void TPageTabs::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // Other keys, and arrows with a modifier, go on to the parent; that is how the page control
    // gets its Ctrl combinations while the strip has the focus.
    if (step == 0 || event->modifiers() != Qt::NoModifier) {
        event->ignore();
        return;
    }
    setCurrentIndex(std::clamp(current_ + (isRightToLeft() ? -step : step), 0, count() - 1));
}

void TPageTabs::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Widths depend on the font and the style, so both the widths and the places are dropped
        // before the strip is laid out again.
        for (Tab& tab : tabs_)
            tab.width = -1;
        Unplace(0);
        MakeVisible(current_);
        // The strip's height follows the font: the pages make room for it.
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

// pageOf_ gives the page of each tab, by index; the stack keeps an order of its own. The strip
// decides what is current and the stack follows its signal. Changes to pageOf_ therefore come
// before those to the strip, which may signal during the call.
TPageControl::TPageControl(QWidget* parent)
    : QWidget(parent), pages_(new QStackedWidget(this)), tabs_(new TPageTabs(this))
{
    setFocusPolicy(Qt::TabFocus);
    // Focus given to the control lands on the strip, and keys the strip ignores come back here.
    setFocusProxy(tabs_);
    connect(tabs_, &TPageTabs::currentChanged, this, [this](int index) {
        // When the last tab goes the index is -1: there is no page to show, yet the signal is
        // still passed on.
        if (QWidget* page = widget(index))
            pages_->setCurrentWidget(page);
        Q_EMIT currentChanged(index);
    });
    connect(pages_, &QStackedWidget::widgetRemoved, this, [this] { RemoveTabsOfGonePages(); });
}

// The stack is a child, destroyed by the QWidget base after pageOf_ is gone; a widgetRemoved sent
// then would run the lambda on a destroyed vector.
TPageControl::~TPageControl() { disconnect(pages_, nullptr, this, nullptr); }

int TPageControl::indexOf(const QWidget* page) const
{
    const auto it = std::find(pageOf_.begin(), pageOf_.end(), page);
    return it == pageOf_.end() ? -1 : int(it - pageOf_.begin());
}

QWidget* TPageControl::widget(int index) const
{
    return index >= 0 && index < count() ? pageOf_[std::size_t(index)] : nullptr;
}

int TPageControl::insertTab(int index, QWidget* page, const QString& text)
{
    index = std::clamp(index, 0, count());
    // A page whose tab was removed earlier is still in the stack, as removeTab() leaves it there,
    // and is not added twice.
    if (pages_->indexOf(page) < 0) {
        // Hidden until shown (the stack shows the page shown): a page the
        // stack takes in unhidden is given a show of its own for later.
        page->hide();
        pages_->addWidget(page);
    }
    // Before the strip's insert: the first tab emits currentChanged(0) at once, and the slot looks
    // up page 0 here.
    pageOf_.insert(pageOf_.begin() + index, page);
    tabs_->InsertTab(index, text);
    return index;
}

void TPageControl::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    const int current = currentIndex();
    // The current index after the removal. With 2 current, removing 0 gives 1. Removing the
    // current tab 1 of four keeps 1, the page that followed; removing the current last tab 3 gives
    // 2, and the sole tab gives -1.
    int next = current;
    if (current > index)
        next = current - 1;
    else if (current == index)
        next = index < count() - 1 ? index : index - 1;
    pageOf_.erase(pageOf_.begin() + index);
    tabs_->RemoveTab(index, next);
}

// Goes from the last index down, so a removal shifts only the tabs already checked.
void TPageControl::RemoveTabsOfGonePages()
{
    // Compared, never touched: the widget is gone from the stack, and may be gone.
    for (int i = count() - 1; i >= 0; --i)
        if (pages_->indexOf(pageOf_[std::size_t(i)]) < 0)
            removeTab(i);
}

QRect TPageControl::FrameRect() const
{
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    // The frame reaches under the strip by the style's overlap: height 400, a strip of 28 and an
    // overlap of 2 give 374, while the strip starts at 372.
    return {0, 0, width(), std::max(0, height() - tabs_->TabHeight() + overlap)};
}

void TPageControl::Arrange()
{
    const int tabs = tabs_->TabHeight();
    tabs_->setGeometry(0, height() - tabs, width(), tabs);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    pages_->setGeometry(FrameRect().adjusted(frame, frame, -frame, -frame));
}

bool TPageControl::DrawsFrameInPieces(const QStyle* style)
{
    return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void TPageControl::paintEvent(QPaintEvent*)
{
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.rect = FrameRect();
    option.shape = kShape;
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // Bounded by the control's width, so painting the frame does not measure tabs out of sight.
    option.tabBarSize = QSize(tabs_->WidthWithin(width()), tabs_->height());
    option.tabBarRect = tabs_->geometry();
    // tabRect() is in the strip's coordinates, and the option wants the control's.
    option.selectedTabRect = tabs_->tabRect(tabs_->currentIndex()).translated(tabs_->pos());
    // A frame is lines along its edges, and Qt's raster engine blends a
    // translucent line pixel by pixel, handing a batch of more than 95 of
    // them to its thread pool: the whole frame at once would start that pool
    // at the window's first paint and wait for it. Drawn through clips that
    // let at most that many of a line's pixels through, the same pixels are
    // drawn on this thread, faster; a clip changes no pixel that it lets through.
    // Only Fusion's frame is known to be drawn so: a native style's frame is
    // the theme's picture, drawn whole as the theme draws it.
    QStylePainter painter(this);
    if (!DrawsFrameInPieces(style())) {
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
        return;
    }
    const QRect frame = option.rect;
    // At most half the frame, so that in a very small one opposite bands do not overlap.
    const int band = std::min({kFrameBand, frame.width() / 2, frame.height() / 2});
    // 95 - 4 = 91: a clip at a corner also lets through up to a band's length of the side line,
    // and the two together stay within the batch.
    const int piece = kSpanBatch - band;
    const auto draw = [&](const QRect& clip) {
        painter.setClipRect(clip);
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
    };
    draw(frame.adjusted(band, band, -band, -band));
    // A frame 200 wide is drawn in pieces of 91, 91 and 18. QRect::right() is the last pixel
    // inside, hence the + 1 in the widths.
    for (int x = frame.left(); x <= frame.right(); x += piece) {
        const int w = std::min(piece, frame.right() + 1 - x);
        draw({x, frame.top(), w, band});
        draw({x, frame.bottom() + 1 - band, w, band});
    }
    // The sides start below the top band and end above the bottom one: a corner drawn twice would
    // blend its translucent lines twice.
    for (int y = frame.top() + band; y <= frame.bottom() - band; y += piece) {
        const int h = std::min(piece, frame.bottom() + 1 - band - y);
        draw({frame.left(), y, band, h});
        draw({frame.right() + 1 - band, y, band, h});
    }
}

void TPageControl::resizeEvent(QResizeEvent*) { Arrange(); }

bool TPageControl::event(QEvent* event)
{
    // The control has no layout object: when the strip calls updateGeometry(), as after a font
    // change, this event arrives and the parts are placed by hand.
    if (event->type() == QEvent::LayoutRequest)
        Arrange();
    return QWidget::event(event);
}

void TPageControl::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab and Ctrl+PgDown the next page, with Shift or Ctrl+PgUp the one before, round.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    int step = 0;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown))
        step = 1;
    else if (ctrl && (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp))
        step = -1;
    // Without pages the modulo below would divide by zero.
    if (step == 0 || count() == 0) {
        event->ignore();
        return;
    }
    // Shift+Tab may arrive as Key_Tab with the Shift modifier instead of Key_Backtab; both go
    // back.
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier))
        step = -1;
    // count() is added first because % keeps the sign in C++: from page 0 of 4 a step back is (0 -
    // 1 + 4) % 4 = 3.
    setCurrentIndex((currentIndex() + step + count()) % count());
}

} // namespace vostrel
