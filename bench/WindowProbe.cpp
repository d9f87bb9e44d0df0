// The tool itself in a small process, for the benchmark driver:
//   quillet_bench_window PROGRAM_DIR ready       start-up until the window is painted
//   quillet_bench_window PROGRAM_DIR update SQL  start-up, then SQL through the window's
//                                                own client dataset and connection
// PROGRAM_DIR holds the Vantrelo.ini to read; QUILLET_REGISTRY_DIR the registry.

#include "ProbeReport.h"

#include "FormMain.h"
#include "VantreloIniU.h"
#include "KavClientDataSet.h"
#include "Exception.h"
#include "Startup.h"

#include <QApplication>
#include <QMessageBox>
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    PrepareToolProcess();
    const QStringList Args = App.arguments();
    const bool Ready = Args.size() == 3 && Args[2] == QLatin1String("ready");
    if (!Ready && !(Args.size() == 4 && Args[2] == QLatin1String("update")))
        Fail(QStringLiteral("usage: quillet_bench_window PROGRAM_DIR ready | update SQL"));
    SetProgramDirectory(Args[1] + QLatin1Char('/'));
    FailOnModalWindow();

    TForm1 Form;
    if (!Ready)
        return Update(Form, Args[3]);
    return Probe::ShowUntilReady(Form);
}
