// quillet_bench: the tool's speed and weight against references measured in
// the same run, on the same database copy. See README.md, "Benchmarks".
//
//   quillet_bench [--smoke] [--updates] [--runs N] [--revisions COUNT ROWS] [--cache DIR] [--work DIR]
//
// --updates measures only the update lines of the 1M table (no 5M table to
// make, no purse trigger, no journal, no start-up): a quick before/after of
// the update.
//
// Every figure is the median, over alternating runs, of the ratio within one
// pair of runs. Each run is a fresh process that attaches the database anew:
//   update    the statement and its commit, timed inside each process: around
//             the window's own ExecSQL in ours, from isql-fb's statistics of
//             the statement and of its commit in the reference. Process start
//             and attach are left out on both sides: the user of the window
//             waits for neither when pressing the button.
//   start-up  from the spawn to the first paint of the window, and peak
//             resident memory at that moment, against a bare Qt window.
//   journal   the tool's update with the journal's triggers on, then off; the
//             undo of that update through the revisions window's code against
//             the update; the revisions window's opening, from the click to
//             its first paint, against the tool's start-up.

#include "BenchProcess.h"
#include "SchoolDatabase.h"

#include "Exception.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct TOptions {
    bool Smoke = false;
    bool UpdatesOnly = false;
    int Runs = 15;
    QString Cache = QStringLiteral("bench-cache");
    QString Work = QStringLiteral("bench-work");
    qint64 Small = 1000000;
    qint64 Large = 5000000;
    // The journal the revisions window opens on.
    int Revisions = 1000;
    int RowsPerRevision = 4000;
};

// One update as the window builds it: June 2026, 3.20 rewritten to 3.45, a
// tariff no passage of that month has, so the inverse update restores it.
struct TUpdateCase {
    QString Name;
    int Regime; // 0: "Tous"
};

const QString OldTariff = QStringLiteral("3.2");
const QString NewTariff = QStringLiteral("3.45");

QString Statement(const QString &From, const QString &To, int Regime)
{
    QString Sql = QStringLiteral(" update PASSAGE set montant = ") + To + QStringLiteral(" where montant = ") + From +
                  QStringLiteral(" AND (jour >= '06-01-2026' AND jour < '07-01-2026')");
    if (Regime > 0)
        Sql += QStringLiteral(" and individu in (select id from individu where regime = %1)").arg(Regime);
    return Sql;
}

double Median(QList<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const qsizetype N = Values.size();
    return N % 2 ? Values[N / 2] : (Values[N / 2 - 1] + Values[N / 2]) / 2;
}

// The one-minute load average: the figures mean little on a busy machine.
QString LoadAverage()
{
    QFile Load(QStringLiteral("/proc/loadavg"));
    return Load.open(QIODevice::ReadOnly) ? QString::fromLatin1(Load.readAll().split(' ').first()) : QStringLiteral("?");
}

void Say(const QString &Text)
{
    fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
    fflush(stderr);
}

class TBench {
public:
    explicit TBench(const TOptions &Options) : FOptions(Options)
    {
        QDir().mkpath(FOptions.Work);
        FWork = QDir(FOptions.Work).absolutePath();
        FProgramDir = FWork + QStringLiteral("/program");
        QDir().mkpath(FProgramDir);
        FEnv.insert(QStringLiteral("QUILLET_REGISTRY_DIR"), FWork + QStringLiteral("/registry"));
        FEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Qt warns on its error stream without one, and a probe's error
        // stream must stay empty.
        const QString Runtime = FWork + QStringLiteral("/runtime");
        QDir().mkpath(Runtime);
        QFile::setPermissions(Runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        FEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime);
        FProbes = QCoreApplication::applicationDirPath();
    }

    void Run();

private:
    struct TLine {
        QString Name;
        double Ratio;
        QString Goal;
        double Limit;
        QString Detail;
    };

    QString WorkCopy(qint64 Passages);
    void Configure(const QString &Database);
    // Runs the statement through the window; returns {rows, seconds}.
    std::pair<int, double> ToolUpdate(const QString &Sql);
    std::pair<int, double> IsqlUpdate(const QString &Database, const QString &Sql);
    void Restore(const QString &Database, int Regime);
    void SetPurseTrigger(const QString &Database, bool Active);
    void SetJournal(const QString &Database, bool Active);
    qint64 LastRevision(const QString &Database);
    // Runs each of Runs once per round, the order rotated every round.
    void Alternate(const QList<std::function<void()>> &Runs);

    void MeasureUpdates(qint64 Passages, const QString &Label);
    void MeasurePurseTrigger();
    void MeasureJournal(const QString &Database, const QString &Label, const TUpdateCase &Case);
    void MeasureRevisionsWindow();
    void MeasureStartUp();
    void Print() const;

    TOptions FOptions;
    QString FWork;
    QString FProgramDir;
    QString FProbes;
    QMap<QString, QString> FEnv;
    QList<TLine> FLines;
    // Median seconds per rewritten passage through the tool, by case and table.
    QMap<QString, double> FPerPassage;
    QString FLoadAtStart;
};

QString TBench::WorkCopy(qint64 Passages)
{
    Say(QStringLiteral("database of %1 passages...").arg(Passages));
    const QString Cached = SchoolDatabase(FOptions.Cache, Passages);
    const QString Copy = FWork + QStringLiteral("/work-%1.fdb").arg(Passages);
    CopyDatabase(Cached, Copy);
    return Copy;
}

void TBench::Configure(const QString &Database)
{
    QFile Ini(FProgramDir + QStringLiteral("/Vantrelo.ini"));
    if (!Ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("cannot write %1").arg(Ini.fileName()));
    Ini.write(QStringLiteral("[General]\r\nBaseName=%1\r\n").arg(Database).toLocal8Bit());
}

std::pair<int, double> TBench::ToolUpdate(const QString &Sql)
{
    const QString Out = RunProcess(FProbes + QStringLiteral("/quillet_bench_window"),
                                   {FProgramDir, QStringLiteral("update"), Sql}, FEnv).Output;
    return {int(OutputField(Out, QStringLiteral("rows"))), OutputField(Out, QStringLiteral("statement_s"))};
}

std::pair<int, double> TBench::IsqlUpdate(const QString &Database, const QString &Sql)
{
    const QString Out = RunIsql(Database, QStringLiteral("TOLVIK"),
                                QStringLiteral("SET STATS ON;\nSET COUNT ON;\n%1;\nCOMMIT;\n").arg(Sql));
    static const QRegularExpression Elapsed(QStringLiteral("Elapsed time= *([0-9.]+) sec"));
    static const QRegularExpression Affected(QStringLiteral("Records affected: *([0-9]+)"));
    double Seconds = 0;
    int Times = 0;
    for (auto It = Elapsed.globalMatch(Out); It.hasNext(); ++Times)
        Seconds += It.next().captured(1).toDouble();
    const QRegularExpressionMatch Rows = Affected.match(Out);
    // One figure for the statement, one for its commit.
    if (Times != 2 || !Rows.hasMatch())
        throw Exception(QStringLiteral("unexpected isql-fb statistics: %1").arg(Out));
    return {Rows.captured(1).toInt(), Seconds};
}

void TBench::Restore(const QString &Database, int Regime)
{
    // The inverse update, then a read of the month so that the engine
    // collects the old versions now rather than during the next timed run.
    RunIsql(Database, QStringLiteral("SYSDBA"),
            Statement(NewTariff, OldTariff, Regime) +
                QStringLiteral(";\nCOMMIT;\nSELECT COUNT(*) FROM PASSAGE WHERE jour >= '06-01-2026' AND jour < '07-01-2026';\n"));
}

void TBench::SetPurseTrigger(const QString &Database, bool Active)
{
    RunIsql(Database, QStringLiteral("SYSDBA"),
            QStringLiteral("ALTER TRIGGER PASSAGE_PORTE_MONNAIE %1;\nCOMMIT;\n")
                .arg(Active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
}

void TBench::SetJournal(const QString &Database, bool Active)
{
    RunIsql(Database, QStringLiteral("SYSDBA"),
            QStringLiteral("ALTER TRIGGER PASSAGE_REVISION %1;\nALTER TRIGGER REVISION_COMMIT %1;\nCOMMIT;\n")
                .arg(Active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
}

qint64 TBench::LastRevision(const QString &Database)
{
    const QString Out = RunIsql(Database, QStringLiteral("SYSDBA"),
                                QStringLiteral("SET HEADING OFF;\nSELECT 'last=' || COALESCE(MAX(ID), 0) FROM REVISION;\n"));
    return qint64(OutputField(Out, QStringLiteral("last")));
}

void TBench::Alternate(const QList<std::function<void()>> &Runs)
{
    for (int I = 0; I < FOptions.Runs; ++I)
        for (qsizetype J = 0; J < Runs.size(); ++J)
            Runs[(I + J) % Runs.size()]();
}

void TBench::MeasureUpdates(qint64 Passages, const QString &Label)
{
    const QString Database = WorkCopy(Passages);
    Configure(Database);
    for (const TUpdateCase &Case : {TUpdateCase{QStringLiteral("one regime"), 1}, TUpdateCase{QStringLiteral("all regimes"), 0}}) {
        Say(QStringLiteral("update, %1 table, %2...").arg(Label, Case.Name));
        const QString Sql = Statement(OldTariff, NewTariff, Case.Regime);
        QList<double> Tool, Isql;
        int Rows = -1;
        auto Check = [&](int Count) {
            if (Count <= 0 || (Rows >= 0 && Count != Rows))
                throw Exception(QStringLiteral("%1 passages rewritten where %2 were expected").arg(Count).arg(Rows));
            Rows = Count;
        };
        Alternate({
            [&] {
                const auto [Count, Seconds] = ToolUpdate(Sql);
                Check(Count);
                Tool.append(Seconds);
                Restore(Database, Case.Regime);
            },
            [&] {
                const auto [Count, Seconds] = IsqlUpdate(Database, Sql);
                Check(Count);
                Isql.append(Seconds);
                Restore(Database, Case.Regime);
            }});
        QList<double> Ratios;
        for (int I = 0; I < Tool.size(); ++I)
            Ratios.append(Tool[I] / Isql[I]);
        FLines.append({QStringLiteral("update, %1 table, %2 (%3 rows) / isql-fb").arg(Label, Case.Name).arg(Rows),
                       Median(Ratios), QStringLiteral("<= 1.05"), 1.05,
                       QStringLiteral("%1 s / %2 s").arg(Median(Tool), 0, 'f', 3).arg(Median(Isql), 0, 'f', 3)});
        FPerPassage[Case.Name + Label] = Median(Tool) / Rows;
        if (!FOptions.UpdatesOnly)
            MeasureJournal(Database, Label, Case);
    }
    if (Passages == FOptions.Small && !FOptions.UpdatesOnly)
        MeasurePurseTrigger();
    QFile::remove(Database);
}

void TBench::MeasureJournal(const QString &Database, const QString &Label, const TUpdateCase &Case)
{
    Say(QStringLiteral("journal, %1 table, %2...").arg(Label, Case.Name));
    const QString Sql = Statement(OldTariff, NewTariff, Case.Regime);
    QList<double> On, Off;
    auto Timed = [&](bool Active, QList<double> &Into) {
        SetJournal(Database, Active);
        Into.append(ToolUpdate(Sql).second);
        Restore(Database, Case.Regime);
    };
    Alternate({[&] { Timed(true, On); }, [&] { Timed(false, Off); }});
    SetJournal(Database, true);
    QList<double> Ratios;
    for (int I = 0; I < On.size(); ++I)
        Ratios.append(On[I] / Off[I]);
    FLines.append({QStringLiteral("update with journal / without, %1 table, %2").arg(Label, Case.Name), Median(Ratios),
                   QStringLiteral("<= 1.35"), 1.35,
                   QStringLiteral("%1 s / %2 s").arg(Median(On), 0, 'f', 3).arg(Median(Off), 0, 'f', 3)});

    // The undo restores what the update changed: no other restore needed.
    QList<double> Updates, Undos;
    Ratios.clear();
    for (int I = 0; I < FOptions.Runs; ++I) {
        const auto [Rows, Seconds] = ToolUpdate(Sql);
        const qint64 Revision = LastRevision(Database);
        const QString Out = RunProcess(FProbes + QStringLiteral("/quillet_bench_window"),
                                       {FProgramDir, QStringLiteral("undo"), QString::number(Revision)}, FEnv).Output;
        const double UndoSeconds = OutputField(Out, QStringLiteral("statement_s"));
        const QString Restored = RunIsql(Database, QStringLiteral("SYSDBA"),
                                         QStringLiteral("SET HEADING OFF;\nSELECT 'restored=' || COALESCE(SUM(PASSAGES), 0) "
                                                        "FROM REVISION WHERE ANNULE_REVISION = %1;\n").arg(Revision));
        if (qint64(OutputField(Restored, QStringLiteral("restored"))) != Rows)
            throw Exception(QStringLiteral("the undo of revision %1 did not restore its %2 passages").arg(Revision).arg(Rows));
        Updates.append(Seconds);
        Undos.append(UndoSeconds);
        Ratios.append(UndoSeconds / Seconds);
    }
    FLines.append({QStringLiteral("undo / update, %1 table, %2").arg(Label, Case.Name), Median(Ratios),
                   QStringLiteral("<= 1.5"), 1.5,
                   QStringLiteral("%1 s / %2 s").arg(Median(Undos), 0, 'f', 3).arg(Median(Updates), 0, 'f', 3)});
}

void TBench::MeasureRevisionsWindow()
{
    Say(QStringLiteral("revisions window, %1 revisions of %2 passages...").arg(FOptions.Revisions).arg(FOptions.RowsPerRevision));
    const QString Database = WorkCopy(FOptions.Small);
    Configure(Database);
    // Rows straight into the journal, as SYSDBA: distinct passages within a
    // revision (13 is prime to the table's size), 3.20 -> 3.45 each.
    RunIsql(Database, QStringLiteral("SYSDBA"), QStringLiteral(R"(
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE R INTEGER = 1;
  DECLARE K INTEGER;
BEGIN
  WHILE (R <= %1) DO
  BEGIN
    INSERT INTO REVISION (ID, TRANSACTION_ID, CONNEXION_ID, MOMENT, UTILISATEUR, HOTE, PROGRAMME, PASSAGES, TOTAL_AVANT, TOTAL_APRES)
      VALUES (:R, :R, :R, DATEADD(:R MINUTE TO TIMESTAMP '2026-01-05 08:00:00'), 'TOLVIK', '10.0.0.' || MOD(:R, 200),
              '/opt/vantrelo/quillet', %2, %2 * 3.20, %2 * 3.45);
    K = 0;
    WHILE (K < %2) DO
    BEGIN
      INSERT INTO REVISION_PASSAGE (REVISION, PASSAGE, ANCIEN, NOUVEAU)
        VALUES (:R, MOD(:R * 7919 + :K * 13, %3) + 1, 3.20, 3.45);
      K = K + 1;
    END
    R = R + 1;
  END
END^
SET TERM ; ^
COMMIT;
ALTER SEQUENCE GEN_REVISION_ID RESTART WITH %1;
COMMIT;
)").arg(FOptions.Revisions).arg(FOptions.RowsPerRevision).arg(FOptions.Small));

    const QString Window = FProbes + QStringLiteral("/quillet_bench_window");
    RunProcess(Window, {FProgramDir, QStringLiteral("revisions")}, FEnv);
    QList<double> Opening, Summary, StartUp;
    Alternate({[&] {
                   const QString Out = RunProcess(Window, {FProgramDir, QStringLiteral("revisions")}, FEnv).Output;
                   if (int(OutputField(Out, QStringLiteral("rows"))) != FOptions.Revisions)
                       throw Exception(QStringLiteral("the revisions window did not list every revision: %1").arg(Out));
                   Opening.append(OutputField(Out, QStringLiteral("revisions_ms")));
                   Summary.append(OutputField(Out, QStringLiteral("summary_ms")));
               },
               [&] {
                   const QString Out = RunProcess(Window, {FProgramDir, QStringLiteral("ready")}, FEnv).Output;
                   StartUp.append(OutputField(Out, QStringLiteral("ready_ms")));
               }});
    QList<double> Ratios;
    for (int I = 0; I < Opening.size(); ++I)
        Ratios.append(Opening[I] / StartUp[I]);
    FLines.append({QStringLiteral("revisions window (%1 x %2 rows) / tool start-up").arg(FOptions.Revisions).arg(FOptions.RowsPerRevision),
                   Median(Ratios), QStringLiteral("<= 1.5"), 1.5,
                   QStringLiteral("%1 ms / %2 ms").arg(Median(Opening), 0, 'f', 1).arg(Median(StartUp), 0, 'f', 1)});
    Ratios.clear();
    for (int I = 0; I < Summary.size(); ++I)
        Ratios.append(Summary[I] / StartUp[I]);
    FLines.append({QStringLiteral("  ... until the newest revision's summary (info)"), Median(Ratios), QString(), 0,
                   QStringLiteral("%1 ms / %2 ms").arg(Median(Summary), 0, 'f', 1).arg(Median(StartUp), 0, 'f', 1)});
    QFile::remove(Database);
}

void TBench::MeasurePurseTrigger()
{
    Say(QStringLiteral("purse trigger..."));
    const QString Database = FWork + QStringLiteral("/work-%1.fdb").arg(FOptions.Small);
    const QString Sql = Statement(OldTariff, NewTariff, 0);
    QList<double> With, Without;
    // The purse trigger's own cost: the journal's triggers would add theirs to both sides.
    SetJournal(Database, false);
    auto Timed = [&](bool Active, QList<double> &Into) {
        SetPurseTrigger(Database, Active);
        Into.append(ToolUpdate(Sql).second);
        // Restored in the same state, so the purses stay as they were.
        Restore(Database, 0);
    };
    Alternate({[&] { Timed(true, With); }, [&] { Timed(false, Without); }});
    SetPurseTrigger(Database, true);
    SetJournal(Database, true);
    QList<double> Ratios;
    for (int I = 0; I < With.size(); ++I)
        Ratios.append(With[I] / Without[I]);
    FLines.append({QStringLiteral("update with purse trigger / without"), Median(Ratios), QStringLiteral("<= 2.0"), 2.0,
                   QStringLiteral("%1 s / %2 s").arg(Median(With), 0, 'f', 3).arg(Median(Without), 0, 'f', 3)});
}

void TBench::MeasureStartUp()
{
    Say(QStringLiteral("start-up..."));
    const QString Database = WorkCopy(FOptions.Small);
    Configure(Database);
    struct TProbe {
        QString Program;
        QStringList Arguments;
        QList<double> Ms, Kb;
    };
    QList<TProbe> Probes{
        {FProbes + QStringLiteral("/quillet_bench_window"), {FProgramDir, QStringLiteral("ready")}, {}, {}},
        {FProbes + QStringLiteral("/quillet_bench_bare"), {}, {}, {}},
        {FProbes + QStringLiteral("/quillet_bench_attach"), {Database}, {}, {}},
    };
    // Unmeasured first runs: the configuration completes itself once, and
    // the programs' files come into the system's cache.
    QList<std::function<void()>> Runs;
    for (TProbe &P : Probes) {
        RunProcess(P.Program, P.Arguments, FEnv);
        Runs.append([&] {
            const QString Out = RunProcess(P.Program, P.Arguments, FEnv).Output;
            P.Ms.append(OutputField(Out, QStringLiteral("ready_ms")));
            P.Kb.append(OutputField(Out, QStringLiteral("peak_kb")));
        });
    }
    Alternate(Runs);
    const TProbe &Tool = Probes[0];
    auto Ratios = [&](const QList<double> &Of, const QList<double> &To) {
        QList<double> R;
        for (int I = 0; I < Of.size(); ++I)
            R.append(Of[I] / To[I]);
        return Median(R);
    };
    auto Ms = [](const TProbe &P) { return QStringLiteral("%1 ms").arg(Median(P.Ms), 0, 'f', 1); };
    auto Mb = [](const TProbe &P) { return QStringLiteral("%1 MB").arg(Median(P.Kb) / 1024, 0, 'f', 1); };
    for (int Reference : {1, 2}) {
        const TProbe &Ref = Probes[Reference];
        const QString Of = Reference == 1 ? QStringLiteral("bare window") : QStringLiteral("bare window + attach (info)");
        const double TimeLimit = Reference == 1 ? 1.5 : 0;
        const double MemoryLimit = Reference == 1 ? 1.3 : 0;
        FLines.append({QStringLiteral("start-up until ready / ") + Of, Ratios(Tool.Ms, Ref.Ms),
                       TimeLimit ? QStringLiteral("<= 1.5") : QString(), TimeLimit, Ms(Tool) + QStringLiteral(" / ") + Ms(Ref)});
        FLines.append({QStringLiteral("peak memory at ready / ") + Of, Ratios(Tool.Kb, Ref.Kb),
                       MemoryLimit ? QStringLiteral("<= 1.3") : QString(), MemoryLimit, Mb(Tool) + QStringLiteral(" / ") + Mb(Ref)});
    }
    QFile::remove(Database);
}

void TBench::Run()
{
    // The embedded engine's lock files go with this run's work.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", (FWork + QStringLiteral("/fblock")).toLocal8Bit());
    QDir().mkpath(qEnvironmentVariable("FIREBIRD_LOCK"));
    FLoadAtStart = LoadAverage();
    const QString Small = FOptions.Smoke ? QString::number(FOptions.Small) : QStringLiteral("1M");
    const QString Large = FOptions.Smoke ? QString::number(FOptions.Large) : QStringLiteral("5M");
    MeasureUpdates(FOptions.Small, Small);
    if (FOptions.UpdatesOnly) {
        Print();
        return;
    }
    MeasureUpdates(FOptions.Large, Large);
    for (const QString &Case : {QStringLiteral("one regime"), QStringLiteral("all regimes")})
        FLines.append({QStringLiteral("time per rewritten passage, %1 / %2 table, %3").arg(Large, Small, Case),
                       FPerPassage[Case + Large] / FPerPassage[Case + Small], QStringLiteral("<= 1.3"), 1.3, QString()});
    MeasureStartUp();
    MeasureRevisionsWindow();
    Print();
}

void TBench::Print() const
{
    printf("Quillet benchmarks, %s, median of %d alternating runs, load average %s at start, %s at end%s\n",
           qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)), FOptions.Runs, qPrintable(FLoadAtStart),
           qPrintable(LoadAverage()), FOptions.Smoke ? " (smoke: tiny tables, figures not meaningful)" : "");
    for (const TLine &Line : FLines) {
        const char *Verdict = Line.Goal.isEmpty() ? "" : Line.Ratio <= Line.Limit ? "ok" : "MISSED";
        printf("  %-62s %6.2f  %-8s %-6s  %s\n", qPrintable(Line.Name), Line.Ratio, qPrintable(Line.Goal), Verdict,
               qPrintable(Line.Detail));
    }
    fflush(stdout);
}

TOptions ParseOptions(const QStringList &Args)
{
    TOptions Options;
    for (int I = 1; I < Args.size(); ++I) {
        const QString &Arg = Args[I];
        const bool HasValue = I + 1 < Args.size();
        if (Arg == QLatin1String("--smoke")) {
            Options.Smoke = true;
            Options.Runs = 1;
            Options.Small = 20000;
            Options.Large = 40000;
            Options.Revisions = 10;
            Options.RowsPerRevision = 100;
        } else if (Arg == QLatin1String("--updates")) {
            Options.UpdatesOnly = true;
        } else if (Arg == QLatin1String("--runs") && HasValue) {
            Options.Runs = std::max(1, Args[++I].toInt());
        } else if (Arg == QLatin1String("--revisions") && I + 2 < Args.size()) {
            Options.Revisions = std::max(1, Args[++I].toInt());
            Options.RowsPerRevision = std::max(1, Args[++I].toInt());
        } else if (Arg == QLatin1String("--cache") && HasValue) {
            Options.Cache = Args[++I];
        } else if (Arg == QLatin1String("--work") && HasValue) {
            Options.Work = Args[++I];
        } else {
            throw Exception(QStringLiteral("usage: quillet_bench [--smoke] [--updates] [--runs N] [--revisions COUNT ROWS] "
                                           "[--cache DIR] [--work DIR]"));
        }
    }
    return Options;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    try {
        TBench(ParseOptions(App.arguments())).Run();
    } catch (const Exception &E) {
        Say(E.Message());
        return 1;
    }
    return 0;
}
