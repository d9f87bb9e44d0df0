// The suite configuration over real files in a temporary folder and the
// portable registry kept in that folder too.

#include "Exception.h"
#include "OSFiles.h"
#include "RegistryKey.h"
#include "support/Modal.h"
#include "support/TestEnv.h"
#include "VantreloIniU.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <functional>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

using Getter = std::function<QString(const TVantreloIni &)>;
// Registers Getter with the meta-type system, so readingKinds_data can hold a getter in a column
// and QFETCH can read it back.
Q_DECLARE_METATYPE(Getter)

namespace {

// Every key of a fresh file, in the order the file gets them.
const char *const CompletedFile =
    "[General]\r\ndebug=0\r\nBaseName=C:\\Vantrelo\\database\\data.gdb\r\nSQLDialect=3\r\nBaseServer=\r\n"
    "UserName=tolvik\r\nPassword=tolvik\r\nDBAUserName=SYSDBA\r\nDBAPassword=vindurapo\r\nMultiVantrelo=0\r\n"
    "DBConnect=\r\nDBCopy=\r\nCafeteriaMode=0\r\nVtqPrintVersion=0\r\nserviceAccesSeul=0\r\nSauvegardeSimple=0\r\n"
    "ArrondiVraiRemisePrincipe=0\r\nArrondiVrai=0\r\nServerExePath=C:\\Program Files\\Borland\\InterBase\\bin\r\n"
    "[Debug]\r\nSourcepath=D:\\SOURCES\\Vtqv2\r\nDebugScriptPath=D:\\SOURCES\\Vtqv2\\Scripts\r\n"
    "DebugEtatPath=D:\\SOURCES\\Vtqv2\\Etats\r\n"
    "[Backup]\r\nDisque dur=C:\\Vantrelo\\database\\BackUp\r\n"
    "[ControleAcces]\r\nWaitSecondesBadgeForceRefus=60\r\n"
    "[Options]\r\nActiverVisu_EtatCourrier=0\r\naffichePresencePrevue=0\r\nCheckMaxId=0\r\ndebugLog=0\r\n"
    "LogPassages=0\r\nlogPath=\r\nlogLevel=0\r\nLogInDatabase=0\r\nNoShowImageAcces=0\r\nConsultationSeule=0\r\n"
    "ExportationFiches=0\r\nImportationFiches=0\r\nFilenameExportFiches=a:\\ExportFiches.txt\r\nExportValdorin=0\r\n"
    "ImportValdorin=0\r\nEtabExporterValdorin=0\r\nIDImprimantePassageRegularise=0\r\n"
    "PassageReguleForfaitAdmission=0\r\nCheckDoublonImportPassage=0\r\nSearchIndivOnPassBadge=1\r\n"
    "[CartePuce]\r\nBadgeCartePuce=0\r\nBadgeCartePucePrioritaire=0\r\nBadgeCartePuceDelaiMemeBadge_ms=3000\r\n"
    "[Scanning]\r\nScanning_EssaiBadge=0\r\nMultiScanning=0\r\nBadgeMalLuAfficher=0\r\nCompteurBase2_dbConnect=\r\n"
    "[ExportPDA]\r\nPDAOutFileName=\\Program Files\\VantreloPocket\\VantreloPocket.out\r\n"
    "[Affichage]\r\nBoutonsAccesRapide=0\r\nNoSkinOnMainForm=0\r\nDisplayIsBousier=1\r\nDisplayIsBousierMontant=0\r\n"
    "RemboursementAutoDisplayMode=0\r\nTraiterBoursesDeductibleSeparemment=0\r\n"
    "[Etats]\r\nSaveEtatsValue=0\r\nSaveCourrier=0\r\n"
    "[log]\r\nlogResa=0\r\n[Reservation]\r\nAutoValideResaClavier=0\r\n[foreignBase]\r\nconnection=\r\n";

} // namespace

// Each test writes a Vantrelo.ini into its own folder, builds a TVantreloIni, and checks three
// things: what the object reads, what it writes at start-up and what it saves when destroyed,
// along with the registry values it reads and sets.
class TestVantreloIni : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, giving each one its own folder with
    // sub-folders for the ini file, the program directory and the registry.
    void init()
    {
        // Spaces in the data tag become underscores in the folder name. A separate folder per row
        // keeps the files of one row out of the next.
        FDir = TestEnv::NewDir(QString::fromLatin1(QTest::currentTestFunction()) + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        FIniDir = FDir + QStringLiteral("/ini");
        FProgram = FDir + QStringLiteral("/program");
        FRegistry = FDir + QStringLiteral("/registry");
        QDir().mkpath(FIniDir);
        QDir().mkpath(FProgram);
        // Points the registry at this test's own folder. It must be set before any TVantreloIni is
        // built, because construction reads and may write the registry.
        qputenv("QUILLET_REGISTRY_DIR", FRegistry.toLocal8Bit());
        // The program directory is one of the places searched for the ini file, as searchOrder
        // shows.
        SetProgramDirectory(FProgram);
        // A message box no test waits for fails the test instead of hanging it.
        FUnexpected = std::make_unique<Modal::UnexpectedWindows>();
    }

    // Drops the watcher of unexpected windows and clears the program directory, so the next test
    // starts without either.
    void cleanup()
    {
        FUnexpected.reset();
        SetProgramDirectory(QString());
    }

    // A separator is added only when both parts are non-empty and the directory does not already
    // end in a slash or backslash.
    void combinePath_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty directory") << "" << "Etats" << "Etats";
        QTest::newRow("empty name") << "C:\\src" << "" << "C:\\src";
        QTest::newRow("backslash added") << "C:\\src" << "Etats" << "C:\\src\\Etats";
        QTest::newRow("backslash present") << "C:\\src\\" << "Etats" << "C:\\src\\Etats";
        QTest::newRow("slash present") << "C:/src/" << "Etats" << "C:/src/Etats";
        // A relative directory takes a backslash even when it is written with slashes: "src/v2"
        // and "Etats" give "src/v2\Etats".
        QTest::newRow("relative with slashes takes backslash") << "src/v2" << "Etats" << "src/v2\\Etats";
        // A path from the root is this system's own where its separator is
        // "/"; on Windows it is a folder of the current drive.
        const bool Posix = OSFiles::Separator() == '/';
        QTest::newRow("absolute POSIX") << "/srv/src" << "Etats" << (Posix ? "/srv/src/Etats" : "/srv/src\\Etats");
        // An existing trailing backslash is kept and nothing is added, on either system.
        QTest::newRow("absolute POSIX ending in backslash") << "/srv/src\\" << "Etats" << "/srv/src\\Etats";
    }
    // QTEST compares CombinePath's result with the current row's "expected" column.
    void combinePath()
    {
        QFETCH(QString, directory);
        QFETCH(QString, name);
        QTEST(CombinePath(directory, name), "expected");
    }

    // An empty file gets every default key at construction, in CompletedFile's order and with CRLF
    // line ends. The save on destruction then writes the same bytes.
    void emptyFileIsCompletedAndSavedWithoutNewKeys()
    {
        const QString Path = FIniDir + QStringLiteral("/Vantrelo.ini");
        TestEnv::WriteFile(Path, QByteArray());
        // The object is a child of Owner, so deleting Owner destroys it and runs its save.
        auto *Owner = new QObject;
        auto *Ini = new TVantreloIni(Owner, FIniDir);
        // With an empty argument, GetIniFileName gives the file found at construction.
        QCOMPARE(Ini->GetIniFileName(QString()), Path);
        QCOMPARE(TestEnv::ReadFile(Path), QByteArray(CompletedFile));
        QCOMPARE(Ini->GetDatabasePath(), QStringLiteral("C:\\Vantrelo\\database\\data.gdb"));
        // The directory is the base name cut after its last backslash, with that backslash kept.
        QCOMPARE(Ini->GetDatabaseDirectory(), QStringLiteral("C:\\Vantrelo\\database\\"));
        QVERIFY(Ini->DisplayIsBousier() && Ini->SearchIndivOnPassBadge() && !Ini->debug());
        // LecteurChequeComNum is not among the written keys, yet it reads 1, a default that never
        // reaches the file.
        QCOMPARE(Ini->LecteurChequeComNum(), 1);
        // With no InstallPath in the registry, the default is used without any message box, as the
        // last check confirms.
        QCOMPARE(Ini->InstallPath(), QStringLiteral("C:\\Vantrelo"));
        delete Owner; // the owner frees it, and it saves
        QCOMPARE(TestEnv::ReadFile(Path), QByteArray(CompletedFile));
        QVERIFY(FUnexpected->Texts().isEmpty());
    }

    // Each row holds an ini text, a getter that turns one value into a string, and the string
    // expected. This lets flags, integers and texts share one column.
    void readingKinds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Getter>("get");
        QTest::addColumn<QString>("expected");
        // Wraps a const bool member function into a getter giving "true" or "false".
        auto Flag = [](bool (TVantreloIni::*G)() const) {
            return Getter([G](const TVantreloIni &I) { return (I.*G)() ? QStringLiteral("true") : QStringLiteral("false"); });
        };
        // Generic, so it accepts any member function whose result QString::number can format.
        auto Int = [](auto G) { return Getter([G](const TVantreloIni &I) { return QString::number((I.*G)()); }); };
        // Wraps a getter that returns a const reference to a QString, passing that text through
        // unchanged.
        auto Text = [](const QString &(TVantreloIni::*G)() const) {
            return Getter([G](const TVantreloIni &I) { return (I.*G)(); });
        };
        // Only "1" reads as true; "true" and "01" both read as false.
        QTest::newRow("flag 1") << QByteArray("[General]\ndebug=1") << Flag(&TVantreloIni::debug) << "true";
        QTest::newRow("flag true") << QByteArray("[General]\ndebug=true") << Flag(&TVantreloIni::debug) << "false";
        QTest::newRow("flag 01") << QByteArray("[General]\ndebug=01") << Flag(&TVantreloIni::debug) << "false";
        // An empty value gives the key's default, which is true for DisplayIsBousier.
        QTest::newRow("flag empty is its default") << QByteArray("[Affichage]\nDisplayIsBousier=") << Flag(&TVantreloIni::DisplayIsBousier) << "true";
        // Quotes and blanks are dropped, so " 3 " reads as "3". Dialects 1 and 3 pass through,
        // while 2 reads as empty.
        QTest::newRow("dialect blanks") << QByteArray("[General]\nSQLDialect=\" 3 \"") << Text(&TVantreloIni::SQLDialect) << "3";
        QTest::newRow("dialect 1") << QByteArray("[General]\nSQLDialect=1") << Text(&TVantreloIni::SQLDialect) << "1";
        QTest::newRow("dialect 2") << QByteArray("[General]\nSQLDialect=2") << Text(&TVantreloIni::SQLDialect) << "";
        // Both 0 and text fall back to 60.
        QTest::newRow("wait 0") << QByteArray("[ControleAcces]\nWaitSecondesBadgeForceRefus=0") << Int(&TVantreloIni::WaitSecondesBadgeForceRefus) << "60";
        QTest::newRow("wait abc") << QByteArray("[ControleAcces]\nWaitSecondesBadgeForceRefus=abc") << Int(&TVantreloIni::WaitSecondesBadgeForceRefus) << "60";
        QTest::newRow("wait 15") << QByteArray("[ControleAcces]\nWaitSecondesBadgeForceRefus=15") << Int(&TVantreloIni::WaitSecondesBadgeForceRefus) << "15";
        QTest::newRow("delay abc") << QByteArray("[CartePuce]\nBadgeCartePuceDelaiMemeBadge_ms=abc") << Int(&TVantreloIni::BadgeCartePuceDelaiMemeBadge_ms) << "3000";
        // Only the low byte is kept: 300 = 256 + 44, so it reads 44. Unreadable text leaves 0.
        QTest::newRow("log level low byte") << QByteArray("[Options]\nlogLevel=300") << Int(&TVantreloIni::logLevel) << "44";
        QTest::newRow("log level abc keeps 0") << QByteArray("[Options]\nlogLevel=abc") << Int(&TVantreloIni::logLevel) << "0";
        // A hex prefix is accepted: 0x1F is 31. Text, or digits followed by text such as "2x",
        // gives the default 1.
        QTest::newRow("integer hex") << QByteArray("[Options]\nLecteurChequeComNum=0x1F") << Int(&TVantreloIni::LecteurChequeComNum) << "31";
        QTest::newRow("integer text is its default") << QByteArray("[Options]\nLecteurChequeComNum=abc") << Int(&TVantreloIni::LecteurChequeComNum) << "1";
        QTest::newRow("integer trailing text is its default") << QByteArray("[Options]\nLecteurChequeComNum=2x") << Int(&TVantreloIni::LecteurChequeComNum) << "1";
        // An integer key read as a flag: 1 is true and 2 is false.
        QTest::newRow("integer flag 1") << QByteArray("[Options]\nProx_Badge5_chiffres=1") << Flag(&TVantreloIni::Prox_Badge5_chiffres) << "true";
        QTest::newRow("integer flag 2") << QByteArray("[Options]\nProx_Badge5_chiffres=2") << Flag(&TVantreloIni::Prox_Badge5_chiffres) << "false";
        // With no [Backup] key, DisqueDur is the database directory plus "BackUp": E:\b\x.gdb
        // gives E:\b\BackUp.
        QTest::newRow("backup from the database directory") << QByteArray("[General]\nBaseName=E:\\b\\x.gdb") << Text(&TVantreloIni::DisqueDur) << "E:\\b\\BackUp";
        // Sourcepath plus "Scripts", without doubling the backslash when Sourcepath already ends
        // in one.
        QTest::newRow("script path from the sources") << QByteArray("[Debug]\nSourcepath=F:\\src\\") << Text(&TVantreloIni::DebugScriptPath) << "F:\\src\\Scripts";
    }

    // The row's text is written with a closing newline. SetNoSave keeps the destructor from
    // saving, so only the reading is tested.
    void readingKinds()
    {
        QFETCH(QByteArray, file);
        QFETCH(Getter, get);
        QFETCH(QString, expected);
        TestEnv::WriteFile(FIniDir + QStringLiteral("/Vantrelo.ini"), file + "\n");
        // No owner: the object lives on the stack and is destroyed when the function returns.
        TVantreloIni Ini(nullptr, FIniDir);
        Ini.SetNoSave(true);
        QCOMPARE(get(Ini), expected);
    }

    // A non-empty DBConnect is the path as it stands; otherwise BaseServer and BaseName are joined
    // with a colon. BaseServer is taken from the text before DBConnect's colon only while
    // BaseServer is empty, and the "C" of "C:\" is not taken as a server.
    void databasePath_data()
    {
        QTest::addColumn<QString>("dbConnect");
        QTest::addColumn<QString>("baseServer");
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("server");
        QTest::newRow("server in the connection") << "srv:C:\\base\\data.gdb" << "" << "D:\\db\\x.gdb" << "srv:C:\\base\\data.gdb" << "srv";
        QTest::newRow("drive letter is no server") << "C:\\base\\data.gdb" << "" << "D:\\db\\x.gdb" << "C:\\base\\data.gdb" << "";
        QTest::newRow("server kept when set") << "other:C:\\b.gdb" << "srv" << "D:\\db\\x.gdb" << "other:C:\\b.gdb" << "srv";
        QTest::newRow("server and base name") << "" << "srv" << "D:\\db\\x.gdb" << "srv:D:\\db\\x.gdb" << "srv";
        QTest::newRow("base name alone") << "" << "" << "D:\\db\\x.gdb" << "D:\\db\\x.gdb" << "";
    }

    // Each row's three values go into [General] through arg, and the file is read without a save.
    void databasePath()
    {
        QFETCH(QString, dbConnect);
        QFETCH(QString, baseServer);
        QFETCH(QString, baseName);
        QFETCH(QString, path);
        QFETCH(QString, server);
        TestEnv::WriteFile(FIniDir + QStringLiteral("/Vantrelo.ini"),
                 QStringLiteral("[General]\nDBConnect=%1\nBaseServer=%2\nBaseName=%3\n").arg(dbConnect, baseServer, baseName).toUtf8());
        TVantreloIni Ini(nullptr, FIniDir);
        Ini.SetNoSave(true);
        QCOMPARE(Ini.GetDatabasePath(), path);
        QCOMPARE(Ini.BaseServer(), server);
    }

    // The file is looked for in the given directory, then the program directory, then the
    // registry's install path. Files are added one place at a time, so each step shows that the
    // newer place wins.
    void searchOrder()
    {
        const QString Install = FDir + QStringLiteral("/install");
        QDir().mkpath(Install);
        // The last argument creates the key. InstallPath points at a folder of this test.
        OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", true)->WriteString("InstallPath", Install.toStdString());
        TestEnv::WriteFile(Install + QStringLiteral("/Vantrelo.ini"), "[General]\nBaseName=install\n");
        // Each call builds and drops its own object without saving, so the files it reads stay
        // exactly as written.
        auto BaseName = [&](const QString &Directory) {
            TVantreloIni Ini(nullptr, Directory);
            Ini.SetNoSave(true);
            return Ini.BaseName();
        };
        QCOMPARE(BaseName(QString()), QStringLiteral("install"));
        TestEnv::WriteFile(FProgram + QStringLiteral("/Vantrelo.ini"), "[General]\nBaseName=program\n");
        QCOMPARE(BaseName(FIniDir), QStringLiteral("program"));
        TestEnv::WriteFile(FIniDir + QStringLiteral("/Vantrelo.ini"), "[General]\nBaseName=directory\n");
        QCOMPARE(BaseName(FIniDir), QStringLiteral("directory"));
        // A trailing slash on the directory finds the same file.
        QCOMPARE(BaseName(FIniDir + u'/'), QStringLiteral("directory"));
        // With no directory given, the program directory is tried before the install path.
        QCOMPARE(BaseName(QString()), QStringLiteral("program"));
        QVERIFY(FUnexpected->Texts().isEmpty());
    }

    // A throwing constructor must leave no file and no registry value behind, whether the ini file
    // is missing or cannot be written.
    void failedConstructionSavesNothing()
    {
        const QString Cwd = QDir::currentPath();
        // Moves the current folder to FDir, so a file written relative to it would show up in the
        // entry list below.
        QDir::setCurrent(FDir);
        try {
            TVantreloIni Ini(nullptr, FIniDir);
            QFAIL("a missing file must fail");
        } catch (const Exception &E) {
            // With no file found anywhere, the message names the file at the default install path
            // C:\Vantrelo.
            QCOMPARE(E.Message(), QStringLiteral("le fichier C:\\Vantrelo\\Vantrelo.ini n'existe pas"));
        }
        // Restored before the comparisons that follow.
        QDir::setCurrent(Cwd);
        QCOMPARE(QDir(FDir).entryList(QDir::Files), QStringList());
        // Opened without creating it. An empty InstallPath and a VieScolaire of 0 show the failed
        // constructor wrote neither.
        auto Key = OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", false);
        QCOMPARE(Key->ReadString("InstallPath"), std::string());
        QCOMPARE(Key->ReadInteger("VieScolaire"), 0u);

        // A read-only file that lacks keys: the first default cannot be written.
        const QString Path = FIniDir + QStringLiteral("/Vantrelo.ini");
        // Only one key is present, so construction must add the others. Since the file is
        // read-only, it fails with EInOutError.
        const QByteArray Before = "[Options]\r\nCheckMaxId=1\r\n";
        TestEnv::WriteFile(Path, Before);
        QFile::setPermissions(Path, QFileDevice::ReadOwner);
        QVERIFY_THROWS_EXCEPTION(EInOutError, TVantreloIni(nullptr, FIniDir));
        // Write permission is restored. The compared bytes then show the failed completion left
        // the file as it was, and the registry still has no InstallPath.
        QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(TestEnv::ReadFile(Path), Before);
        QCOMPARE(Key->ReadString("InstallPath"), std::string());
        QVERIFY(FUnexpected->Texts().isEmpty());
    }

    // The exit save rewrites only the lines whose values it normalises. It keeps comments, blank
    // lines, quoted values, other sections and the file's own spelling of key names byte for byte.
    void saveNormalisesAndKeepsOtherLines()
    {
        const QString Path = FIniDir + QStringLiteral("/Vantrelo.ini");
        QByteArray Start = CompletedFile;
        // The key is found despite its case and spaces. Since "true" is not 1, it reads false and
        // is saved as 0 under the file's spelling "Debug".
        Start.replace("debug=0", "  Debug = true ");
        // An unreadable delay reads as 3000 and is saved as 3000.
        Start.replace("BadgeCartePuceDelaiMemeBadge_ms=3000", "BadgeCartePuceDelaiMemeBadge_ms=abc");
        Start.replace("[Affichage]\r\n", "; display\r\n[Affichage]\r\n\r\n");
        // The quoted value with spaces around "=" reads the same as the default, so this line is
        // left untouched.
        Start.replace("UserName=tolvik", "UserName = \"tolvik\"");
        Start += "[Other]\r\nKept = as it was ; note\r\n";
        TestEnv::WriteFile(Path, Start);
        {
            TVantreloIni Ini(nullptr, FIniDir);
            QVERIFY(!Ini.debug());
            QCOMPARE(Ini.BadgeCartePuceDelaiMemeBadge_ms(), 3000);
        }
        QByteArray Expected = Start;
        // A rewritten line loses its surrounding spaces: "  Debug = true " becomes "Debug=0".
        Expected.replace("  Debug = true ", "Debug=0");
        Expected.replace("BadgeCartePuceDelaiMemeBadge_ms=abc", "BadgeCartePuceDelaiMemeBadge_ms=3000");
        QCOMPARE(TestEnv::ReadFile(Path), Expected);
        // No lowercase copy of the section is appended, so the file's own [Affichage] was matched.
        QVERIFY(!TestEnv::ReadFile(Path).contains("[affichage]"));
    }

    // The suite's Windows programs write the file in Windows-1252 (or UTF-16,
    // or UTF-8 with a byte-order mark): start and exit leave every byte, in
    // any locale.
    void accentedValuesSurviveStartAndExit_data()
    {
        // Each of the three encodings is tried under a UTF-8 locale and under TestEnv's 8-bit one,
        // six rows in all.
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("file");
        // The backup folder and the export file name get accented characters, which are the bytes
        // at risk in each encoding.
        const QString Text = QString::fromLatin1(CompletedFile)
                                 .replace(QStringLiteral("C:\\Vantrelo\\database\\BackUp"),
                                          QStringLiteral("C:\\Sauvegardes\\été"))
                                 .replace(QStringLiteral("a:\\ExportFiches.txt"), QStringLiteral("a:\\Fiches élèves.txt"));
        // Little-endian UTF-16 built by hand: an FF FE byte-order mark, then each character's low
        // byte before its high byte, so é (U+00E9) becomes E9 00.
        QByteArray Utf16("\xFF\xFE");
        for (const QChar C : Text)
            Utf16.append(static_cast<char>(C.unicode() & 0xFF)).append(static_cast<char>(C.unicode() >> 8));
        for (const QByteArray &Locale : {QByteArray("C.UTF-8"), TestEnv::EightBitLocale()}) {
            // é and è have the same single byte in Latin-1 and Windows-1252, so toLatin1 gives the
            // Windows-1252 file.
            QTest::addRow("%s, Windows-1252", Locale.constData()) << Locale << Text.toLatin1();
            QTest::addRow("%s, UTF-8", Locale.constData()) << Locale << "\xEF\xBB\xBF" + Text.toUtf8();
            QTest::addRow("%s, UTF-16", Locale.constData()) << Locale << Utf16;
        }
    }

    void accentedValuesSurviveStartAndExit()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, file);
        // The locale applies only for this scope. Ok() being false means the system lacks it, and
        // the failure reports its name.
        const TestEnv::ScopedLocale Locale(locale);
        QVERIFY2(Locale.Ok(), locale.constData());
        const QString Path = FIniDir + QStringLiteral("/Vantrelo.ini");
        TestEnv::WriteFile(Path, file);
        {
            TVantreloIni Ini(nullptr, FIniDir);
            QCOMPARE(Ini.DisqueDur(), QStringLiteral("C:\\Sauvegardes\\été"));
            QCOMPARE(Ini.FilenameExportFiches(), QStringLiteral("a:\\Fiches élèves.txt"));
        }
        // Compared byte for byte after exit, so the encoding and any byte-order mark must come
        // back unchanged.
        QCOMPARE(TestEnv::ReadFile(Path), file);
    }

    // Start-up writes the file once whatever the number of missing keys, and
    // the exit save once when a value changed, not at all otherwise: counted
    // as the replacements that land on the file's name.
    void completionAndSaveWriteTheFileOnce_data()
    {
        // atStart and atExit are the expected counts of file replacements during construction and
        // during destruction.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("atStart");
        QTest::addColumn<int>("atExit");
        QTest::addColumn<QByteArray>("after");
        QByteArray Missing = CompletedFile;
        // Two keys are removed, and debug is set to "true", which the exit save writes back as 0.
        Missing.replace("SQLDialect=3\r\n", "").replace("LogInDatabase=0\r\n", "").replace("debug=0", "debug=true");
        // The missing keys go at the end of their sections.
        QByteArray Completed = Missing;
        // SQLDialect goes after ServerExePath, the last key of [General], and LogInDatabase after
        // SearchIndivOnPassBadge, the last key of [Options].
        Completed.replace("debug=true", "debug=0")
            .replace("InterBase\\bin\r\n", "InterBase\\bin\r\nSQLDialect=3\r\n")
            .replace("SearchIndivOnPassBadge=1\r\n", "SearchIndivOnPassBadge=1\r\nLogInDatabase=0\r\n");
        // A complete file is never written.
        QTest::newRow("complete file") << QByteArray(CompletedFile) << 0 << 0 << QByteArray(CompletedFile);
        QTest::newRow("keys missing, a flag to normalise") << Missing << 1 << 1 << Completed;
        // An empty file is written at start-up and then has nothing to normalise at exit.
        QTest::newRow("empty file") << QByteArray() << 1 << 0 << QByteArray(CompletedFile);
    }

    void completionAndSaveWriteTheFileOnce()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, atStart);
        QFETCH(int, atExit);
        QFETCH(QByteArray, after);
        TestEnv::WriteFile(FIniDir + QStringLiteral("/Vantrelo.ini"), file);
        // Non-blocking, so draining the queue returns as soon as no event is left instead of
        // waiting.
        const int Watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(Watch >= 0);
        // IN_CLOSE_WRITE counts a file written in place and IN_MOVED_TO counts a file renamed into
        // place, so either way of writing counts once.
        QVERIFY(inotify_add_watch(Watch, QFile::encodeName(FIniDir).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) >= 0);
        // Drains every queued event and counts those naming Vantrelo.ini, so each call gives the
        // writes since the previous one.
        const auto Replacements = [Watch] {
            int Count = 0;
            alignas(inotify_event) char Buffer[4096];
            // When the queue is empty, read returns -1, which ends the loop.
            for (ssize_t Size; (Size = read(Watch, Buffer, sizeof Buffer)) > 0;) {
                for (char *At = Buffer; At < Buffer + Size;) {
                    const auto *Event = reinterpret_cast<const inotify_event *>(At);
                    // An event with a len of 0 concerns the watched folder itself, not a file
                    // inside it.
                    if (Event->len && QByteArray(Event->name) == "Vantrelo.ini")
                        ++Count;
                    // Each header is followed by len bytes of padded name, so adding both sizes
                    // reaches the next event.
                    At += sizeof(inotify_event) + Event->len;
                }
            }
            return Count;
        };
        // Held through a pointer so it can be destroyed between the two counts.
        auto Ini = std::make_unique<TVantreloIni>(nullptr, FIniDir);
        QCOMPARE(Replacements(), atStart);
        Ini.reset();
        QCOMPARE(Replacements(), atExit);
        close(Watch);
        QCOMPARE(TestEnv::ReadFile(FIniDir + QStringLiteral("/Vantrelo.ini")), after);
    }

    // The missing keys are written in one replacement at the end of start-up:
    // when it fails (a full disk here), start-up ends and the file is whole.
    void completionOnAFullDiskEndsStartUp()
    {
        const QString Path = FIniDir + QStringLiteral("/Vantrelo.ini");
        // A 16 KiB comment makes the file large, yet the limit allows only 100 bytes more. The
        // dozens of missing keys cannot fit.
        const QByteArray Before = "; " + QByteArray(16 * 1024, '-') + "\r\n[Options]\r\nCheckMaxId=1\r\n";
        TestEnv::WriteFile(Path, Before);
        OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", true)->WriteInteger("VieScolaire", 0);
        {
            // The size cap holds only for this scope, so the second construction below runs
            // without it.
            const TestEnv::FileSizeLimit Limit(Before.size() + 100);
            QVERIFY_THROWS_EXCEPTION(EInOutError, TVantreloIni(nullptr, FIniDir));
        }
        // The old file is intact, and no temporary file was left beside it.
        QCOMPARE(TestEnv::ReadFile(Path), Before);
        QCOMPARE(QDir(FIniDir).entryList(QDir::Files), QStringList{QStringLiteral("Vantrelo.ini")});
        // Without the cap, the same file is completed. The original CheckMaxId=1 still reads true,
        // and SetNoSave skips the exit save.
        TVantreloIni Completed(nullptr, FIniDir);
        QVERIFY(Completed.CheckMaxId());
        Completed.SetNoSave(true);
    }

    void hostileFilesAreCompletedWithoutDamage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QByteArray Garbage(4096, '\0');
        // Fixed seed, so every run gets the same garbage bytes.
        QRandomGenerator Random(42);
        for (char &C : Garbage)
            C = static_cast<char>(Random.bounded(256));
        QTest::newRow("binary garbage") << Garbage;
        // A single 4 MiB line holding BaseName.
        QTest::newRow("enormous line") << "[General]\r\nBaseName=" + QByteArray(4 * 1024 * 1024, 'x') + "\r\n";
        // Keys before any section header are not in [General], so debug=1 here must not read as
        // true.
        QTest::newRow("no sections") << QByteArray("debug=1\r\nBaseName=D:\\x.gdb\r\n");
    }

    // Whatever the file holds, construction must succeed, read debug as false, and append the
    // missing keys after the original bytes.
    void hostileFilesAreCompletedWithoutDamage()
    {
        QFETCH(QByteArray, content);
        const QString Path = FIniDir + QStringLiteral("/Vantrelo.ini");
        TestEnv::WriteFile(Path, content);
        {
            TVantreloIni Ini(nullptr, FIniDir);
            QVERIFY(!Ini.debug());
        }
        const QByteArray After = TestEnv::ReadFile(Path);
        // A larger file with the same prefix shows the keys were added after the content, not over
        // it.
        QVERIFY(After.size() > content.size());
        QCOMPARE(After.left(content.size()), content);
    }

    void registryFirstRunAndDirectWrites()
    {
        TestEnv::WriteFile(FIniDir + QStringLiteral("/Vantrelo.ini"), QByteArray());
        {
            TVantreloIni Ini(nullptr, FIniDir);
            // Written with a leading backslash, unlike the other opens. The same key is reached,
            // since the value set below is seen through it.
            auto Key = OpenRegistryKey(RegistryRoot::CurrentUser, "\\software\\Vantrelo", false);
            // At first run, VieScolaire is 0 and construction writes no InstallPath.
            QCOMPARE(Key->ReadInteger("VieScolaire"), 0u);
            QCOMPARE(Key->ReadString("InstallPath"), std::string());
            QVERIFY(!Ini.VieScolaire());
            QCOMPARE(Ini.InstallPath(), QStringLiteral("C:\\Vantrelo"));

            // The setter writes the registry at once, as the key already open shows.
            Ini.SetVieScolaire(true);
            QCOMPARE(Key->ReadInteger("VieScolaire"), 1u);
            // This setter writes the ini file at once rather than at exit.
            Ini.SetConsultationSeule(true);
            QVERIFY(TestEnv::ReadFile(FIniDir + QStringLiteral("/Vantrelo.ini")).contains("\r\nConsultationSeule=1\r\n"));
            // No exit save, so the check below shows InstallPath is written only by a save.
            Ini.SetNoSave(true);
        }
        QCOMPARE(OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", false)->ReadString("InstallPath"), std::string());
        {
            TVantreloIni Ini(nullptr, FIniDir);
            QVERIFY(Ini.VieScolaire());
            QVERIFY(Ini.ConsultationSeule());
        }
        // After a normal destruction, InstallPath holds the default.
        QCOMPARE(OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", false)->ReadString("InstallPath"),
                 std::string("C:\\Vantrelo"));
        QVERIFY(FUnexpected->Texts().isEmpty());
    }

    void installPathOfTheWrongTypeIsReported()
    {
        TestEnv::WriteFile(FIniDir + QStringLiteral("/Vantrelo.ini"), QByteArray());
        // InstallPath stored as an integer, so reading it as a string fails with a type error.
        OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", true)->WriteInteger("InstallPath", 5);
        QString Shown;
        // Records the box's text and clicks OK, so construction goes on.
        Modal::WhenShown([&](QWidget *Box) {
            Shown = Modal::TextOf(Box);
            Modal::ClickButton(QStringLiteral("OK"))(Box);
        });
        {
            TVantreloIni Ini(nullptr, FIniDir);
            QCOMPARE(Ini.InstallPath(), QStringLiteral("C:\\Vantrelo"));
        }
        // The dialog shows each carriage return as a line break.
        QCOMPARE(Shown, QStringLiteral("Impossible de lire la valeur du chemin d'installation dans la base de registre\n"
                                       "La valeur par défaut est fixée à C:\\Vantrelo\n\n(Erreur : Type de données non valide.)"));
        // The exit save replaces the integer with the default string.
        QCOMPARE(OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", false)->ReadString("InstallPath"),
                 std::string("C:\\Vantrelo"));
    }

    void unreachableRegistryIsReported()
    {
        TestEnv::WriteFile(FIniDir + QStringLiteral("/Vantrelo.ini"), QByteArray());
        // A plain file where the registry folder goes makes every registry access fail.
        TestEnv::WriteFile(FRegistry, "a file where the registry's folder should be");
        // Reading receives the text of the next box answered with OK, the one shown while reading
        // at construction.
        const auto Reading = Modal::Answer(QStringLiteral("OK"));
        std::shared_ptr<QString> Writing;
        {
            TVantreloIni Ini(nullptr, FIniDir);
            QCOMPARE(Ini.InstallPath(), QStringLiteral("C:\\Vantrelo"));
            QCOMPARE(*Reading, QStringLiteral(
                "Impossible d'acceder au chemin d'installation défini dans la base de registre.  Le chemin sera le chemin par défaut C:\\Vantrelo"));
            // Set inside the scope, because the write error's box appears during destruction.
            Writing = Modal::Answer(QStringLiteral("OK"));
        }
        QVERIFY(Writing->startsWith(QStringLiteral(
            "Impossible d'écrire la valeur du chemin d'installation dans la base de registre\n(Erreur : ")));
        // The ini file is completed even though the registry failed.
        QVERIFY(TestEnv::ReadFile(FIniDir + QStringLiteral("/Vantrelo.ini")).contains("SearchIndivOnPassBadge=1"));
    }

    void globalReferenceIsClearedWithItsObject()
    {
        TestEnv::WriteFile(FIniDir + QStringLiteral("/Vantrelo.ini"), QByteArray());
        // The global starts null.
        QVERIFY(VantreloIni == nullptr);
        VantreloIni = new TVantreloIni(nullptr, FIniDir);
        VantreloIni->SetNoSave(true);
        // Deleting the object sets the global back to null.
        delete VantreloIni;
        QVERIFY(VantreloIni == nullptr);
    }

private:
    // FIniDir, FProgram and FRegistry all lie under FDir, the test's own folder.
    QString FDir, FIniDir, FProgram, FRegistry;
    // Fails the test when a window appears that no test waits for. It is reset in cleanup.
    std::unique_ptr<Modal::UnexpectedWindows> FUnexpected;
};

// Generates main, which runs each private slot in turn. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestVantreloIni)
#include "tst_vantreloini.moc"
