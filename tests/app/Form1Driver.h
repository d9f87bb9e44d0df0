/*
 * Window builds and shows a TForm1, finds its children by object name, and works them with QTest
 * keys and mouse clicks, so the form's own handlers run as they do for a user. Answers to modal
 * boxes are registered through Modal::WhenShown before the action that opens the box, because that
 * action does not return until the box is closed.
 */
#pragma once
// Drives the real main window from tests: its configuration beside the
// program, typed amounts, a chosen regime and days, and modal answers.

#include "app/FormMain.h"
#include "config/VantreloIniU.h"
#include "controls/CurrEdit.h"
#include "controls/KavComboBox.h"
#include "controls/KavDateTimePanels.h"

#include "support/Modal.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>

namespace Form1Driver {

// This is the pane's text before any command. Tests compare the pane against it plus the lines a
// command adds.
inline const QStringList Introduction = {
    QStringLiteral("Ce programme met à jour les passages des jours et du régime "),
    QStringLiteral("sélectionnés de l'ancien tarif vers le nouveau tarif."),
    QString(),
    QStringLiteral("Les porte monnaies concernés sont également mis à jour ."),
};

inline QString LogFilePath()
{
    // For a program at /x/tst_form1 this gives /x/tst_form1.log.txt.
    return QCoreApplication::applicationFilePath() + QStringLiteral(".log.txt");
}



// Writes a Vantrelo.ini beside the program (as the tests place it) naming Database.
inline void WriteConfiguration(const QString &Database)
{
    QFile File(QDir(TestEnv::Dir()).filePath(QStringLiteral("Vantrelo.ini")));
    // QVERIFY returns from this function on failure, so nothing is written when the file cannot be
    // opened.
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(TestEnv::SystemBytes(QStringLiteral("[General]\r\nBaseName=%1\r\n").arg(Database)));
}

// Opens the window, answering an error box raised at start-up when one comes.
struct Window {
    std::unique_ptr<TForm1> Form;
    QString StartupError;

    explicit Window(bool ExpectError = false)
    {
        // The handler is armed before the form is built, because the start-up box opens during
        // construction or showing, before control comes back here.
        if (ExpectError)
            Modal::WhenShown([this](QWidget *Box) {
                StartupError = Modal::TextOf(Box);
                Modal::ClickButton(QStringLiteral("OK"))(Box);
            });
        Form = std::make_unique<TForm1>();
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
        // Walks to the top first so the search covers every item. With [Tous, Interne, Externe]
        // and Externe current, it presses Up twice, then Down twice; the QCOMPARE fails when no
        // item matches.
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
    // Presses "Exécuter", answers the question with Answer; returns its text.
    QString Execute(const QString &Answer) const
    {
        // The string is shared so the callback and this function read the same text. It stays
        // empty when no box opens during the click.
        auto Question = std::make_shared<QString>();
        Modal::WhenShown([Question, Answer](QWidget *Dialog) {
            *Question = Modal::TextOf(Dialog);
            Modal::ClickButton(Answer)(Dialog);
        });
        QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
        return *Question;
    }
};

} // namespace Form1Driver
