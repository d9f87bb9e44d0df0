#include "config/VantreloIniU.h"

#include "data/SQLValueText.h"
#include "platform/ui/Exception.h"
#include "platform/win/ProfileFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <memory>

const QString VantreloIniFileName = QStringLiteral("Vantrelo.ini");
const QString DefaultInstallPath = QStringLiteral("C:\\Vantrelo");
const QString DefaultDatabaseDirectory = DefaultInstallPath + QStringLiteral("\\database");
const QString DefaultDatabaseFile = DefaultDatabaseDirectory + QStringLiteral("\\data.gdb");

TVantreloIni *VantreloIni = nullptr;

namespace {

const QString RegistryPath = QStringLiteral("\\software\\Vantrelo");
const QString ServerDirectoryKey = QStringLiteral("SOFTWARE\\Borland\\InterBase\\CurrentVersion");
const QString DefaultServerDirectory = QStringLiteral("C:\\Program Files\\Borland\\InterBase\\bin");

QString ProgramDirectoryOverride;

QString Utf8(const std::exception &E)
{
    return QString::fromUtf8(E.what());
}

// Runs a profile-file call, giving its failure the framework's file error.
template <typename Call>
auto Checked(Call &&Body)
{
    try {
        return Body();
    } catch (const Exception &) {
        throw;
    } catch (const std::exception &E) {
        throw EInOutError(Utf8(E));
    }
}

std::unique_ptr<ProfileFile> OpenIni(const QString &FileName)
{
    return OpenProfileFile(QDir::toNativeSeparators(FileName).toStdString());
}

bool FileExists(const QString &Path)
{
    return QFileInfo(Path).isFile();
}

// A decimal integer, the whole text; EConvertError otherwise.
int StrToInt(const QString &Text)
{
    bool Ok = false;
    const int Value = Text.toInt(&Ok, 10);
    if (!Ok)
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(Text));
    return Value;
}

// The file's integer read: a missing key or a text that is no number gives
// the default; "0x" starts a hexadecimal number.
int ReadIniInteger(ProfileFile &Ini, const QString &Section, const QString &Key, int Default)
{
    QString Text = QString::fromStdString(Checked([&] {
        return Ini.ReadString(Section.toStdString(), Key.toStdString(), std::string());
    }));
    int Base = 10;
    if (Text.size() > 2 && Text[0] == u'0' && (Text[1] == u'x' || Text[1] == u'X')) {
        Text = Text.mid(2);
        Base = 16;
    }
    bool Ok = false;
    const int Value = Text.toInt(&Ok, Base);
    return Ok ? Value : Default;
}

bool ReadFlag(ProfileFile &Ini, const QString &Section, const QString &Key, const QString &Default)
{
    return ReadIniString(Ini, Section, Key, Default) == QStringLiteral("1");
}

int ReadNumber(ProfileFile &Ini, const QString &Section, const QString &Key, const QString &Default)
{
    return StrToInt(ReadIniString(Ini, Section, Key, Default));
}

// Rows read under a guard: their errors are dropped, the field keeps its value.
void Tolerant(const std::function<void()> &Read)
{
    try {
        Read();
    } catch (const std::exception &) {
    }
}

} // namespace

QString CombinePath(const QString &Directory, const QString &Name)
{
    if (Directory.isEmpty())
        return Name;
    if (Name.isEmpty())
        return Directory;
    if (Directory.endsWith(u'\\') || Directory.endsWith(u'/'))
        return Directory + Name;
#ifndef Q_OS_WIN
    if (Directory.startsWith(u'/'))
        return Directory + u'/' + Name;
#endif
    return Directory + u'\\' + Name;
}

QString ProgramDirectory()
{
    if (!ProgramDirectoryOverride.isEmpty())
        return ProgramDirectoryOverride;
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
}

void SetProgramDirectory(const QString &Directory)
{
    ProgramDirectoryOverride = Directory.isEmpty() || Directory.endsWith(QDir::separator())
        ? Directory : Directory + QDir::separator();
}

QString ReadIniString(ProfileFile &Ini, const QString &Section, const QString &Key, const QString &Default)
{
    const std::string S = Section.toStdString(), K = Key.toStdString(), D = Default.toStdString();
    QString Result = Default;
    Checked([&] {
        if (Ini.KeyExists(S, K))
            Result = QString::fromStdString(Ini.ReadString(S, K, D));
        else
            Ini.WriteString(S, K, D);
        return 0;
    });
    return Result.isEmpty() ? Default : Result;
}

QString ReadRegistryString(RegistryRoot Root, const QString &KeyPath, const QString &Name, const QString &Default)
{
    try {
        const QString Value = QString::fromStdString(
            OpenRegistryKey(Root, KeyPath.toStdString(), false)->ReadString(Name.toStdString()));
        return Value.isEmpty() ? Default : Value;
    } catch (const std::exception &) {
        return Default;
    }
}

TVantreloIni::TVantreloIni(QObject *AOwner, const QString &Directory)
    : QObject(AOwner), FSQLDialect(QStringLiteral("3"))
{
    ReadRegistry();
    const QString FileName = GetIniFileName(Directory);
    if (!FileExists(FileName))
        throw Exception(QStringLiteral("le fichier ") + FileName + QStringLiteral(" n'existe pas"));
    // The missing keys are added in memory and the file written once: a big
    // file is not rewritten once per key.
    const std::unique_ptr<ProfileFile> Ini = OpenIni(FileName);
    Ini->HoldWrites();
    ReadKeys(*Ini);
    Checked([&] {
        Ini->UpdateFile();
        return 0;
    });
}

TVantreloIni::~TVantreloIni()
{
    if (VantreloIni == this)
        VantreloIni = nullptr;
    if (FNoSave)
        return;
    try {
        SaveSettings();
    } catch (...) {
    }
}

void TVantreloIni::ReadRegistry()
{
    try {
        const auto Key = OpenRegistryKey(RegistryRoot::CurrentUser, RegistryPath.toStdString(), true);
        try {
            FInstallPath = QString::fromStdString(Key->ReadString("InstallPath"));
        } catch (const std::exception &E) {
            InfoBox(QStringLiteral("Impossible de lire la valeur du chemin d'installation dans la base de registre")
                    + u'\r' + QStringLiteral("La valeur par défaut est fixée à ") + DefaultInstallPath
                    + QStringLiteral("\r\r(Erreur : ") + ExceptionMessage(E) + u')');
        }
        try {
            FVieScolaire = Key->ReadInteger("VieScolaire") != 0;
        } catch (const std::exception &) {
            try {
                Key->WriteInteger("VieScolaire", 0);
            } catch (const std::exception &) {
            }
        }
        Key->Close();
        if (FInstallPath.isEmpty())
            FInstallPath = DefaultInstallPath;
    } catch (const std::exception &) {
        InfoBox(QStringLiteral("Impossible d'acceder au chemin d'installation défini dans la base de registre.  "
                               "Le chemin sera le chemin par défaut ")
                + DefaultInstallPath);
        FInstallPath = DefaultInstallPath;
    }
}

void TVantreloIni::WriteRegistry()
{
    std::unique_ptr<RegistryKey> Key;
    try {
        Key = OpenRegistryKey(RegistryRoot::CurrentUser, RegistryPath.toStdString(), true);
        Key->WriteString("InstallPath", FInstallPath.toStdString());
    } catch (const std::exception &E) {
        InfoBox(QStringLiteral("Impossible d'écrire la valeur du chemin d'installation dans la base de registre")
                + QStringLiteral("\r(Erreur : ") + ExceptionMessage(E) + u')');
    }
    if (!Key)
        return;
    try {
        Key->WriteInteger("VieScolaire", FVieScolaire ? 1 : 0);
    } catch (const std::exception &) {
    }
    Key->Close();
}

QString TVantreloIni::GetIniFileName(const QString &Directory)
{
    if (!FIniFileName.isEmpty())
        return FIniFileName;
    if (!Directory.isEmpty() && FileExists(CombinePath(Directory, VantreloIniFileName)))
        FIniFileName = CombinePath(Directory, VantreloIniFileName);
    else if (FileExists(CombinePath(ProgramDirectory(), VantreloIniFileName)))
        FIniFileName = CombinePath(ProgramDirectory(), VantreloIniFileName);
    else
        FIniFileName = CombinePath(FInstallPath, VantreloIniFileName);
    return FIniFileName;
}

void TVantreloIni::ReadKeys(ProfileFile &Ini)
{
    const QString General = QStringLiteral("General"), Options = QStringLiteral("Options"),
                  Debug = QStringLiteral("Debug"), CartePuce = QStringLiteral("CartePuce"),
                  Scanning = QStringLiteral("Scanning"), Affichage = QStringLiteral("Affichage"),
                  Etats = QStringLiteral("Etats"), Zero = QStringLiteral("0"), One = QStringLiteral("1");
    auto Text = [&](const QString &Section, const char *Key, const QString &Default) {
        return ReadIniString(Ini, Section, QString::fromUtf8(Key), Default);
    };
    auto Flag = [&](const QString &Section, const char *Key, const QString &Default) {
        return ReadFlag(Ini, Section, QString::fromUtf8(Key), Default);
    };
    auto Number = [&](const QString &Section, const char *Key, const QString &Default) {
        return ReadNumber(Ini, Section, QString::fromUtf8(Key), Default);
    };
    auto Integer = [&](const QString &Section, const char *Key, int Default) {
        return ReadIniInteger(Ini, Section, QString::fromUtf8(Key), Default);
    };

    Fdebug = Flag(General, "debug", Zero);
    FBaseName = Text(General, "BaseName", DefaultDatabaseFile);
    FSQLDialect = Text(General, "SQLDialect", QStringLiteral("3")).trimmed();
    if (FSQLDialect != QStringLiteral("1") && FSQLDialect != QStringLiteral("3"))
        FSQLDialect.clear();
    FBaseServer = Text(General, "BaseServer", QString());
    FUserName = Text(General, "UserName", QStringLiteral("tolvik"));
    FPassword = Text(General, "Password", QStringLiteral("tolvik"));
    FDBAUserName = Text(General, "DBAUserName", QStringLiteral("SYSDBA"));
    FDBAPassword = Text(General, "DBAPassword", QStringLiteral("vindurapo"));
    FMultiVantrelo = Flag(General, "MultiVantrelo", Zero);
    Tolerant([&] { FProx_Badge5_chiffres = Integer(Options, "Prox_Badge5_chiffres", 0) == 1; });
    SetDBConnect(Text(General, "DBConnect", QString()));
    FDBCopy = Text(General, "DBCopy", QString());
    FCafeteriaMode = Flag(General, "CafeteriaMode", Zero);
    FLecteurChequeComConnected = Integer(Options, "LecteurChequeComConnected", 0) == 1;
    FLecteurChequeComNum = Integer(Options, "LecteurChequeComNum", 1);
    Tolerant([&] { FVtqPrintVersion = Flag(General, "VtqPrintVersion", Zero); });
    Tolerant([&] { FserviceAccesSeul = Flag(General, "serviceAccesSeul", Zero); });
    FSourcepath = Text(Debug, "Sourcepath", QStringLiteral("D:\\SOURCES\\Vtqv2"));
    FDebugScriptPath = Text(Debug, "DebugScriptPath", GetScriptsDirectory());
    FDebugEtatPath = Text(Debug, "DebugEtatPath", GetEtatsDirectory());
    FDisqueDur = Text(QStringLiteral("Backup"), "Disque dur", CombinePath(GetDatabaseDirectory(), QStringLiteral("BackUp")));
    FSauvegardeSimple = Flag(General, "SauvegardeSimple", Zero);
    Tolerant([&] { FWaitSecondesBadgeForceRefus = Number(QStringLiteral("ControleAcces"), "WaitSecondesBadgeForceRefus", QStringLiteral("60")); });
    if (FWaitSecondesBadgeForceRefus == 0)
        FWaitSecondesBadgeForceRefus = 60;
    FArrondiVraiRemisePrincipe = Flag(General, "ArrondiVraiRemisePrincipe", Zero);
    FArrondiVrai = Flag(General, "ArrondiVrai", Zero);
    FActiverVisu_EtatCourrier = Flag(Options, "ActiverVisu_EtatCourrier", Zero);
    FaffichePresencePrevue = Flag(Options, "affichePresencePrevue", Zero);
    FCheckMaxId = Flag(Options, "CheckMaxId", Zero);
    FdebugLog = Flag(Options, "debugLog", Zero);
    FLogPassages = Flag(Options, "LogPassages", Zero);
    FlogPath = Text(Options, "logPath", QString());
    Tolerant([&] { FlogLevel = static_cast<std::uint8_t>(Number(Options, "logLevel", Zero) & 0xFF); });
    FLogInDatabase = Flag(Options, "LogInDatabase", Zero);
    FNoShowImageAcces = Flag(Options, "NoShowImageAcces", Zero);
    FConsultationSeule = Flag(Options, "ConsultationSeule", Zero);
    FBadgeCartePuce = Flag(CartePuce, "BadgeCartePuce", Zero);
    FBadgeCartePucePrioritaire = Flag(CartePuce, "BadgeCartePucePrioritaire", Zero);
    Tolerant([&] {
        bool Ok = false;
        const int Value = Text(CartePuce, "BadgeCartePuceDelaiMemeBadge_ms", QStringLiteral("3000")).toInt(&Ok, 10);
        FBadgeCartePuceDelaiMemeBadge_ms = Ok ? Value : 3000;
    });
    FScanning_EssaiBadge = Flag(Scanning, "Scanning_EssaiBadge", Zero);
    FMultiScanning = Flag(Scanning, "MultiScanning", Zero);
    FBadgeMalLuAfficher = Flag(Scanning, "BadgeMalLuAfficher", Zero);
    FCompteurBase2_dbConnect = Text(Scanning, "CompteurBase2_dbConnect", QString());
    FPDAOutFileName = Text(QStringLiteral("ExportPDA"), "PDAOutFileName",
                           QStringLiteral("\\Program Files\\VantreloPocket\\VantreloPocket.out"));
    FExportationFiches = Flag(Options, "ExportationFiches", Zero);
    FImportationFiches = Flag(Options, "ImportationFiches", Zero);
    FFilenameExportFiches = Text(Options, "FilenameExportFiches", QStringLiteral("a:\\ExportFiches.txt"));
    FExportValdorin = Flag(Options, "ExportValdorin", Zero);
    FImportValdorin = Flag(Options, "ImportValdorin", Zero);
    Tolerant([&] { FEtabExporterValdorin = Number(Options, "EtabExporterValdorin", Zero); });
    const QString ServerDirectory =
        ReadRegistryString(RegistryRoot::LocalMachine, ServerDirectoryKey, QStringLiteral("ServerDirectory"),
                           DefaultServerDirectory);
    FServerExePath = Text(General, "ServerExePath", ServerDirectory);
    Tolerant([&] { FIDImprimantePassageRegularise = Number(Options, "IDImprimantePassageRegularise", Zero); });
    Tolerant([&] { FPassageReguleForfaitAdmission = Flag(Options, "PassageReguleForfaitAdmission", Zero); });
    Tolerant([&] { FBoutonsAccesRapide = Flag(Affichage, "BoutonsAccesRapide", Zero); });
    Tolerant([&] { FNoSkinOnMainForm = Flag(Affichage, "NoSkinOnMainForm", Zero); });
    Tolerant([&] { FSaveEtatsValue = Flag(Etats, "SaveEtatsValue", Zero); });
    Tolerant([&] { FSaveCourrier = Flag(Etats, "SaveCourrier", Zero); });
    Tolerant([&] { FDisplayIsBousier = Flag(Affichage, "DisplayIsBousier", One); });
    Tolerant([&] { FDisplayIsBousierMontant = Flag(Affichage, "DisplayIsBousierMontant", Zero); });
    Tolerant([&] { FCheckDoublonImportPassage = Flag(Options, "CheckDoublonImportPassage", Zero); });
    Tolerant([&] { FlogResa = Flag(QStringLiteral("log"), "logResa", Zero); });
    Tolerant([&] { FAutoValideResaClavier = Flag(QStringLiteral("Reservation"), "AutoValideResaClavier", Zero); });
    Tolerant([&] { FSearchIndivOnPassBadge = Flag(Options, "SearchIndivOnPassBadge", One); });
    Tolerant([&] { FRemboursementAutoDisplayMode = Flag(Affichage, "RemboursementAutoDisplayMode", Zero); });
    Tolerant([&] {
        FTraiterBoursesDeductibleSeparemment = Flag(Affichage, "TraiterBoursesDeductibleSeparemment", Zero);
    });
    Fconnection = Text(QStringLiteral("foreignBase"), "connection", QString());
}

QString TVantreloIni::GetDatabasePath() const
{
    if (!FDBConnect.isEmpty())
        return FDBConnect;
    if (!FBaseServer.isEmpty())
        return FBaseServer + u':' + FBaseName;
    return FBaseName;
}

void TVantreloIni::SetDBConnect(const QString &Value)
{
    FDBConnect = Value;
    // A colon at position 2 is a drive letter's, never a server's.
    if (FBaseServer.isEmpty()) {
        const qsizetype Colon = Value.indexOf(u':');
        if (Colon >= 2)
            FBaseServer = Value.left(Colon);
    }
}

QString TVantreloIni::GetDatabaseDirectory() const
{
    qsizetype Last = -1;
    for (QChar Delimiter : {u'\\', u'/', u':'})
        Last = std::max(Last, FBaseName.lastIndexOf(Delimiter));
    return FBaseName.left(Last + 1);
}

QString TVantreloIni::GetEtatsDirectory() const
{
    return CombinePath(FSourcepath, QStringLiteral("Etats"));
}

QString TVantreloIni::GetScriptsDirectory() const
{
    return CombinePath(FSourcepath, QStringLiteral("Scripts"));
}

void TVantreloIni::SetVieScolaire(bool Value)
{
    FVieScolaire = Value;
    try {
        OpenRegistryKey(RegistryRoot::CurrentUser, RegistryPath.toStdString(), true)
            ->WriteInteger("VieScolaire", Value ? 1 : 0);
    } catch (const std::exception &) {
    }
}

void TVantreloIni::SetConsultationSeule(bool Value)
{
    FConsultationSeule = Value;
    WriteIniString(QStringLiteral("Options"), QStringLiteral("ConsultationSeule"),
                   Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TVantreloIni::WriteIniString(const QString &Section, const QString &Key, const QString &Value)
{
    const auto Ini = OpenIni(GetIniFileName(QString()));
    Checked([&] {
        Ini->WriteString(Section.toStdString(), Key.toStdString(), Value.toStdString());
        return 0;
    });
}

void TVantreloIni::SaveSettings()
{
    WriteRegistry();
    const auto Ini = OpenIni(GetIniFileName(QString()));
    const std::string General = "General", Options = "Options", Debug = "Debug", CartePuce = "CartePuce",
                      Etats = "Etats", Affichage = "affichage";
    Checked([&] {
        Ini->HoldWrites();
        Ini->WriteFlag(General, "debug", Fdebug);
        Ini->WriteString(Debug, "DebugScriptPath", FDebugScriptPath.toStdString());
        Ini->WriteString(Debug, "DebugEtatPath", FDebugEtatPath.toStdString());
        Ini->WriteString("Backup", "Disque dur", FDisqueDur.toStdString());
        Ini->WriteFlag(General, "SauvegardeSimple", FSauvegardeSimple);
        Ini->WriteFlag(General, "ArrondiVraiRemisePrincipe", FArrondiVraiRemisePrincipe);
        Ini->WriteFlag(General, "ArrondiVrai", FArrondiVrai);
        Ini->WriteFlag(Options, "ActiverVisu_EtatCourrier", FActiverVisu_EtatCourrier);
        Ini->WriteFlag(Options, "affichePresencePrevue", FaffichePresencePrevue);
        Ini->WriteFlag(Options, "CheckMaxId", FCheckMaxId);
        Ini->WriteFlag(Options, "debugLog", FdebugLog);
        Ini->WriteFlag(Options, "NoShowImageAcces", FNoShowImageAcces);
        Ini->WriteFlag(CartePuce, "BadgeCartePuce", FBadgeCartePuce);
        Ini->WriteFlag(CartePuce, "BadgeCartePucePrioritaire", FBadgeCartePucePrioritaire);
        Ini->WriteInteger(CartePuce, "BadgeCartePuceDelaiMemeBadge_ms", FBadgeCartePuceDelaiMemeBadge_ms);
        Ini->WriteFlag("Scanning", "Scanning_EssaiBadge", FScanning_EssaiBadge);
        Ini->WriteString("ExportPDA", "PDAOutFileName", FPDAOutFileName.toStdString());
        Ini->WriteFlag(Options, "ExportationFiches", FExportationFiches);
        Ini->WriteFlag(Options, "ImportationFiches", FImportationFiches);
        Ini->WriteString(Options, "FilenameExportFiches", FFilenameExportFiches.toStdString());
        Ini->WriteString(General, "ServerExePath", FServerExePath.toStdString());
        Ini->WriteInteger(Options, "EtabExporterValdorin", FEtabExporterValdorin);
        Ini->WriteFlag(Etats, "SaveEtatsValue", FSaveEtatsValue);
        Ini->WriteFlag(Etats, "SaveCourrier", FSaveCourrier);
        Ini->WriteFlag(Affichage, "NoSkinOnMainForm", FNoSkinOnMainForm);
        Ini->WriteFlag(Affichage, "DisplayIsBousier", FDisplayIsBousier);
        Ini->WriteFlag(Affichage, "DisplayIsBousierMontant", FDisplayIsBousierMontant);
        Ini->WriteFlag(Options, "SearchIndivOnPassBadge", FSearchIndivOnPassBadge);
        Ini->UpdateFile();
        return 0;
    });
}
