/*
 * Drives a currency amount field through Qt Test and checks what each input leaves behind. Key
 * clicks, pastes, input-method commits and context-menu actions go into a TCurrencyEdit, and each
 * test then checks the edit text, the value read from it, the display text, beep counts or the
 * message boxes shown. init puts French format settings in place before every test, so the decimal
 * comma and blank grouping hold unless a row switches to English or C settings. TAmountForm
 * supplies a window with a second line edit, so Tab moves focus in and out and the field's entry
 * and exit handling runs. Each data-driven test pairs a _data table with a body that fetches the
 * same columns.
 */
#include "Beep.h"
#include "CurrEdit.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "SQLValueText.h"
#include "support/Modal.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// Positive and negative sections, each with grouping and two decimals; under French settings the
// tests expect 12,5 to show as 12,50 and 1234567,8 as 1 234 567,80.
const QString AmountFormat = QStringLiteral(",0.00;-,0.00");

// A window with the amount field and a second box to move the focus to.
struct TAmountForm {
    // Owns both children through Qt parenting, so Edit and Other are deleted with the window and
    // the raw pointers need no cleanup.
    QWidget Window;
    TCurrencyEdit *Edit;
    QLineEdit *Other;

    TAmountForm()
    {
        auto *Layout = new QVBoxLayout(&Window);
        Edit = new TCurrencyEdit(&Window);
        // Set before the window is shown, so even the first display text follows AmountFormat, as
        // the first test checks with 0,00.
        Edit->SetDisplayFormat(AmountFormat);
        Other = new QLineEdit(&Window);
        Layout->addWidget(Edit);
        Layout->addWidget(Other);
        Window.resize(240, 80);
        Window.show();
        QApplication::setActiveWindow(&Window);
        // Focus starts in Other, so a later Enter is a real Tab entry into the field, which is
        // what triggers its auto-select.
        Other->setFocus(Qt::OtherFocusReason);
    }
    // Every test using the form checks this first, because moving focus by Tab only behaves as
    // expected once the window is active and Other holds the focus.
    bool Ready() { return QTest::qWaitForWindowActive(&Window) && Other->hasFocus(); }
    // Tab from the other box wraps round to the field, as a user enters it.
    void Enter() { QTest::keyClick(Other, Qt::Key_Tab); }
    // Tabbing out runs the field's exit handling: OnExit, rounding, bounds, and on an error a
    // message box that sends focus back.
    void Leave() { QTest::keyClick(Edit, Qt::Key_Tab); }
};

// Types the text key by key; characters beyond ASCII come as the keyboard
// sends them, as key events carrying the character.
void Type(QWidget *Target, const QString &Text)
{
    // Iterates UTF-16 units, so a character outside the basic plane would go out as two separate
    // key events.
    for (QChar C : Text) {
        // ASCII maps to a key code through keyClick; any other character is sent as Key_unknown
        // carrying the text, which is how the field receives € or é from a keyboard.
        if (C.unicode() < 128)
            QTest::keyClick(Target, char(C.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, Target, Qt::Key_unknown, QString(C), Qt::NoModifier);
    }
}

// Columns of ink (pixels unlike the background) in a picture of the field.
std::pair<int, int> InkColumns(const QImage &Picture)
{
    // Samples the background at the middle column, three pixels from the top, a spot the text is
    // assumed not to reach.
    const QRgb Background = Picture.pixel(Picture.width() / 2, 3);
    int First = -1;
    int Last = -1;
    // A three-pixel margin on every side skips the frame. A column counts as ink when any pixel in
    // it is more than 60 grey levels darker than the background, and the break stops scanning that
    // column at its first such pixel.
    for (int X = 3; X < Picture.width() - 3; ++X)
        for (int Y = 3; Y < Picture.height() - 3; ++Y)
            if (qGray(Picture.pixel(X, Y)) < qGray(Background) - 60) {
                if (First < 0)
                    First = X;
                Last = X;
                break;
            }
    // Returns {-1, -1} when no column has ink, which then fails the callers' range checks.
    return {First, Last};
}

} // namespace

class TestCurrEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and before each data row, so a row that switches to English
    // settings does not carry over into the next.
    void init() { SetFormatSettings(FrenchFormatSettings()); }

    void typingAmountShowsEditAndDisplayForms()
    {
        TAmountForm Form;
        QVERIFY(Form.Ready());
        int Exits = 0;
        Form.Edit->SetOnExit([&]() { ++Exits; });
        // Unfocused, a zero value is shown through the display format.
        QCOMPARE(Form.Edit->DisplayText(), QStringLiteral("0,00"));
        Form.Enter();
        QVERIFY(Form.Edit->hasFocus());
        QCOMPARE(Form.Edit->text(), QString()); // zero is empty while editing
        // keyClicks sends ASCII keys; the point is turned into the French decimal comma as it is
        // typed.
        QTest::keyClicks(Form.Edit, QStringLiteral("12.5"));
        QCOMPARE(Form.Edit->text(), QStringLiteral("12,5"));
        QCOMPARE(double(Form.Edit->Value()), 12.5); // read while still focused
        // Focused: the edit text is painted as typed, from the left.
        const auto [FocusedFirst, FocusedLast] = InkColumns(Form.Edit->grab().toImage());
        // The edit text is left-aligned, so its first ink column must fall within 10 pixels of the
        // left edge.
        QVERIFY(FocusedFirst >= 0 && FocusedFirst < 10);

        Form.Leave();
        QVERIFY(Form.Other->hasFocus());
        // OnExit runs once for each time the field is left.
        QCOMPARE(Exits, 1);
        QCOMPARE(Form.Edit->text(), QStringLiteral("12,5"));
        // After leaving, the caret goes back to position 0 while text() keeps the edit form.
        QCOMPARE(Form.Edit->cursorPosition(), 0);
        QCOMPARE(Form.Edit->DisplayText(), QStringLiteral("12,50"));
        // Unfocused: the display text is painted, ending at the right margin.
        const QImage Picture = Form.Edit->grab().toImage();
        const auto [First, Last] = InkColumns(Picture);
        // The display text is right-aligned, so its last ink column must fall within 12 pixels of
        // the right edge.
        QVERIFY2(Last > Picture.width() - 12, qPrintable(QString::number(Last)));
        const int Width = Form.Edit->fontMetrics().horizontalAdvance(QStringLiteral("12,50"));
        // The ink span must match the font's advance for 12,50 within 3 pixels, which shows that
        // the display text was painted rather than the edit text 12,5.
        QVERIFY2(qAbs((Last - First + 1) - Width) <= 3, qPrintable(QStringLiteral("%1..%2").arg(First).arg(Last)));

        // The bigger amounts of the window's format.
        Form.Enter();
        // The Tab entry selected the previous text, so these keys replace it.
        QTest::keyClicks(Form.Edit, QStringLiteral("1234567,8"));
        Form.Leave();
        // French grouping puts a blank between thousands.
        QCOMPARE(Form.Edit->DisplayText(), QStringLiteral("1 234 567,80"));
        Form.Enter();
        QTest::keyClicks(Form.Edit, QStringLiteral("-2,5"));
        Form.Leave();
        QCOMPARE(Form.Edit->DisplayText(), QStringLiteral("-2,50"));
    }

    void typedCharacters_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("caret"); // -1: the whole text selected
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("beepOnError");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("beeps");
        // Bounds of 0 and 0 mean no bound, as boundRule shows. Each refused key beeps once while
        // beeping is on.
        QTest::newRow("third decimal refused") << "1,25" << 4 << 0.0 << 0.0 << 0 << true << "3" << "1,25" << 1;
        QTest::newRow("decimal before the others refused") << "1,25" << 2 << 0.0 << 0.0 << 0 << true << "7" << "1,25" << 1;
        QTest::newRow("comma and point both give the separator") << "" << 0 << 0.0 << 0.0 << 0 << true << "1,5" << "1,5" << 0;
        QTest::newRow("second separator refused") << "1,2" << 3 << 0.0 << 0.0 << 0 << true << "." << "1,2" << 1;
        // Three refused characters give three beeps; the € goes through Type's non-ASCII path.
        QTest::newRow("letters refused") << "12" << 2 << 0.0 << 0.0 << 0 << true << "a€x" << "12" << 3;
        QTest::newRow("blank is the French group separator") << "1" << 1 << 0.0 << 0.0 << 0 << true << " 234" << "1 234" << 0;
        // A minus is taken only at the start of the text, and only when the bounds allow a
        // negative amount.
        QTest::newRow("minus refused with bounds 0..100") << "5" << 0 << 0.0 << 100.0 << 0 << true << "-" << "5" << 1;
        QTest::newRow("minus taken without bounds") << "5" << 0 << 0.0 << 0.0 << 0 << true << "-" << "-5" << 0;
        QTest::newRow("minus after a digit refused") << "5" << 1 << 0.0 << 0.0 << 0 << true << "-" << "5" << 1;
        QTest::newRow("selection replaced") << "123" << -1 << 0.0 << 0.0 << 0 << true << "9" << "9" << 0;
        // Decimals are counted from the separator up to the E, so the 5 becomes only the second
        // decimal of the mantissa.
        QTest::newRow("exponent decimals counted up to E") << "1,2E3" << 3 << 0.0 << 0.0 << 0 << true << "5" << "1,25E3" << 0;
        QTest::newRow("no beep when switched off") << "1,25" << 4 << 0.0 << 0.0 << 0 << false << "3" << "1,25" << 0;
        // MaxLength 3 stops typing without a beep for the keys beyond the limit.
        QTest::newRow("longest edit text") << "" << 0 << 0.0 << 0.0 << 3 << true << "12345" << "123" << 0;
    }
    void typedCharacters()
    {
        QFETCH(QString, start);
        QFETCH(int, caret);
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(int, maxLength);
        QFETCH(bool, beepOnError);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(int, beeps);
        TAmountForm Form;
        QVERIFY(Form.Ready());
        // Bounds, length and beeping are set before entering, so they already apply to the first
        // typed key.
        Form.Edit->SetMinValue(minValue);
        Form.Edit->SetMaxValue(maxValue);
        Form.Edit->SetMaxLength(maxLength);
        Form.Edit->SetBeepOnError(beepOnError);
        Form.Enter();
        // Written after the field has taken focus, so the entry, which turns the value into edit
        // text, does not replace the start text.
        Form.Edit->setText(start);
        if (caret < 0)
            Form.Edit->selectAll();
        else
            Form.Edit->setCursorPosition(caret);
        // Beep::Count is a running total, so the test compares only the difference.
        const int Before = Beep::Count();
        Type(Form.Edit, typed);
        QCOMPARE(Form.Edit->text(), expected);
        QCOMPARE(Beep::Count() - Before, beeps);
    }

    void enterAndEscapeReachTheWindow()
    {
        QDialog Dialog;
        auto *Layout = new QVBoxLayout(&Dialog);
        auto *Edit = new TCurrencyEdit(&Dialog);
        auto *Ok = new QPushButton(QStringLiteral("OK"), &Dialog);
        // As the default button, OK is clicked by Return in the dialog, but only if the field
        // passes the key on.
        Ok->setDefault(true);
        Layout->addWidget(Edit);
        Layout->addWidget(Ok);
        QObject::connect(Ok, &QPushButton::clicked, &Dialog, &QDialog::accept);
        QSignalSpy Accepted(&Dialog, &QDialog::accepted);
        QSignalSpy Rejected(&Dialog, &QDialog::rejected);
        Dialog.show();
        QApplication::setActiveWindow(&Dialog);
        QVERIFY(QTest::qWaitForWindowActive(&Dialog));
        Edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(Edit, QStringLiteral("4"));
        QTest::keyClick(Edit, Qt::Key_Return);
        QCOMPARE(Accepted.count(), 1);
        QCOMPARE(Edit->text(), QStringLiteral("4")); // Enter is not typed into the box

        // Accepting hid the dialog; it is shown again and reuses the same field and spies.
        Dialog.show();
        QApplication::setActiveWindow(&Dialog);
        QVERIFY(QTest::qWaitForWindowActive(&Dialog));
        // Written before focusing, so 3 is the last value that Escape brings back.
        Edit->SetValue(3);
        Edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(Edit, QStringLiteral("7"));
        // Escape both restores 3 in the field and reaches the dialog, which rejects.
        QTest::keyClick(Edit, Qt::Key_Escape);
        QCOMPARE(Rejected.count(), 1);
        QCOMPARE(Edit->text(), QStringLiteral("3"));
    }

    void escapeBringsBackLastValue()
    {
        TAmountForm Form;
        QVERIFY(Form.Ready());
        Form.Edit->SetValue(3.5);
        Form.Enter();
        QVERIFY(Form.Edit->hasSelectedText()); // entered by Tab: all selected
        QTest::keyClicks(Form.Edit, QStringLiteral("78"));
        QCOMPARE(Form.Edit->text(), QStringLiteral("78"));
        // Escape brings back the value held at entry, selects all of it and keeps the focus.
        QTest::keyClick(Form.Edit, Qt::Key_Escape);
        QCOMPARE(Form.Edit->text(), QStringLiteral("3,5"));
        QCOMPARE(Form.Edit->selectedText(), QStringLiteral("3,5"));
        QVERIFY(Form.Edit->hasFocus());
    }

    void mouseEntryKeepsTheCaret()
    {
        TAmountForm Form;
        QVERIFY(Form.Ready());
        Form.Edit->SetValue(1234);
        // Clicking at x=4 enters by mouse: the caret goes where the click was and nothing is
        // selected, unlike a Tab entry.
        QTest::mouseClick(Form.Edit, Qt::LeftButton, {}, QPoint(4, Form.Edit->height() / 2));
        QVERIFY(Form.Edit->hasFocus());
        QCOMPARE(Form.Edit->text(), QStringLiteral("1234"));
        QVERIFY(!Form.Edit->hasSelectedText());

        Form.Leave();
        // With auto-select off, even a Tab entry leaves the text unselected.
        Form.Edit->SetAutoSelect(false);
        Form.Enter();
        QVERIFY(!Form.Edit->hasSelectedText());
    }

    void pasting()
    {
        TAmountForm Form;
        QVERIFY(Form.Ready());
        Form.Enter();
        QTest::keyClicks(Form.Edit, QStringLiteral("5"));

        QApplication::clipboard()->setText(QStringLiteral("abc"));
        int Before = Beep::Count();
        // A paste that does not read as an amount is refused: the text from before the paste comes
        // back, selected, with one beep.
        QTest::keyClick(Form.Edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Form.Edit->text(), QStringLiteral("5"));
        QCOMPARE(Form.Edit->selectedText(), QStringLiteral("5"));
        QCOMPARE(Beep::Count() - Before, 1);

        // A paste may carry more decimals than can be typed; leaving rounds them.
        QApplication::clipboard()->setText(QStringLiteral("1,234"));
        Before = Beep::Count();
        QTest::keyClick(Form.Edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Form.Edit->text(), QStringLiteral("1,234"));
        // A readable paste causes no beep.
        QCOMPARE(Beep::Count(), Before);
        Form.Leave();
        // Leaving rounds to two decimals, so 1,234 becomes 1,23 in both the text and the value.
        QCOMPARE(Form.Edit->text(), QStringLiteral("1,23"));
        QCOMPARE(double(Form.Edit->Value()), 1.23);
    }

    void contextMenuPasteIsRecovered()
    {
        TAmountForm Form;
        QVERIFY(Form.Ready());
        Form.Enter();
        QTest::keyClicks(Form.Edit, QStringLiteral("5"));
        QApplication::clipboard()->setText(QStringLiteral("x1"));
        // Sent directly to the field so it builds its standard context menu; QTRY_VERIFY then
        // polls until that menu is the active popup.
        QContextMenuEvent Request(QContextMenuEvent::Mouse, QPoint(4, 4), Form.Edit->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(Form.Edit, &Request);
        QMenu *Menu = nullptr;
        QTRY_VERIFY((Menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *PasteAction = nullptr;
        // Finds the entry by the text of the line edit's standard Paste action, which starts with
        // &Paste when the application is not translated.
        for (QAction *Action : Menu->actions())
            if (Action->text().startsWith(QStringLiteral("&Paste")))
                PasteAction = Action;
        QVERIFY(PasteAction);
        const int Before = Beep::Count();
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(PasteAction).center());
        // A paste from the menu does not go through Ctrl+V, yet the field still undoes the
        // unreadable x1 and beeps once.
        QCOMPARE(Form.Edit->text(), QStringLiteral("5"));
        QCOMPARE(Beep::Count() - Before, 1);
    }

    void otherWaysOfTypingAreFiltered()
    {
        TAmountForm Form;
        QVERIFY(Form.Ready());
        Form.Enter();
        // An input-method commit arrives without key events; the field filters the whole string,
        // dropping é and turning the point into a comma.
        QInputMethodEvent Composed;
        Composed.setCommitString(QStringLiteral("1é.5"));
        QApplication::sendEvent(Form.Edit, &Composed);
        QCOMPARE(Form.Edit->text(), QStringLiteral("1,5"));
        // AltGr (Control and Alt) types characters; they are filtered too.
        const int Before = Beep::Count();
        // With Control and Alt held, a key that carries text is treated as typing, so € is refused
        // with a beep instead of being taken as a shortcut.
        QTest::sendKeyEvent(QTest::Click, Form.Edit, Qt::Key_E, QStringLiteral("€"),
                            Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(Form.Edit->text(), QStringLiteral("1,5"));
        QCOMPARE(Beep::Count() - Before, 1);
    }

    void leavingHoldsWithinBounds()
    {
        TAmountForm Form;
        QVERIFY(Form.Ready());
        Form.Edit->SetMinValue(0);
        Form.Edit->SetMaxValue(100);
        Form.Enter();
        QTest::keyClicks(Form.Edit, QStringLiteral("150"));
        Form.Leave();
        QVERIFY(Form.Other->hasFocus());
        // Without SetCheckOnExit, leaving clamps 150 to the maximum 100 instead of showing an
        // error.
        QCOMPARE(Form.Edit->text(), QStringLiteral("100"));
        QCOMPARE(double(Form.Edit->Value()), 100.0);
    }

    void leavingWithAnError_data()
    {
        QTest::addColumn<bool>("checkOnExit");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // With CheckOnExit on, an amount out of bounds is reported instead of clamped.
        QTest::newRow("out of bounds, checked on exit")
            << true << false << "150" << "La valeur doit être comprise entre 0,00 et 100,00.";
        QTest::newRow("unreadable text") << false << false << "1e"
                                         << "'1e' n'est pas une valeur en virgule flottante correcte.";
        // Under English settings the comma is the group separator, and 3,20 lacks a three-digit
        // group, so it is unreadable.
        QTest::newRow("decimal comma under a comma group")
            << false << true << "3,20" << "'3,20' n'est pas une valeur en virgule flottante correcte.";
    }
    void leavingWithAnError()
    {
        QFETCH(bool, checkOnExit);
        QFETCH(bool, english);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // init has already set French; only English rows switch.
        if (english)
            SetFormatSettings(EnglishFormatSettings());
        TAmountForm Form;
        QVERIFY(Form.Ready());
        Form.Edit->SetMinValue(0);
        Form.Edit->SetMaxValue(100);
        Form.Edit->SetCheckOnExit(checkOnExit);
        int Exits = 0;
        Form.Edit->SetOnExit([&]() { ++Exits; });
        Form.Enter();
        // "1e" cannot be typed (it does not convert); it stands in the box as
        // after deleting the exponent's digits.
        Form.Edit->setText(typed);

        QString Shown;
        QString Kind;
        // Registered before leaving, because the box appears during Leave; the handler records the
        // box's text and object name, then clicks OK to close it.
        Modal::WhenShown([&](QWidget *Box) {
            Shown = Modal::TextOf(Box);
            Kind = Box->objectName();
            Modal::ClickButton(QStringLiteral("OK"))(Box);
        });
        Form.Leave();
        // Polls until the handler has run and recorded the message.
        QTRY_COMPARE(Shown, message);
        QCOMPARE(Kind, QStringLiteral("ErrorBox"));
        // The focus went back to the field; the window has it again once it is
        // active again (the offscreen platform does not reactivate it itself).
        QCOMPARE(Form.Window.focusWidget(), Form.Edit);
        QApplication::setActiveWindow(&Form.Window);
        QTRY_VERIFY(Form.Edit->hasFocus());
        QCOMPARE(Form.Edit->text(), typed);
        // After the error the whole text is selected, so the next keys replace it.
        QCOMPARE(Form.Edit->selectedText(), typed);
        // Focused() still reports the field as being edited after the refused exit.
        QVERIFY(Form.Edit->Focused());
        // An exit that failed does not run OnExit.
        QCOMPARE(Exits, 0);

        // Mended, the field can be left.
        QTest::keyClicks(Form.Edit, QStringLiteral("42"));
        Form.Leave();
        QVERIFY(Form.Other->hasFocus());
        QCOMPARE(Exits, 1);
        QCOMPARE(Form.Edit->DisplayText(), english ? QStringLiteral("42.00") : QStringLiteral("42,00"));
    }

    void typedAndPastedAmounts_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // "C": what a process under the C or POSIX locale is given.
        for (const char *Name : {"French", "C"}) {
            // Row names are prefixed with the settings name; French and C settings get the same
            // five rows and the same expectations.
            const QByteArray Row = QByteArray(Name) + ", ";
            QTest::newRow(Row + "typed 3,20") << Name << false << "3,20" << "3,20" << 3.2;
            // Typed, the point becomes the decimal comma.
            QTest::newRow(Row + "typed 3.20") << Name << false << "3.20" << "3,20" << 3.2;
            // Pasted, the text stays as given yet still reads as 3.2.
            QTest::newRow(Row + "pasted 3.20") << Name << true << "3.20" << "3.20" << 3.2;
            QTest::newRow(Row + "pasted 1 234,50") << Name << true << "1 234,50" << "1 234,50" << 1234.5;
            // 3 20 has a short group, so the paste is undone, leaving the empty edit text that
            // stands for zero.
            QTest::newRow(Row + "pasted 3 20, undone") << Name << true << "3 20" << "" << 0.0;
        }
        QTest::newRow("English, typed 3.20") << "English" << false << "3.20" << "3.20" << 3.2;
        QTest::newRow("English, typed 1,234.5") << "English" << false << "1,234.5" << "1,234.5" << 1234.5;
        // Typed, the text stays as the user wrote it and reads as no amount.
        QTest::newRow("English, typed 3,20") << "English" << false << "3,20" << "3,20" << 0.0;
        // After a comma group only three digits fit, so the fourth 0 is refused and 3,200 reads as
        // 3200.
        QTest::newRow("English, typed 3,2000 stops") << "English" << false << "3,2000" << "3,200" << 3200.0;
        QTest::newRow("English, pasted 1,234.50") << "English" << true << "1,234.50" << "1,234.50" << 1234.5;
        QTest::newRow("English, pasted 3,20, undone") << "English" << true << "3,20" << "" << 0.0;
        // The inner group of two makes the text unreadable, so the paste is undone.
        QTest::newRow("English, pasted 12,34,567, undone") << "English" << true << "12,34,567" << "" << 0.0;
    }
    void typedAndPastedAmounts()
    {
        QFETCH(QString, settings);
        QFETCH(bool, pasted);
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(double, value);
        // C settings come from QLocale::c rather than from a fixed set.
        SetFormatSettings(settings == QLatin1String("English") ? EnglishFormatSettings()
                          : settings == QLatin1String("C")     ? FormatSettingsOf(QLocale::c())
                                                               : FrenchFormatSettings());
        TAmountForm Form;
        QVERIFY(Form.Ready());
        Form.Enter();
        if (pasted) {
            QApplication::clipboard()->setText(input);
            QTest::keyClick(Form.Edit, Qt::Key_V, Qt::ControlModifier);
        } else {
            Type(Form.Edit, input);
        }
        QCOMPARE(Form.Edit->text(), text);
        QCOMPARE(double(Form.Edit->Value()), value);
    }

    void readingRule_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << true << "12,5" << 12.5;
        QTest::newRow("point taken as separator") << true << "12.5" << 12.5;
        QTest::newRow("blanks and groups") << true << " 1 234,5 " << 1234.5;
        QTest::newRow("empty is zero") << true << "" << 0.0;
        QTest::newRow("minus alone is zero") << true << "-" << 0.0;
        QTest::newRow("negative") << true << "-2,5" << -2.5;
        QTest::newRow("exponent") << true << "1,5E2" << 150.0;
        // With MinValue left at 0, an unreadable text reads as 0.
        QTest::newRow("unreadable gives MinValue") << true << "abc" << 0.0;
        QTest::newRow("English groups removed") << false << "1,234.5" << 1234.5;
        QTest::newRow("English groups of three") << false << "1,234,567" << 1234567.0;
        // A group separator not followed by three digits makes no number.
        QTest::newRow("English comma before two digits") << false << "3,20" << 0.0;
        QTest::newRow("English comma before four digits") << false << "1,2345" << 0.0;
        QTest::newRow("English short inner group") << false << "1,23,456" << 0.0;
        QTest::newRow("French short group") << true << "1 23,5" << 0.0;
    }
    void readingRule()
    {
        QFETCH(bool, french);
        QFETCH(QString, text);
        QFETCH(double, value);
        if (!french)
            SetFormatSettings(EnglishFormatSettings());
        // A field with no window; reading the value needs no focus.
        TCurrencyEdit Edit;
        Edit.setText(text);
        QCOMPARE(double(Edit.Value()), value);
        QCOMPARE(Edit.text(), text); // reading leaves the edit text alone
    }

    void valueAndTextWrites()
    {
        TCurrencyEdit Edit;
        // Writes round to two decimals: 3.456 becomes 3,46 in both text and value.
        Edit.SetValue(3.456);
        QCOMPARE(Edit.text(), QStringLiteral("3,46"));
        QCOMPARE(double(Edit.Value()), 3.46);

        // SetText trims outer blanks and drops group blanks, so 1 000,5 becomes 1000,5.
        Edit.SetText(QStringLiteral(" 1 000,5 "));
        QCOMPARE(Edit.text(), QStringLiteral("1000,5"));
        try {
            // For unreadable text SetText throws EConvertError, and the previous text stays.
            Edit.SetText(QStringLiteral("abc"));
            QFAIL("no conversion error");
        } catch (const EConvertError &E) {
            QCOMPARE(E.Message(), QStringLiteral("'abc' n'est pas une valeur en virgule flottante correcte"));
        }
        QCOMPARE(Edit.text(), QStringLiteral("1000,5"));

        // Fewer decimal places re-round the current amount: 1000,5 becomes 1001.
        Edit.SetDecimalPlaces(0);
        QCOMPARE(Edit.text(), QStringLiteral("1001"));
        // With ZeroEmpty off, zero is written as 0 instead of an empty text.
        Edit.SetZeroEmpty(false);
        Edit.Clear();
        QCOMPARE(Edit.text(), QStringLiteral("0"));
        QCOMPARE(double(Edit.Value()), 0.0);
        // The line edit's own clear, reached through the base class, gives
        // the amount Clear gives: the value is always read from the text.
        Edit.SetText(QStringLiteral("12"));
        static_cast<QLineEdit &>(Edit).clear();
        QCOMPARE(double(Edit.Value()), 0.0);

        // An unreadable text reads as MinValue, which need not be within MaxValue.
        Edit.SetMinValue(5);
        QCOMPARE(Edit.text(), QStringLiteral("5"));
        Edit.setText(QStringLiteral("x"));
        QCOMPARE(double(Edit.Value()), 5.0);
    }

    void boundRule_data()
    {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<double>("written");
        QTest::addColumn<double>("held");
        // Equal bounds, 0 and 0 included, hold nothing. When MaxValue is below MinValue, a zero
        // MaxValue leaves only the lower bound, a zero MinValue only the upper, and otherwise
        // neither bound holds.
        QTest::newRow("no bound by default") << 0.0 << 0.0 << -1e9 << -1e9;
        QTest::newRow("equal bounds: none") << 5.0 << 5.0 << 7.0 << 7.0;
        QTest::newRow("below the range") << 1.0 << 10.0 << 0.5 << 1.0;
        QTest::newRow("above the range") << 1.0 << 10.0 << 11.0 << 10.0;
        QTest::newRow("within the range") << 1.0 << 10.0 << 5.0 << 5.0;
        QTest::newRow("max 0 below min: lower only") << 5.0 << 0.0 << 2.0 << 5.0;
        QTest::newRow("max 0 below min: no upper") << 5.0 << 0.0 << 1e6 << 1e6;
        QTest::newRow("min 0 above max: upper only") << 0.0 << -5.0 << 1.0 << -5.0;
        QTest::newRow("min 0 above max: no lower") << 0.0 << -5.0 << -9.0 << -9.0;
        QTest::newRow("crossed, neither 0: none") << 10.0 << 1.0 << 50.0 << 50.0;
    }
    void boundRule()
    {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(double, written);
        QFETCH(double, held);
        TCurrencyEdit Edit;
        Edit.SetMaxValue(maxValue);
        Edit.SetMinValue(minValue);
        // Written only after both bounds are set, so the clamp uses the final pair.
        Edit.SetValue(written);
        QCOMPARE(double(Edit.Value()), held);
    }

    void newBoundsApplyToTheValue()
    {
        TCurrencyEdit Edit;
        Edit.SetValue(50);
        // New bounds clamp the held value: 50 drops to 10 once MaxValue is 10, and MinValue 1 then
        // leaves it alone.
        Edit.SetMaxValue(10);
        Edit.SetMinValue(1);
        QCOMPARE(Edit.text(), QStringLiteral("10"));
        Edit.SetCheckOnExit(true);
        // setText does not clamp, so with CheckOnExit on, CheckRange throws ERangeError for 0,5.
        Edit.setText(QStringLiteral("0,5"));
        try {
            Edit.CheckRange();
            QFAIL("no range error");
        } catch (const ERangeError &E) {
            // The bounds appear formatted with two decimals and the French comma; this message has
            // no final point, while the box in leavingWithAnError ends with one.
            QCOMPARE(E.Message(), QStringLiteral("La valeur doit être comprise entre 1,00 et 10,00"));
        }
    }

    void defaultDisplayFormat_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        // As the format column shows, CurrencyFormat 0 puts the symbol before, 1 after with no
        // blank, 2 before with a blank and 3 after with a blank; with 0 decimals, -1234,5 shows as
        // -1 235.
        QTest::newRow("blank and symbol after") << "€" << 3 << 2 << ",0.00 €;-,0.00 €" << "-1 234,50 €";
        QTest::newRow("symbol before") << "$" << 0 << 2 << "$,0.00;-$,0.00" << "-$1 234,50";
        QTest::newRow("symbol after") << "F" << 1 << 0 << ",0.F;-,0.F" << "-1 235F";
        // The point inside the symbol is quoted, so the format does not read it as the decimal
        // point.
        QTest::newRow("points of the symbol quoted") << "Fr." << 2 << 2 << "Fr'.' ,0.00;-Fr'.' ,0.00"
                                                     << "-Fr. 1 234,50";
    }
    void defaultDisplayFormat()
    {
        QFETCH(QString, symbol);
        QFETCH(int, position);
        QFETCH(int, decimals);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        TFormatSettings Settings = FrenchFormatSettings();
        Settings.CurrencyString = symbol;
        Settings.CurrencyFormat = position;
        Settings.CurrencyDecimals = decimals;
        SetFormatSettings(Settings);
        TCurrencyEdit Edit;
        QCOMPARE(Edit.DisplayFormat(), format);
        // A format derived from the settings is not stored; one set explicitly is stored, even
        // when it is empty.
        QVERIFY(!Edit.IsFormatStored());
        Edit.SetValue(-1234.5);
        QCOMPARE(Edit.DisplayText(), shown);
        // With an empty display format, the value is shown in plain form, with no grouping and no
        // fixed decimals.
        Edit.SetDisplayFormat(QString());
        QCOMPARE(Edit.DisplayText(), QStringLiteral("-1234,5"));
        QVERIFY(Edit.IsFormatStored());
    }

    void formSettingsByProperty()
    {
        // What a stored form does to a promoted field: one property at a time.
        TCurrencyEdit Edit;
        QVERIFY(Edit.setProperty("DisplayFormat", AmountFormat));
        QVERIFY(Edit.setProperty("DecimalPlaces", 3u));
        // MaxValue and MinValue come before Value, so 2.5 is written inside the final bounds.
        QVERIFY(Edit.setProperty("MaxValue", 100.0));
        QVERIFY(Edit.setProperty("MinValue", 1.0));
        QVERIFY(Edit.setProperty("Value", 2.5));
        QVERIFY(Edit.setProperty("Alignment", QVariant::fromValue(TCustomNumEdit::taCenter)));
        // The display follows AmountFormat's two decimals even with three DecimalPlaces, while the
        // edit text drops the trailing zeros.
        QCOMPARE(Edit.DisplayText(), QStringLiteral("2,50"));
        QCOMPARE(Edit.text(), QStringLiteral("2,5"));
        QCOMPARE(Edit.DecimalPlaces(), 3u);
        QCOMPARE(Edit.Alignment(), TCustomNumEdit::taCenter);
        QCOMPARE(Edit.property("MinValue").toDouble(), 1.0);
        Edit.setText(QStringLiteral("500"));
        // setText left 500 as typed; reading Value applies the bound and gives 100.
        QCOMPARE(Edit.property("Value").toDouble(), 100.0);
    }

    // Whatever a user types or pastes, the field stands and its amount goes
    // into SQL with a decimal point only.
    void anyInputIsSurvived()
    {
        TAmountForm Form;
        QVERIFY(Form.Ready());
        Form.Edit->SetBeepOnError(false);
        // Digits, both separators, both signs, exponent letters, a blank, a non-ASCII symbol, a
        // letter and a quote.
        const QString Alphabet = QStringLiteral("0123456789.,-+eE €a'");
        // The pastes include 400 nines, huge and tiny exponents, negative zero, a lone sign
        // between blanks, tab and newline, and non-Latin digits.
        const QStringList Pastes = {QStringLiteral("9").repeated(400), QStringLiteral("1e4000"),
                                    QStringLiteral("1e-4000"), QStringLiteral("-0"), QStringLiteral("1,5e300"),
                                    QStringLiteral(" - "), QStringLiteral("\t1\n"), QStringLiteral("١٢٣")};
        // A fixed seed gives the same random texts on every run, so a failure can be replayed.
        QRandomGenerator Random(20260901);
        for (int Round = 0; Round < 200; ++Round) {
            Form.Enter();
            QString Typed;
            // Each round types between 1 and 29 characters, because bounded excludes its upper
            // end.
            for (int I = Random.bounded(1, 30); I > 0; --I)
                Typed += Alphabet.at(Random.bounded(Alphabet.size()));
            Type(Form.Edit, Typed);
            // Every fourth round also pastes one of the Pastes at the caret.
            if (Round % 4 == 0) {
                QApplication::clipboard()->setText(Pastes.at(Random.bounded(Pastes.size())));
                QTest::keyClick(Form.Edit, Qt::Key_V, Qt::ControlModifier);
            }
            // FloatToSQL must give a decimal point even under French settings, so any comma fails
            // the check; the failure message shows the text and the SQL.
            const QString SQL = FloatToSQL(Form.Edit->Value());
            QVERIFY2(!SQL.contains(QLatin1Char(',')), qPrintable(Form.Edit->text() + QStringLiteral(" -> ") + SQL));
            Form.Edit->Reset(); // every typed text is readable; a paste is only kept when readable
            // After Reset, leaving must always succeed; an error box here would keep focus in the
            // field and fail the check.
            Form.Leave();
            QVERIFY2(Form.Other->hasFocus(), qPrintable(Form.Edit->text()));
        }
    }
};

// Creates the application that the widget tests need and runs every private slot, including each
// data row.
QTEST_MAIN(TestCurrEdit)
#include "tst_curredit.moc"
