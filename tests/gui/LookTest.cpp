// SPDX-License-Identifier: GPL-3.0-or-later
// The window's look on the desktop it is started on, read from its pixels
// against the SQLite test data source. On a dark desktop (the platform
// theme's dark palette, Windows' dark mode) every text reads against its
// background at WCAG AA's 4.5:1; at the desktop's scale factor the panel
// keeps its places in device-independent pixels, each caption is drawn whole
// inside its control, and the editor and the grid draw at the screen's
// density. VOSTREL_LOOK says what the desktop is ("dark", "light"), so that
// a desktop that did not come out as asked fails instead of passing
// unlooked at; the pictures go to VOSTREL_LOOK_PICTURES (a folder), if set.
#include "app/Application.h"
#include "app/Colours.h"
#include "app/Controls.h"
#include "app/MainUnit.h"
#include "app/PageControl.h"
#include "app/ProgressWindow.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "tests/support/GuiSupport.h"
#include "tests/support/PixelContrast.h"
#ifndef _WIN32
#include "app/DataSourceWindow.h"
#endif

#include <Qsci/qscilexersql.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTest>

#include <vector>

using namespace vostrel;
using namespace vostrel::test;

namespace {

// A statement whose text holds a keyword, a string, a comment and a plain
// word, and whose result has NULLs.
const QString kStatement = QStringLiteral("select 'napis' as s, null as n, 42 as liczba -- komentarz\n"
                                          "union all select 'drugi', null, 7");

void SavePicture(const QImage& picture, const QString& name)
{
    const QString folder = qEnvironmentVariable("VOSTREL_LOOK_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(picture.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

QString Percent() { return QString::number(qRound(qApp->devicePixelRatio() * 100)); }

QRect RectIn(const QWidget* widget, const QWidget* ancestor, const QRect& rect)
{
    return rect.translated(widget->mapTo(ancestor, QPoint(0, 0)));
}

QRect HeaderSection(const QHeaderView* header, int section)
{
    if (header->orientation() == Qt::Vertical)
        return QRect(0, header->sectionViewportPosition(section), header->width(), header->sectionSize(section));
    return QRect(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
}

// text drawn alone, with room around it, at density.
QImage DrawnAlone(const QFont& font, const QString& text, qreal density, const QColor& pen = Qt::black,
                  const QColor& background = Qt::white)
{
    QImage drawn((QSizeF(400, 40) * density).toSize(), QImage::Format_RGB32);
    drawn.setDevicePixelRatio(density);
    drawn.fill(background);
    QPainter painter(&drawn);
    painter.setFont(font);
    painter.setPen(pen);
    painter.drawText(QRect(20, 0, 360, 40), Qt::AlignLeft | Qt::AlignVCenter, text);
    return drawn;
}

// The texts of a window measured one by one; what does not read is kept.
class Readings {
public:
    Readings(QWidget* window, QString picture) : window_(window), picture_(window->grab().toImage())
    {
        SavePicture(picture_, picture);
    }

    // The text in rect (device-independent pixels of widget).
    void Read(const QString& what, const QWidget* widget, const QRect& rect)
    {
        const MeasuredContrast measured =
            MeasureContrast(picture_, InDevicePixels(picture_, RectIn(widget, window_, rect)));
        lines_ << what + QStringLiteral(": ") + measured.Describe();
        if (measured.ratio < kReadableContrast)
            failures_ << lines_.back();
    }

    // Every enabled text control shown in the window: labels, buttons,
    // check boxes, edits, lists, headers. (Disabled controls are exempt,
    // as WCAG has them.)
    void ReadControls()
    {
        for (QWidget* widget : window_->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(window_) || !widget->isEnabled() || widget->window() != window_)
                continue;
            const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                                : widget->objectName();
            if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
                Read(name + QStringLiteral(" \"") + label->text() + QLatin1Char('"'), label, label->contentsRect());
            else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
                QStyleOptionButton option;
                option.initFrom(box);
                option.text = box->text();
                Read(name, box, box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box));
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
                Read(name + QStringLiteral(" \"") + button->text() + QLatin1Char('"'), button,
                     button->rect().adjusted(4, 4, -4, -4));
            else if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && !edit->text().isEmpty())
                Read(name, edit, edit->rect().adjusted(3, 3, -3, -3));
            else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->currentText().isEmpty())
                Read(name, combo, combo->rect().adjusted(3, 3, -combo->height(), -3));
            else if (auto* header = qobject_cast<QHeaderView*>(widget)) {
                for (int i = 0; i < header->count(); ++i)
                    if (!header->isSectionHidden(i) &&
                        !header->model()->headerData(i, header->orientation()).toString().isEmpty())
                        Read(name + QLatin1Char(' ') + header->model()->headerData(i, header->orientation()).toString(),
                             header, HeaderSection(header, i));
            } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
                const QAbstractItemModel* model = view->model();
                for (int row = 0; row < std::min(model->rowCount(), 20); ++row)
                    for (int column = 0; column < model->columnCount(); ++column) {
                        const QModelIndex index = model->index(row, column);
                        const QString text = index.data().toString();
                        if (!text.isEmpty() && view->viewport()->rect().intersects(view->visualRect(index)))
                            Read(name + QLatin1Char(' ') + text, view->viewport(), view->visualRect(index));
                    }
            }
        }
    }

    QStringList Failures() const { return failures_; }
    QString Report() const { return lines_.join(QLatin1Char('\n')); }

private:
    QWidget* window_;
    QImage picture_;
    QStringList lines_;
    QStringList failures_;
};

// The window after kStatement ran, its editor's caret hidden.
struct LookedAtWindow : FormFixture {
    LookedAtWindow()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTRY_VERIFY(form->SQLMmo->Lexer()->font(QsciLexerSQL::Keyword).bold());
        const DataSourceLogin login = SqliteLogin();
        form->AliasEdt->setText(login.alias);
        form->UserEdt->setText(QStringLiteral("łucja"));
        form->PassEdt->setText(QStringLiteral("sekret"));
        form->SQLMmo->SetText(kStatement);
        form->SQLMmo->Editor()->SendScintilla(QsciScintillaBase::SCI_SETCARETSTYLE,
                                              long(QsciScintillaBase::CARETSTYLE_INVISIBLE));
        // An error box would be closed and its text shown; the data source
        // window's editor is modal, and stays.
        ModalCloser closer(form.get());
        ticks.Push({0, 1});
        form->acQuery->trigger();
        QTRY_COMPARE(form->DataSource1->rowCount(), 2);
        QTRY_VERIFY(form->DBGrid1->viewport()->updatesEnabled());
        QVERIFY2(closer.boxes.empty(), qPrintable(closer.boxes.empty() ? QString() : closer.boxes[0].text));
    }
};

// Where characters from..to of line stand in the editor's viewport.
QRect EditorSpan(TSqlEditor* editor, int line, int from, int to)
{
    const long start = editor->positionFromLineIndex(line, from);
    const long end = editor->positionFromLineIndex(line, to);
    const int left = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, start));
    const int right = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, end));
    const int top = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, start));
    const int height = int(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    return QRect(left, top, right - left, height);
}

} // namespace

class LookTest : public QObject {
    Q_OBJECT

    bool Dark() const { return IsDark(QApplication::palette()); }

private slots:
    void initTestCase()
    {
        const QString asked = qEnvironmentVariable("VOSTREL_LOOK");
        if (asked == QLatin1String("dark"))
            QVERIFY2(Dark(), "the desktop was to be dark, and its palette is light");
        else if (asked == QLatin1String("light"))
            QVERIFY2(!Dark(), "the desktop was to be light, and its palette is dark");
    }

    // The measure itself, on pictures whose colours are known: the ratios
    // WCAG gives, and text drawn at the screen's density read back as drawn.
    void contrastIsReadAsWcagReadsIt()
    {
        const struct {
            QColor text, background;
            double ratio;
        } cases[] = {
            {Qt::black, Qt::white, 21.0},
            {QColor(0x76, 0x76, 0x76), Qt::white, 4.54}, // the lightest grey that passes on white
            {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
            {QColor(0x00, 0x00, 0x80), Qt::white, 16.0},
            {Qt::white, QColor(0x30, 0x8c, 0xc6), 3.69},
        };
        for (const auto& c : cases) {
            QVERIFY2(qAbs(ContrastRatio(c.text, c.background) - c.ratio) < 0.01,
                     qPrintable(c.text.name() + QStringLiteral(" on ") + c.background.name()));
            const QImage picture =
                DrawnAlone(CodeFont(), QStringLiteral("select 42"), qApp->devicePixelRatio(), c.text, c.background);
            // A stem at the screen's density may be a shade off the pen.
            const MeasuredContrast read = MeasureContrast(picture, picture.rect());
            QVERIFY2(read.ratio <= c.ratio + 0.02 && read.ratio >= 0.97 * c.ratio, qPrintable(read.Describe()));
            QCOMPARE(read.background, c.background);
        }
    }

    // A light desktop's palette and the design's navy stay as they were.
    void aLightDesktopKeepsItsColours()
    {
        if (Dark())
            QSKIP("the desktop is dark");
        QCOMPARE(ReadablePalette(QApplication::palette()), QApplication::palette());
        LookedAtWindow f;
        QsciLexerSQL* lexer = f.form->SQLMmo->Lexer();
        for (int style :
             {int(QsciLexerSQL::Comment), int(QsciLexerSQL::CommentLine), int(QsciLexerSQL::SingleQuotedString)})
            QCOMPARE(lexer->color(style), QColor(0x00, 0x00, 0x80));
    }

    // Every text of the main window, the progress window and the data source
    // window, measured in a picture of the dark desktop.
    void everyTextReadsOnADarkDesktop()
    {
        if (!Dark())
            QSKIP("the desktop is light");
        LookedAtWindow f;
        TMainForm& form = *f.form;
        TSqlEditor* editor = form.SQLMmo->Editor();
        QStringList failures, report;
        const auto keep = [&](const Readings& readings) {
            failures << readings.Failures();
            report << readings.Report();
        };

        {
            Readings main(&form, QStringLiteral("dark-main-") + Percent());
            main.ReadControls();
            const QString first = editor->text(0);
            const auto span = [&](const QString& word) {
                const int at = int(first.indexOf(word));
                return EditorSpan(editor, 0, at, at + int(word.size()));
            };
            main.Read(QStringLiteral("editor's keyword"), editor->viewport(), span(QStringLiteral("select")));
            main.Read(QStringLiteral("editor's string"), editor->viewport(), span(QStringLiteral("'napis'")));
            main.Read(QStringLiteral("editor's text"), editor->viewport(), span(QStringLiteral("liczba")));
            main.Read(QStringLiteral("editor's comment"), editor->viewport(), span(QStringLiteral("-- komentarz")));
            const int gutter = int(editor->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL));
            main.Read(QStringLiteral("editor's gutter"), editor->viewport(),
                      QRect(0, 0, gutter, EditorSpan(editor, 1, 0, 1).bottom() + 1));
            main.Read(QStringLiteral("editor's footer"), form.SQLMmo->Footer(), form.SQLMmo->Footer()->rect());

            TDBGrid* grid = form.DBGrid1;
            QAbstractItemModel* model = grid->model();
            main.Read(QStringLiteral("grid's cell"), grid->viewport(), grid->visualRect(model->index(0, 0)));
            main.Read(QStringLiteral("grid's number"), grid->viewport(), grid->visualRect(model->index(0, 2)));
            main.Read(QStringLiteral("grid's NULL mark"), grid->viewport(), grid->visualRect(model->index(0, 1)));
            for (int column = 0; column < model->columnCount(); ++column)
                main.Read(QStringLiteral("grid's title ") + model->headerData(column, Qt::Horizontal).toString(),
                          grid->horizontalHeader(), HeaderSection(grid->horizontalHeader(), column));
            TPageTabs* tabs = form.PageControl1->tabBar();
            for (int i = 0; i < tabs->count(); ++i)
                main.Read(QStringLiteral("tab ") + tabs->tabText(i), tabs, tabs->tabRect(i).adjusted(3, 3, -3, -3));
            keep(main);
        }
        {
            // The selections: the editor's second line, the grid's second row.
            editor->setSelection(1, 0, 1, editor->text(1).size());
            TDBGrid* grid = form.DBGrid1;
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, 0));
            grid->selectionModel()->select(grid->model()->index(1, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            QTest::qWait(50);
            Readings selected(&form, QStringLiteral("dark-selection-") + Percent());
            selected.Read(QStringLiteral("editor's selection"), editor->viewport(),
                          EditorSpan(editor, 1, 0, int(editor->text(1).size())));
            QAbstractItemModel* model = grid->model();
            selected.Read(QStringLiteral("grid's selected cell"), grid->viewport(),
                          grid->visualRect(model->index(1, 0)));
            selected.Read(QStringLiteral("grid's selected NULL mark"), grid->viewport(),
                          grid->visualRect(model->index(1, 1)));
            keep(selected);
        }
        for (TMemo* memo : {form.StrukturaMmo, form.LogMmo}) {
            for (int i = 0; i < form.PageControl1->count(); ++i)
                if (form.PageControl1->widget(i)->isAncestorOf(memo) || form.PageControl1->widget(i) == memo)
                    form.PageControl1->setCurrentIndex(i);
            QTRY_VERIFY(memo->isVisible());
            QVERIFY(!memo->toPlainText().isEmpty());
            Readings page(&form, QStringLiteral("dark-") + memo->objectName() + QLatin1Char('-') + Percent());
            page.Read(memo->objectName(), memo->viewport(), memo->viewport()->rect());
            keep(page);
        }
        {
            TProgressWindow progress(&form);
            progress.WhatLabel()->setText(QStringLiteral("Wykonywanie zapytania…"));
            progress.TimeLabel()->setText(QStringLiteral("Czas: 3 s"));
            progress.RowsLabel()->setText(QStringLiteral("Wiersze: 1000"));
            progress.show();
            QVERIFY(QTest::qWaitForWindowExposed(&progress));
            Readings window(&progress, QStringLiteral("dark-progress-") + Percent());
            window.ReadControls();
            QVERIFY(window.Report().contains(QStringLiteral("Czas: 3 s")));
            keep(window);
        }
#ifndef _WIN32
        {
            form.Button3->click();
            auto* window = form.findChild<TDataSourceWindow*>(QStringLiteral("DataSourceWindow"));
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTRY_VERIFY(window->SourcesLst->topLevelItemCount() > 0);
            window->SourcesLst->setCurrentItem(window->SourcesLst->topLevelItem(0));
            window->EditBtn->click();
            QTRY_VERIFY(window->Editor());
            QVERIFY(QTest::qWaitForWindowExposed(window->Editor()));
            for (QWidget* shown : {static_cast<QWidget*>(window), static_cast<QWidget*>(window->Editor())}) {
                Readings readings(shown, QStringLiteral("dark-") + shown->objectName() + QLatin1Char('-') + Percent());
                readings.ReadControls();
                keep(readings);
            }
            window->Editor()->close();
            window->close();
        }
#endif
        qInfo().noquote() << report.join(QLatin1Char('\n'));
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("below 4.5:1:\n") + failures.join(QLatin1Char('\n'))));
    }

    // At the desktop's scale factor: the places of Panel1's controls in
    // device-independent pixels, every caption drawn whole inside its
    // control, and the editor's and the grid's text drawn at the screen's
    // density, not enlarged from a smaller picture.
    void theWindowKeepsItsProportionsAtItsScale()
    {
        LookedAtWindow f;
        TMainForm& form = *f.form;
        const qreal ratio = form.devicePixelRatioF();
        QCOMPARE(ratio, qApp->devicePixelRatio());
        QCOMPARE(form.size(), QSize(947, 519));
        QCOMPARE(form.Panel1->geometry(), QRect(0, 0, 947, 57));
        QCOMPARE(form.SQLMmo->geometry(), QRect(0, 57, 947, 200));
        const struct {
            QWidget* control;
            QRect place;
        } places[] = {
            {form.AliasEdt, {8, 24, 121, 21}}, {form.UserEdt, {135, 24, 121, 21}}, {form.PassEdt, {262, 24, 121, 21}},
            {form.Button1, {389, 24, 75, 21}}, {form.Button2, {470, 24, 75, 21}},  {form.Button3, {551, 24, 75, 21}},
        };
        for (const auto& p : places)
            QCOMPARE(p.control->geometry(), p.place);

        const QImage picture = form.grab().toImage();
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(picture.size(), (QSizeF(form.size()) * ratio).toSize());
        SavePicture(picture, QStringLiteral("scale-") + Percent());

        // caption, the rectangle it is drawn in, and the font it is drawn with.
        struct Caption {
            QString text;
            const QWidget* widget;
            QRect rect;
            QFont font;
        };
        std::vector<Caption> captions;
        for (TLabeledEdit* edit : {form.AliasEdt, form.UserEdt, form.PassEdt})
            captions.push_back(
                {edit->EditLabel()->text(), edit->EditLabel(), edit->EditLabel()->rect(), edit->EditLabel()->font()});
        for (QPushButton* button : {form.Button1, form.Button2, form.Button3})
            captions.push_back({button->text(), button, button->rect().adjusted(3, 3, -3, -3), button->font()});
        TPageTabs* tabs = form.PageControl1->tabBar();
        for (int i = 0; i < tabs->count(); ++i)
            captions.push_back({tabs->tabText(i), tabs, tabs->tabRect(i).adjusted(3, 3, -3, -3), tabs->font()});
        // Whole: as wide in the window as drawn alone, unclipped, and that
        // width inside the control.
        for (const Caption& caption : captions) {
            const QRect region = InDevicePixels(picture, RectIn(caption.widget, &form, caption.rect));
            const QRect ink = InkBounds(picture, region);
            const QImage alone = DrawnAlone(caption.font, caption.text, ratio);
            const QRect whole = InkBounds(alone, alone.rect());
            const QString where = QStringLiteral("%1: %2 device pixels wide alone, %3 drawn, in %4")
                                      .arg(caption.text)
                                      .arg(whole.width())
                                      .arg(ink.width())
                                      .arg(region.width());
            QVERIFY2(!ink.isEmpty() && qAbs(ink.width() - whole.width()) <= 2, qPrintable(where));
            QVERIFY2(whole.width() <= region.width(), qPrintable(where));
        }

        // Sharp: drawn at the screen's density, the text's strokes are as
        // solid as the same font's drawn straight at it, not smeared over
        // more pixels as a smaller picture's enlarged to it would be.
        if (ratio == 1.0)
            return;
        const auto solidShare = [](const QImage& image, const QRect& region) {
            const MeasuredContrast read = MeasureContrast(image, region);
            int solid = 0;
            for (int y = region.top(); y <= region.bottom(); ++y)
                for (int x = region.left(); x <= region.right(); ++x)
                    solid += ContrastRatio(QColor::fromRgb(image.pixel(x, y)), read.background) >= 0.8 * read.ratio;
            return read.inkPixels ? double(solid) / read.inkPixels : 0.0;
        };
        const auto expectSharp = [&](const QString& what, const QFont& font, const QString& text, const QRect& at) {
            const double drawn = solidShare(picture, InDevicePixels(picture, at));
            const QImage straight = DrawnAlone(font, text, ratio);
            const QImage enlarged =
                DrawnAlone(font, text, 1.0).scaled(straight.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const double sharp = solidShare(straight, straight.rect());
            const double smeared = solidShare(enlarged, enlarged.rect());
            QVERIFY2(sharp > smeared && drawn > (sharp + smeared) / 2,
                     qPrintable(QStringLiteral("%1: %2 of its ink solid; drawn straight %3, enlarged %4")
                                    .arg(what)
                                    .arg(drawn)
                                    .arg(sharp)
                                    .arg(smeared)));
        };
        TSqlEditor* editor = form.SQLMmo->Editor();
        const int at = int(editor->text(0).indexOf(QStringLiteral("liczba")));
        expectSharp(QStringLiteral("the editor"), form.SQLMmo->Lexer()->font(QsciLexerSQL::Default),
                    QStringLiteral("liczba"), RectIn(editor->viewport(), &form, EditorSpan(editor, 0, at, at + 6)));
        TDBGrid* grid = form.DBGrid1;
        expectSharp(QStringLiteral("the grid"), grid->font(), QStringLiteral("napis"),
                    RectIn(grid->viewport(), &form, grid->visualRect(grid->model()->index(0, 0))));
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    LookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LookTest.moc"
