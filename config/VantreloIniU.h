#pragma once
// The suite's shared configuration file "Vantrelo.ini" and the installation
// path kept in the current user's registry. Constructing TVantreloIni finds
// the file, reads every key the suite knows (adding the missing ones with
// their defaults) and keeps the values; destroying it writes a fixed subset
// back, with the registry values.

#include "RegistryKey.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

class ProfileFile;

extern const QString VantreloIniFileName;      // "Vantrelo.ini"
extern const QString DefaultInstallPath;       // "C:\Vantrelo"
extern const QString DefaultDatabaseDirectory; // "C:\Vantrelo\database"
extern const QString DefaultDatabaseFile;      // "C:\Vantrelo\database\data.gdb"

// The name if the directory is empty, the directory if the name is empty,
// else both joined by one separator: none when the directory already ends
// with "\" or "/", "/" after an absolute POSIX directory (Linux builds only),
// otherwise "\".
QString CombinePath(const QString &Directory, const QString &Name);
// The running program's directory, with its trailing separator.
QString ProgramDirectory();
// Makes ProgramDirectory answer Directory (empty: the real one again); for
// runs where the program file is not where the configuration is laid.
void SetProgramDirectory(const QString &Directory);
// The key's value; a missing key is first written with Default. An empty
// result gives Default. A failed write throws EInOutError.
QString ReadIniString(ProfileFile &Ini, const QString &Section, const QString &Key, const QString &Default);
// The text value, or Default when the key cannot be opened, the value is
// empty or anything fails. The key is never created.
QString ReadRegistryString(RegistryRoot Root, const QString &KeyPath, const QString &Name, const QString &Default);

class TVantreloIni : public QObject {
    Q_OBJECT

public:
    // Throws Exception when the file is missing or a key that must be read
    // fails; nothing is saved then.
    explicit TVantreloIni(QObject *AOwner, const QString &Directory = QString());
    ~TVantreloIni() override;

    // The configuration file's path. Not a mere query: the first answer is
    // cached for the object's lifetime, and later calls return it whatever
    // Directory they pass.
    QString GetIniFileName(const QString &Directory);
    QString GetDatabasePath() const;
    void SaveSettings();
    void WriteIniString(const QString &Section, const QString &Key, const QString &Value);
    QString GetDatabaseDirectory() const;
    void SetDBConnect(const QString &Value);
    QString GetEtatsDirectory() const;
    QString GetScriptsDirectory() const;

    virtual void SetVieScolaire(bool Value);
    virtual void SetConsultationSeule(bool Value);

    bool NoSave() const { return FNoSave; }
    void SetNoSave(bool Value) { FNoSave = Value; }
    const QString &InstallPath() const { return FInstallPath; }
    bool VieScolaire() const { return FVieScolaire; }

    // One value per key of the file, named after the key ("Disque dur" is DisqueDur).
    bool debug() const { return Fdebug; }
    const QString &BaseName() const { return FBaseName; }
    const QString &SQLDialect() const { return FSQLDialect; }
    const QString &BaseServer() const { return FBaseServer; }
    const QString &UserName() const { return FUserName; }
    const QString &Password() const { return FPassword; }
    const QString &DBAUserName() const { return FDBAUserName; }
    const QString &DBAPassword() const { return FDBAPassword; }
    bool MultiVantrelo() const { return FMultiVantrelo; }
    bool Prox_Badge5_chiffres() const { return FProx_Badge5_chiffres; }
    const QString &DBConnect() const { return FDBConnect; }
    const QString &DBCopy() const { return FDBCopy; }
    bool CafeteriaMode() const { return FCafeteriaMode; }
    bool LecteurChequeComConnected() const { return FLecteurChequeComConnected; }
    int LecteurChequeComNum() const { return FLecteurChequeComNum; }
    bool VtqPrintVersion() const { return FVtqPrintVersion; }
    bool serviceAccesSeul() const { return FserviceAccesSeul; }
    const QString &Sourcepath() const { return FSourcepath; }
    const QString &DebugScriptPath() const { return FDebugScriptPath; }
    const QString &DebugEtatPath() const { return FDebugEtatPath; }
    const QString &DisqueDur() const { return FDisqueDur; }
    bool SauvegardeSimple() const { return FSauvegardeSimple; }
    int WaitSecondesBadgeForceRefus() const { return FWaitSecondesBadgeForceRefus; }
    bool ArrondiVraiRemisePrincipe() const { return FArrondiVraiRemisePrincipe; }
    bool ArrondiVrai() const { return FArrondiVrai; }
    bool ActiverVisu_EtatCourrier() const { return FActiverVisu_EtatCourrier; }
    bool affichePresencePrevue() const { return FaffichePresencePrevue; }
    bool CheckMaxId() const { return FCheckMaxId; }
    bool debugLog() const { return FdebugLog; }
    bool LogPassages() const { return FLogPassages; }
    const QString &logPath() const { return FlogPath; }
    std::uint8_t logLevel() const { return FlogLevel; }
    bool LogInDatabase() const { return FLogInDatabase; }
    bool NoShowImageAcces() const { return FNoShowImageAcces; }
    bool ConsultationSeule() const { return FConsultationSeule; }
    bool BadgeCartePuce() const { return FBadgeCartePuce; }
    bool BadgeCartePucePrioritaire() const { return FBadgeCartePucePrioritaire; }
    int BadgeCartePuceDelaiMemeBadge_ms() const { return FBadgeCartePuceDelaiMemeBadge_ms; }
    bool Scanning_EssaiBadge() const { return FScanning_EssaiBadge; }
    bool MultiScanning() const { return FMultiScanning; }
    bool BadgeMalLuAfficher() const { return FBadgeMalLuAfficher; }
    const QString &CompteurBase2_dbConnect() const { return FCompteurBase2_dbConnect; }
    const QString &PDAOutFileName() const { return FPDAOutFileName; }
    bool ExportationFiches() const { return FExportationFiches; }
    bool ImportationFiches() const { return FImportationFiches; }
    const QString &FilenameExportFiches() const { return FFilenameExportFiches; }
    bool ExportValdorin() const { return FExportValdorin; }
    bool ImportValdorin() const { return FImportValdorin; }
    int EtabExporterValdorin() const { return FEtabExporterValdorin; }
    const QString &ServerExePath() const { return FServerExePath; }
    int IDImprimantePassageRegularise() const { return FIDImprimantePassageRegularise; }
    bool PassageReguleForfaitAdmission() const { return FPassageReguleForfaitAdmission; }
    bool BoutonsAccesRapide() const { return FBoutonsAccesRapide; }
    bool NoSkinOnMainForm() const { return FNoSkinOnMainForm; }
    bool SaveEtatsValue() const { return FSaveEtatsValue; }
    bool SaveCourrier() const { return FSaveCourrier; }
    bool DisplayIsBousier() const { return FDisplayIsBousier; }
    bool DisplayIsBousierMontant() const { return FDisplayIsBousierMontant; }
    bool CheckDoublonImportPassage() const { return FCheckDoublonImportPassage; }
    bool logResa() const { return FlogResa; }
    bool AutoValideResaClavier() const { return FAutoValideResaClavier; }
    bool SearchIndivOnPassBadge() const { return FSearchIndivOnPassBadge; }
    bool RemboursementAutoDisplayMode() const { return FRemboursementAutoDisplayMode; }
    bool TraiterBoursesDeductibleSeparemment() const { return FTraiterBoursesDeductibleSeparemment; }
    const QString &connection() const { return Fconnection; }

private:
    // The key table drives reading, completing and saving the file. A key's
    // field type decides how the save writes it.
    using TKeyField = std::variant<QString TVantreloIni::*, bool TVantreloIni::*, int TVantreloIni::*,
                                   std::uint8_t TVantreloIni::*>;
    struct TKeyRow;
    static const std::vector<TKeyRow> &KeyTable();
    template <typename Value>
    void Store(const TKeyField &Field, Value Read);

    void ReadRegistry();
    void WriteRegistry();
    void ReadKeys(ProfileFile &Ini);
    void ReadKey(ProfileFile &Ini, const TKeyRow &Row);

    QString FIniFileName;
    QString FInstallPath;
    bool FVieScolaire = false;
    bool FNoSave = false;

    bool Fdebug = false;
    QString FBaseName;
    QString FSQLDialect;
    QString FBaseServer;
    QString FUserName;
    QString FPassword;
    QString FDBAUserName;
    QString FDBAPassword;
    bool FMultiVantrelo = false;
    bool FProx_Badge5_chiffres = false;
    QString FDBConnect;
    QString FDBCopy;
    bool FCafeteriaMode = false;
    bool FLecteurChequeComConnected = false;
    int FLecteurChequeComNum = 0;
    bool FVtqPrintVersion = false;
    bool FserviceAccesSeul = false;
    QString FSourcepath;
    QString FDebugScriptPath;
    QString FDebugEtatPath;
    QString FDisqueDur;
    bool FSauvegardeSimple = false;
    int FWaitSecondesBadgeForceRefus = 0;
    bool FArrondiVraiRemisePrincipe = false;
    bool FArrondiVrai = false;
    bool FActiverVisu_EtatCourrier = false;
    bool FaffichePresencePrevue = false;
    bool FCheckMaxId = false;
    bool FdebugLog = false;
    bool FLogPassages = false;
    QString FlogPath;
    std::uint8_t FlogLevel = 0;
    bool FLogInDatabase = false;
    bool FNoShowImageAcces = false;
    bool FConsultationSeule = false;
    bool FBadgeCartePuce = false;
    bool FBadgeCartePucePrioritaire = false;
    int FBadgeCartePuceDelaiMemeBadge_ms = 0;
    bool FScanning_EssaiBadge = false;
    bool FMultiScanning = false;
    bool FBadgeMalLuAfficher = false;
    QString FCompteurBase2_dbConnect;
    QString FPDAOutFileName;
    bool FExportationFiches = false;
    bool FImportationFiches = false;
    QString FFilenameExportFiches;
    bool FExportValdorin = false;
    bool FImportValdorin = false;
    int FEtabExporterValdorin = 0;
    QString FServerExePath;
    int FIDImprimantePassageRegularise = 0;
    bool FPassageReguleForfaitAdmission = false;
    bool FBoutonsAccesRapide = false;
    bool FNoSkinOnMainForm = false;
    bool FSaveEtatsValue = false;
    bool FSaveCourrier = false;
    bool FDisplayIsBousier = false;
    bool FDisplayIsBousierMontant = false;
    bool FCheckDoublonImportPassage = false;
    bool FlogResa = false;
    bool FAutoValideResaClavier = false;
    bool FSearchIndivOnPassBadge = false;
    bool FRemboursementAutoDisplayMode = false;
    bool FTraiterBoursesDeductibleSeparemment = false;
    QString Fconnection;
};

// The program's configuration object; null until the main window creates it,
// and again once that object is gone.
extern TVantreloIni *VantreloIni;
