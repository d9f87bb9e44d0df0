#include "FormMain.h"

#include "ui_FormMain.h"

#include "VantreloIniU.h"
#include "KavClientDataSet.h"
#include "Log.h"
#include "SqlExpr.h"
#include "Application.h"
#include "Startup.h"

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
    SetupToolConnection(*Database);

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

    Application::RunHandler([this]() { FormCreate(); });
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
