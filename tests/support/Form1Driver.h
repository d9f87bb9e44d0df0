#pragma once
// Drives the real main window from tests: its configuration beside the
// program, typed amounts, a chosen regime and days, and modal answers.
// Header only: for tests that link quillet_app.

#include "CurrEdit.h"
#include "FormatSettings.h"
#include "FormMain.h"
#include "KavComboBox.h"
#include "KavDateTimePanels.h"
#include "Startup.h"
#include "VantreloIniU.h"

#include "support/Modal.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>

namespace Form1Driver {

inline const QStringList Introduction = {
    QStringLiteral("Ce programme met à jour les passages des jours et du régime "),
    QStringLiteral("sélectionnés de l'ancien tarif vers le nouveau tarif."),
    QString(),
    QStringLiteral("Les porte monnaies concernés sont également mis à jour ."),
};

// The program's process set-up and surroundings, laid in the test's folder:
// French settings, a registry of its own, and the test folder standing as
// the program's.
inline void PrepareProgramFolder()
{
    PrepareToolProcess();
    SetFormatSettings(FrenchFormatSettings());
    qputenv("QUILLET_REGISTRY_DIR", TestEnv::NewDir(QStringLiteral("registry")).toUtf8());
    SetProgramDirectory(TestEnv::Dir() + QLatin1Char('/'));
}

inline QString LogFilePath()
{
    return QCoreApplication::applicationFilePath() + QStringLiteral(".log.txt");
}



// Writes a Vantrelo.ini into Dir (the program's folder by default) whose
// [General] section holds Keys, lines ended by CR LF.
inline void WriteGeneralKeys(const QString &Keys, const QString &Dir = TestEnv::Dir())
{
    TestEnv::WriteFile(QDir(Dir).filePath(QStringLiteral("Vantrelo.ini")),
                       TestEnv::SystemBytes(QStringLiteral("[General]\r\n") + Keys));
}

// A Vantrelo.ini beside the program naming Database as the database file.
inline void WriteConfiguration(const QString &Database)
{
    WriteGeneralKeys(QStringLiteral("BaseName=%1\r\n").arg(Database));
}

// Opens the window, answering an error box raised at start-up when one comes.
// A private copy of the demo database Demo, named in the program's
// configuration and opened as Db.
inline void UseDemoCopy(const QString &Demo, std::unique_ptr<TestDatabase> &Db)
{
    const QString Path = QDir(TestEnv::Dir()).filePath(QStringLiteral("demo.fdb"));
    QFile::remove(Path);
    QVERIFY(QFile::copy(Demo, Path));
    QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner);
    Db = std::make_unique<TestDatabase>(Path);
    WriteConfiguration(Path);
}

// Requests on the demo database, for tests that compare a change with what
// the database did: columns regime, oldTariff, newTariff, first, last.
inline void DemoRequests()
{
    QTest::addColumn<QString>("regime");
    QTest::addColumn<QString>("oldTariff");
    QTest::addColumn<QString>("newTariff");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("all regimes, September") << "Tous" << "3,2" << "3,45" << QDate(2026, 9, 1) << QDate(2026, 9, 30);
    QTest::newRow("Externe, the whole year") << "Externe" << "3,4" << "3,6" << QDate(2026, 9, 1) << QDate(2027, 7, 31);
    QTest::newRow("Interne, before Christmas") << "Interne" << "2,95" << "3" << QDate(2026, 11, 2) << QDate(2026, 12, 18);
    QTest::newRow("nothing to change") << "Personnel" << "3,2" << "3,5" << QDate(2026, 9, 1) << QDate(2026, 9, 30);
}

struct Window {
    std::unique_ptr<TForm1> Form;
    QString StartupError;

    explicit Window(bool ExpectError = false)
    {
        const auto Error = ExpectError ? Modal::Answer(QStringLiteral("OK")) : nullptr;
        Form = std::make_unique<TForm1>();
        if (Error)
            StartupError = *Error;
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    }
    template <class T>
    T *Child(const char *Name) const
    {
        return Form->findChild<T *>(QLatin1String(Name));
    }
    QStringList PaneLines() const
    {
        return Child<QPlainTextEdit>("Memolog")->toPlainText().split(QLatin1Char('\n'));
    }
    void TypeAmount(const char *Name, const QString &Text) const
    {
        auto *Edit = Child<TCurrencyEdit>(Name);
        Edit->setFocus();
        QTest::keyClicks(Edit, Text);
    }
    void ChooseRegime(const QString &Designation) const
    {
        auto *Combo = Child<TKavDatasetComboBox>("comboRegime");
        Combo->setFocus();
        while (Combo->currentIndex() > 0)
            QTest::keyClick(Combo, Qt::Key_Up);
        while (Combo->currentText() != Designation && Combo->currentIndex() < Combo->count() - 1)
            QTest::keyClick(Combo, Qt::Key_Down);
        QCOMPARE(Combo->currentText(), Designation);
    }
    void SetDays(QDate First, QDate Last) const
    {
        auto *Panel = Child<TKavDateBetweenPanel>("datePanel");
        Panel->EditDebut()->setDate(First);
        Panel->EditFin()->setDate(Last);
    }
    void Click(const char *Button) const { QTest::mouseClick(Child<QPushButton>(Button), Qt::LeftButton); }
    // Types both tariffs and picks the days, as a user fills the window.
    void Request(const QString &Old, const QString &New, QDate First, QDate Last) const
    {
        TypeAmount("EditOldtarif", Old);
        TypeAmount("EditNewtarif", New);
        SetDays(First, Last);
    }
    // Presses "Exécuter", answers the question with Answer; returns its text.
    QString Execute(const QString &Answer) const
    {
        const auto Question = Modal::Answer(Answer);
        Click("Button1");
        return *Question;
    }

    // "Exécuter" answered "Oui", when the command is to end in an error box:
    // returns the box's text (empty when no box came).
    QString ExecuteFailing() const
    {
        auto Error = std::make_shared<QString>();
        Modal::WhenShown([Error](QWidget *Dialog) {
            Modal::ClickButton(QStringLiteral("Oui"))(Dialog);
            Modal::WhenShown([Error](QWidget *Box) {
                *Error = Modal::TextOf(Box);
                Modal::ClickButton(QStringLiteral("OK"))(Box);
            });
        });
        Click("Button1");
        return *Error;
    }
};

} // namespace Form1Driver
