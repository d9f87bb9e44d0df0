#include "CurrEdit.h"
#include "DateTime.h"
#include "FormatSettings.h"
#include "KavComboBox.h"
#include "KavControls.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// One notch of the wheel, down, over the middle of Control, delivered as the
// window system delivers it: to the widget under the pointer.
void WheelOver(QWidget *Control)
{
    const QPoint Centre = Control->rect().center();
    QWidget *Target = Control->childAt(Centre);
    if (!Target)
        Target = Control;
    const QPointF At = Target->mapFrom(Control, Centre);
    QWheelEvent Event(At, Target->mapToGlobal(At), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Only the window system's own wheel events travel on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&Event);
    qApp->notify(Target, &Event);
}

// The window behind the controls; it counts the wheel events that reach it.
class TWheelPane : public QWidget {
public:
    int Wheels = 0;

protected:
    void wheelEvent(QWheelEvent *Event) override
    {
        ++Wheels;
        Event->accept();
    }
};

} // namespace

class TestFocusWheel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        SetFormatSettings(FrenchFormatSettings());
        SetClock([] { return EncodeDate(2026, 12, 12); });
    }
    void cleanup() { SetClock({}); }

    void wheelOverAControlWithoutFocusGoesToItsParent()
    {
        TWheelPane Pane;
        auto *Layout = new QVBoxLayout(&Pane);
        auto *Typing = new QLineEdit;
        auto *Regime = new TKavDatasetComboBox;
        Regime->SetNoChoiceAllowed(true);
        Regime->SetNoChoiceDesignation(QStringLiteral("Tous"));
        Regime->Clear();
        Regime->addItem(QStringLiteral("Externe"));
        Regime->ItemsIDs().append(QStringLiteral("4"));
        Regime->setCurrentIndex(0);
        auto *Picker = new TKavdateEdit;
        auto *Amount = new TCurrencyEdit;
        Amount->SetValue(3.2);
        const QList<QWidget *> Controls{Regime, Picker, Amount};
        Layout->addWidget(Typing);
        for (QWidget *Control : Controls)
            Layout->addWidget(Control);
        Pane.show();
        QVERIFY(QTest::qWaitForWindowActive(&Pane));
        Typing->setFocus();

        for (QWidget *Control : Controls) {
            const int Before = Pane.Wheels;
            WheelOver(Control);
            QVERIFY2(Pane.Wheels == Before + 1, Control->metaObject()->className());
            QCOMPARE(QApplication::focusWidget(), Typing);
        }
        QCOMPARE(Regime->text(), QStringLiteral("Tous"));
        QCOMPARE(Picker->date(), QDate(2026, 12, 12));
        QCOMPARE(double(Amount->Value()), 3.2);

        // The control the user is in takes the wheel as before.
        Regime->setFocus();
        WheelOver(Regime);
        QCOMPARE(Regime->text(), QStringLiteral("Externe"));
        Picker->setFocus();
        WheelOver(Picker);
        QCOMPARE(Picker->date(), QDate(2026, 12, 11));
        QCOMPARE(Pane.Wheels, 3);
    }
};

QTEST_MAIN(TestFocusWheel)
#include "tst_focuswheel.moc"
