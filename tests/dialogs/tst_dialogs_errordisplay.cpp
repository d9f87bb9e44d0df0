// The application's default error display and the handler guard around it.

#include "Application.h"
#include "Exception.h"
#include "support/Modal.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <stdexcept>

class TestErrorDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void errorText_data();
    void errorText();
    void showsStopBoxWithTitleAndOk();
    void handlerErrorIsShownAndTheProgramGoesOn();
};

void TestErrorDisplay::initTestCase()
{
    // Set once for the whole case; showsStopBoxWithTitleAndOk expects this text as the box's
    // window title.
    Application::SetTitle(QStringLiteral("Quillet"));
}

void TestErrorDisplay::errorText_data()
{
    // The rows are consistent with a full stop being added only when the last character sorts
    // after '.': letters, digits and '/' do, while '!', '"', '-' and a blank sort before it.
    QTest::addColumn<QString>("Message");
    QTest::addColumn<QString>("Shown");
    QTest::newRow("letter") << QStringLiteral("Fichier introuvable") << QStringLiteral("Fichier introuvable.");
    QTest::newRow("accented letter") << QStringLiteral("Opération refusée") << QStringLiteral("Opération refusée.");
    QTest::newRow("digit") << QStringLiteral("Erreur 42") << QStringLiteral("Erreur 42.");
    QTest::newRow("slash sorts after the stop") << QStringLiteral("C:/") << QStringLiteral("C:/.");
    QTest::newRow("already a stop") << QStringLiteral("Terminé.") << QStringLiteral("Terminé.");
    QTest::newRow("exclamation") << QStringLiteral("Attention !") << QStringLiteral("Attention !");
    QTest::newRow("closing quote") << QStringLiteral("table \"PASSAGE\"") << QStringLiteral("table \"PASSAGE\"");
    QTest::newRow("hyphen") << QStringLiteral("a-") << QStringLiteral("a-");
    QTest::newRow("trailing blank") << QStringLiteral("Choisissez ") << QStringLiteral("Choisissez ");
    // An empty message stays empty and gets no stop.
    QTest::newRow("empty") << QString() << QString();
}

void TestErrorDisplay::errorText()
{
    QFETCH(QString, Message);
    QFETCH(QString, Shown);
    QCOMPARE(Application::ErrorText(Exception(Message)), Shown);
}

void TestErrorDisplay::showsStopBoxWithTitleAndOk()
{
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Text;
    QString Title;
    QStringList Buttons;
    // The handler reads the box and then clicks OK; without that click, ShowException would stay
    // blocked in the modal box.
    Modal::WhenShown([&](QWidget *Window) {
        auto *Box = qobject_cast<QMessageBox *>(Window);
        QVERIFY(Box);
        Icon = Box->icon();
        Text = Box->text();
        Title = Box->windowTitle();
        for (QAbstractButton *Button : Box->buttons())
            Buttons << Button->text().remove(QLatin1Char('&'));
        Modal::ClickButton(QStringLiteral("OK"))(Window);
    });
    // A database error is expected in a critical box titled with the application title, its text
    // ending in a stop.
    Application::ShowException(EDatabaseError(QStringLiteral("Connexion perdue")));

    QCOMPARE(Icon, QMessageBox::Critical);
    QCOMPARE(Text, QStringLiteral("Connexion perdue."));
    QCOMPARE(Title, QStringLiteral("Quillet"));
    QCOMPARE(Buttons, QStringList{QStringLiteral("OK")});
}

void TestErrorDisplay::handlerErrorIsShownAndTheProgramGoesOn()
{
    QStringList Shown;
    const auto Record = [&](QWidget *Window) {
        Shown << Modal::TextOf(Window);
        Modal::ClickButton(QStringLiteral("OK"))(Window);
    };

    // The handler is registered again before each call that is expected to raise a box; the third
    // call throws nothing and gets no handler.
    Modal::WhenShown(Record);
    Application::RunHandler([]() { throw EFOpenError(QStringLiteral("Impossible d'ouvrir le fichier")); });
    Modal::WhenShown(Record);
    // An exception that is not the application's own type is expected to be shown too, as its
    // what() text plus a stop.
    Application::RunHandler([]() { throw std::runtime_error("bad value"); });
    bool Ran = false;
    Application::RunHandler([&]() { Ran = true; });

    QVERIFY(Ran);
    // Exactly two texts were seen, so the handler that throws nothing opened no box, and Ran
    // proves RunHandler still runs after earlier errors.
    QCOMPARE(Shown, (QStringList{QStringLiteral("Impossible d'ouvrir le fichier."), QStringLiteral("bad value.")}));
}

QTEST_MAIN(TestErrorDisplay)
#include "tst_dialogs_errordisplay.moc"
