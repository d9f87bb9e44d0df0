/*
 * Runs each child process to its end and turns its output into numbers. RunProcess starts a probe
 * with the caller's variables added to this process's environment, plus a spawn stamp. RunIsql
 * feeds a script to isql-fb on its input. OutputField reads one NAME=value number from the text. A
 * failed start, a non-zero exit or any text on the error stream throws Exception, so the driver
 * stops instead of recording a figure.
 */
#include "BenchProcess.h"

#include "ProbeReport.h"

#include "Exception.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

TProcessResult RunProcess(const QString &Program, const QStringList &Arguments,
                          const QMap<QString, QString> &Environment)
{
    QProcess Child;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    for (auto It = Environment.cbegin(); It != Environment.cend(); ++It)
        Env.insert(It.key(), It.value());
    // Set last, just before the start, so the probe's interval includes the process launch.
    Env.insert(QStringLiteral("QUILLET_BENCH_SPAWN_NS"), QString::number(Probe::MonotonicNanoseconds()));
    Child.setProcessEnvironment(Env);
    Child.start(Program, Arguments);
    // A timeout of -1 means no limit, so a child that hangs stalls the whole benchmark.
    if (!Child.waitForStarted(-1) || !Child.waitForFinished(-1))
        throw Exception(QStringLiteral("%1: %2").arg(Program, Child.errorString()));
    const QString Output = QString::fromLocal8Bit(Child.readAllStandardOutput());
    const QString Errors = QString::fromLocal8Bit(Child.readAllStandardError()).trimmed();
    // Qt warnings also count as failure. The message keeps at most 200 characters of arguments and
    // the last 500 of output.
    if (Child.exitStatus() != QProcess::NormalExit || Child.exitCode() != 0 || !Errors.isEmpty())
        throw Exception(QStringLiteral("%1 %2 failed (exit %3): %4%5")
                            .arg(Program, Arguments.join(QLatin1Char(' ')).left(200))
                            .arg(Child.exitCode())
                            .arg(Errors, Output.right(500)));
    return {Output};
}

QString RunIsql(const QString &Database, const QString &User, const QString &Script)
{
    QProcess Child;
    Child.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"), User,
                                            QStringLiteral("-password"), QStringLiteral("masterkey"), Database});
    if (!Child.waitForStarted(-1))
        throw Exception(QStringLiteral("isql-fb: %1").arg(Child.errorString()));
    Child.write(Script.toUtf8());
    // Ends isql-fb's input so it exits after the script; otherwise the wait below never returns.
    Child.closeWriteChannel();
    Child.waitForFinished(-1);
    const QString Output = QString::fromLocal8Bit(Child.readAllStandardOutput());
    const QString Errors = QString::fromLocal8Bit(Child.readAllStandardError()).trimmed();
    if (Child.exitStatus() != QProcess::NormalExit || Child.exitCode() != 0 || !Errors.isEmpty())
        throw Exception(QStringLiteral("isql-fb failed on %1: %2").arg(Database, Errors));
    return Output;
}

double OutputField(const QString &Output, const QString &Name)
{
    // The optional minus lets a probe's -1 through. For example, Name "peak_kb" on "ready_ms=12.34
    // peak_kb=5120" gives 5120.
    const QRegularExpression Field(QStringLiteral("\\b%1=(-?[0-9.]+)").arg(Name));
    const QRegularExpressionMatch Match = Field.match(Output);
    if (!Match.hasMatch())
        throw Exception(QStringLiteral("no %1 in: %2").arg(Name, Output));
    return Match.captured(1).toDouble();
}
