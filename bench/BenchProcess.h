#pragma once
// Child processes of the benchmark: the probes and isql-fb. The embedded
// engine opens a database file exclusively, so they run one at a time.

#include <QMap>
#include <QString>
#include <QStringList>

struct TProcessResult {
    QString Output;
};

// Runs Program to its end with Environment added to ours, and the spawn stamp
// (QUILLET_BENCH_SPAWN_NS) the probes measure from. Throws Exception when it
// cannot start, fails, or writes to its error stream.
TProcessResult RunProcess(const QString &Program, const QStringList &Arguments,
                          const QMap<QString, QString> &Environment = {});

// isql-fb on Database with Script as its input, stopping at the first error.
QString RunIsql(const QString &Database, const QString &User, const QString &Script);

// The "NAME=value" field of a probe's output line, as a number; throws when absent.
double OutputField(const QString &Output, const QString &Name);
