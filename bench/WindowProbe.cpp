// The tool itself in a small process, for the benchmark driver:
//   quillet_bench_window PROGRAM_DIR ready       start-up until the window is painted
//   quillet_bench_window PROGRAM_DIR update SQL  start-up, then SQL through the window's
//                                                own client dataset and connection
//   quillet_bench_window PROGRAM_DIR undo R      start-up, then the undo of revision R as
//                                                the revisions window runs it
//   quillet_bench_window PROGRAM_DIR revisions   start-up, then the revisions window from
//                                                the button's click until it is painted
// PROGRAM_DIR holds the Vantrelo.ini to read; QUILLET_REGISTRY_DIR the registry.

#include "ProbeReport.h"

#include "Exception.h"
#include "FormMain.h"
#include "FormRevisions.h"
#include "KavClientDataSet.h"
#include "RevisionJournal.h"
#include "Startup.h"
#include "VantreloIniU.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const QString &Text)
{
    fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
    fflush(stderr);
    std::_Exit(2);
}

// A failed start-up opens the modal error display, which nobody here would
// answer: report its text and stop instead.
void FailOnModalWindow()
{
    auto *Watch = new QTimer(qApp);
    QObject::connect(Watch, &QTimer::timeout, [] {
        QWidget *Modal = QApplication::activeModalWidget();
        if (auto *Box = qobject_cast<QMessageBox *>(Modal))
            Fail(QStringLiteral("start-up failed: ") + Box->text());
        if (Modal)
            Fail(QStringLiteral("start-up failed: ") + Modal->windowTitle());
    });
    Watch->start(20);
}

int Update(TForm1 &Form, const QString &Sql)
{
    if (!Form.CDS->BoundConnection())
        Fail(QStringLiteral("start-up did not bind the client dataset"));
    const auto Start = std::chrono::steady_clock::now();
    try {
        Form.CDS->ExecSQL(Sql);
    } catch (const Exception &E) {
        Fail(E.Message());
    }
    const std::chrono::duration<double> Elapsed = std::chrono::steady_clock::now() - Start;
    printf("rows=%d statement_s=%.4f\n", Form.CDS->OwnQuery()->RowsAffected(), Elapsed.count());
    return 0;
}

int Undo(TForm1 &Form, qint64 Revision)
{
    TRevisionJournal Journal(Form.Database);
    const auto Start = std::chrono::steady_clock::now();
    try {
        Journal.Undo(Revision);
    } catch (const Exception &E) {
        Fail(E.Message());
    }
    const std::chrono::duration<double> Elapsed = std::chrono::steady_clock::now() - Start;
    printf("statement_s=%.4f\n", Elapsed.count());
    return 0;
}

// The offscreen platform warns that it cannot pass a dialog's size limits to
// a window manager; any other message still reaches the driver.
QtMessageHandler DefaultHandler = nullptr;

void QuietSizeHints(QtMsgType Type, const QMessageLogContext &Context, const QString &Message)
{
    if (!Message.contains(QLatin1String("propagateSizeHints")))
        DefaultHandler(Type, Context, Message);
}

// What the button's click does, timed from the click to the first paint of
// the revisions window, filled and showing the newest revision's summary
// (summary_ms: once the summary line shows, should it ever come later).
int OpenRevisions(TForm1 &Form)
{
    auto *Button = Form.findChild<QPushButton *>(QStringLiteral("ButtonRevisions"));
    if (!Button || !Button->isEnabled())
        Fail(QStringLiteral("the database has no journal"));
    DefaultHandler = qInstallMessageHandler(QuietSizeHints);
    const auto Start = std::chrono::steady_clock::now();
    TRevisionJournal Journal(Form.Database);
    TFormRevisions Revisions(Journal);
    Revisions.Reload();
    // Ready when painted with its list; the selected revision's summary,
    // read after the first paint, is reported apart.
    Probe::WhenFirstPainted(&Revisions, [Start, &Revisions] {
        const std::chrono::duration<double, std::milli> Painted = std::chrono::steady_clock::now() - Start;
        auto *Poll = new QTimer(&Revisions);
        QObject::connect(Poll, &QTimer::timeout, [Start, Painted, &Revisions] {
            if (!Revisions.LabelResume->text().startsWith(QStringLiteral("Révision")))
                return;
            const std::chrono::duration<double, std::milli> Summary = std::chrono::steady_clock::now() - Start;
            printf("revisions_ms=%.2f summary_ms=%.2f rows=%d\n", Painted.count(), Summary.count(),
                   Revisions.GridRevisions->rowCount());
            fflush(stdout);
            QCoreApplication::quit();
        });
        Poll->start(1);
    });
    Revisions.show();
    return qApp->exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    PrepareToolProcess();
    const QStringList Args = App.arguments();
    const bool Ready = Args.size() == 3 && Args[2] == QLatin1String("ready");
    const bool Revisions = Args.size() == 3 && Args[2] == QLatin1String("revisions");
    const bool Undoing = Args.size() == 4 && Args[2] == QLatin1String("undo");
    if (!Ready && !Revisions && !Undoing && !(Args.size() == 4 && Args[2] == QLatin1String("update")))
        Fail(QStringLiteral("usage: quillet_bench_window PROGRAM_DIR ready | revisions | update SQL | undo R"));
    SetProgramDirectory(Args[1] + QLatin1Char('/'));
    FailOnModalWindow();

    TForm1 Form;
    if (Revisions)
        return OpenRevisions(Form);
    if (Undoing)
        return Undo(Form, Args[3].toLongLong());
    if (!Ready)
        return Update(Form, Args[3]);
    return Probe::ShowUntilReady(Form);
}
