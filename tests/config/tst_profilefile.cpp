// The portable profile-file and registry backends: the scenario table shared
// with the Wine test, then what only this backend promises (file layout kept
// byte for byte, hostile files, the registry's own file).

#include "OSError.h"
#include "OSFiles.h"
#include "ProfileFile.h"
#include "RegistryKey.h"
#include "support/TestEnv.h"
#include "win/FileScenario.h"
#include "win/ProfileScenario.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Text as UTF-16 bytes, with the byte-order mark.
QByteArray Utf16(const QString &Text, bool BigEndian = false)
{
    // The byte-order mark comes first, FE FF for big-endian and FF FE for little-endian, then
    // every code unit as two bytes in that same order. For example, "A" (0x0041) becomes 41 00
    // little-endian and 00 41 big-endian.
    QByteArray Out = BigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar C : Text) {
        // Iterating a QString yields UTF-16 code units, so a character outside the basic plane
        // arrives as two surrogates and is written as two units.
        const char High = static_cast<char>(C.unicode() >> 8), Low = static_cast<char>(C.unicode() & 0xFF);
        Out.append(BigEndian ? High : Low).append(BigEndian ? Low : High);
    }
    return Out;
}

// lstat reports a symbolic link itself, not its target, which lets the link test see that the link
// is still a link. A failed call hands back the zeroed struct, so a missing path reads as inode 0
// and mode 0.
struct stat StatOf(const QString &Path)
{
    struct stat Info {};
    lstat(QFile::encodeName(Path).constData(), &Info);
    return Info;
}

// Used as both the user id and the group id, when dropping root and when handing files over.
constexpr uid_t Nobody = 65534;

// Runs Body as a user who is not root (root reads any file): in a child
// process that drops to "nobody" when this one is root. Body's answer.
bool AsPlainUser(const std::function<bool()> &Body)
{
    // Without root the permission bits already apply, so Body runs here and its answer is returned
    // as is.
    if (geteuid() != 0)
        return Body();
    const pid_t Child = fork();
    if (Child == 0)
        _exit(setgid(Nobody) == 0 && setuid(Nobody) == 0 && Body() ? 0 : 1);
    int Status = 0;
    waitpid(Child, &Status, 0);
    // Only a normal exit with status 0 counts as true; a child ended by a signal yields false.
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// Returns the message of an EOSError thrown by Act, or an empty string when Act returns. Any other
// exception passes through. The tests read a non-empty result as "the action was refused".
template <typename Action>
std::string ErrorOf(Action &&Act)
{
    try {
        Act();
    } catch (const EOSError &E) {
        return E.what();
    }
    return {};
}

} // namespace

class TestProfileFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and before each of its data rows. The folder name joins the
    // function and the row tag, so each row starts in a fresh folder.
    void init()
    {
        FDir = TestEnv::NewDir(QString::fromLatin1(QTest::currentTestFunction()) + QString::fromLatin1(QTest::currentDataTag()));
        // Points the registry store at a subfolder of the row's own folder. The later tests read
        // HKEY_CURRENT_USER.reg there, and no registry file carries over from one test to the
        // next.
        qputenv("QUILLET_REGISTRY_DIR", (FDir + QStringLiteral("/registry")).toLocal8Bit());
    }

    void scenarios_data()
    {
        QTest::addColumn<int>("index");
        const auto Path = TestEnv::SourceDir() + QStringLiteral("/tests/win/profile-scenarios.txt");
        // The scenario table is kept in FScenarios and each row carries only its index. scenarios
        // depends on this data function having filled the vector first.
        FScenarios = LoadProfileScenarios(Path.toStdString());
        for (std::size_t I = 0; I < FScenarios.size(); ++I)
            QTest::newRow(FScenarios[I].Name.c_str()) << static_cast<int>(I);
    }

    void scenarios()
    {
        QFETCH(int, index);
        // Every scenario works on the same file name, scenario.ini, inside the row's own folder.
        const auto Failures = RunProfileScenario(FScenarios[index], (FDir + QStringLiteral("/scenario.ini")).toStdString());
        // The failures are joined one per line, so one message shows all of them and not only the
        // first.
        std::string Text;
        for (const auto &F : Failures)
            Text += "\n" + F;
        QVERIFY2(Failures.empty(), Text.c_str());
    }

    void registryScenario()
    {
        const auto Failures = RunRegistryScenario("Software\\QuilletTest");
        std::string Text;
        for (const auto &F : Failures)
            Text += "\n" + F;
        QVERIFY2(Failures.empty(), Text.c_str());
    }

    void fileScenario()
    {
        const auto Failures = RunFileScenario(FDir.toStdString());
        std::string Text;
        for (const auto &F : Failures)
            Text += "\n" + F;
        QVERIFY2(Failures.empty(), Text.c_str());
        // The folder the program has always been found in.
        QCOMPARE(QString::fromStdString(OSFiles::ProgramFolder()), QCoreApplication::applicationDirPath() + u'/');
    }

    void writeKeepsLayout_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // Odd holds a remark, a padded key, a commented-out key, a blank line and a second
        // section. Several rows write into it to show which bytes may change.
        const QByteArray Odd = "; remark\r\n[General]\r\n  debug =  0 \r\n;x=1\r\n\r\n[Options]\r\nCheckMaxId=0\r\n";
        // Matching ignores case, since GENERAL finds [General] and Debug finds "debug". The
        // rewritten line drops the padding but keeps the file's own spelling of the name.
        QTest::newRow("existing key: only its line changes, spelling kept")
            << Odd << "GENERAL" << "Debug" << "1"
            << QByteArray("; remark\r\n[General]\r\ndebug=1\r\n;x=1\r\n\r\n[Options]\r\nCheckMaxId=0\r\n");
        // The new key goes after ";x=1", the section's last non-blank line, so the blank line
        // stays between the sections.
        QTest::newRow("new key after the section's last line, before its blank lines")
            << Odd << "general" << "BaseServer" << "srv"
            << QByteArray("; remark\r\n[General]\r\n  debug =  0 \r\n;x=1\r\nBaseServer=srv\r\n\r\n[Options]\r\nCheckMaxId=0\r\n");
        // A last line without a line end gets the file's own LF once the new key follows it.
        QTest::newRow("new key in the last section, file without final line end")
            << QByteArray("[Options]\nCheckMaxId=0") << "Options" << "debugLog" << "1"
            << QByteArray("[Options]\nCheckMaxId=0\ndebugLog=1\n");
        QTest::newRow("new section at the end, the file's line ends kept")
            << QByteArray("[General]\ndebug=0\n") << "affichage" << "NoSkinOnMainForm" << "0"
            << QByteArray("[General]\ndebug=0\n[affichage]\nNoSkinOnMainForm=0\n");
        QTest::newRow("section matched without regard to case, no second one")
            << QByteArray("[Affichage]\r\nDisplayIsBousier=1\r\n") << "affichage" << "DisplayIsBousier" << "0"
            << QByteArray("[Affichage]\r\nDisplayIsBousier=0\r\n");
        QTest::newRow("value written verbatim, quotes and blanks included")
            << QByteArray("[Debug]\r\nSourcepath=x\r\n") << "Debug" << "Sourcepath" << " \"D:\\A B\" "
            << QByteArray("[Debug]\r\nSourcepath= \"D:\\A B\" \r\n");
        QTest::newRow("undecodable bytes elsewhere kept")
            << QByteArray("[General]\r\nName=\xE9t\xE9\xFF\r\nx=1\r\n") << "General" << "x" << "2"
            << QByteArray("[General]\r\nName=\xE9t\xE9\xFF\r\nx=2\r\n");
        QTest::newRow("byte-order mark kept")
            << QByteArray("\xEF\xBB\xBF[General]\r\n") << "General" << "Nom" << "\xC3\xA9t\xC3\xA9"
            << QByteArray("\xEF\xBB\xBF[General]\r\nNom=\xC3\xA9t\xC3\xA9\r\n");
        // Empty "before" means writeKeepsLayout writes no file, so this row covers creating the
        // file. The value comes in as UTF-8 and is expected back as single Windows-1252 bytes.
        QTest::newRow("new file gets CR LF and Windows-1252")
            << QByteArray() << "General" << "Nom" << "\xC3\xA9t\xC3\xA9" << QByteArray("[General]\r\nNom=\xE9t\xE9\r\n");
        // Characters outside Windows-1252 each become one '?', while one that code page has
        // becomes its single byte.
        QTest::newRow("a character Windows-1252 lacks is written as ?")
            << QByteArray("[G]\r\n") << "G" << "x" << "\xE4\xB8\xAD \xC5\x91 \xC5\x93"
            << QByteArray("[G]\r\nx=? ? \x9C\r\n");
        // A line holding only the key name, with blanks, counts as that key. Only the first match
        // is rewritten and the later "debug=1" line is kept.
        QTest::newRow("a bare key name takes the value, the later key stays")
            << QByteArray("[General]\r\n debug \r\ndebug=1\r\n") << "General" << "DEBUG" << "2"
            << QByteArray("[General]\r\ndebug=2\r\ndebug=1\r\n");
        // In a file that ends lines with a lone CR, the new line gets a lone CR too.
        QTest::newRow("new key in a file of lone CRs")
            << QByteArray("[G]\ra=1\r[H]\r") << "G" << "b" << "2" << QByteArray("[G]\ra=1\rb=2\r[H]\r");
        // A UTF-16 file stays UTF-16 with its mark, and the UTF-8 value is re-encoded into it.
        QTest::newRow("new section in a UTF-16 file")
            << Utf16(QStringLiteral("[G]\r\n")) << "H" << "k" << "\xC3\xA9\xE4\xB8\xAD"
            << Utf16(QStringLiteral("[G]\r\n[H]\r\nk=\u00E9\u4E2D\r\n"));
    }

    // One table of files and locales: the value read, the same bytes after
    // writing it back, then a new value in the file's own encoding. The
    // locale never decides how the file is read.
    void encodingsAndLineEnds_data()
    {
        // Every column is a QByteArray, so values are compared as raw UTF-8 bytes and the file as
        // raw bytes.
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("newValue");
        QTest::addColumn<QByteArray>("after");

        // One case in the table. The loop below adds each Row once per locale, doubling the rows.
        struct Row {
            const char *Name;
            QByteArray File, Section, Key, Value, NewValue, After;
        };
        const QByteArray Latin = "[Backup]\r\nDisque dur=C:\\Sauvegardes\\\xE9t\xE9\r\n";
        const QByteArray Utf8 = "[Backup]\r\nDisque dur=C:\\Sauvegardes\\\xC3\xA9t\xC3\xA9\r\n";
        const QByteArray Accented = "C:\\Sauvegardes\\\xC3\xA9t\xC3\xA9";
        // Value is what ReadString must return as UTF-8, NewValue is written as UTF-8, and After
        // is the whole file expected afterwards. The quoted row reads "a b" without quotes or
        // padding, yet writing it back must still leave the original line alone.
        const Row Rows[] = {
            {"Windows-1252", Latin, "Backup", "Disque dur", Accented, "D:\\\xC3\xA0 \xE2\x82\xAC\xC5\x93",
             "[Backup]\r\nDisque dur=D:\\\xE0 \x80\x9C\r\n"},
            {"Windows-1252 undefined bytes", "[G]\r\nx=\x81\x8D\x8F\x90\x9D\r\n", "G", "x",
             "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\xC3\xBF", "[G]\r\nx=\xFF\r\n"},
            {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + Utf8, "Backup", "Disque dur", Accented, "\xE4\xB8\xAD",
             "\xEF\xBB\xBF[Backup]\r\nDisque dur=\xE4\xB8\xAD\r\n"},
            {"UTF-8 without byte-order mark", Utf8, "Backup", "Disque dur", Accented, "\xC3\xA0",
             "[Backup]\r\nDisque dur=\xC3\xA0\r\n"},
            {"UTF-8 with a broken byte", "\xEF\xBB\xBF[G]\r\nx=a\xFFz\r\n", "G", "x", "a\xEF\xBF\xBDz", "b",
             "\xEF\xBB\xBF[G]\r\nx=b\r\n"},
            {"UTF-16", Utf16(QStringLiteral("[G]\r\nk=\u00E9\u20AC\r\n")), "G", "k", "\xC3\xA9\xE2\x82\xAC",
             "\xE4\xB8\xAD", Utf16(QStringLiteral("[G]\r\nk=\u4E2D\r\n"))},
            {"UTF-16 big-endian", Utf16(QStringLiteral("[G]\r\nk=\u00E9\r\n"), true), "G", "k", "\xC3\xA9",
             "\xC3\xA0", Utf16(QStringLiteral("[G]\r\nk=\u00E0\r\n"), true)},
            {"lone CRs", "[General]\rdebug=1\rUserName=tolvik\r", "General", "UserName", "tolvik", "kav",
             "[General]\rdebug=1\rUserName=kav\r"},
            {"section after a lone CR", "[General]\r\ndebug=0\r[Options]\r\nlogLevel=3\r\n", "General", "debug", "0",
             "1", "[General]\r\ndebug=1\r[Options]\r\nlogLevel=3\r\n"},
            {"mixed line ends, none at the end", "[G]\na=1\n\rb=2\r\nc=3", "G", "c", "3", "4",
             "[G]\na=1\n\rb=2\r\nc=4"},
            {"quoted value with blanks", "[G]\r\n  k =  \"a b\"  \r\n", "g", "K", "a b", "c", "[G]\r\nk=c\r\n"},
        };
        // Names come out as "locale, case", so a failure shows which locale it happened under.
        for (const QByteArray &Locale : {QByteArray("C.UTF-8"), TestEnv::EightBitLocale()}) {
            for (const Row &R : Rows)
                QTest::addRow("%s, %s", Locale.constData(), R.Name)
                    << Locale << R.File << R.Section << R.Key << R.Value << R.NewValue << R.After;
        }
    }

    void encodingsAndLineEnds()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, newValue);
        QFETCH(QByteArray, after);
        // The locale stays in force until the test returns. Checking Ok fails the row with the
        // locale's name, instead of quietly testing under the wrong one.
        const TestEnv::ScopedLocale Locale(locale);
        QVERIFY2(Locale.Ok(), locale.constData());
        const QString Path = FDir + QStringLiteral("/encoding.ini");
        TestEnv::WriteFile(Path, file);
        const std::string S = section.toStdString(), K = key.toStdString();

        auto Ini = OpenProfileFile(Path.toStdString());
        // Each row's key exists, so "default" coming back would mean the key was not found.
        const std::string Read = Ini->ReadString(S, K, "default");
        QCOMPARE(QByteArray::fromStdString(Read), value);
        // Writing back the value just read must leave every byte as it was. For the quoted row a
        // real rewrite would have produced "k=a b", so this shows an unchanged value is not
        // written at all.
        Ini->WriteString(S, K, Read);
        QCOMPARE(TestEnv::ReadFile(Path), file);
        Ini->WriteString(S, K, newValue.toStdString());
        QCOMPARE(TestEnv::ReadFile(Path), after);
        // A second OpenProfileFile reads from disk. The new value only survives if it was stored
        // in an encoding that reads back the same.
        QCOMPARE(QByteArray::fromStdString(OpenProfileFile(Path.toStdString())->ReadString(S, K, "")), newValue);
    }

    // Held writes reach the file in one replacement at UpdateFile; a value
    // written back as it reads does not touch the file at all.
    void heldWritesReachTheFileOnce()
    {
        const QString Path = FDir + QStringLiteral("/held.ini");
        const QByteArray Before = "[General]\r\ndebug=0\r\nUserName = \"tolvik\"\r\n";
        TestEnv::WriteFile(Path, Before);
        // The inode tells a whole-file replacement, which gets a new inode, from a write in place.
        const ino_t Inode = StatOf(Path).st_ino;

        auto Ini = OpenProfileFile(Path.toStdString());
        // From here writes stay in memory until UpdateFile. ReadString already sees them, as the
        // next checks show, while the file keeps its bytes.
        Ini->HoldWrites();
        // UserName already reads as this value through its quotes and padding, so this held write
        // changes nothing. The line keeps its original form in the result.
        Ini->WriteString("General", "UserName", "tolvik");
        Ini->WriteString("General", "debug", "1");
        Ini->WriteString("Options", "logLevel", "3");
        QCOMPARE(Ini->ReadString("Options", "logLevel", "0"), std::string("3"));
        QCOMPARE(TestEnv::ReadFile(Path), Before);
        Ini->UpdateFile();
        QCOMPARE(TestEnv::ReadFile(Path),
                 QByteArray("[General]\r\ndebug=1\r\nUserName = \"tolvik\"\r\n[Options]\r\nlogLevel=3\r\n"));
        // A new inode shows the held writes were saved as one replacement file.
        QVERIFY(StatOf(Path).st_ino != Inode);

        const ino_t Written = StatOf(Path).st_ino;
        Ini->HoldWrites();
        // "debug" is already 1 on disk, spelled with a different case. This held write and the
        // unheld one after UpdateFile both match the file, so the inode must not change.
        Ini->WriteString("general", "DEBUG", "1");
        Ini->UpdateFile();
        Ini->WriteString("General", "UserName", "tolvik");
        QCOMPARE(StatOf(Path).st_ino, Written);

        // A held write that could never be saved fails at once.
        QFile::setPermissions(Path, QFileDevice::ReadOwner);
        Ini->HoldWrites();
        QVERIFY_THROWS_EXCEPTION(EOSError, Ini->WriteString("General", "debug", "2"));
        Ini->UpdateFile();
        QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A full disk (here a file size limit) in the middle of a write leaves
    // the previous file whole and no temporary file behind.
    void fullDiskLeavesFilesWhole()
    {
        const QString Path = FDir + QStringLiteral("/full.ini");
        // The 64 KiB value makes any rewrite of the file go past the 16 KiB limit set below.
        const QByteArray Before = "[General]\r\nBig=" + QByteArray(64 * 1024, 'x') + "\r\ndebug=0\r\n";
        TestEnv::WriteFile(Path, Before);
        // Opening with true creates the key. The 64 KiB string pushes the registry store past the
        // limit too.
        auto User = OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", true);
        User->WriteString("InstallPath", std::string(64 * 1024, 'p'));
        const QString Store = FDir + QStringLiteral("/registry/HKEY_CURRENT_USER.reg");
        const QByteArray StoreBefore = TestEnv::ReadFile(Store);
        {
            // The limit holds only inside this block. Both writes must report an EOSError, and
            // ErrorOf turns that into a non-empty message.
            const TestEnv::FileSizeLimit Limit(16 * 1024);
            QVERIFY(!ErrorOf([&] { OpenProfileFile(Path.toStdString())->WriteString("General", "debug", "1"); }).empty());
            QVERIFY(!ErrorOf([&] { User->WriteInteger("VieScolaire", 1); }).empty());
        }
        QCOMPARE(TestEnv::ReadFile(Path), Before);
        QCOMPARE(TestEnv::ReadFile(Store), StoreBefore);
        // Each folder listing must hold only the original file, so no temporary file is left
        // behind by either failed write.
        QCOMPARE(QDir(FDir).entryList(QDir::Files), QStringList{QStringLiteral("full.ini")});
        QCOMPARE(QDir(FDir + QStringLiteral("/registry")).entryList(QDir::Files),
                 QStringList{QStringLiteral("HKEY_CURRENT_USER.reg")});
    }

    // Past the file size limit a write is an error the program reports, not a
    // signal that ends it (checked in a child, which starts from the default).
    void fileSizeLimitIsAnErrorNotAnEnd()
    {
        const std::string Path = (FDir + QStringLiteral("/limit.txt")).toStdString();
        const pid_t Child = fork();
        if (Child == 0) {
            // The default action for SIGXFSZ ends the process, so resetting it first means the
            // parent's handling of the signal cannot make the test pass. The size limit of 4096 is
            // set both soft and hard.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit Limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &Limit);
            OSFiles::FailWritesPastSizeLimit();
            int Code = 1;
            try {
                // The exit codes tell the cases apart: a thrown EOSError exits 0, a write that
                // returns normally exits 1, and an end by signal never reaches _exit.
                OSFiles::Replace(Path, std::string(64 * 1024, 'x'));
            } catch (const EOSError &) {
                Code = 0;
            }
            _exit(Code);
        }
        int Status = 0;
        // waitpid must return this child. After that, WIFEXITED tells an end by signal apart from
        // a normal exit.
        QCOMPARE(waitpid(Child, &Status, 0), Child);
        QVERIFY2(WIFEXITED(Status), "the write ended the process");
        QCOMPARE(WEXITSTATUS(Status), 0);
    }

    // The replacing file keeps the mode and the owner of the old one, and a
    // symbolic link keeps pointing at the file it names.
    void replacementKeepsModeOwnerAndLinks()
    {
        const QString Path = FDir + QStringLiteral("/real.ini"), Link = FDir + QStringLiteral("/link.ini");
        TestEnv::WriteFile(Path, "[General]\r\ndebug=0\r\n");
        QVERIFY(QFile::link(Path, Link));
        const QByteArray Name = QFile::encodeName(Path);
        // Mode 0640 is not a usual default, so keeping it shows the mode was copied over.
        QCOMPARE(chmod(Name.constData(), 0640), 0);
        const bool Root = geteuid() == 0;
        // As root the file goes to the other user, so the replacement must restore an owner that
        // differs from the writer's.
        if (Root)
            QCOMPARE(chown(Name.constData(), Nobody, Nobody), 0);
        const struct stat Before = StatOf(Path);

        // The write goes through the link. The target's contents must change, and the link itself
        // must still be a link rather than a regular file put in its place.
        OpenProfileFile(Link.toStdString())->WriteString("General", "debug", "1");
        QCOMPARE(TestEnv::ReadFile(Path), QByteArray("[General]\r\ndebug=1\r\n"));
        QVERIFY(S_ISLNK(StatOf(Link).st_mode));
        const struct stat After = StatOf(Path);
        QCOMPARE(After.st_mode, Before.st_mode);
        QCOMPARE(After.st_uid, Before.st_uid);
        QCOMPARE(After.st_gid, Before.st_gid);

        auto User = OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", true);
        const QByteArray Store = QFile::encodeName(FDir + QStringLiteral("/registry/HKEY_CURRENT_USER.reg"));
        // chmod can only return 0 if opening the key with create already wrote the store file in
        // this fresh folder.
        QCOMPARE(chmod(Store.constData(), 0640), 0);
        User->WriteInteger("VieScolaire", 1);
        // Masking with 07777 drops the file-type bits, leaving only the permission bits to
        // compare.
        QCOMPARE(StatOf(QFile::decodeName(Store)).st_mode & 07777, 0640u);
    }

    // A file that can be written but not read is never replaced by what
    // little is known of it: the write fails and its bytes stay.
    void unreadableFilesAreNeverReplaced()
    {
        // A temporary folder is used instead of FDir because the folder itself is chmodded and, as
        // root, handed to the other user.
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("Vantrelo.ini"));
        const QString Store = Dir.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
        const QByteArray Ini = "[General]\r\nBaseName=D:\\x.gdb\r\n";
        const QByteArray Registry = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Vantrelo]\n";
        TestEnv::WriteFile(Path, Ini);
        TestEnv::WriteFile(Store, Registry);
        for (const QString &Name : {Dir.path(), Path, Store}) {
            const QByteArray Native = QFile::encodeName(Name);
            if (geteuid() == 0)
                QCOMPARE(chown(Native.constData(), Nobody, Nobody), 0);
            // The folder gets 0700 so its owner can still enter it and create files. Both files
            // get 0200, so they can be written but not read.
            QCOMPARE(chmod(Native.constData(), Name == Dir.path() ? 0700 : 0200), 0);
        }
        // Replaces the setting made in init, for the rest of this test, so the registry store read
        // is the unreadable one.
        qputenv("QUILLET_REGISTRY_DIR", QFile::encodeName(Dir.path()));
        // Root reads files whatever their mode, so the checks run as a plain user. Both the
        // profile write and the opening of the registry key must fail.
        QVERIFY(AsPlainUser([&] {
            auto File = OpenProfileFile(Path.toStdString());
            const bool Refused = !ErrorOf([&] { File->WriteString("General", "debug", "0"); }).empty();
            return Refused && !ErrorOf([] { OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", true); }).empty();
        }));
        QCOMPARE(TestEnv::ReadFile(Path), Ini);
        QCOMPARE(TestEnv::ReadFile(Store), Registry);
    }

    // System messages come out as UTF-8 under an 8-bit locale too.
    void errorTextsAreUtf8()
    {
        const TestEnv::ScopedLocale Locale(TestEnv::EightBitLocale());
        QVERIFY(Locale.Ok());
        const QString Path = FDir + QStringLiteral("/readonly.ini");
        TestEnv::WriteFile(Path, "[General]\r\n");
        QFile::setPermissions(Path, QFileDevice::ReadOwner);
        const std::string Message = ErrorOf([&] { OpenProfileFile(Path.toStdString())->WriteString("General", "x", "1"); });
        // fromStdString decodes UTF-8, so this comparison only passes if the message arrived as
        // UTF-8 and not in the locale's 8-bit encoding.
        QCOMPARE(QString::fromStdString(Message), QStringLiteral("Permission non accordée"));
    }

    // The store keeps a key's path on a line of its own: a line end in it
    // would move values into another key.
    void registryRefusesLineEndsInKeyNames_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("LF") << QByteArray("software\\a\nb");
        QTest::newRow("CR") << QByteArray("software\\a\rb");
        // Written raw, this name would close the key's header line and open another key's header.
        QTest::newRow("bracket and CR LF") << QByteArray("software\\a]\r\n[HKEY_CURRENT_USER\\software\\Vantrelo");
    }

    void registryRefusesLineEndsInKeyNames()
    {
        QFETCH(QByteArray, path);
        // A value is written first so the store exists. The refused open must then leave it byte
        // for byte, with the earlier value still readable.
        OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", true)->WriteString("InstallPath", "D:\\V");
        const QString Store = FDir + QStringLiteral("/registry/HKEY_CURRENT_USER.reg");
        const QByteArray Before = TestEnv::ReadFile(Store);
        QVERIFY_THROWS_EXCEPTION(EOSError, OpenRegistryKey(RegistryRoot::CurrentUser, path.toStdString(), true));
        QCOMPARE(TestEnv::ReadFile(Store), Before);
        QCOMPARE(OpenRegistryKey(RegistryRoot::CurrentUser, "software\\Vantrelo", false)->ReadString("InstallPath"),
                 std::string("D:\\V"));
    }

    void writeKeepsLayout()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString Path = FDir + QStringLiteral("/layout.ini");
        // An empty "before" leaves the file missing, which is the case of the row for a new file.
        if (!before.isEmpty())
            TestEnv::WriteFile(Path, before);
        // QString::toStdString yields UTF-8, which is the encoding WriteString takes its text in
        // throughout these tests.
        OpenProfileFile(Path.toStdString())->WriteString(section.toStdString(), key.toStdString(), value.toStdString());
        QCOMPARE(TestEnv::ReadFile(Path), after);
    }

    void hostileFilesAreReadWithoutDamage()
    {
        const QString Path = FDir + QStringLiteral("/hostile.ini");
        QByteArray Garbage(64 * 1024, '\0');
        // The fixed seed 7 gives the same garbage on every run, so a failure can be reproduced.
        QRandomGenerator Random(7);
        for (char &C : Garbage)
            C = static_cast<char>(Random.bounded(256));
        // The 8 MiB value checks that a very long line is read and rewritten whole.
        const QByteArray Huge = "[General]\r\nBig=" + QByteArray(8 * 1024 * 1024, 'x') + "\r\ndebug=1\r\n";
        for (const QByteArray &Content : {Garbage, Huge, QByteArray("no section here\x00\x01=2\r\ndebug=1", 34)}) {
            TestEnv::WriteFile(Path, Content);
            auto Ini = OpenProfileFile(Path.toStdString());
            // With the section, "debug=1" must be read and replaced in place. Otherwise the
            // default comes back and a new section is added. In the third content, "debug=1" comes
            // before any section header, so it must not count as being in General.
            const bool HasSection = Content.startsWith("[General]");
            QCOMPARE(Ini->ReadString("General", "debug", "0"), std::string(HasSection ? "1" : "0"));
            Ini->WriteString("General", "debug", "2");
            QCOMPARE(Ini->ReadString("General", "debug", "0"), std::string("2"));
            const QByteArray Now = TestEnv::ReadFile(Path);
            if (HasSection) {
                // replace works on a copy of Content. The expected file differs from it only in
                // the debug line.
                QCOMPARE(Now, QByteArray(Content).replace("debug=1", "debug=2"));
            } else {
                // Untouched bytes first, then the new section on lines of its own
                // (ended as the file's first line is, which garbage may end with CR).
                QVERIFY(Now.startsWith(Content));
                // Line ends are removed before comparing, since their kind depends on what the
                // garbage looks like.
                const QByteArray Tail = Now.mid(Content.size()).replace('\r', "").replace('\n', "");
                QCOMPARE(Tail, QByteArray("[General]debug=2"));
            }
        }
    }

    void refusedWritesLeaveTheFileAlone()
    {
        const QString Path = FDir + QStringLiteral("/readonly.ini");
        const QByteArray Before = "[General]\r\ndebug=0\r\n";
        TestEnv::WriteFile(Path, Before);
        // The file is made read-only for everyone, so the write must throw and leave the bytes
        // alone.
        QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        auto Ini = OpenProfileFile(Path.toStdString());
        QVERIFY_THROWS_EXCEPTION(EOSError, Ini->WriteString("General", "debug", "1"));
        QCOMPARE(TestEnv::ReadFile(Path), Before);
        // Write permission comes back so the next two writes fail for the line end they carry and
        // not for permission.
        QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // A line end inside a name or value would add lines of its own.
        QVERIFY_THROWS_EXCEPTION(EOSError, Ini->WriteString("General", "debug", "1\r\n[Options]"));
        QVERIFY_THROWS_EXCEPTION(EOSError, Ini->WriteString("Gen\neral", "debug", "1"));
        QCOMPARE(TestEnv::ReadFile(Path), Before);

        // Opening a file in a folder that does not exist does not throw; only the write does.
        auto Missing = OpenProfileFile((FDir + QStringLiteral("/no/such/dir/x.ini")).toStdString());
        QVERIFY_THROWS_EXCEPTION(EOSError, Missing->WriteString("General", "debug", "1"));
    }

    void registryFileAndMachineRoot()
    {
        const QString Dir = FDir + QStringLiteral("/registry");
        QDir().mkpath(Dir);
        TestEnv::WriteFile(Dir + QStringLiteral("/HKEY_LOCAL_MACHINE.reg"),
                 "Windows Registry Editor Version 5.00\r\n\r\n"
                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Borland\\InterBase\\CurrentVersion]\r\n"
                 "\"ServerDirectory\"=\"C:\\\\Program Files\\\\Firebird\\\\bin\"\r\n"
                 "\"Version\"=dword:0000002a\r\n"
                 "\"Binary\"=hex:01,02\r\n");
        // The path is given in another case than in the file, and it still opens without create. A
        // dword value written in hex (2a) reads back as the integer 42.
        auto Machine = OpenRegistryKey(RegistryRoot::LocalMachine, "software\\borland\\interbase\\currentversion", false);
        QCOMPARE(Machine->ReadString("ServerDirectory"), std::string("C:\\Program Files\\Firebird\\bin"));
        QCOMPARE(Machine->ReadInteger("Version"), 42u);
        // A value of hex type cannot be read as a string.
        QVERIFY_THROWS_EXCEPTION(EOSError, Machine->ReadString("Binary"));
        // The machine root is read-only here, so both writing a value and creating a key throw.
        QVERIFY_THROWS_EXCEPTION(EOSError, Machine->WriteString("ServerDirectory", "x"));
        QVERIFY_THROWS_EXCEPTION(EOSError, OpenRegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\New", true));
        // Parents of a listed key exist.
        OpenRegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\Borland", false);

        // A leading backslash is accepted, and the key is stored in the case it was written with.
        // Strings are escaped in the store: backslashes are doubled, quotes get a backslash, and a
        // line end becomes \n. Integers are stored as eight hex digits.
        auto User = OpenRegistryKey(RegistryRoot::CurrentUser, "\\software\\Vantrelo", true);
        User->WriteString("InstallPath", "C:\\Vantrelo \"x\"\nline");
        User->WriteInteger("VieScolaire", 0);
        QCOMPARE(TestEnv::ReadFile(Dir + QStringLiteral("/HKEY_CURRENT_USER.reg")),
                 QByteArray("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Vantrelo]\n"
                            "\"InstallPath\"=\"C:\\\\Vantrelo \\\"x\\\"\\nline\"\n\"VieScolaire\"=dword:00000000\n"));
        // Opening the key in another case finds it, and the escaped string reads back as it was
        // written.
        QCOMPARE(OpenRegistryKey(RegistryRoot::CurrentUser, "SOFTWARE\\VANTRELO", false)->ReadString("InstallPath"),
                 std::string("C:\\Vantrelo \"x\"\nline"));
    }

private:
    // The row's own folder, set by init before every test function and data row.
    QString FDir;
    // Filled by scenarios_data and indexed by each row of scenarios.
    std::vector<ProfileScenario> FScenarios;
};

// The class is declared in this .cpp file, so its moc output has to be included here for Q_OBJECT
// to link.
QTEST_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
