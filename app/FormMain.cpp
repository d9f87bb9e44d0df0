/*
 * Builds the tool's main window and opens its database. The constructor creates the window's
 * connection and client dataset, connects the buttons, and makes Enter press any focused push
 * button. It then runs FormCreate, which reads the configured database path, opens the connection
 * and fills the regime list. DetectJournal must come after FormCreate: it only probes for the
 * revision journal once FStarted is set and the connection is open. The revisions button stays
 * disabled until that probe finds a complete journal.
 */
#include "FormMain.h"

#include "ui_FormMain.h"

#include "Application.h"
#include "FormRevisions.h"
#include "KavClientDataSet.h"
#include "Log.h"
#include "RevisionJournal.h"
#include "SqlExpr.h"
#include "Startup.h"
#include "VantreloIniU.h"

#include <QApplication>
#include <QKeyEvent>

TForm1::TForm1(QWidget *Parent)
    : QWidget(Parent), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    // Labels size themselves to their caption, so no caption is cut short
    // whatever font the system gives.
    for (QLabel *Label : {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5})
        Label->adjustSize();

    // Parented to the window, so it is freed with it.
    Database = new TSQLConnection(this);
    Database->setObjectName(QStringLiteral("Database"));
    // The stored database path set here is replaced by the configured one in FormCreate before the
    // first Open.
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

    // A push button outside a dialog ignores Enter; on the desktop Enter
    // presses the focused button, as Space does.
    const auto Buttons = findChildren<QPushButton *>();
    // Only buttons that exist after setupUi get the filter, which covers every button of the form.
    for (QPushButton *Button : Buttons)
        Button->installEventFilter(this);
    connect(ui->ButtonRevisions, &QPushButton::clicked, this, [this]() {
        Application::RunHandler([this]() { ButtonRevisionsClick(); });
    });

    // FStarted is set only on FormCreate's last line, so a start-up that stops earlier leaves
    // FStarted false and the journal off.
    Application::RunHandler([this]() { FormCreate(); });
    DetectJournal();
}

TForm1::~TForm1() = default;

bool TForm1::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        // Keypad Enter carries KeypadModifier and still counts as plain, while Ctrl+Enter or
        // Shift+Enter are passed on untouched.
        const bool Plain = !(Key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier));
        auto *Button = qobject_cast<QPushButton *>(Watched);
        if (Button && Plain && (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter)) {
            // Repeats are swallowed without clicking, so holding Enter presses the button once.
            if (!Key->isAutoRepeat())
                Button->click();
            // Consuming the event keeps it from reaching the button itself.
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TForm1::FormCreate()
{
    VantreloIni = new TVantreloIni(this, QString());
    // Created with no parent.
    logger = new TLogger(nullptr);
    logger->Memo = ui->Memolog;
    logger->Log(QString(), 1);
    // Closed first so that the new Database parameter is the one the next Open uses.
    Database->Close();
    Database->SetParam(QStringLiteral("Database"), VantreloIni->GetDatabasePath());
    Database->Open();
    Database->SetKeepConnection(true);
    CDS->SetConnection(Database);
    // The combo gets each regime's id and designation, sorted by designation.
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
            // The journal runs its statements on this same connection, through a dataset of its
            // own.
            auto Journal = std::make_unique<TRevisionJournal>(Database);
            // An incomplete installation is dropped here, and its journal is freed at the end of
            // the block.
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
    // The dialog is modal and lives on the stack. It borrows FJournal, which outlives it.
    TFormRevisions Revisions(*FJournal, this);
    // The grid is filled before exec so the dialog opens with the list.
    Revisions.Reload();
    Revisions.exec();
}
