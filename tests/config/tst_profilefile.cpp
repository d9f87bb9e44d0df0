// The portable profile-file and registry backends: the scenario table shared
// with the Wine test, then what only this backend promises (file layout kept
// byte for byte, hostile files, the registry's own file).

#include "platform/win/OSError.h"
#include "platform/win/ProfileFile.h"
#include "platform/win/RegistryKey.h"
#include "support/TestEnv.h"
#include "win/ProfileScenario.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {



} // namespace

class TestProfileFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        FDir = TestEnv::NewDir(QString::fromLatin1(QTest::currentTestFunction()) + QString::fromLatin1(QTest::currentDataTag()));
        qputenv("QUILLET_REGISTRY_DIR", (FDir + QStringLiteral("/registry")).toLocal8Bit());
    }

    void scenarios_data()
    {
        QTest::addColumn<int>("index");
        const auto Path = TestEnv::SourceDir() + QStringLiteral("/tests/win/profile-scenarios.txt");
        FScenarios = LoadProfileScenarios(Path.toStdString());
        for (std::size_t I = 0; I < FScenarios.size(); ++I)
            QTest::newRow(FScenarios[I].Name.c_str()) << static_cast<int>(I);
    }

    void scenarios()
    {
        QFETCH(int, index);
        const auto Failures = RunProfileScenario(FScenarios[index], (FDir + QStringLiteral("/scenario.ini")).toStdString());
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

    void writeKeepsLayout_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        const QByteArray Odd = "; remark\r\n[General]\r\n  debug =  0 \r\n;x=1\r\n\r\n[Options]\r\nCheckMaxId=0\r\n";
        QTest::newRow("existing key: only its line changes, spelling kept")
            << Odd << "GENERAL" << "Debug" << "1"
            << QByteArray("; remark\r\n[General]\r\ndebug=1\r\n;x=1\r\n\r\n[Options]\r\nCheckMaxId=0\r\n");
        QTest::newRow("new key after the section's last line, before its blank lines")
            << Odd << "general" << "BaseServer" << "srv"
            << QByteArray("; remark\r\n[General]\r\n  debug =  0 \r\n;x=1\r\nBaseServer=srv\r\n\r\n[Options]\r\nCheckMaxId=0\r\n");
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
        QTest::newRow("new file gets CR LF")
            << QByteArray() << "General" << "debug" << "0" << QByteArray("[General]\r\ndebug=0\r\n");
    }

    void writeKeepsLayout()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString Path = FDir + QStringLiteral("/layout.ini");
        if (!before.isEmpty())
            TestEnv::WriteFile(Path, before);
        OpenProfileFile(Path.toStdString())->WriteString(section.toStdString(), key.toStdString(), value.toStdString());
        QCOMPARE(TestEnv::ReadFile(Path), after);
    }

    void hostileFilesAreReadWithoutDamage()
    {
        const QString Path = FDir + QStringLiteral("/hostile.ini");
        QByteArray Garbage(64 * 1024, '\0');
        QRandomGenerator Random(7);
        for (char &C : Garbage)
            C = static_cast<char>(Random.bounded(256));
        const QByteArray Huge = "[General]\r\nBig=" + QByteArray(8 * 1024 * 1024, 'x') + "\r\ndebug=1\r\n";
        for (const QByteArray &Content : {Garbage, Huge, QByteArray("no section here\x00\x01=2\r\ndebug=1", 34)}) {
            TestEnv::WriteFile(Path, Content);
            auto Ini = OpenProfileFile(Path.toStdString());
            const bool HasSection = Content.startsWith("[General]");
            QCOMPARE(Ini->ReadString("General", "debug", "0"), std::string(HasSection ? "1" : "0"));
            Ini->WriteString("General", "debug", "2");
            QCOMPARE(Ini->ReadString("General", "debug", "0"), std::string("2"));
            const QByteArray Now = TestEnv::ReadFile(Path);
            if (HasSection) {
                QCOMPARE(Now, QByteArray(Content).replace("debug=1", "debug=2"));
            } else {
                // Untouched bytes first, then the new section on lines of its own
                // (ended as the file's first line is, which garbage may end with CR).
                QVERIFY(Now.startsWith(Content));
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
        QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        auto Ini = OpenProfileFile(Path.toStdString());
        QVERIFY_THROWS_EXCEPTION(EOSError, Ini->WriteString("General", "debug", "1"));
        QCOMPARE(TestEnv::ReadFile(Path), Before);
        QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // A line end inside a name or value would add lines of its own.
        QVERIFY_THROWS_EXCEPTION(EOSError, Ini->WriteString("General", "debug", "1\r\n[Options]"));
        QVERIFY_THROWS_EXCEPTION(EOSError, Ini->WriteString("Gen\neral", "debug", "1"));
        QCOMPARE(TestEnv::ReadFile(Path), Before);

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
        auto Machine = OpenRegistryKey(RegistryRoot::LocalMachine, "software\\borland\\interbase\\currentversion", false);
        QCOMPARE(Machine->ReadString("ServerDirectory"), std::string("C:\\Program Files\\Firebird\\bin"));
        QCOMPARE(Machine->ReadInteger("Version"), 42u);
        QVERIFY_THROWS_EXCEPTION(EOSError, Machine->ReadString("Binary"));
        QVERIFY_THROWS_EXCEPTION(EOSError, Machine->WriteString("ServerDirectory", "x"));
        QVERIFY_THROWS_EXCEPTION(EOSError, OpenRegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\New", true));
        // Parents of a listed key exist.
        OpenRegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\Borland", false);

        auto User = OpenRegistryKey(RegistryRoot::CurrentUser, "\\software\\Vantrelo", true);
        User->WriteString("InstallPath", "C:\\Vantrelo \"x\"\nline");
        User->WriteInteger("VieScolaire", 0);
        QCOMPARE(TestEnv::ReadFile(Dir + QStringLiteral("/HKEY_CURRENT_USER.reg")),
                 QByteArray("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\software\\Vantrelo]\n"
                            "\"InstallPath\"=\"C:\\\\Vantrelo \\\"x\\\"\\nline\"\n\"VieScolaire\"=dword:00000000\n"));
        QCOMPARE(OpenRegistryKey(RegistryRoot::CurrentUser, "SOFTWARE\\VANTRELO", false)->ReadString("InstallPath"),
                 std::string("C:\\Vantrelo \"x\"\nline"));
    }

private:
    QString FDir;
    std::vector<ProfileScenario> FScenarios;
};

QTEST_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
