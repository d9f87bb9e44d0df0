/*
 * Tests LwTextFile, a log file writer that watches its own size, together with the path, copy and
 * size helpers around it. A size check runs after a count of writes, CheckInterval, which is set
 * from MaxLines; when the file is over MaxLines bytes, ArchiveAndRestart copies it to a Save_ name
 * stamped with the clock's minute and empties it. init pins the clock and French format settings
 * so archive names and date stamps are fixed. Writes append CR LF text or <br> HTML according to
 * the file extension, with optional date stamps.
 */
#include "DateTime.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "KavTools.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <cstring>

namespace {

QString SystemMessage(int Code)
{
    // The C library's text for an errno code, which the raised exceptions are expected to carry.
    return QString::fromLocal8Bit(std::strerror(Code));
}

} // namespace

class TestTextFile : public QObject {
    Q_OBJECT

    TDateTime FMoment = 0;
    QString FDir;

    QString PathOf(const QString &Name) const { return QDir(FDir).filePath(Name); }
    // The copy name for the fixture's clock, 1 September 2026 at 14:03.
    QString ArchiveOf(const QString &Name) const { return PathOf(QStringLiteral("Save_010926_14H03_") + Name); }

private Q_SLOTS:
    void init()
    {
        SetFormatSettings(FrenchFormatSettings());
        // 14:03:22 as a fraction of a day, added to the date.
        FMoment = EncodeDate(2026, 9, 1) + (14 * 3600 + 3 * 60 + 22) / 86400.0;
        SetClock([this] { return FMoment; });
        FDir = TestEnv::NewDir(QString::fromLatin1(QTest::currentTestFunction()));
    }
    void cleanup() { SetClock(nullptr); }

    void checkCadence_data()
    {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("interval");
        // The interval depends on MaxLines alone: 30 below 100000, 10 at 100000, 100 at 1000000,
        // and 0 while no limit is set.
        QTest::newRow("50000 bytes") << 50000 << 30;
        QTest::newRow("99999 bytes") << 99999 << 30;
        QTest::newRow("100000 bytes") << 100000 << 10;
        QTest::newRow("1000000 bytes") << 1000000 << 100;
    }
    void checkCadence()
    {
        QFETCH(int, maxLines);
        QFETCH(int, interval);
        LwTextFile Journal;
        QCOMPARE(Journal.CheckInterval(), 0);
        Journal.SetPathFileName(PathOf(QStringLiteral("journal.txt")));
        Journal.SetMaxLines(maxLines);
        QCOMPARE(Journal.CheckInterval(), interval);
        for (int I = 0; I < interval; ++I)
            Journal.WriteLine(QStringLiteral("ligne"), true);
        QCOMPARE(Journal.WritesSinceCheck(), interval);
        // interval writes are counted without a check, and the file stays open.
        QVERIFY(Journal.OutFile().IsOpen());
        // The next line exceeds the interval: the check runs and leaves the file closed.
        Journal.WriteLine(QStringLiteral("ligne"), true);
        QCOMPARE(Journal.WritesSinceCheck(), 0);
        QVERIFY(!Journal.OutFile().IsOpen());
        Journal.WriteLine(QStringLiteral("suite"), true);
        // interval + 1 lines of "ligne" and one "suite", 7 bytes each with CR LF, give (interval +
        // 2) * 7, so the check archived and lost nothing.
        QCOMPARE(TestEnv::ReadFile(Journal.pathFileName()).size(), (interval + 2) * 7);
    }

    void noLimitNeverChecks()
    {
        LwTextFile Journal;
        Journal.SetPathFileName(PathOf(QStringLiteral("journal.txt")));
        // MaxLines 0 means no limit.
        QCOMPARE(Journal.MaxLines(), 0);
        const QStringList Lines(200, QString(100, QLatin1Char('x')));
        Journal.WriteLines(&Lines, true);
        // 200 lines of 100 bytes go through with no counting and no check.
        QCOMPARE(Journal.WritesSinceCheck(), 0);
        QVERIFY(Journal.OutFile().IsOpen());
        Journal.CheckSize();
        // Without a limit, even an explicit CheckSize archives nothing.
        QCOMPARE(QDir(FDir).entryList(QDir::Files), QStringList(QStringLiteral("journal.txt")));
    }

    void sizeLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("archived");
        // MaxLines is compared with the file size in bytes: 100 stays, 101 is archived.
        QTest::newRow("exactly MaxLines kept") << 100 << false;
        QTest::newRow("one byte above archived") << 101 << true;
    }
    void sizeLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, archived);
        const QString Path = PathOf(QStringLiteral("journal.txt"));
        const QByteArray Content(size, 'a');
        TestEnv::WriteFile(Path, Content);
        LwTextFile Journal;
        Journal.SetPathFileName(Path);
        Journal.SetMaxLines(100);
        Journal.CheckSize();
        QCOMPARE(QFile::exists(ArchiveOf(QStringLiteral("journal.txt"))), archived);
        if (archived) {
            QCOMPARE(TestEnv::ReadFile(ArchiveOf(QStringLiteral("journal.txt"))), Content);
            // After archiving, the original is emptied and left open for new lines.
            QCOMPARE(TestEnv::ReadFile(Path), QByteArray());
            QVERIFY(Journal.OutFile().IsOpen());
        } else {
            QCOMPARE(TestEnv::ReadFile(Path), Content);
            // A check under the limit closes the file.
            QVERIFY(!Journal.OutFile().IsOpen());
        }
    }

    void twoArchivesInOneMinuteKeepTheLater()
    {
        LwTextFile Journal;
        Journal.SetKeepOpen(false);
        Journal.SetPathFileName(PathOf(QStringLiteral("journal.txt")));
        Journal.WriteLine(QStringLiteral("premier"), true);
        Journal.ArchiveAndRestart();
        // ArchiveAndRestart leaves the file closed when KeepOpen is off.
        QVERIFY(!Journal.OutFile().IsOpen());
        // 30 seconds later is still the same minute, so the second archive gets the same name.
        FMoment += 30.0 / 86400;
        Journal.WriteLine(QStringLiteral("second"), true);
        Journal.ArchiveAndRestart();
        // The later copy replaces the earlier, leaving only it and the emptied journal.
        QCOMPARE(TestEnv::ReadFile(ArchiveOf(QStringLiteral("journal.txt"))), QByteArray("second\r\n"));
        QCOMPARE(QDir(FDir).entryList(QDir::Files).size(), 2);
        QCOMPARE(TestEnv::ReadFile(Journal.pathFileName()), QByteArray());
    }

    void failedArchiveNeverFailsTheWriter()
    {
        const QString Path = PathOf(QStringLiteral("journal.txt"));
        TestEnv::WriteFile(Path, QByteArray(200, 'a'));
        // A directory where the copy should go makes the copy fail, even for root.
        QVERIFY(QDir().mkpath(ArchiveOf(QStringLiteral("journal.txt"))));
        LwTextFile Journal;
        Journal.SetPathFileName(Path);
        Journal.SetMaxLines(100);
        try {
            Journal.ArchiveAndRestart();
            QFAIL("the copy onto a directory should fail");
        } catch (const Exception &E) {
            // Called directly, ArchiveAndRestart raises with the system message for a copy onto a
            // directory.
            QCOMPARE(E.Message(), SystemMessage(EISDIR));
        }
        for (int I = 0; I < 31; ++I)
            Journal.WriteLine(QStringLiteral("l"), true);
        // With MaxLines 100 the interval is 30, so the 31st write runs the check; its archive
        // failure does not reach the writer and the count still resets.
        QCOMPARE(Journal.WritesSinceCheck(), 0);
        Journal.WriteLine(QStringLiteral("fin"), true);
        QVERIFY(TestEnv::ReadFile(Path).endsWith("l\r\nfin\r\n"));
        // Nothing was archived or emptied: 200 original bytes, 31 lines "l" at 3 bytes each, and
        // "fin" at 5.
        QCOMPARE(TestEnv::ReadFile(Path).size(), 200 + 31 * 3 + 5);
    }

    void existingFileIsNeitherTruncatedNorOpened()
    {
        const QString Path = PathOf(QStringLiteral("journal.txt"));
        TestEnv::WriteFile(Path, "ancien\r\n");
        LwTextFile Journal;
        Journal.SetPathFileName(Path);
        // Setting the path of an existing file neither opens nor truncates it, and the first write
        // appends.
        QVERIFY(!Journal.OutFile().IsOpen());
        QCOMPARE(TestEnv::ReadFile(Path), QByteArray("ancien\r\n"));
        Journal.WriteLine(QStringLiteral("neuf"), true);
        QCOMPARE(TestEnv::ReadFile(Path), QByteArray("ancien\r\nneuf\r\n"));
    }

    void openOnFirstLineDisablesTheRetry()
    {
        const QString Path = PathOf(QStringLiteral("journal.txt"));
        TestEnv::WriteFile(Path, "ancien\r\n");
        LwTextFile Journal;
        Journal.SetOpenOnFirstLine(true);
        Journal.SetPathFileName(Path);
        // With OpenOnFirstLine on, writing to an existing file raises EInOutError and leaves the
        // file as it was.
        QVERIFY_THROWS_EXCEPTION(EInOutError, Journal.WriteLine(QStringLiteral("neuf"), true));
        QCOMPARE(TestEnv::ReadFile(Path), QByteArray("ancien\r\n"));
    }

    void newFileCreatedClosedWithoutKeepOpen()
    {
        LwTextFile Journal;
        Journal.SetKeepOpen(false);
        Journal.SetPathFileName(PathOf(QStringLiteral("journal.txt")));
        // Setting the path of a missing file creates it; without KeepOpen it is closed after
        // creation and after each write.
        QVERIFY(QFile::exists(Journal.pathFileName()));
        QVERIFY(!Journal.OutFile().IsOpen());
        Journal.WriteLine(QStringLiteral("un"), true);
        QVERIFY(!Journal.OutFile().IsOpen());
        Journal.WriteLine(QStringLiteral("deux"), true);
        QCOMPARE(TestEnv::ReadFile(Journal.pathFileName()), QByteArray("un\r\ndeux\r\n"));
    }

    void pathThatCannotBeCreatedRaises()
    {
        TestEnv::WriteFile(PathOf(QStringLiteral("fichier")), "x");
        LwTextFile Journal;
        // A path through a regular file cannot be created, so setting it raises EInOutError and
        // nothing stays open.
        QVERIFY_THROWS_EXCEPTION(EInOutError, Journal.SetPathFileName(PathOf(QStringLiteral("fichier/j.txt"))));
        QVERIFY(!Journal.OutFile().IsOpen());
    }

    void htmlModeFromExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("html");
        // Only the extension of the last name counts, in any case; .htm and .html select HTML
        // mode.
        QTest::newRow("HTM in capitals") << "journal.HTM" << true;
        QTest::newRow("html") << "journal.html" << true;
        QTest::newRow("txt") << "journal.txt" << false;
        QTest::newRow("htm not last") << "journal.htm.txt" << false;
        QTest::newRow("htm in directory only") << "rep.htm/journal" << false;
    }
    void htmlModeFromExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, html);
        // rep.htm must exist as a folder for the last row's path.
        QDir(FDir).mkpath(QStringLiteral("rep.htm"));
        LwTextFile Journal;
        Journal.SetPathFileName(PathOf(name));
        QCOMPARE(Journal.HtmlMode(), html);
    }

    void writtenTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("addDateTime");
        QTest::addColumn<QByteArray>("expected");
        // In text mode a line written with true ends in CR LF and one written with false does not.
        QTest::newRow("text") << "j.txt" << false << QByteArray("un\r\ndeux-trois\r\nquatre\r\n");
        // With AddDateTime each WriteLine gets a date stamp, and WriteLines puts a stamp on its
        // own line before its unstamped lines.
        QTest::newRow("text with date")
            << "j.txt" << true
            << QByteArray("01/09/2026 14:03:22 un\r\n01/09/2026 14:03:22 deux-01/09/2026 14:03:22 trois\r\n"
                          "01/09/2026 14:03:22\r\nquatre\r\n");
        // In HTML mode a line written with true is preceded by <br>, a false one is not, and
        // neither ends in CR LF.
        QTest::newRow("html") << "j.htm" << false << QByteArray("<br>undeux-<br>trois<br>quatre");
        // The stamp line of WriteLines keeps its CR LF even in HTML mode.
        QTest::newRow("html with date")
            << "j.htm" << true
            << QByteArray("<br>01/09/2026 14:03:22 un01/09/2026 14:03:22 deux-<br>01/09/2026 14:03:22 trois"
                          "01/09/2026 14:03:22\r\n<br>quatre");
    }
    void writtenTexts()
    {
        QFETCH(QString, name);
        QFETCH(bool, addDateTime);
        QFETCH(QByteArray, expected);
        LwTextFile Journal;
        Journal.SetAddDateTime(addDateTime);
        Journal.SetPathFileName(PathOf(name));
        Journal.WriteLine(QStringLiteral("un"), true);
        Journal.WriteLine(QStringLiteral("deux-"), false);
        Journal.WriteLine(QStringLiteral("trois"), true);
        const QStringList Lines{QStringLiteral("quatre")};
        Journal.WriteLines(&Lines, true);
        // A null list writes nothing, not even a stamp.
        Journal.WriteLines(nullptr, true);
        QCOMPARE(TestEnv::ReadFile(Journal.pathFileName()), expected);
    }

    void joinPath_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("expected");
        // A slash is added for a slash-only path, a backslash when the directory has no separator
        // or holds a backslash, and nothing when it already ends in a separator.
        QTest::newRow("backslash added") << "C:\\logs" << "C:\\logs\\j.txt";
        QTest::newRow("backslash present") << "C:\\logs\\" << "C:\\logs\\j.txt";
        QTest::newRow("slash added") << "/var/log" << "/var/log/j.txt";
        QTest::newRow("slash present") << "/var/log/" << "/var/log/j.txt";
        QTest::newRow("no separator takes backslash") << "logs" << "logs\\j.txt";
        QTest::newRow("mixed takes backslash") << "C:/a\\b" << "C:/a\\b\\j.txt";
        // An empty directory yields the bare name.
        QTest::newRow("empty directory") << "" << "j.txt";
    }
    void joinPath()
    {
        QFETCH(QString, directory);
        QFETCH(QString, expected);
        QCOMPARE(JoinPath(directory, QStringLiteral("j.txt")), expected);
    }

    void copyFileChecked()
    {
        const QString Source = PathOf(QStringLiteral("source.txt"));
        const QString Target = PathOf(QStringLiteral("cible.txt"));
        const auto MessageOf = [](const std::function<void()> &Action) {
            try {
                Action();
            } catch (const Exception &E) {
                return E.Message();
            }
            return QString();
        };
        // A missing source raises the ENOENT message and creates no target.
        QCOMPARE(MessageOf([&] { CopyFileChecked(Source, Target, true); }), SystemMessage(ENOENT));
        QVERIFY(!QFile::exists(Target));

        TestEnv::WriteFile(Source, QByteArray("contenu\0binaire", 15));
        TestEnv::WriteFile(Target, "ancien");
        // Without overwrite, an existing target raises the EEXIST message and stays unchanged.
        QCOMPARE(MessageOf([&] { CopyFileChecked(Source, Target, false); }), SystemMessage(EEXIST));
        QCOMPARE(TestEnv::ReadFile(Target), QByteArray("ancien"));
        // With overwrite the bytes are copied exactly, embedded NUL included.
        CopyFileChecked(Source, Target, true);
        QCOMPARE(TestEnv::ReadFile(Target), TestEnv::ReadFile(Source));

        // The same string is no copy at all; another spelling of the same file
        // must not empty it.
        CopyFileChecked(Source, Source, false);
        const QString Other = FDir + QStringLiteral("/./source.txt");
        // This call must raise; only the presence of a message is checked, not its text.
        QVERIFY(!MessageOf([&] { CopyFileChecked(Source, Other, true); }).isEmpty());
        QCOMPARE(TestEnv::ReadFile(Source).size(), 15);
    }

    void fileSizeOf()
    {
        // A missing file reports size 0 rather than raising.
        QCOMPARE(FileSizeOf(PathOf(QStringLiteral("absent.txt"))), qint64(0));
        TestEnv::WriteFile(PathOf(QStringLiteral("cinq.txt")), "12345");
        QCOMPARE(FileSizeOf(PathOf(QStringLiteral("cinq.txt"))), qint64(5));
    }
};

QTEST_MAIN(TestTextFile)
#include "tst_log_textfile.moc"
