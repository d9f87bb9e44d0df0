#include "app/FormMain.h"

#include "ui_FormMain.h"

#include "config/VantreloIniU.h"
#include "data/KavClientDataSet.h"
#include "log/Log.h"
#include "platform/db/SqlExpr.h"
#include "platform/text/FormatSettings.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>

void InitializeApplication()
{
    Application::SetTitle(QStringLiteral("Quillet"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillet.svg")));
    // Month and day names of the calendars follow the regional settings too.
    QLocale::setDefault(RegionalLocale());
    // The window's stored font; where the system lacks it, a sans serif of
    // close metrics keeps the fixed layout readable.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Arial")});
}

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

    // A push button outside a dialog ignores Enter; on the desktop Enter
    // presses the focused button, as Space does.
    const auto Buttons = findChildren<QPushButton *>();
    for (QPushButton *Button : Buttons)
        Button->installEventFilter(this);

    Application::RunHandler([this]() { FormCreate(); });
}

TForm1::~TForm1() = default;

bool TForm1::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        const bool Plain = !(Key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier));
        auto *Button = qobject_cast<QPushButton *>(Watched);
        if (Button && Plain && (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter)) {
            if (!Key->isAutoRepeat())
                Button->click();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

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
