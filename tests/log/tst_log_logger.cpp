/*
 * Drives TLogger, which keeps logged lines in memory, echoes them to an optional text view and
 * writes them to its file in blocks. Each test pins the clock through SetClock to 1 September 2026
 * at 14:03:22.125 and uses French format settings, so every date and timing prefix is fixed;
 * cleanup restores the real clock. Lines pass the level filter and the Suspended switch and land
 * in KeptLines. From there FlushToFile writes them when the kept count overflows, SaveToFile
 * rewrites the whole file with them, and destruction appends a stop line. Tests that point the
 * logger at an unusable path set Suspended and clear FileName before it is destroyed.
 */
#include "DateTime.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "Log.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

namespace {

// 34 asterisks, the plain banner that opens each flushed block just before its first line.
const QByteArray Stars(34, '*');

// 1 September 2026 at the given time of day.
TDateTime At(int Hour, int Minute, int Second, int Ms = 0)
{
    // The time of day becomes a fraction of a day; e.g. At(14, 3, 22, 125) adds 50602125 ms over
    // 86400000 to the date.
    return EncodeDate(2026, 9, 1) + (((Hour * 60 + Minute) * 60 + Second) * 1000.0 + Ms) / 86400000.0;
}

} // namespace

class TestLogger : public QObject {
    Q_OBJECT

    TDateTime FMoment = 0;
    QString FDir;

    QString PathOf(const QString &Name) const { return QDir(FDir).filePath(Name); }

    std::unique_ptr<TLogger> NewLogger(const QString &Name = QStringLiteral("journal.log.txt"))
    {
        // Maximum level 6, the same value the one-argument constructor gives.
        return std::make_unique<TLogger>(nullptr, PathOf(Name), 6);
    }

private Q_SLOTS:
    void init()
    {
        SetFormatSettings(FrenchFormatSettings());
        FMoment = At(14, 3, 22, 125);
        // The lambda reads FMoment at each call, so a test moves time just by assigning FMoment.
        SetClock([this] { return FMoment; });
        FDir = TestEnv::NewDir(QString::fromLatin1(QTest::currentTestFunction()));
    }
    void cleanup() { SetClock(nullptr); }

    void standardConstructorSettings()
    {
        TLogger Logger(nullptr);
        // With no name given, the file sits beside the executable with .log.txt appended.
        QCOMPARE(Logger.FileName, QCoreApplication::applicationFilePath() + QStringLiteral(".log.txt"));
        QCOMPARE(Logger.MaxLevel, quint8(6));
        QCOMPARE(Logger.MaxKeptLines, 1000);
        QCOMPARE(Logger.MaxFileSize, 1000000);
        QCOMPARE(Logger.DeltaMs, 0);
        QCOMPARE(Logger.LastLineTime, 0.0);
        QVERIFY(Logger.KeptLines.isEmpty());
        QVERIFY(!Logger.Memo && !Logger.ExtraView);
        QVERIFY(!Logger.DatePrefix && !Logger.TimingPrefix && !Logger.Suspended && !Logger.MemoEchoOff);
        // Seven names cover levels 0 to 6.
        QCOMPARE(LogLevelNames().size(), 7);
        QCOMPARE(LogLevelNames().at(1), QStringLiteral("Message toujours affiché"));
        QCOMPARE(LogLevelNames().at(6), QStringLiteral("Tout afficher"));
        // Keep the stop line out of the build folder.
        Logger.FileName = PathOf(QStringLiteral("standard.log.txt"));
    }

    void levelFilter_data()
    {
        QTest::addColumn<int>("maxLevel");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("kept");
        // A line is kept only when its level is at most MaxLevel; e.g. 7 of 6 is dropped, and with
        // MaxLevel 0 only level 0 passes.
        QTest::newRow("6 of 6 kept") << 6 << 6 << true;
        QTest::newRow("7 of 6 dropped") << 6 << 7 << false;
        QTest::newRow("255 of 6 dropped") << 6 << 255 << false;
        QTest::newRow("1 of 0 dropped") << 0 << 1 << false;
        QTest::newRow("0 of 0 kept") << 0 << 0 << true;
    }
    void levelFilter()
    {
        QFETCH(int, maxLevel);
        QFETCH(int, level);
        QFETCH(bool, kept);
        TLogger Logger(nullptr, PathOf(QStringLiteral("levels.txt")), static_cast<quint8>(maxLevel));
        QPlainTextEdit Memo;
        Logger.Memo = &Memo;
        Logger.Log(QStringLiteral("ligne"), static_cast<quint8>(level));
        QCOMPARE(Logger.KeptLines.size(), kept ? 1 : 0);
        // A dropped line reaches neither KeptLines nor the memo.
        QCOMPARE(Memo.toPlainText(), kept ? QStringLiteral("ligne") : QString());
    }

    void memoEchoAndSwitches()
    {
        auto Logger = NewLogger();
        QPlainTextEdit Memo;
        Logger->Memo = &Memo;
        Logger->Log(QStringLiteral("a"), 1);
        Logger->Log(QString(), 1);
        Logger->Log(QStringLiteral("b"), 1);
        // Empty lines are kept as they are, and the memo shows them as blank blocks.
        QCOMPARE(Logger->KeptLines, QStringList({QStringLiteral("a"), QString(), QStringLiteral("b")}));
        QCOMPARE(Memo.toPlainText(), QStringLiteral("a\n\nb"));

        Logger->MemoEchoOff = true;
        // With MemoEchoOff the line is still kept but the memo stays at three blocks.
        Logger->Log(QStringLiteral("caché"), 1);
        QCOMPARE(Logger->KeptLines.size(), 4);
        QCOMPARE(Memo.blockCount(), 3);

        Logger->Suspended = true;
        // Suspended drops the line before it is kept.
        Logger->Log(QStringLiteral("perdu"), 1);
        QCOMPARE(Logger->KeptLines.size(), 4);
    }

    void thousandAndFirstLineFlushes()
    {
        auto Logger = NewLogger();
        // The memo's earlier text is one block, so after 1000 lines it holds 1001.
        QPlainTextEdit Memo(QStringLiteral("texte d'avant"));
        QLineEdit Extra(QStringLiteral("vue"));
        Logger->Memo = &Memo;
        Logger->ExtraView = &Extra;
        for (int I = 1; I <= 1000; ++I)
            Logger->Log(QString::number(I), 1);
        QCOMPARE(Logger->KeptLines.size(), 1000);
        // Up to MaxKeptLines lines, nothing reaches the file.
        QVERIFY(!QFile::exists(Logger->FileName));
        QCOMPARE(Memo.blockCount(), 1001);

        // The 1001st line goes over MaxKeptLines and flushes all 1001 lines, after which
        // KeptLines, the memo and the extra view are all emptied.
        Logger->Log(QStringLiteral("1001"), 1);
        QVERIFY(Logger->KeptLines.isEmpty());
        QVERIFY(Memo.toPlainText().isEmpty());
        QVERIFY(Extra.text().isEmpty());
        const QList<QByteArray> Lines = TestEnv::ReadFile(Logger->FileName).split('\n');
        QCOMPARE(Lines.size(), 1003); // blank, 1001 lines, nothing after the last CR LF
        // Splitting on LF leaves each line's CR; the block opens with an empty line, and the
        // banner precedes only the first line.
        QCOMPARE(Lines.at(0), QByteArray("\r"));
        QCOMPARE(Lines.at(1), Stars + "1\r");
        QCOMPARE(Lines.at(1001), QByteArray("1001\r"));
    }

    void flushBlock_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("datePrefix");
        QTest::addColumn<int>("maxKeptLines");
        QTest::addColumn<QByteArray>("after");
        // The date as written to the file, in the bytes TestEnv::SystemBytes gives for it.
        const QByteArray Date = TestEnv::SystemBytes(QStringLiteral("01/09/2026 14:03:22"));
        QTest::newRow("missing file, plain banner")
            << QByteArray() << false << 1000 << QByteArray("\r\n" + Stars + "un\r\ndeux\r\n");
        // With DatePrefix the banner carries the save time twice and each line starts with the
        // date and " - ".
        QTest::newRow("dated banner")
            << QByteArray() << true << 1000
            << QByteArray("\r\n************ save log :" + Date + " **********" + Date + " - un\r\n" + Date
                          + " - deux\r\n");
        // A banner is written only when MaxKeptLines is above 10, as the 10 and 11 rows show.
        QTest::newRow("10 kept lines, no banner") << QByteArray() << false << 10 << QByteArray("un\r\ndeux\r\n");
        QTest::newRow("11 kept lines, banner")
            << QByteArray() << false << 11 << QByteArray("\r\n" + Stars + "un\r\ndeux\r\n");
        // An existing file under the size limit is appended to, not replaced.
        QTest::newRow("appended after earlier block")
            << QByteArray("avant\r\n") << false << 1000 << QByteArray("avant\r\n\r\n" + Stars + "un\r\ndeux\r\n");
    }
    void flushBlock()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, datePrefix);
        QFETCH(int, maxKeptLines);
        QFETCH(QByteArray, after);
        auto Logger = NewLogger();
        if (!before.isEmpty())
            TestEnv::WriteFile(Logger->FileName, before);
        Logger->DatePrefix = datePrefix;
        Logger->MaxKeptLines = maxKeptLines;
        Logger->Log(QStringLiteral("un"), 1);
        Logger->Log(QStringLiteral("deux"), 1);
        // A direct FlushToFile writes the kept lines but, unlike an overflow, leaves them in
        // KeptLines.
        Logger->FlushToFile();
        QCOMPARE(TestEnv::ReadFile(Logger->FileName), after);
        QCOMPARE(Logger->KeptLines.size(), 2);
    }

    void sizeLimit_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QByteArray>("expectedTail");
        QTest::addColumn<int>("expectedSize");
        const QByteArray Block = "\r\n" + Stars + "x\r\n";
        // A file of exactly MaxFileSize is still appended to; one byte more makes the flush
        // rewrite it with the kept lines alone and no banner.
        QTest::newRow("exactly the limit is appended to") << 1000000 << true << Block << 1000000 + int(Block.size());
        QTest::newRow("one byte above is replaced") << 1000001 << true << QByteArray("x\r\n") << 3;
        // An oversized file is emptied even with nothing kept, unlike the under-limit file in
        // flushWithoutLinesTouchesNothing.
        QTest::newRow("replaced even with nothing kept") << 1000001 << false << QByteArray() << 0;
    }
    void sizeLimit()
    {
        QFETCH(int, existing);
        QFETCH(bool, withLine);
        QFETCH(QByteArray, expectedTail);
        QFETCH(int, expectedSize);
        auto Logger = NewLogger();
        TestEnv::WriteFile(Logger->FileName, QByteArray(existing, 'o'));
        if (withLine)
            Logger->Log(QStringLiteral("x"), 1);
        Logger->FlushToFile();
        const QByteArray Content = TestEnv::ReadFile(Logger->FileName);
        QVERIFY(QFile::exists(Logger->FileName));
        QCOMPARE(Content.size(), expectedSize);
        QVERIFY(Content.endsWith(expectedTail));
    }

    void flushWithoutLinesTouchesNothing()
    {
        auto Logger = NewLogger();
        // With nothing kept, no file is created and an existing one is left as it is.
        Logger->FlushToFile();
        QVERIFY(!QFile::exists(Logger->FileName));
        TestEnv::WriteFile(Logger->FileName, "garde\r\n");
        Logger->FlushToFile();
        QCOMPARE(TestEnv::ReadFile(Logger->FileName), QByteArray("garde\r\n"));
    }

    void timingPrefixAcrossMidnight()
    {
        auto Logger = NewLogger();
        QPlainTextEdit Memo;
        Logger->Memo = &Memo;
        Logger->TimingPrefix = true;
        // DeltaMs compares times of day only; with no earlier line the previous time is 0, so the
        // delta is 23:59:59.900 in ms, 86399900.
        FMoment = At(23, 59, 59, 900);
        Logger->Log(QStringLiteral("avant minuit"), 1);
        QCOMPARE(Logger->DeltaMs, 86399900);
        QCOMPARE(Logger->KeptLines.last(), QStringLiteral("23.59.59.900. Delta ms : 86399900 - avant minuit"));

        Logger->DatePrefix = true;
        // A day later at 00:00:00.100 the delta is 100 - 86399900 = -86399800, because the date
        // part plays no role.
        FMoment = At(0, 0, 0, 100) + 1;
        Logger->Log(QStringLiteral("après"), 1);
        QCOMPARE(Logger->DeltaMs, -86399800);
        // LastLineTime holds the full moment, date included.
        QCOMPARE(Logger->LastLineTime, FMoment);
        QCOMPARE(Logger->KeptLines.last(),
                 QStringLiteral("00.00.00.100. Delta ms : -86399800 - 02/09/2026 - après"));
        QCOMPARE(Logger->KeptLines.size(), 2);
        // The memo gets a prefix-only line before each timed line while KeptLines holds only the
        // two full lines, and the date prefix follows the timing prefix.
        QCOMPARE(Memo.toPlainText(),
                 QStringLiteral("23.59.59.900. Delta ms : 86399900\n"
                                "23.59.59.900. Delta ms : 86399900 - avant minuit\n"
                                "00.00.00.100. Delta ms : -86399800\n"
                                "00.00.00.100. Delta ms : -86399800 - 02/09/2026 - après"));
    }

    void destructionAppendsStopLine()
    {
        auto Logger = NewLogger();
        const QString Path = Logger->FileName;
        Logger->Log(QStringLiteral("dernier"), 1);
        // Destruction flushes the kept line and then appends the stop line stamped with the
        // clock's time.
        Logger.reset();
        QCOMPARE(TestEnv::ReadFile(Path),
                 "\r\n" + Stars + "dernier\r\n" + TestEnv::SystemBytes(QStringLiteral(" - Arrêt du log - 01/09/2026 14:03:22\r\n")));
    }

    void saveToFileRewritesWholeFile()
    {
        auto Logger = NewLogger();
        TestEnv::WriteFile(Logger->FileName, QByteArray(5000, 'o'));
        Logger->Log(QStringLiteral("été"), 1);
        Logger->Log(QString(), 1);
        Logger->SaveToFile();
        // SaveToFile replaces the 5000 bytes with just the kept lines and no banner, and keeps
        // them in memory.
        QCOMPARE(TestEnv::ReadFile(Logger->FileName), TestEnv::SystemBytes(QStringLiteral("été\r\n\r\n")));
        QCOMPARE(Logger->KeptLines.size(), 2);
    }

    void saveToFileInUnwritablePlaceRaises()
    {
        TestEnv::WriteFile(PathOf(QStringLiteral("fichier")), "x");
        // A directory that is really a file cannot be created, even by root.
        auto Logger = NewLogger(QStringLiteral("fichier/sous/journal.txt"));
        // Logging one line does not reach the file, so the failure shows only at SaveToFile.
        Logger->Log(QStringLiteral("ligne"), 1);
        QString Message;
        try {
            Logger->SaveToFile();
        } catch (const EFCreateError &E) {
            Message = E.Message();
        }
        // The EFCreateError message names the file that could not be created.
        QVERIFY2(Message.contains(Logger->FileName), qPrintable(Message));
        // A failed save keeps the lines.
        QCOMPARE(Logger->KeptLines.size(), 1);
        // Suspended and an empty FileName keep the destructor's stop line away from the unusable
        // path.
        Logger->Suspended = true;
        Logger->FileName.clear();
    }

    // A full disk (a file size limit here) while the file is rewritten, by
    // SaveToFile or by the flush that replaces an oversized file: the
    // previous file stays whole and the error is raised as before.
    void fullDiskLeavesThePreviousFile()
    {
        auto Logger = NewLogger();
        const QByteArray Before(5000, 'o');
        TestEnv::WriteFile(Logger->FileName, Before);
        // 100 lines of 100 characters, about 10 KB, cannot fit under the 6000-byte limit set
        // below.
        for (int I = 0; I < 100; ++I)
            Logger->Log(QString(100, u'l'), 1);
        // Below the existing 5000 bytes, so FlushToFile also takes the rewrite path.
        Logger->MaxFileSize = 1000;
        {
            // While Limit lives, writes that take the file past 6000 bytes fail.
            const TestEnv::FileSizeLimit Limit(6000);
            QString Message;
            try {
                Logger->SaveToFile();
            } catch (const EStreamError &E) {
                Message = E.Message();
            }
            QVERIFY2(Message.startsWith(QStringLiteral("Erreur d'écriture dans le fichier \"%1\". ").arg(Logger->FileName)),
                     qPrintable(Message));
            QVERIFY_THROWS_EXCEPTION(EStreamError, Logger->FlushToFile());
        }
        // After both failures the old content, all kept lines and a folder holding only the log
        // file remain, so no partial or spare file is left.
        QCOMPARE(TestEnv::ReadFile(Logger->FileName), Before);
        QCOMPARE(Logger->KeptLines.size(), 100);
        QCOMPARE(QDir(FDir).entryList(QDir::Files), QStringList{QStringLiteral("journal.log.txt")});
        Logger->Suspended = true;
        Logger->FileName.clear();
    }

    void failedOverflowFlushKeepsLinesForNextTry()
    {
        TestEnv::WriteFile(PathOf(QStringLiteral("fichier")), "x");
        auto Logger = NewLogger(QStringLiteral("fichier/journal.txt"));
        QPlainTextEdit Memo;
        Logger->Memo = &Memo;
        // Lowered so the third line overflows and triggers a flush.
        Logger->MaxKeptLines = 2;
        Logger->Log(QStringLiteral("1"), 1);
        Logger->Log(QStringLiteral("2"), 1);
        QVERIFY_THROWS_EXCEPTION(EInOutError, Logger->Log(QStringLiteral("3"), 1));
        QCOMPARE(Logger->KeptLines.size(), 3);
        QCOMPARE(Memo.blockCount(), 3);

        Logger->FileName = PathOf(QStringLiteral("journal.txt"));
        // With a usable path the next overflow writes all four lines, with no banner since
        // MaxKeptLines is only 2.
        Logger->Log(QStringLiteral("4"), 1);
        QVERIFY(Logger->KeptLines.isEmpty());
        QCOMPARE(TestEnv::ReadFile(Logger->FileName), QByteArray("1\r\n2\r\n3\r\n4\r\n"));
    }

    void constructionCreatesMissingDirectories()
    {
        const QString Path = PathOf(QStringLiteral("a/b/c/journal.txt"));
        TLogger Logger(nullptr, Path, 6);
        // The constructor creates the missing folders but not the file.
        QVERIFY(QDir(PathOf(QStringLiteral("a/b/c"))).exists());
        QVERIFY(!QFile::exists(Path));
        QCOMPARE(Logger.FileName, Path);
        Logger.Suspended = true;
    }

    void emptyPathWritesLogTxtInCurrentDirectory()
    {
        const QString Previous = QDir::currentPath();
        // An empty path means log.txt relative to the current folder, so the current folder is
        // moved to the test's folder first.
        QVERIFY(QDir::setCurrent(FDir));
        {
            TLogger Logger(nullptr, QString(), 3);
            QCOMPARE(Logger.FileName, QStringLiteral("log.txt"));
            QCOMPARE(Logger.MaxLevel, quint8(3));
            Logger.Log(QStringLiteral("ici"), 1);
            Logger.SaveToFile();
            Logger.Suspended = true;
        }
        // Restored only after the logger in the block above has been destroyed.
        QDir::setCurrent(Previous);
        QCOMPARE(TestEnv::ReadFile(PathOf(QStringLiteral("log.txt"))).left(5), QByteArray("ici\r\n"));
    }
};

QTEST_MAIN(TestLogger)
#include "tst_log_logger.moc"
