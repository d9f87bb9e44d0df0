/*
 * Tests for TKavdateEdit and TKavDateBetweenPanel. They cover the quoted month-first SQL date
 * text, the picker's starting day and regional format, and the panel's layout and tab order. They
 * also cover its range condition and description, enabling, how children move on resize, and the
 * end-before-start check run when the end picker is left. Other tests cover the OnDateChange
 * callback on calendar close-up and typed dates. init sets French settings and a fixed clock
 * before each test, and cleanup clears the clock. Widget tests show a form and wait for it to be
 * active before sending keys. Message boxes are answered or caught through the Modal helpers.
 */
#include "DateTime.h"
#include "FormatSettings.h"
#include "KavDateTimePanels.h"
#include "support/Modal.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Shorthand for QDate; inside it the parameter Day hides the function of the same name.
QDate Day(int Year, int Month, int Day)
{
    return QDate(Year, Month, Day);
}

// Sets both pickers directly, without moving focus, so the check on leaving the end picker does
// not run here.
void SetRange(TKavDateBetweenPanel &Panel, const QDate &Start, const QDate &End)
{
    Panel.EditDebut()->setDate(Start);
    Panel.EditFin()->setDate(End);
}

// French settings with only the short date format and the date separator replaced.
TFormatSettings WithDates(const QString &ShortDate, QChar Separator)
{
    TFormatSettings Settings = FrenchFormatSettings();
    Settings.ShortDateFormat = ShortDate;
    Settings.DateSeparator = Separator;
    return Settings;
}

} // namespace

class TestKavDateTimePanels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sqlDateTextIsMonthFirstWhateverTheSettings_data();
    void sqlDateTextIsMonthFirstWhateverTheSettings();
    void pickerStartsTodayInTheRegionalShortDate_data();
    void pickerStartsTodayInTheRegionalShortDate();
    void constructionPlacesChildrenInTabOrder();
    void conditionEndsTheDayAfterTheEndDay_data();
    void conditionEndsTheDayAfterTheEndDay();
    void addSQLCondition_data();
    void addSQLCondition();
    void description_data();
    void description();
    void enablingCascadesToThePickersOnly();
    void resizeMovesChildrenByHalfTheChange_data();
    void resizeMovesChildrenByHalfTheChange();
    void resizeWhileHiddenMovesChildrenOnce();
    void leavingEndBeforeStartIsReportedAndMended();
    void typedEndDayIsCheckedOnLeaving();
    void openingTheEndCalendarIsNoExit();
    void calendarCloseUpRaisesOnDateChangeOnce();
    void typedDateStaysInTheStartPicker_data();
    void typedDateStaysInTheStartPicker();
    void keysOpenTheCalendar_data();
    void keysOpenTheCalendar();
    void singleClickOnAPartTypesThere_data();
    void singleClickOnAPartTypesThere();
    void typedDateIsTheDateTypedWhateverTheShownMonth_data();
    void typedDateIsTheDateTypedWhateverTheShownMonth();

private:
    // Point inside the picker where a click opens its calendar.
    static QPoint ArrowOf(TKavdateEdit *Edit);
};

void TestKavDateTimePanels::init()
{
    SetFormatSettings(FrenchFormatSettings());
    // A fixed clock on 15 September 2024, so each new picker starts on that day.
    SetClock([] { return EncodeDate(2024, 9, 15) + 0.75; });
}

void TestKavDateTimePanels::cleanup()
{
    // An empty function restores the normal clock for what runs next.
    SetClock({});
}

void TestKavDateTimePanels::sqlDateTextIsMonthFirstWhateverTheSettings_data()
{
    QTest::addColumn<QDate>("Date");
    QTest::addColumn<QString>("Expected");
    // The text is quoted mm-dd-yyyy: 1 September 2024 becomes '09-01-2024'.
    QTest::newRow("1 September") << Day(2024, 9, 1) << "'09-01-2024'";
    QTest::newRow("31 December") << Day(2024, 12, 31) << "'12-31-2024'";
    QTest::newRow("leap day") << Day(2024, 2, 29) << "'02-29-2024'";
    // The year is padded to four digits: 999 becomes 0999.
    QTest::newRow("early year") << Day(999, 1, 2) << "'01-02-0999'";
}

void TestKavDateTimePanels::sqlDateTextIsMonthFirstWhateverTheSettings()
{
    QFETCH(QDate, Date);
    QFETCH(QString, Expected);
    // French, English and a year-first format with '.' separator: none of them changes the SQL
    // text.
    for (const TFormatSettings &Settings : {FrenchFormatSettings(), EnglishFormatSettings(),
                                            WithDates(QStringLiteral("yyyy.mm.dd"), QLatin1Char('.'))}) {
        SetFormatSettings(Settings);
        QCOMPARE(SQLDateText(DateTimeFromQDate(Date)), Expected);
        // A time of day does not reach the text.
        QCOMPARE(SQLDateText(DateTimeFromQDate(Date) + 0.999), Expected);
    }
}

void TestKavDateTimePanels::pickerStartsTodayInTheRegionalShortDate_data()
{
    QTest::addColumn<QString>("ShortDate");
    QTest::addColumn<QString>("Separator");
    QTest::addColumn<QString>("Shown");
    QTest::newRow("French") << "dd/mm/yyyy" << "/" << "15/09/2024";
    // With '-' as separator, "m/d/yy" shows 15 September 2024 as "9-15-24": the '/' takes the
    // separator, single letters drop leading zeros and yy keeps two digits.
    QTest::newRow("month first, short") << "m/d/yy" << "-" << "9-15-24";
    // Text in quotes is shown as written.
    QTest::newRow("quoted text") << "yyyy'r.' mm.dd" << "." << "2024r. 09.15";
}

void TestKavDateTimePanels::pickerStartsTodayInTheRegionalShortDate()
{
    QFETCH(QString, ShortDate);
    QFETCH(QString, Separator);
    QFETCH(QString, Shown);
    SetFormatSettings(WithDates(ShortDate, Separator.at(0)));
    TKavdateEdit Edit;
    QCOMPARE(Edit.date(), Day(2024, 9, 15));
    // The clock's time of day is dropped; the picker starts at midnight.
    QCOMPARE(Edit.time(), QTime(0, 0));
    QCOMPARE(Edit.size(), QSize(90, 21));
    QVERIFY(Edit.calendarPopup());
    QCOMPARE(Edit.text(), Shown);
}

void TestKavDateTimePanels::constructionPlacesChildrenInTabOrder()
{
    TKavDateBetweenPanel Panel;
    // Fixed construction layout: a 240×30 panel with the start picker at x 30, the end picker at x
    // 140, and frameless "du" and "au" captions.
    QCOMPARE(Panel.size(), QSize(240, 30));
    QCOMPARE(Panel.FieldLabel(), QStringLiteral(" "));
    QCOMPARE(Panel.EditDebut()->pos(), QPoint(30, 5));
    QCOMPARE(Panel.EditFin()->pos(), QPoint(140, 5));
    QCOMPARE(Panel.CaptionDu()->geometry(), QRect(7, 8, 17, 15));
    QCOMPARE(Panel.CaptionAu()->geometry(), QRect(124, 8, 17, 15));
    QCOMPARE(Panel.CaptionDu()->text(), QStringLiteral("du"));
    QCOMPARE(Panel.CaptionAu()->text(), QStringLiteral("au"));
    QVERIFY(!Panel.CaptionDu()->hasFrame());

    Panel.show();
    QVERIFY(QTest::qWaitForWindowActive(&Panel));
    Panel.EditDebut()->setFocus();
    QList<QWidget *> Visited;
    // Four Tabs from the start picker, recording the focus before each, give the chain start, end,
    // "du", "au".
    for (int I = 0; I < 4; ++I) {
        Visited << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QList<QWidget *> Expected{Panel.EditDebut(), Panel.EditFin(), Panel.CaptionDu(), Panel.CaptionAu()};
    QCOMPARE(Visited, Expected);
}

void TestKavDateTimePanels::conditionEndsTheDayAfterTheEndDay_data()
{
    QTest::addColumn<QDate>("Start");
    QTest::addColumn<QDate>("End");
    QTest::addColumn<QString>("Expected");
    // The upper bound is the day after the end day, exclusive: an end on 30 September gives <
    // '10-01-2024'.
    QTest::newRow("month") << Day(2024, 9, 1) << Day(2024, 9, 30)
                           << "(jour >= '09-01-2024' AND jour < '10-01-2024')";
    QTest::newRow("one day") << Day(2024, 9, 30) << Day(2024, 9, 30)
                             << "(jour >= '09-30-2024' AND jour < '10-01-2024')";
    // The day after 31 December falls in the next year.
    QTest::newRow("year end") << Day(2024, 12, 1) << Day(2024, 12, 31)
                              << "(jour >= '12-01-2024' AND jour < '01-01-2025')";
    // 2024 is a leap year, so the day after 28 February is 29 February; in 2023 it is 1 March.
    QTest::newRow("leap February") << Day(2024, 2, 1) << Day(2024, 2, 28)
                                   << "(jour >= '02-01-2024' AND jour < '02-29-2024')";
    QTest::newRow("leap day") << Day(2024, 2, 1) << Day(2024, 2, 29)
                              << "(jour >= '02-01-2024' AND jour < '03-01-2024')";
    QTest::newRow("common February") << Day(2023, 2, 1) << Day(2023, 2, 28)
                                     << "(jour >= '02-01-2023' AND jour < '03-01-2023')";
    // Start after end is written as given, with no reordering.
    QTest::newRow("start after end") << Day(2024, 9, 10) << Day(2024, 9, 5)
                                     << "(jour >= '09-10-2024' AND jour < '09-06-2024')";
}

void TestKavDateTimePanels::conditionEndsTheDayAfterTheEndDay()
{
    QFETCH(QDate, Start);
    QFETCH(QDate, End);
    QFETCH(QString, Expected);
    TKavDateBetweenPanel Panel;
    Panel.SetFieldname(QStringLiteral("jour"));
    SetRange(Panel, Start, End);
    QCOMPARE(Panel.GetSQLCondition(false), Expected);
    // The true argument prefixes " AND " in upper case, unlike the combo box's " and ".
    QCOMPARE(Panel.GetSQLCondition(true), QStringLiteral(" AND ") + Expected);
    QCOMPARE(Panel.SQLDateDebut(), SQLDateText(DateTimeFromQDate(Start)));
    QCOMPARE(Panel.SQLdateFin(), SQLDateText(DateTimeFromQDate(End)));
    // SQLdateFin is also readable by its property name, with the same text.
    QCOMPARE(Panel.property("SQLdateFin").toString(), Panel.SQLdateFin());
}

void TestKavDateTimePanels::addSQLCondition_data()
{
    QTest::addColumn<QString>("Before");
    QTest::addColumn<QString>("After");
    // An empty text takes the condition alone; otherwise it is appended after " AND ".
    QTest::newRow("empty") << QString() << "(jour >= '09-01-2024' AND jour < '10-01-2024')";
    QTest::newRow("statement") << " update PASSAGE set montant = 3.5 where montant = 3.2"
                               << " update PASSAGE set montant = 3.5 where montant = 3.2"
                                  " AND (jour >= '09-01-2024' AND jour < '10-01-2024')";
}

void TestKavDateTimePanels::addSQLCondition()
{
    QFETCH(QString, Before);
    QFETCH(QString, After);
    TKavDateBetweenPanel Panel;
    Panel.SetFieldname(QStringLiteral("jour"));
    SetRange(Panel, Day(2024, 9, 1), Day(2024, 9, 30));
    QString SQL = Before;
    Panel.AddSQLCondition(SQL);
    QCOMPARE(SQL, After);
}

void TestKavDateTimePanels::description_data()
{
    QTest::addColumn<QString>("Label");
    QTest::addColumn<QString>("Separator");
    QTest::addColumn<QString>("Suffix");
    QTest::addColumn<QString>("Expected");
    // Description format: label, " du ", start, " au ", end, each date as dd/mm/yyyy with the
    // settings' separator, then the suffix.
    QTest::newRow("French") << "jour" << "/" << QString() << "jour du 01/09/2024 au 30/09/2024";
    QTest::newRow("other separator") << "jour" << "-" << "." << "jour du 01-09-2024 au 30-09-2024.";
    // The constructed single-space label gives two leading spaces.
    QTest::newRow("constructed blank label") << " " << "/" << QString() << "  du 01/09/2024 au 30/09/2024";
    // An empty label falls back to the field name.
    QTest::newRow("empty label takes the column") << QString() << "/" << QString()
                                                    << "jour_passage du 01/09/2024 au 30/09/2024";
}

void TestKavDateTimePanels::description()
{
    QFETCH(QString, Label);
    QFETCH(QString, Separator);
    QFETCH(QString, Suffix);
    QFETCH(QString, Expected);
    TFormatSettings Settings = FrenchFormatSettings();
    // The separator is set before the panel is built and read when the description is made.
    Settings.DateSeparator = Separator.at(0);
    SetFormatSettings(Settings);
    TKavDateBetweenPanel Panel;
    Panel.SetFieldname(QStringLiteral("jour_passage"));
    Panel.SetFieldLabel(Label);
    SetRange(Panel, Day(2024, 9, 1), Day(2024, 9, 30));
    QCOMPARE(Panel.GetDescription(Suffix), Expected);
}

void TestKavDateTimePanels::enablingCascadesToThePickersOnly()
{
    TKavDateBetweenPanel Panel;
    Panel.SetFieldname(QStringLiteral("jour"));
    Panel.SetFieldLabel(QStringLiteral("jour"));
    SetRange(Panel, Day(2024, 9, 1), Day(2024, 9, 1));
    // Disabling the panel disables both pickers, while the "du" caption is not marked disabled on
    // its own account.
    Panel.setEnabled(false);
    QVERIFY(!Panel.EditDebut()->isEnabled());
    QVERIFY(!Panel.EditFin()->isEnabled());
    QVERIFY(!Panel.CaptionDu()->testAttribute(Qt::WA_ForceDisabled));
    // Unlike the combo box, the panel still answers while disabled.
    QCOMPARE(Panel.GetSQLCondition(false), QStringLiteral("(jour >= '09-01-2024' AND jour < '09-02-2024')"));
    QCOMPARE(Panel.GetDescription(QString()), QStringLiteral("jour du 01/09/2024 au 01/09/2024"));

    // Re-enabling the panel enables the end picker as well, even though it was disabled by itself
    // beforehand.
    Panel.EditFin()->setEnabled(false);
    Panel.setEnabled(true);
    QVERIFY(Panel.EditDebut()->isEnabled());
    QVERIFY(Panel.EditFin()->isEnabled());
}

void TestKavDateTimePanels::resizeMovesChildrenByHalfTheChange_data()
{
    QTest::addColumn<QSize>("Change");
    QTest::addColumn<QPoint>("Moved");
    // Children move by half the size change, truncated toward zero: +41 gives 20, -41 gives -20,
    // +1 gives 0, +7 gives 3.
    QTest::newRow("wider by 41") << QSize(41, 0) << QPoint(20, 0);
    QTest::newRow("narrower by 41") << QSize(-41, 0) << QPoint(-20, 0);
    QTest::newRow("wider by 1") << QSize(1, 0) << QPoint(0, 0);
    QTest::newRow("taller by 7") << QSize(0, 7) << QPoint(0, 3);
    QTest::newRow("lower by 7") << QSize(0, -7) << QPoint(0, -3);
    QTest::newRow("both") << QSize(100, 10) << QPoint(50, 5);
}

void TestKavDateTimePanels::resizeMovesChildrenByHalfTheChange()
{
    QFETCH(QSize, Change);
    QFETCH(QPoint, Moved);
    TKavDateBetweenPanel Panel;
    Panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Panel));
    const QList<QWidget *> Children{Panel.EditDebut(), Panel.EditFin(), Panel.CaptionDu(), Panel.CaptionAu()};
    QList<QPoint> Before;
    for (QWidget *Child : Children)
        Before << Child->pos();

    // Each child moves from its first position by Moved on both axes.
    Panel.resize(Panel.size() + Change);
    for (int I = 0; I < Children.size(); ++I)
        QCOMPARE(Children.at(I)->pos(), Before.at(I) + Moved);

    // Going back to 240×30 returns every child to where it began, so the moves follow the size
    // change, not the absolute size.
    Panel.SetBounds(Panel.x(), Panel.y(), 240, 30);
    for (int I = 0; I < Children.size(); ++I)
        QCOMPARE(Children.at(I)->pos(), Before.at(I) + Moved - Moved);
}

void TestKavDateTimePanels::resizeWhileHiddenMovesChildrenOnce()
{
    // A form sets the stored bounds before the panel is first shown.
    QWidget Form;
    auto *Panel = new TKavDateBetweenPanel(&Form);
    // Width 240 to 281 before the first show is a change of 41, applied once: start picker 30 to
    // 50, "au" caption 124 to 144.
    Panel->setGeometry(48, 88, 281, 30);
    Panel->resize(281, 30);
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QCOMPARE(Panel->EditDebut()->pos(), QPoint(50, 5));
    QCOMPARE(Panel->CaptionAu()->pos(), QPoint(144, 8));
}

void TestKavDateTimePanels::leavingEndBeforeStartIsReportedAndMended()
{
    QWidget Form;
    auto *Panel = new TKavDateBetweenPanel(&Form);
    // A button below the panel to take the focus by mouse.
    auto *Other = new QPushButton(QStringLiteral("Exécuter"), &Form);
    Other->move(0, 40);
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    // End on the 5th, before the start on the 10th.
    SetRange(*Panel, Day(2024, 9, 10), Day(2024, 9, 5));
    // The checks run within the focus change: a box shown then, past the one
    // answered below, fails the test.
    const Modal::UnexpectedWindows Unexpected;

    QStringList Shown;
    // Records the text of each box shown and closes it with OK.
    const auto Answer = [&Shown](QWidget *Box) {
        Shown << Modal::TextOf(Box);
        Modal::ClickButton(QStringLiteral("OK"))(Box);
    };
    Panel->EditFin()->setFocus();
    QCOMPARE(QApplication::focusWidget(), Panel->EditFin());
    // Registers Answer for the box expected from the Tab below.
    Modal::WhenShown(Answer);
    QTest::keyClick(Panel->EditFin(), Qt::Key_Tab);
    QTRY_COMPARE(Shown.size(), 1);
    QCOMPARE(Shown.first(), QStringLiteral("La date de fin doit être supérieure ou égale à la date de début"));
    // The end picker is set to the start date, the 10th.
    QCOMPARE(Panel->EditFin()->date(), Day(2024, 9, 10));
    // The window gets its focus back on the end picker once it is active again.
    QTRY_COMPARE(Form.focusWidget(), Panel->EditFin());
    Form.activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), Panel->EditFin());

    // Leaving again, by mouse this time: the range is in order, nothing shows.
    QTest::mouseClick(Other, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), Other);
    QCOMPARE(Shown.size(), 1);
    QCOMPARE(Panel->EditFin()->date(), Day(2024, 9, 10));

    // The start picker moved past the end is not reported until the end picker is left.
    Panel->EditDebut()->setFocus();
    // Start on the 20th, after the end on the 10th, yet leaving the start picker reports nothing.
    Panel->EditDebut()->setDate(Day(2024, 9, 20));
    QTest::keyClick(Panel->EditDebut(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Panel->EditFin());
    QCOMPARE(Shown.size(), 1);
    QCOMPARE(Unexpected.Texts(), QStringList());
}

void TestKavDateTimePanels::typedEndDayIsCheckedOnLeaving()
{
    QWidget Form;
    auto *Panel = new TKavDateBetweenPanel(&Form);
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    SetRange(*Panel, Day(2024, 9, 10), Day(2024, 9, 30));
    Panel->EditFin()->setFocus();
    // Selecting the day section makes "02" replace the day, giving 2 September, before the start
    // on the 10th.
    Panel->EditFin()->setSelectedSection(QDateTimeEdit::DaySection);
    // Typed, not yet committed when the focus leaves.
    QTest::keyClicks(Panel->EditFin(), QStringLiteral("02"));

    QStringList Shown;
    Modal::WhenShown([&Shown](QWidget *Box) {
        Shown << Modal::TextOf(Box);
        Modal::ClickButton(QStringLiteral("OK"))(Box);
    });
    // The Tab leaves with the typed day, which the check sees: one box, and the end is set to the
    // 10th.
    QTest::keyClick(Panel->EditFin(), Qt::Key_Tab);
    QTRY_COMPARE(Shown.size(), 1);
    QCOMPARE(Panel->EditFin()->date(), Day(2024, 9, 10));
}

void TestKavDateTimePanels::openingTheEndCalendarIsNoExit()
{
    // The calendar is where the user mends the range: opening it reports nothing.
    QWidget Form;
    auto *Panel = new TKavDateBetweenPanel(&Form);
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    SetRange(*Panel, Day(2024, 9, 10), Day(2024, 9, 5));
    Panel->EditFin()->setFocus();

    // Any message box fails the test, noted and closed instead of waiting.
    const Modal::UnexpectedWindows Unexpected;

    // A click on the arrow opens the calendar without taking the focus away from the end picker.
    QTest::mouseClick(Panel->EditFin(), Qt::LeftButton, {}, ArrowOf(Panel->EditFin()));
    QCalendarWidget *Calendar = Panel->EditFin()->calendarWidget();
    QTRY_VERIFY(Calendar->isVisible());
    // Escape sent to the calendar's focus proxy closes it with no choice made.
    QTest::keyClick(Calendar->focusProxy(), Qt::Key_Escape);
    QTRY_VERIFY(!Calendar->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), Panel->EditFin());
    QCOMPARE(Unexpected.Texts(), QStringList());
    // No box was shown and the out-of-order end date stays.
    QCOMPARE(Panel->EditFin()->date(), Day(2024, 9, 5));
}

QPoint TestKavDateTimePanels::ArrowOf(TKavdateEdit *Edit)
{
    // The drop-down button sits at the right end of the picker.
    return QPoint(Edit->width() - 6, Edit->height() / 2);
}

void TestKavDateTimePanels::calendarCloseUpRaisesOnDateChangeOnce()
{
    QWidget Form;
    auto *Panel = new TKavDateBetweenPanel(&Form);
    Form.resize(300, 60);
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    SetRange(*Panel, Day(2024, 9, 10), Day(2024, 9, 30));

    // Not assigned: closing a calendar does nothing.
    QTest::mouseClick(Panel->EditDebut(), Qt::LeftButton, {}, ArrowOf(Panel->EditDebut()));
    QCalendarWidget *Calendar = Panel->EditDebut()->calendarWidget();
    QTRY_VERIFY(Calendar->isVisible());
    QTest::keyClick(Calendar, Qt::Key_Escape);
    QTRY_VERIFY(!Calendar->isVisible());

    QList<QObject *> Senders;
    // The handler records each sender it receives.
    Panel->SetOnDateChange([&Senders](QObject *Sender) { Senders << Sender; });

    // Typing a day changes the date without a close-up.
    Panel->EditFin()->setFocus();
    Panel->EditFin()->setSelectedSection(QDateTimeEdit::DaySection);
    // Typed into the day section and confirmed with Return: the date changes, but with no calendar
    // closed there is no call.
    QTest::keyClicks(Panel->EditFin(), QStringLiteral("25"));
    QTest::keyClick(Panel->EditFin(), Qt::Key_Return);
    QCOMPARE(Panel->EditFin()->date(), Day(2024, 9, 25));
    QCOMPARE(Senders.size(), 0);

    // Choosing a day in the start picker's calendar.
    QTest::mouseClick(Panel->EditDebut(), Qt::LeftButton, {}, ArrowOf(Panel->EditDebut()));
    QTRY_VERIFY(Calendar->isVisible());
    // Keys go to the day grid, the calendar's focus.
    QTest::keyClick(Calendar->focusProxy(), Qt::Key_Right);
    QTest::keyClick(Calendar->focusProxy(), Qt::Key_Return);
    QTRY_VERIFY(!Calendar->isVisible());
    // One call, with the panel itself as sender, not the picker.
    QCOMPARE(Senders, QList<QObject *>{Panel});
    QCOMPARE(Panel->EditDebut()->date(), Day(2024, 9, 11));

    // Dismissing the end picker's calendar.
    QTest::mouseClick(Panel->EditFin(), Qt::LeftButton, {}, ArrowOf(Panel->EditFin()));
    QCalendarWidget *EndCalendar = Panel->EditFin()->calendarWidget();
    QTRY_VERIFY(EndCalendar->isVisible());
    // Escape closes without choosing a day, yet it still counts as a close-up: a second call.
    QTest::keyClick(EndCalendar, Qt::Key_Escape);
    QTRY_VERIFY(!EndCalendar->isVisible());
    QCOMPARE(Senders, (QList<QObject *>{Panel, Panel}));
}

void TestKavDateTimePanels::typedDateStaysInTheStartPicker_data()
{
    QTest::addColumn<QString>("ShortDate");
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QDate>("Start");
    const QDate First(2026, 9, 1);
    // Each typed form is tried under a '/' format and a '.' format; whole dates typed in either
    // notation or without separators give 1 September 2026.
    for (const QString &Format : {QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd.mm.yyyy")}) {
        const QByteArray Under = Format.toLatin1() + ": ";
        QTest::newRow(Under + "01/09/2026") << Format << "01/09/2026" << First;
        QTest::newRow(Under + "1/9/2026") << Format << "1/9/2026" << First;
        QTest::newRow(Under + "01.09.2026") << Format << "01.09.2026" << First;
        QTest::newRow(Under + "1.9.2026") << Format << "1.9.2026" << First;
        QTest::newRow(Under + "01092026") << Format << "01092026" << First;
        // Without a year, the year shown is kept: the clock's 2024.
        QTest::newRow(Under + "01/09") << Format << "01/09" << QDate(2024, 9, 1);
        // A '-' is taken as a separator even though it is neither format's separator.
        QTest::newRow(Under + "1-9") << Format << "1-9" << QDate(2024, 9, 1);
        QTest::newRow(Under + "25/12/2026") << Format << "25/12/2026" << QDate(2026, 12, 25);
    }
}

void TestKavDateTimePanels::typedDateStaysInTheStartPicker()
{
    // Regression: the picker's Tab rule also caught the separator keys, which
    // Qt's date editor steps through its parts with, so "/" left the picker.
    QFETCH(QString, ShortDate);
    QFETCH(QString, Typed);
    QFETCH(QDate, Start);
    // The separator is the format's third character: '/' or '.'.
    SetFormatSettings(WithDates(ShortDate, ShortDate.at(2)));
    QWidget Form;
    auto *Before = new QLineEdit(&Form);
    auto *Panel = new TKavDateBetweenPanel(&Form);
    Panel->move(0, 30);
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    Before->setFocus();
    // Tab from the line edit reaches the start picker first.
    QTest::keyClick(Before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Panel->EditDebut());

    QTest::keyClicks(QApplication::focusWidget(), Typed);
    QCOMPARE(QApplication::focusWidget(), Panel->EditDebut());
    QCOMPARE(Panel->EditDebut()->date(), Start);
    // The end picker and both captions stay as they were: no typed key reached them.
    QCOMPARE(Panel->EditFin()->date(), Day(2024, 9, 15));
    QCOMPARE(Panel->CaptionDu()->text(), QStringLiteral("du"));
    QCOMPARE(Panel->CaptionAu()->text(), QStringLiteral("au"));

    // Tab still leaves for the end picker, Shift+Tab comes back.
    Panel->EditFin()->setDate(Start);
    QTest::keyClick(Panel->EditDebut(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Panel->EditFin());
    QTest::keyClick(Panel->EditFin(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), Panel->EditDebut());
    QCOMPARE(Panel->EditDebut()->date(), Start);
}

void TestKavDateTimePanels::keysOpenTheCalendar_data()
{
    QTest::addColumn<int>("Key");
    QTest::addColumn<Qt::KeyboardModifiers>("Modifiers");
    // Alt+Down and F4 each open the calendar.
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("F4") << int(Qt::Key_F4) << Qt::KeyboardModifiers();
}

void TestKavDateTimePanels::keysOpenTheCalendar()
{
    QFETCH(int, Key);
    QFETCH(Qt::KeyboardModifiers, Modifiers);
    QWidget Form;
    auto *Panel = new TKavDateBetweenPanel(&Form);
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    int Closed = 0;
    Panel->SetOnDateChange([&Closed](QObject *) { ++Closed; });
    Panel->EditDebut()->setFocus();

    QTest::keyClick(Panel->EditDebut(), Qt::Key(Key), Modifiers);
    QCalendarWidget *Calendar = Panel->EditDebut()->calendarWidget();
    QTRY_VERIFY(Calendar->isVisible());
    // Opening changes no day.
    QCOMPARE(Panel->EditDebut()->date(), Day(2024, 9, 15));
    // Down moves one week in the grid, from the 15th to the 22nd.
    QTest::keyClick(Calendar->focusProxy(), Qt::Key_Down);
    QTest::keyClick(Calendar->focusProxy(), Qt::Key_Return);
    QTRY_VERIFY(!Calendar->isVisible());
    QCOMPARE(Panel->EditDebut()->date(), Day(2024, 9, 22));
    // Choosing a day and closing calls the handler exactly once.
    QCOMPARE(Closed, 1);
}

void TestKavDateTimePanels::singleClickOnAPartTypesThere_data()
{
    QTest::addColumn<int>("Part");
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QDate>("Expected");
    // Part 0 is the day, 1 the month, 2 the year; only that part is replaced: "03" gives 3
    // September, "11" November, "2026" the year.
    QTest::newRow("day") << 0 << "03" << Day(2024, 9, 3);
    QTest::newRow("month") << 1 << "11" << Day(2024, 11, 15);
    QTest::newRow("year") << 2 << "2026" << Day(2026, 9, 15);
}

void TestKavDateTimePanels::singleClickOnAPartTypesThere()
{
    QFETCH(int, Part);
    QFETCH(QString, Typed);
    QFETCH(QDate, Expected);
    QWidget Form;
    auto *Other = new QLineEdit(&Form);
    auto *Edit = new TKavdateEdit(&Form);
    Edit->move(0, 30);
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    Other->setFocus();

    // "15/09/2024": the point between the two first characters of the part.
    QLineEdit *Box = Edit->findChild<QLineEdit *>();
    // In "15/09/2024", positions 1, 4 and 7 lie between the first two characters of the day, month
    // and year.
    Box->setCursorPosition(QList<int>{1, 4, 7}.at(Part));
    const QPoint Inside = Box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    // The cursor is reset to the start, so the click alone places it in the part.
    Box->setCursorPosition(0);
    QTest::mouseClick(Box, Qt::LeftButton, {}, Inside);
    QCOMPARE(QApplication::focusWidget(), Edit);
    // The click gave focus to the picker, so the keys go to the part clicked.
    QTest::keyClicks(Edit, Typed);
    QCOMPARE(Edit->date(), Expected);
}

void TestKavDateTimePanels::typedDateIsTheDateTypedWhateverTheShownMonth_data()
{
    QTest::addColumn<QString>("ShortDate");
    QTest::addColumn<QDate>("Shown");
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QDate>("Expected");
    const QString French = QStringLiteral("dd/mm/yyyy");
    // A 31st typed over a November day gives 31 January 2027, not a day clamped to November.
    QTest::newRow("31 over November") << French << Day(2025, 11, 3) << "31/1/2027" << Day(2027, 1, 31);
    QTest::newRow("31 over February, dashes") << French << Day(2028, 2, 28) << "31-12-2026" << Day(2026, 12, 31);
    // "3" alone over a February day waits for "0", then gives 30 April 2026.
    QTest::newRow("3 over February waits for its second digit") << French << Day(2026, 2, 10) << "30.4.2026"
                                                                << Day(2026, 4, 30);
    QTest::newRow("leap day, year typed last") << French << Day(2026, 9, 1) << "29/2/2028" << Day(2028, 2, 29);
    QTest::newRow("leap day, no separators") << French << Day(2027, 1, 30) << "29022028" << Day(2028, 2, 29);
    // 29 February in a common year becomes 28 February 2027.
    QTest::newRow("leap day of a common year") << French << Day(2026, 9, 1) << "29/2/2027" << Day(2027, 2, 28);
    // Without a year the year shown stays: 31 October 2026.
    QTest::newRow("day then month, year kept") << French << Day(2026, 2, 1) << "31/10" << Day(2026, 10, 31);
    QTest::newRow("one digit day") << French << Day(2026, 2, 1) << "5/3/2026" << Day(2026, 3, 5);
    // Month-first format: "3/31/2026" reads as 31 March.
    QTest::newRow("month first") << QStringLiteral("mm/dd/yyyy") << Day(2026, 2, 1) << "3/31/2026"
                                 << Day(2026, 3, 31);
}

void TestKavDateTimePanels::typedDateIsTheDateTypedWhateverTheShownMonth()
{
    // Regression: Qt's editor judged a typed day against the month still shown,
    // so "31/1/2027" over a November day gave 30 January, and a "3" typed over
    // a February day jumped on to the month at once.
    QFETCH(QString, ShortDate);
    QFETCH(QDate, Shown);
    QFETCH(QString, Typed);
    QFETCH(QDate, Expected);
    // '/' is the separator, yet the typed dashes and dots are still taken as separators.
    SetFormatSettings(WithDates(ShortDate, QLatin1Char('/')));
    QWidget Form;
    auto *Before = new QLineEdit(&Form);
    auto *Edit = new TKavdateEdit(&Form);
    auto *After = new QLineEdit(&Form);
    Edit->move(0, 30);
    After->move(0, 60);
    Edit->setDate(Shown);
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    // Typed plainly, then as on keyboards where digits and separators need Shift.
    for (const bool Shifted : {false, true}) {
        Edit->setDate(Shown);
        Before->setFocus();
        QTest::keyClick(Before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Edit);

        for (QChar C : Typed) {
            if (Shifted)
                QTest::keyPress(Edit, Qt::Key_Shift);
            // Each character is sent as a key click with its Latin-1 code.
            QTest::keyClick(Edit, C.toLatin1(), Shifted ? Qt::ShiftModifier : Qt::NoModifier);
            if (Shifted)
                QTest::keyRelease(Edit, Qt::Key_Shift, Qt::ShiftModifier);
        }
        QCOMPARE(QApplication::focusWidget(), Edit);
        QCOMPARE(Edit->date(), Expected);
        // Tab leaves for the next line edit, and the date typed stays.
        QTest::keyClick(Edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), After);
        QCOMPARE(Edit->date(), Expected);
    }
}

QTEST_MAIN(TestKavDateTimePanels)
#include "tst_kavdatetimepanels.moc"
