#include "app/FormMain.h"

#include "ui_FormMain.h"

#include "app/FormRevisions.h"
#include "app/RevisionJournal.h"
#include "config/VantreloIniU.h"
#include "data/KavClientDataSet.h"
#include "log/Log.h"
#include "platform/db/SqlExpr.h"
#include "platform/ui/Application.h"

TForm1::TForm1(QWidget *Parent)
    : QWidget(Parent), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    // Labels size themselves to their caption, so no caption is cut short
    // whatever font the system gives.
    for (QLabel *Label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5})
        Label->adjustSize();

    Database = new TSQLConnection(this);
    Database->setObjectName(QStringLiteral("Database"));
    Database->SetConnectionName(QStringLiteral("TEST"));
    Database->SetDriverName(QStringLiteral("Interbase"));
    Database->SetGetDriverFunc(QStringLiteral("getSQLDriverINTERBASE"));
    Database->SetLibraryName(QStringLiteral("dbexpint.dll"));
    Database->SetVendorLib(QStringLiteral("gds32.dll"));
    Database->SetLoginPrompt(false);
    Database->SetParams({
        QStringLiteral("DriverName=Interbase"),
        QStringLiteral("Database=C:\\Vantrelo\\Database\\data.gdb"),
        QStringLiteral("RoleName=RoleName"),
        QStringLiteral("User_Name=tolvik"),
        QStringLiteral("Password=tolvik"),
        QStringLiteral("ServerCharSet="),
        QStringLiteral("SQLDialect=3"),
        QStringLiteral("BlobSize=-1"),
        QStringLiteral("CommitRetain=False"),
        QStringLiteral("WaitOnLocks=True"),
        QStringLiteral("ErrorResourceFile="),
        QStringLiteral("LocaleCode=0000"),
        QStringLiteral("Interbase TransIsolation=ReadCommited"),
        QStringLiteral("Trim Char=False"),
    });

    CDS = new TKavClientDataSet(this);
    CDS->setObjectName(QStringLiteral("CDS"));
    CDS->SetProviderName(QStringLiteral("Provider"));
    CDS->SetDefaultReconcileError(false);
    CDS->SetIdKeyOnly(false);

    connect(ui->Button1, &QPushButton::clicked, this, [this]() {
        Application::RunHandler([this]() { Button1Click(); });
    });
    connect(ui->ButtonApercu, &QPushButton::clicked, this, [this]() {
        Application::RunHandler([this]() { ButtonApercuClick(); });
    });

    connect(ui->ButtonRevisions, &QPushButton::clicked, this, [this]() {
        Application::RunHandler([this]() { ButtonRevisionsClick(); });
    });

    Application::RunHandler([this]() { FormCreate(); });
    DetectJournal();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    VantreloIni = new TVantreloIni(this, QString());
    logger = new TLogger(nullptr);
    logger->Memo = ui->Memolog;
    logger->Log(QString(), 1);
    Database->Close();
    Database->SetParam(QStringLiteral("Database"), VantreloIni->GetDatabasePath());
    Database->Open();
    Database->SetKeepConnection(true);
    CDS->SetConnection(Database);
    TDataSet *Regimes = CDS->OpenQuery(QStringLiteral("select id,designation from regime order by designation"));
    ui->comboRegime->LoadFromDataSet(*Regimes);
    FStarted = true;
}

void TForm1::Button1Click()
{
    ExecuteTariffUpdate();
}

void TForm1::ButtonApercuClick()
{
    ExecuteTariffPreview();
}

void TForm1::DetectJournal()
{
    // A journal that cannot be read counts as absent: the tool then works
    // as it does without one.
    if (FStarted) {
        try {
            auto Journal = std::make_unique<TRevisionJournal>(Database);
            if (Journal->Installed())
                FJournal = std::move(Journal);
        } catch (const std::exception &) {
        }
    }
    ui->ButtonRevisions->setEnabled(FJournal != nullptr);
    ui->ButtonRevisions->setToolTip(
        FJournal ? QStringLiteral("Les révisions des montants des passages, et leur annulation")
                 : QStringLiteral("Cette base n'a pas le journal des révisions. Un administrateur l'installe avec "
                                  "scripts/install-journal (en SYSDBA), puis relance le programme."));
}

void TForm1::ButtonRevisionsClick()
{
    if (!FJournal)
        return;
    TFormRevisions Revisions(*FJournal, this);
    Revisions.Reload();
    Revisions.exec();
}
