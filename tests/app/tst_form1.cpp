// The tool end to end: the real window on a real database, driven by keys and
// clicks, checked from a second connection and on the log file's bytes.

#include "support/Form1Driver.h"

#include "Application.h"
#include "KavClientDataSet.h"

#include "support/TestDatabase.h"

using namespace Form1Driver;

class TestForm1 : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> Db;

private Q_SLOTS:
    void initTestCase()
    {
        PrepareProgramFolder();
    }

    void init()
    {
        // Each test starts from a fresh database named "tariff" holding the fixture rows, a
        // configuration naming it, and no log file. The configuration is written after the
        // database exists, so it can carry the database's path.
        QFile::remove(LogFilePath());
        QFile::remove(QDir(TestEnv::Dir()).filePath(QStringLiteral("Vantrelo.ini")));
        Db = std::make_unique<TestDatabase>(TestDatabase::Create(QStringLiteral("tariff")));
        Db->InsertFixture();
        WriteConfiguration(Db->Path());
    }

    // The database is released after each test. By then the test's Window, which lived on its
    // stack, is already gone.
    void cleanup() { Db.reset(); }

    void workedExampleRewritesOneRegimeAndItsPurses()
    {
        Window W;
        QCOMPARE(W.Form->windowTitle(), QStringLiteral("Quillet"));
        W.ChooseRegime(QStringLiteral("Externe"));
        // The old amount is typed with a point and the new one with a comma. The question shows
        // both as 3.2 and 3.5.
        W.Request(QStringLiteral("3.20"), QStringLiteral("3,50"), QDate(2026, 9, 1), QDate(2026, 9, 30));

        const QString Request = QStringLiteral("le régime Externe de 3.2 euros à 3.5 euros. jour du 01/09/2026 au 30/09/2026");
        QCOMPARE(W.Execute(QStringLiteral("Oui")),
                 QStringLiteral("Confirmez vous la modification du montant des passages pour ") + Request);

        // The end bound is exclusive and falls one day past the last day chosen, with dates
        // written month first, so 30/09 gives jour < '10-01-2026'. Externe is named by its
        // identifier, 4.
        QCOMPARE(W.Form->CDS->text(),
                 QStringLiteral(" update PASSAGE set montant = 3.5 where montant = 3.2 AND (jour >= '09-01-2026' "
                                "AND jour < '10-01-2026') and individu in (select id from individu where regime = 4)"));
        // These are the five passages rewritten, followed by the three purse balances after them.
        QCOMPARE(Db->Rows(QStringLiteral("select id from passage where montant = 3.5 order by id")),
                 (QList<QVariantList>{{2}, {3}, {4}, {6}, {10}}));
        QCOMPARE(Db->Value(QStringLiteral("select solde from porte_monnaie where individu = 1")).toDouble(), 83.10);
        QCOMPARE(Db->Value(QStringLiteral("select solde from porte_monnaie where individu = 2")).toDouble(), 92.50);
        QCOMPARE(Db->Value(QStringLiteral("select solde from porte_monnaie where individu = 3")).toDouble(), 96.80);

        const QString Logged = QStringLiteral("Modification du montant des passages pour ") + Request;
        // The pane gains two empty lines, the logged request, another empty line and the end line.
        // The log file holds the same lines after the introduction, each ended by CR LF.
        QCOMPARE(W.PaneLines(), (Introduction + QStringList{QString(), QString(), Logged, QString(),
                                                            QStringLiteral("MISE A JOUR TERMINEE")}));
        QCOMPARE(TestEnv::ReadFile(LogFilePath()),
                 TestEnv::SystemBytes(QStringLiteral("\r\n\r\n") + Logged + QStringLiteral("\r\n\r\nMISE A JOUR TERMINEE\r\n")));
    }

    void allRegimesLeaveOutTheRegimeRestriction()
    {
        Window W;
        // With no regime chosen, Tous is left in place. A single day, 10 September, gives the
        // bound jour < '09-11-2026'.
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,6"), QDate(2026, 9, 10), QDate(2026, 9, 10));
        QVERIFY(W.Execute(QStringLiteral("Oui")).contains(QStringLiteral("le régime Tous de 3.2 euros à 3.6 euros. jour du 10/09/2026 au 10/09/2026")));
        QCOMPARE(W.Form->CDS->text(),
                 QStringLiteral(" update PASSAGE set montant = 3.6 where montant = 3.2 AND (jour >= '09-10-2026' AND jour < '09-11-2026')"));
        // These are the passages of any regime at 3.2 on that day: 6, 8 and 9.
        QCOMPARE(Db->Rows(QStringLiteral("select id from passage where montant = 3.6 order by id")),
                 (QList<QVariantList>{{6}, {8}, {9}}));
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("Button");
        QTest::addColumn<int>("Key");
        QTest::addColumn<Qt::KeyboardModifiers>("Modifiers");
        QTest::newRow("Exécuter, Enter") << "Button1" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        // The keypad Enter carries KeypadModifier, as a real keypad press does.
        QTest::newRow("Exécuter, keypad Enter") << "Button1" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("Aperçu, Enter") << "ButtonApercu" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Aperçu, keypad Enter") << "ButtonApercu" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, Button);
        QFETCH(int, Key);
        QFETCH(Qt::KeyboardModifiers, Modifiers);
        Window W;
        // The window is activated and awaited so that key presses reach the focused widget.
        W.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(W.Form.get()));
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,6"), QDate(2026, 9, 10), QDate(2026, 9, 10));

        // Enter in an amount field presses nothing.
        QTest::keyClick(W.Child<TCurrencyEdit>("EditNewtarif"), Qt::Key_Return);
        // A short wait lets any box the key might have opened appear before the check.
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget());
        // The pane holds nothing past the introduction and one empty line, so no preview ran
        // either.
        QCOMPARE(W.PaneLines(), (Introduction + QStringList{QString()}));

        auto *Pressed = W.Child<QPushButton>(Button.toLatin1().constData());
        Pressed->setFocus();
        if (Button == QLatin1String("Button1")) {
            // The question is answered Non so the database stays as it was; only the question's
            // text is checked.
            const auto Question = Modal::Answer(QStringLiteral("Non"));
            QTest::keyClick(Pressed, Qt::Key(Key), Modifiers);
            QVERIFY(Question->startsWith(QStringLiteral("Confirmez vous la modification")));
        } else {
            QTest::keyClick(Pressed, Qt::Key(Key), Modifiers);
            QVERIFY(W.PaneLines().last().startsWith(QStringLiteral("Aperçu : ")));
        }
    }

    void dateTypedAfterTabStaysInTheStartPicker()
    {
        Window W;
        W.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(W.Form.get()));
        auto *Panel = W.Child<TKavDateBetweenPanel>("datePanel");
        // This is kept to show that typing into the start picker leaves the end date alone.
        const QDate End = Panel->EditFin()->date();
        W.Child<TCurrencyEdit>("EditNewtarif")->setFocus();
        // Tab from the new amount must land on the start date picker itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Panel->EditDebut());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01/09/2026"));
        // Focus stays on the start picker after all ten characters, and the caption before it
        // still reads "du".
        QCOMPARE(QApplication::focusWidget(), Panel->EditDebut());
        QCOMPARE(Panel->EditDebut()->date(), QDate(2026, 9, 1));
        QCOMPARE(Panel->EditFin()->date(), End);
        QCOMPARE(Panel->CaptionDu()->text(), QStringLiteral("du"));
    }

    void programTitleAndIcon()
    {
        PrepareToolProcess();
        // The title comes from Application::Title. The icon must also render at 32 by 32, not
        // merely exist.
        QCOMPARE(Application::Title(), QStringLiteral("Quillet"));
        QVERIFY(!QApplication::windowIcon().isNull());
        QVERIFY(!QApplication::windowIcon().pixmap(32, 32).isNull());
        Window W;
        QCOMPARE(W.Form->windowTitle(), QStringLiteral("Quillet"));
        QVERIFY(!W.Form->windowIcon().isNull());
    }

    void answeringNoChangesAndWritesNothing()
    {
        Window W;
        // The new amount "9" has no decimals, and the period spans August to December.
        W.Request(QStringLiteral("3,2"), QStringLiteral("9"), QDate(2026, 8, 1), QDate(2026, 12, 31));
        W.Execute(QStringLiteral("Non"));
        // Answering Non leaves no row at 9, nothing in the pane past the introduction and its
        // empty line, and no log file.
        QCOMPARE(Db->Value(QStringLiteral("select count(*) from passage where montant = 9")).toInt(), 0);
        QCOMPARE(W.PaneLines(), (Introduction + QStringList{QString()}));
        QVERIFY(!QFile::exists(LogFilePath()));
    }

    void databaseErrorStopsBeforeTheEndLine()
    {
        // The program's connection runs as TOLVIK, so once update rights on passage are taken away
        // its statement fails at the database.
        Db->Exec(QStringLiteral("revoke update on passage from tolvik"));
        Window W;
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,5"), QDate(2026, 9, 1), QDate(2026, 9, 30));
        const QString Error = W.ExecuteFailing();
        QVERIFY2(Error.contains(QStringLiteral("no permission for UPDATE access to TABLE PASSAGE")), qPrintable(Error));
        const QStringList Lines = W.PaneLines();
        // The request line reaches the pane and stays last. The end line and the log file are
        // absent, and no passage holds 3.5.
        QVERIFY(Lines.last().startsWith(QStringLiteral("Modification du montant des passages pour le régime ")));
        QVERIFY(!Lines.contains(QStringLiteral("MISE A JOUR TERMINEE")));
        QVERIFY(!QFile::exists(LogFilePath()));
        QCOMPARE(Db->Value(QStringLiteral("select count(*) from passage where montant = 3.5")).toInt(), 0);
    }

    // The driver used to report success for a commit the database refused,
    // and to leave the refused transaction holding the rows.
    void refusedCommitIsShownAndLeavesNothingBehind()
    {
        // The hooks make the database refuse each commit while COMMIT_BLOCK holds a row. The
        // refusal arrives with the message checked below.
        Db->InstallCommitHooks();
        Db->Exec(QStringLiteral("insert into COMMIT_BLOCK (ID) values (1)"));
        QFile Log(LogFilePath());
        QVERIFY(Log.open(QIODevice::WriteOnly));
        // An earlier session's line is written first, so the check shows that the failed run
        // appends nothing, rather than merely that the file is absent.
        Log.write("earlier session\r\n");
        Log.close();
        const QByteArray LogBefore = TestEnv::ReadFile(LogFilePath());
        // Reads every passage amount and purse balance through the test's connection, so the
        // refused update can be seen to leave no change behind.
        const auto State = [this] {
            return Db->Rows(QStringLiteral("select id, montant from passage order by id"))
                   + Db->Rows(QStringLiteral("select individu, solde from porte_monnaie order by individu"));
        };
        const QList<QVariantList> Before = State();

        Window W;
        // A lock left behind would fail the second update at once.
        W.Form->Database->SetParam(QStringLiteral("WaitOnLocks"), QStringLiteral("False"));
        W.ChooseRegime(QStringLiteral("Externe"));
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,5"), QDate(2026, 9, 1), QDate(2026, 9, 30));
        const QString Error = W.ExecuteFailing();
        QVERIFY2(Error.startsWith(QStringLiteral("exception 1 - E_COMMIT_REFUSED - Validation refusée par la base")),
                 qPrintable(Error));
        QVERIFY(!W.PaneLines().contains(QStringLiteral("MISE A JOUR TERMINEE")));
        QCOMPARE(TestEnv::ReadFile(LogFilePath()), LogBefore);
        QCOMPARE(State(), Before);

        // Emptying COMMIT_BLOCK lets the next commit through. The same request on the same window
        // then completes, rewrites the same five passages, and adds the end line to the log after
        // the earlier session's line.
        Db->Exec(QStringLiteral("delete from COMMIT_BLOCK"));
        W.Execute(QStringLiteral("Oui"));
        QCOMPARE(W.PaneLines().last(), QStringLiteral("MISE A JOUR TERMINEE"));
        QCOMPARE(Db->Rows(QStringLiteral("select id from passage where montant = 3.5 order by id")),
                 (QList<QVariantList>{{2}, {3}, {4}, {6}, {10}}));
        QCOMPARE(Db->Value(QStringLiteral("select solde from porte_monnaie where individu = 1")).toDouble(), 83.10);
        QVERIFY(TestEnv::ReadFile(LogFilePath()).endsWith(TestEnv::SystemBytes(QStringLiteral("MISE A JOUR TERMINEE\r\n"))));
    }

    void startupWithoutConfigurationNamesThePath()
    {
        QFile::remove(QDir(TestEnv::Dir()).filePath(QStringLiteral("Vantrelo.ini")));
        Window W(true);
        // The message names the missing configuration's path between these two parts.
        QVERIFY2(W.StartupError.startsWith(QStringLiteral("le fichier ")), qPrintable(W.StartupError));
        QVERIFY(W.StartupError.endsWith(QStringLiteral(" n'existe pas.")));
        auto *Combo = W.Child<TKavDatasetComboBox>("comboRegime");
        // The combo's text is its own object name and its list is empty, so no regime was loaded.
        QCOMPARE(Combo->currentText(), QStringLiteral("comboRegime"));
        QCOMPARE(Combo->count(), 0);
    }

    void startupWithUnreachableDatabaseStillOpensTheWindow()
    {
        // This is a path in a folder that does not exist, so the connection cannot open.
        WriteConfiguration(QDir(TestEnv::Dir()).filePath(QStringLiteral("absent/none.fdb")));
        Window W(true);
        QVERIFY(!W.StartupError.isEmpty());
        QVERIFY(W.Form->isVisible());
        QCOMPARE(W.PaneLines(), (Introduction + QStringList{QString()}));
        QCOMPARE(W.Child<TKavDatasetComboBox>("comboRegime")->count(), 0);
    }

    // The suite's Windows path, copied over with the configuration, is never
    // looked up as a host: the box says which key to set.
    void startupWithWindowsPathSaysWhatToSet()
    {
        WriteConfiguration(QStringLiteral("C:\\Vantrelo\\Database\\data.gdb"));
        Window W(true);
        // The whole message is compared, so any change to its wording must also be made here.
        QCOMPARE(W.StartupError, QStringLiteral("Le chemin de base de données « C:\\Vantrelo\\Database\\data.gdb » "
                                                "est un chemin Windows, introuvable sur ce poste. Indiquez le chemin "
                                                "de la base dans BaseName, ou le serveur et le chemin dans DBConnect, "
                                                "dans Vantrelo.ini."));
        QVERIFY(W.Form->isVisible());
    }

    void emptyRegimeTableLeavesOnlyTous()
    {
        // Passages, purses and individus are deleted first, so no row still names a regime when
        // regime is emptied.
        Db->Exec(QStringLiteral("delete from passage"));
        Db->Exec(QStringLiteral("delete from porte_monnaie"));
        Db->Exec(QStringLiteral("delete from individu"));
        Db->Exec(QStringLiteral("delete from regime"));
        Window W;
        auto *Combo = W.Child<TKavDatasetComboBox>("comboRegime");
        // Tous is added by the window itself and remains the only entry, selected.
        QCOMPARE(Combo->count(), 1);
        QCOMPARE(Combo->currentText(), QStringLiteral("Tous"));
    }

    void tabOrderStartsWithTheButtonAndEndsWithTheRegime()
    {
        Window W;
        W.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(W.Form.get()));
        W.Child<QWidget>("Button1")->setFocus();
        QStringList Visited;
        // At most twelve Tabs are pressed, stopping once focus is back on Button1. The bound keeps
        // a broken tab order from looping forever.
        for (int Step = 0; Step < 12 && (Visited.isEmpty() || Visited.last() != QLatin1String("Button1")); ++Step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *Focused = QApplication::focusWidget();
            // Climbs to the form's direct child, so focus inside the date panel or the combo
            // counts as that child.
            while (Focused && Focused->parentWidget() != W.Form.get())
                Focused = Focused->parentWidget();
            // Repeated names are dropped, so several Tabs inside the date panel record datePanel
            // once.
            if (Focused && (Visited.isEmpty() || Visited.last() != Focused->objectName()))
                Visited << Focused->objectName();
        }
        QCOMPARE(Visited, (QStringList{"ButtonApercu", "ButtonRevisions", "Memolog", "EditOldtarif", "EditNewtarif", "datePanel", "comboRegime", "Button1"}));
    }

    // Start-up stopped early: the command refuses before any question.
    void refusesWhenStartupDidNotComplete()
    {
        QFile::remove(QDir(TestEnv::Dir()).filePath(QStringLiteral("Vantrelo.ini")));
        Window W(true);
        const auto Message = Modal::Answer(QStringLiteral("OK"));
        // The armed answer catches the box that opens at the click. Its text must be the refusal,
        // not the confirmation.
        QTest::mouseClick(W.Child<QPushButton>("Button1"), Qt::LeftButton);
        QVERIFY2(Message->startsWith(QStringLiteral("La mise à jour est impossible")), qPrintable(*Message));
    }

    // The box is editable: a typed name must not stand for the selected regime.
    void refusesWhenTheShownRegimeIsNotTheSelectedOne()
    {
        Window W;
        W.ChooseRegime(QStringLiteral("Externe"));
        auto *Combo = W.Child<TKavDatasetComboBox>("comboRegime");
        Combo->lineEdit()->selectAll();
        // "Internat" is typed over the selected Externe, and it names no regime in the list.
        QTest::keyClicks(Combo->lineEdit(), QStringLiteral("Internat"));
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,5"), QDate(2026, 9, 1), QDate(2026, 9, 30));
        // The box here is the refusal, answered OK. No passage reaches 3.5.
        const QString Message = W.Execute(QStringLiteral("OK"));
        QVERIFY2(Message.contains(QStringLiteral("choisissez le régime dans la liste")), qPrintable(Message));
        QCOMPARE(Db->Value(QStringLiteral("select count(*) from passage where montant = 3.5")).toInt(), 0);
    }

    // A designation typed in full names its own regime, in the question and
    // in the statement alike.
    void typedDesignationStandsForItsRegime()
    {
        Window W;
        W.ChooseRegime(QStringLiteral("Externe"));
        auto *Combo = W.Child<TKavDatasetComboBox>("comboRegime");
        Combo->lineEdit()->selectAll();
        // "Interne" matches a designation exactly, so it replaces Externe: regime 2 appears in the
        // statement, and only passage 9 moves.
        QTest::keyClicks(Combo->lineEdit(), QStringLiteral("Interne"));
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,5"), QDate(2026, 9, 1), QDate(2026, 9, 30));
        QVERIFY(W.Execute(QStringLiteral("Oui")).contains(QStringLiteral("le régime Interne de 3.2")));
        QVERIFY(W.Form->CDS->text().endsWith(QStringLiteral("(select id from individu where regime = 2)")));
        QCOMPARE(Db->Rows(QStringLiteral("select id from passage where montant = 3.5 order by id")),
                 (QList<QVariantList>{{9}}));
    }

    // A regime whose identifier is 0 is still a regime: never all regimes.
    void regimeWithIdentifierZeroIsRestricted()
    {
        // Regime 0 has no individus. The clause is kept, so nothing matches and no passage reaches
        // 3.5, whereas dropping the clause would rewrite every regime's passages.
        Db->Exec(QStringLiteral("insert into regime (id, designation) values (0, 'Zéro')"));
        Window W;
        W.ChooseRegime(QStringLiteral("Zéro"));
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,5"), QDate(2026, 9, 1), QDate(2026, 9, 30));
        W.Execute(QStringLiteral("Oui"));
        QVERIFY(W.Form->CDS->text().endsWith(QStringLiteral(" and individu in (select id from individu where regime = 0)")));
        QCOMPARE(Db->Value(QStringLiteral("select count(*) from passage where montant = 3.5")).toInt(), 0);
    }

    // A designation is shown, never put into SQL: only the identifier is.
    void designationWithQuotesStaysOutOfTheStatement()
    {
        // The doubled quote stores the designation Externe' or 1=1 -- on regime 4.
        Db->Exec(QStringLiteral("update regime set designation = 'Externe'' or 1=1 --' where id = 4"));
        Window W;
        W.ChooseRegime(QStringLiteral("Externe' or 1=1 --"));
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,5"), QDate(2026, 9, 1), QDate(2026, 9, 30));
        QVERIFY(W.Execute(QStringLiteral("Oui")).contains(QStringLiteral("le régime Externe' or 1=1 -- de 3.2")));
        // Exactly Externe's five passages move, the same as with the plain designation, so the
        // statement used identifier 4 and not the text.
        QCOMPARE(Db->Rows(QStringLiteral("select id from passage where montant = 3.5 order by id")),
                 (QList<QVariantList>{{2}, {3}, {4}, {6}, {10}}));
    }
};

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
