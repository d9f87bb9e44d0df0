/*
 * Loads the program's settings from the registry and its ini file into a TVantreloIni, and writes
 * them back. The constructor reads the registry first, because the install path found there is the
 * last place searched for the ini file. It then walks a static key table row by row. Each row
 * gives a section, a key, a conversion kind, a default, the member to fill and optional hooks.
 * Keys missing from the file are written with their default, and the writes are held until one
 * UpdateFile. Unless FNoSave is set, the destructor writes the registry values, then every row
 * with a positive Saved rank, in rank order.
 */
#include "VantreloIniU.h"

#include "Exception.h"
#include "FilePaths.h"
#include "OSFiles.h"
#include "ProfileFile.h"
#include "SQLValueText.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

const QString VantreloIniFileName = QStringLiteral("Vantrelo.ini");
// The fallback install path when the registry gives none; the default database directory and file
// are built from it.
const QString DefaultInstallPath = QStringLiteral("C:\\Vantrelo");
const QString DefaultDatabaseDirectory = DefaultInstallPath + QStringLiteral("\\database");
const QString DefaultDatabaseFile = DefaultDatabaseDirectory + QStringLiteral("\\data.gdb");

// The destructor clears this when it points at the object being destroyed, so it does not keep a
// dangling address after that.
TVantreloIni *VantreloIni = nullptr;

namespace {

const QString RegistryPath = QStringLiteral("\\software\\Vantrelo");
const QString ServerDirectoryKey = QStringLiteral("SOFTWARE\\Borland\\InterBase\\CurrentVersion");
const QString DefaultServerDirectory = QStringLiteral("C:\\Program Files\\Borland\\InterBase\\bin");

// Set by SetProgramDirectory. While it is empty, ProgramDirectory returns
// OSFiles::ProgramFolder().
QString ProgramDirectoryOverride;

QString Utf8(const std::exception &E)
{
    return QString::fromUtf8(E.what());
}

// Runs a profile-file call, giving its failure the framework's file error.
template <typename Call>
auto Checked(Call &&Body)
{
    // The return type is deduced from Body, which is why the lambdas that only write return 0.
    // Framework Exceptions pass through unchanged. Any other std::exception becomes an EInOutError
    // with the same message.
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
    // The path is handed over with the platform's native separators.
    return OpenProfileFile(QDir::toNativeSeparators(FileName).toStdString());
}

bool FileExists(const QString &Path)
{
    // False for directories as well as for paths that do not exist.
    return QFileInfo(Path).isFile();
}

// A decimal integer, the whole text; EConvertError otherwise.
int StrToInt(const QString &Text)
{
    // Base 10 only. An empty text or trailing characters make Ok false; for example, "12a" throws.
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
    // An empty default is used here, so a missing key gives empty text, which fails to parse and
    // returns Default. Unlike ReadIniString, nothing is written back to the file.
    QString Text = QString::fromStdString(Checked([&] {
        return Ini.ReadString(Section.toStdString(), Key.toStdString(), std::string());
    }));
    int Base = 10;
    // The size check needs at least one digit after the prefix. "0x1F" reads as 31, while "0x"
    // alone stays base 10, fails and gives Default.
    if (Text.size() > 2 && Text[0] == u'0' && (Text[1] == u'x' || Text[1] == u'X')) {
        Text = Text.mid(2);
        Base = 16;
    }
    bool Ok = false;
    const int Value = Text.toInt(&Ok, Base);
    return Ok ? Value : Default;
}

} // namespace

QString CombinePath(const QString &Directory, const QString &Name)
{
    // An empty Name returns Directory unchanged, with no separator added.
    if (Name.isEmpty() && !Directory.isEmpty())
        return Directory;
    // Where the system's separator is "/", a path from its root is one of
    // this system's and takes that separator.
    const bool Slash = Directory.endsWith(u'/')
        || (OSFiles::Separator() == '/' && Directory.startsWith(u'/') && !Directory.endsWith(u'\\'));
    return AppendPathName(Directory, Name, Slash ? u'/' : u'\\');
}

QString ProgramDirectory()
{
    if (!ProgramDirectoryOverride.isEmpty())
        return ProgramDirectoryOverride;
    return QString::fromStdString(OSFiles::ProgramFolder());
}

void SetProgramDirectory(const QString &Directory)
{
    // A separator is appended unless the text is empty or already ends with one. On a '/'
    // platform, "/tmp/prog" becomes "/tmp/prog/".
    ProgramDirectoryOverride = Directory.isEmpty() || Directory.endsWith(QDir::separator())
        ? Directory : Directory + QDir::separator();
}

QString ReadIniString(ProfileFile &Ini, const QString &Section, const QString &Key, const QString &Default)
{
    // The section, key and default are converted once, outside the lambda that captures them.
    const std::string S = Section.toStdString(), K = Key.toStdString(), D = Default.toStdString();
    QString Result = Default;
    Checked([&] {
        // A key that exists is read as it stands. A missing key gets the default written, and that
        // write is held when the constructor has called HoldWrites. A key that exists with an
        // empty value returns Default but is not rewritten.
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
    // Any failure to open the key or read the value gives Default, and so does an empty value.
    try {
        const QString Value = QString::fromStdString(
            OpenRegistryKey(Root, KeyPath.toStdString(), false)->ReadString(Name.toStdString()));
        return Value.isEmpty() ? Default : Value;
    } catch (const std::exception &) {
        return Default;
    }
}

// FSQLDialect starts at "3" before any reading. ReadRegistry must run before GetIniFileName, whose
// last fallback is FInstallPath. If the chosen file is absent, construction throws.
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
    // If a row that is not Tolerant throws inside ReadKeys, the exception leaves the constructor
    // and UpdateFile is never reached.
    Ini->HoldWrites();
    ReadKeys(*Ini);
    Checked([&] {
        Ini->UpdateFile();
        return 0;
    });
}

// Every exception from SaveSettings is swallowed so that none escapes the destructor.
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
    // A missing InstallPath shows an information box and leaves the field empty; the check after
    // Close then sets the default. An unreadable VieScolaire writes 0 to the registry and leaves
    // FVieScolaire unchanged. If the key cannot be opened at all, the outer handler applies the
    // default path.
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
    // If the key cannot be opened, Key stays null and VieScolaire is skipped. If only the
    // InstallPath write fails, Key is set and VieScolaire is still written.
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

// The first call fixes the name, and later Directory arguments are ignored. The search order is
// the given Directory, then the program directory, then the install path. The install path is
// chosen even when no file exists there, and the constructor then throws.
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

// One row per key of the file, in reading order. Kind says how the file's text
// becomes the value; the field's type says what it holds. Saved gives the
// key's place in the save order (0: never written back).
enum class TKeyKind {
    Text,        // the text, the default standing in for an absent or empty value
    Flag,        // true exactly for the text "1"
    Number,      // the text as a decimal integer; EConvertError otherwise
    NumberOr,    // the same, but a text that is no number gives the default
    Integer,     // the file's integer read: nothing is written back
    IntegerFlag, // an integer read, true exactly for 1
};

// One entry of KeyTable; Field selects a member of TVantreloIni through a member pointer held in a
// variant.
struct TVantreloIni::TKeyRow {
    const char *Section;
    const char *Key;
    TKeyKind Kind;
    QString Default;
    TKeyField Field;
    // ReadKeys drops exceptions from rows that set this; the member keeps whatever it held before
    // the read.
    bool Tolerant = false;
    int Saved = 0;
    // A default made from rows read before this one.
    QString (*DefaultOf)(const TVantreloIni &) = nullptr;
    // Runs after the row, guarded or not.
    void (*After)(TVantreloIni &) = nullptr;
};

// An int read into a uint8_t member keeps its low 8 bits, so 300 becomes 44. A kind that does not
// match its field throws logic_error only when the row is read, and a Tolerant row swallows that
// error too.
template <typename Value>
void TVantreloIni::Store(const TKeyField &Field, Value Read)
{
    std::visit(
        [&](auto Member) {
            auto &Target = this->*Member;
            using Held = std::remove_reference_t<decltype(Target)>;
            if constexpr (std::is_same_v<Held, std::uint8_t> && std::is_same_v<Value, int>)
                Target = static_cast<std::uint8_t>(Read & 0xFF);
            else if constexpr (std::is_same_v<Held, Value>)
                Target = Read;
            else
                throw std::logic_error("key table: a row's kind does not suit its field");
        },
        Field);
}

// The table is built once, on the first call. Row order matters: DefaultOf and After read members
// filled by earlier rows. DebugScriptPath and DebugEtatPath use FSourcepath, "Disque dur" uses
// FBaseName, and the DBConnect hook uses FBaseServer.
const std::vector<TVantreloIni::TKeyRow> &TVantreloIni::KeyTable()
{
    using K = TKeyKind;
    const char *const General = "General", *const Options = "Options", *const Debug = "Debug",
                      *const CartePuce = "CartePuce", *const Scanning = "Scanning", *const Affichage = "Affichage",
                      *const Etats = "Etats";
    const QString Zero = QStringLiteral("0"), One = QStringLiteral("1"), None;
    static const std::vector<TKeyRow> Rows{
        {General, "debug", K::Flag, Zero, &TVantreloIni::Fdebug, false, 1},
        {General, "BaseName", K::Text, DefaultDatabaseFile, &TVantreloIni::FBaseName},
        {General, "SQLDialect", K::Text, QStringLiteral("3"), &TVantreloIni::FSQLDialect, false, 0, nullptr,
         [](TVantreloIni &Ini) {
             // Only "1" or "3" survive, after trimming. " 3 " becomes "3", while "2" becomes
             // empty.
             Ini.FSQLDialect = Ini.FSQLDialect.trimmed();
             if (Ini.FSQLDialect != QStringLiteral("1") && Ini.FSQLDialect != QStringLiteral("3"))
                 Ini.FSQLDialect.clear();
         }},
        {General, "BaseServer", K::Text, None, &TVantreloIni::FBaseServer},
        {General, "UserName", K::Text, QStringLiteral("tolvik"), &TVantreloIni::FUserName},
        {General, "Password", K::Text, QStringLiteral("tolvik"), &TVantreloIni::FPassword},
        {General, "DBAUserName", K::Text, QStringLiteral("SYSDBA"), &TVantreloIni::FDBAUserName},
        {General, "DBAPassword", K::Text, QStringLiteral("vindurapo"), &TVantreloIni::FDBAPassword},
        {General, "MultiVantrelo", K::Flag, Zero, &TVantreloIni::FMultiVantrelo},
        {Options, "Prox_Badge5_chiffres", K::IntegerFlag, Zero, &TVantreloIni::FProx_Badge5_chiffres, true},
        {General, "DBConnect", K::Text, None, &TVantreloIni::FDBConnect, false, 0, nullptr,
         [](TVantreloIni &Ini) { Ini.SetDBConnect(Ini.FDBConnect); }},
        {General, "DBCopy", K::Text, None, &TVantreloIni::FDBCopy},
        {General, "CafeteriaMode", K::Flag, Zero, &TVantreloIni::FCafeteriaMode},
        {Options, "LecteurChequeComConnected", K::IntegerFlag, Zero, &TVantreloIni::FLecteurChequeComConnected},
        {Options, "LecteurChequeComNum", K::Integer, One, &TVantreloIni::FLecteurChequeComNum},
        {General, "VtqPrintVersion", K::Flag, Zero, &TVantreloIni::FVtqPrintVersion, true},
        {General, "serviceAccesSeul", K::Flag, Zero, &TVantreloIni::FserviceAccesSeul, true},
        {Debug, "Sourcepath", K::Text, QStringLiteral("D:\\SOURCES\\Vtqv2"), &TVantreloIni::FSourcepath},
        {Debug, "DebugScriptPath", K::Text, None, &TVantreloIni::FDebugScriptPath, false, 2,
         [](const TVantreloIni &Ini) { return Ini.GetScriptsDirectory(); }},
        {Debug, "DebugEtatPath", K::Text, None, &TVantreloIni::FDebugEtatPath, false, 3,
         [](const TVantreloIni &Ini) { return Ini.GetEtatsDirectory(); }},
        {"Backup", "Disque dur", K::Text, None, &TVantreloIni::FDisqueDur, false, 4,
         [](const TVantreloIni &Ini) { return CombinePath(Ini.GetDatabaseDirectory(), QStringLiteral("BackUp")); }},
        {General, "SauvegardeSimple", K::Flag, Zero, &TVantreloIni::FSauvegardeSimple, false, 5},
        {"ControleAcces", "WaitSecondesBadgeForceRefus", K::Number, QStringLiteral("60"),
         &TVantreloIni::FWaitSecondesBadgeForceRefus, true, 0, nullptr,
         [](TVantreloIni &Ini) {
             // A stored 0 is replaced by 60. If the text fails to parse, the Tolerant row keeps
             // the member's earlier value, and this hook still runs.
             if (Ini.FWaitSecondesBadgeForceRefus == 0)
                 Ini.FWaitSecondesBadgeForceRefus = 60;
         }},
        {General, "ArrondiVraiRemisePrincipe", K::Flag, Zero, &TVantreloIni::FArrondiVraiRemisePrincipe, false, 6},
        {General, "ArrondiVrai", K::Flag, Zero, &TVantreloIni::FArrondiVrai, false, 7},
        {Options, "ActiverVisu_EtatCourrier", K::Flag, Zero, &TVantreloIni::FActiverVisu_EtatCourrier, false, 8},
        {Options, "affichePresencePrevue", K::Flag, Zero, &TVantreloIni::FaffichePresencePrevue, false, 9},
        {Options, "CheckMaxId", K::Flag, Zero, &TVantreloIni::FCheckMaxId, false, 10},
        {Options, "debugLog", K::Flag, Zero, &TVantreloIni::FdebugLog, false, 11},
        {Options, "LogPassages", K::Flag, Zero, &TVantreloIni::FLogPassages},
        {Options, "logPath", K::Text, None, &TVantreloIni::FlogPath},
        {Options, "logLevel", K::Number, Zero, &TVantreloIni::FlogLevel, true},
        {Options, "LogInDatabase", K::Flag, Zero, &TVantreloIni::FLogInDatabase},
        {Options, "NoShowImageAcces", K::Flag, Zero, &TVantreloIni::FNoShowImageAcces, false, 12},
        // Written at once by SetConsultationSeule, never by the save.
        {Options, "ConsultationSeule", K::Flag, Zero, &TVantreloIni::FConsultationSeule},
        {CartePuce, "BadgeCartePuce", K::Flag, Zero, &TVantreloIni::FBadgeCartePuce, false, 13},
        {CartePuce, "BadgeCartePucePrioritaire", K::Flag, Zero, &TVantreloIni::FBadgeCartePucePrioritaire, false, 14},
        {CartePuce, "BadgeCartePuceDelaiMemeBadge_ms", K::NumberOr, QStringLiteral("3000"),
         &TVantreloIni::FBadgeCartePuceDelaiMemeBadge_ms, true, 15},
        {Scanning, "Scanning_EssaiBadge", K::Flag, Zero, &TVantreloIni::FScanning_EssaiBadge, false, 16},
        {Scanning, "MultiScanning", K::Flag, Zero, &TVantreloIni::FMultiScanning},
        {Scanning, "BadgeMalLuAfficher", K::Flag, Zero, &TVantreloIni::FBadgeMalLuAfficher},
        {Scanning, "CompteurBase2_dbConnect", K::Text, None, &TVantreloIni::FCompteurBase2_dbConnect},
        {"ExportPDA", "PDAOutFileName", K::Text, QStringLiteral("\\Program Files\\VantreloPocket\\VantreloPocket.out"),
         &TVantreloIni::FPDAOutFileName, false, 17},
        {Options, "ExportationFiches", K::Flag, Zero, &TVantreloIni::FExportationFiches, false, 18},
        {Options, "ImportationFiches", K::Flag, Zero, &TVantreloIni::FImportationFiches, false, 19},
        {Options, "FilenameExportFiches", K::Text, QStringLiteral("a:\\ExportFiches.txt"),
         &TVantreloIni::FFilenameExportFiches, false, 20},
        {Options, "ExportValdorin", K::Flag, Zero, &TVantreloIni::FExportValdorin},
        {Options, "ImportValdorin", K::Flag, Zero, &TVantreloIni::FImportValdorin},
        {Options, "EtabExporterValdorin", K::Number, Zero, &TVantreloIni::FEtabExporterValdorin, true, 22},
        // The database server's own registry entry, read just before this row.
        {General, "ServerExePath", K::Text, None, &TVantreloIni::FServerExePath, false, 21,
         [](const TVantreloIni &) {
             // This default comes from the local machine's registry, and DefaultServerDirectory is
             // used when that value is absent or empty.
             return ReadRegistryString(RegistryRoot::LocalMachine, ServerDirectoryKey, QStringLiteral("ServerDirectory"),
                                       DefaultServerDirectory);
         }},
        {Options, "IDImprimantePassageRegularise", K::Number, Zero, &TVantreloIni::FIDImprimantePassageRegularise, true},
        {Options, "PassageReguleForfaitAdmission", K::Flag, Zero, &TVantreloIni::FPassageReguleForfaitAdmission, true},
        {Affichage, "BoutonsAccesRapide", K::Flag, Zero, &TVantreloIni::FBoutonsAccesRapide, true},
        {Affichage, "NoSkinOnMainForm", K::Flag, Zero, &TVantreloIni::FNoSkinOnMainForm, true, 25},
        {Etats, "SaveEtatsValue", K::Flag, Zero, &TVantreloIni::FSaveEtatsValue, true, 23},
        {Etats, "SaveCourrier", K::Flag, Zero, &TVantreloIni::FSaveCourrier, true, 24},
        {Affichage, "DisplayIsBousier", K::Flag, One, &TVantreloIni::FDisplayIsBousier, true, 26},
        {Affichage, "DisplayIsBousierMontant", K::Flag, Zero, &TVantreloIni::FDisplayIsBousierMontant, true, 27},
        {Options, "CheckDoublonImportPassage", K::Flag, Zero, &TVantreloIni::FCheckDoublonImportPassage, true},
        {"log", "logResa", K::Flag, Zero, &TVantreloIni::FlogResa, true},
        {"Reservation", "AutoValideResaClavier", K::Flag, Zero, &TVantreloIni::FAutoValideResaClavier, true},
        {Options, "SearchIndivOnPassBadge", K::Flag, One, &TVantreloIni::FSearchIndivOnPassBadge, true, 28},
        {Affichage, "RemboursementAutoDisplayMode", K::Flag, Zero, &TVantreloIni::FRemboursementAutoDisplayMode, true},
        {Affichage, "TraiterBoursesDeductibleSeparemment", K::Flag, Zero,
         &TVantreloIni::FTraiterBoursesDeductibleSeparemment, true},
        {"foreignBase", "connection", K::Text, None, &TVantreloIni::Fconnection},
    };
    return Rows;
}

void TVantreloIni::ReadKey(ProfileFile &Ini, const TKeyRow &Row)
{
    const QString Section = QString::fromUtf8(Row.Section), Key = QString::fromUtf8(Row.Key);
    // The default is worked out at read time, from members that rows earlier in the table have
    // already stored.
    const QString Default = Row.DefaultOf ? Row.DefaultOf(*this) : Row.Default;
    switch (Row.Kind) {
    case TKeyKind::Text:
        Store(Row.Field, ReadIniString(Ini, Section, Key, Default));
        break;
    case TKeyKind::Flag:
        // Only the exact text "1" is true, so "true" or "yes" read as false.
        Store(Row.Field, ReadIniString(Ini, Section, Key, Default) == QStringLiteral("1"));
        break;
    case TKeyKind::Number:
        // A text that is not a number throws EConvertError, which only a Tolerant row survives.
        Store(Row.Field, StrToInt(ReadIniString(Ini, Section, Key, Default)));
        break;
    case TKeyKind::NumberOr: {
        bool Ok = false;
        // A bad text falls back to the default's own number. For example, "abc" with default
        // "3000" gives 3000.
        const int Value = ReadIniString(Ini, Section, Key, Default).toInt(&Ok, 10);
        Store(Row.Field, Ok ? Value : Default.toInt());
        break;
    }
    case TKeyKind::Integer:
        Store(Row.Field, ReadIniInteger(Ini, Section, Key, Default.toInt()));
        break;
    case TKeyKind::IntegerFlag:
        // Like Integer, this reads through ReadIniInteger, so a missing key is not added to the
        // file.
        Store(Row.Field, ReadIniInteger(Ini, Section, Key, Default.toInt()) == 1);
        break;
    }
}

void TVantreloIni::ReadKeys(ProfileFile &Ini)
{
    for (const TKeyRow &Row : KeyTable()) {
        if (Row.Tolerant) {
            // Errors of these rows are dropped: the field keeps its value.
            try {
                ReadKey(Ini, Row);
            } catch (const std::exception &) {
            }
        } else {
            ReadKey(Ini, Row);
        }
        // The hook runs even after a Tolerant row's read failed.
        if (Row.After)
            Row.After(*this);
    }
}

QString TVantreloIni::GetDatabasePath() const
{
    // FDBConnect is returned as it stands. Otherwise server and file are joined: "srv" and
    // "C:\db\data.gdb" give "srv:C:\db\data.gdb".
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
        // Only the first colon counts. "srv:C:\data.gdb" has it at 3 and sets FBaseServer to
        // "srv"; "C:\data.gdb" has it at 1 and sets nothing. An existing FBaseServer is never
        // replaced.
        const qsizetype Colon = Value.indexOf(u':');
        if (Colon >= 2)
            FBaseServer = Value.left(Colon);
    }
}

QString TVantreloIni::GetDatabaseDirectory() const
{
    // Keeps everything up to and including the last backslash, slash or colon.
    // "C:\Vantrelo\database\data.gdb" gives "C:\Vantrelo\database\"; a name with none of these
    // gives an empty text.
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
    // The member is updated even when the registry write fails.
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
    // The file is opened for each call; the empty Directory makes GetIniFileName return its cached
    // name.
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
    // Rows with Saved 0 are never written back, among them BaseName, DBConnect and
    // ConsultationSeule.
    std::vector<const TKeyRow *> Saved;
    for (const TKeyRow &Row : KeyTable())
        if (Row.Saved > 0)
            Saved.push_back(&Row);
    // Ranks do not follow table order. EtabExporterValdorin (22) is listed before ServerExePath
    // (21), and NoSkinOnMainForm (25) before the Etats rows (23, 24). The sort restores rank
    // order.
    std::sort(Saved.begin(), Saved.end(), [](const TKeyRow *A, const TKeyRow *B) { return A->Saved < B->Saved; });
    Checked([&] {
        Ini->HoldWrites();
        for (const TKeyRow *Row : Saved) {
            // The save has always spelled this section in lower case; sections
            // match without regard to case, so only a new file shows it.
            const std::string Section = std::strcmp(Row->Section, "Affichage") == 0 ? "affichage" : Row->Section;
            std::visit(
                [&](auto Member) {
                    const auto &Value = this->*Member;
                    using Held = std::remove_cvref_t<decltype(Value)>;
                    // bool members go through WriteFlag and QString members through WriteString.
                    // Any other member type is written as an integer.
                    if constexpr (std::is_same_v<Held, bool>)
                        Ini->WriteFlag(Section, Row->Key, Value);
                    else if constexpr (std::is_same_v<Held, QString>)
                        Ini->WriteString(Section, Row->Key, Value.toStdString());
                    else
                        Ini->WriteInteger(Section, Row->Key, Value);
                },
                Row->Field);
        }
        // A failure here reaches the caller as EInOutError. When the destructor is the caller, it
        // is swallowed.
        Ini->UpdateFile();
        return 0;
    });
}
