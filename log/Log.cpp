/*
 * Buffers log lines in KeptLines and moves them to the file. Log filters by level, builds the line
 * with optional timing and date prefixes, and echoes it to the memo. Once more than MaxKeptLines
 * are held, it calls FlushToFile and clears the buffer and both views. FlushToFile appends the
 * buffer under a banner. When the file has grown past MaxFileSize it hands over instead to
 * SaveToFile, which replaces the file with just the buffered lines.
 */
#include "Log.h"

#include "Exception.h"
#include "KavTools.h"
#include "OSError.h"
#include "OSFiles.h"
#include "TextFile.h"
#include "TextLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringEncoder>
#include <QTextEdit>
#include <QtDebug>
#include <optional>

namespace {

void ClearEdit(QWidget *Edit)
{
    // The widget's actual type picks the clear; a null or other widget falls through all three
    // casts untouched.
    if (auto *Line = qobject_cast<QLineEdit *>(Edit))
        Line->clear();
    else if (auto *Plain = qobject_cast<QPlainTextEdit *>(Edit))
        Plain->clear();
    else if (auto *Rich = qobject_cast<QTextEdit *>(Edit))
        Rich->clear();
}

} // namespace

const QStringList &LogLevelNames()
{
    // Seven entries, one per level 0 to 6, matching the default MaxLevel of 6.
    static const QStringList Names{
        QStringLiteral("Pas de log"),
        QStringLiteral("Message toujours affiché"),
        QStringLiteral("Niveau utilisateur"),
        QStringLiteral("Niveau administrateur"),
        QStringLiteral("Niveau debug 1"),
        QStringLiteral("Niveau debug 2"),
        QStringLiteral("Tout afficher"),
    };
    return Names;
}

TLogger::TLogger(QObject *Owner)
    : TLogger(Owner, QCoreApplication::applicationFilePath() + QStringLiteral(".log.txt"), 6)
{
}

TLogger::TLogger(QObject *Owner, const QString &Path, quint8 Level)
    : QObject(Owner)
{
    SetFileName(Path.isEmpty() ? QStringLiteral("log.txt") : Path);
    MaxKeptLines = 1000;
    MaxFileSize = 1000000;
    MaxLevel = Level;
}

TLogger::~TLogger()
{
    try {
        // Logged at level 1, so a MaxLevel of 0 or a suspended logger skips it.
        Log(QStringLiteral(" - Arrêt du log - ") + DateTimeToStr(Now()), 1);
    } catch (const std::exception &) {
        // The stop line is a courtesy; the flush below still runs.
    }
    try {
        FlushToFile();
    } catch (const std::exception &E) {
        qWarning().noquote() << ExceptionMessage(E);
    }
}

void TLogger::SetFileName(const QString &Path)
{
    const QString Directory = QFileInfo(Path).path();
    if (!Directory.isEmpty() && !QDir(Directory).exists())
        QDir().mkpath(Directory);
    FileName = Path;
}

void TLogger::Log(const QString &Text, quint8 Level)
{
    // A line goes through only when its level is at most MaxLevel.
    if (Suspended || Level > MaxLevel)
        return;
    const TDateTime Moment = Now();
    QString Line = Text;
    QString Timing;
    if (TimingPrefix) {
        // The delta compares times of day, so the first timed line (LastLineTime 0) gets its whole
        // time of day, and a pair spanning midnight gives a negative value.
        DeltaMs = MillisecondsOfDay(Moment) - MillisecondsOfDay(LastLineTime);
        LastLineTime = Moment;
        Timing = FormatDateTime(QStringLiteral("hh.nn.ss.zzz"), Moment) + QStringLiteral(". Delta ms : ")
            + QString::number(DeltaMs);
    }
    if (DatePrefix)
        Line = DateTimeToStr(Moment) + QStringLiteral(" - ") + Line;
    if (TimingPrefix)
        Line = Timing + QStringLiteral(" - ") + Line;
    KeptLines.append(Line);
    if (Memo && !MemoEchoOff) {
        // The memo shows the timing twice: on its own line, then as the prefix of Line.
        if (TimingPrefix)
            Memo->appendPlainText(Timing);
        Memo->appendPlainText(Line);
    }
    // The line that passes the limit triggers the flush: with 1000, the 1001st. If FlushToFile
    // raises, the clears are skipped and the lines stay in memory.
    if (KeptLines.size() > MaxKeptLines) {
        FlushToFile();
        KeptLines.clear();
        if (ExtraView)
            ClearEdit(ExtraView);
        if (Memo)
            Memo->clear();
    }
}

void TLogger::SaveToFile()
{
    QStringEncoder Encoder(QStringConverter::System);
    // Encoded in the system code page, not UTF-8.
    const QByteArray Bytes = Encoder.encode(TerminatedLines(KeptLines));
    const auto CreateError = [&](const QString &Reason) {
        return EFCreateError(QStringLiteral("Impossible de créer le fichier \"%1\". %2").arg(FileName, Reason));
    };
    const auto WriteError = [&](const QString &Reason) {
        return EStreamError(QStringLiteral("Erreur d'écriture dans le fichier \"%1\". %2").arg(FileName, Reason));
    };
    // Written beside, flushed to disk and renamed over: a failure leaves the
    // previous file whole.
    const std::string Path = FileName.toStdString();
    try {
        // A failed writability check becomes EFCreateError and a failed replace becomes
        // EStreamError, each carrying the system's message.
        OSFiles::CheckWritable(Path);
    } catch (const EOSError &E) {
        throw CreateError(QString::fromUtf8(E.what()));
    }
    try {
        OSFiles::Replace(Path, Bytes.toStdString());
    } catch (const EOSError &E) {
        throw WriteError(QString::fromUtf8(E.what()));
    }
}

void TLogger::FlushToFile()
{
    if (FileName.isEmpty())
        return;
    // An oversized file is replaced whole; it is not deleted first, so that a
    // failing save leaves it as it was.
    if (FileSizeOf(FileName) > MaxFileSize) {
        // Only KeptLines are written, even when empty, so the oversized file's old contents are
        // dropped.
        SaveToFile();
        return;
    }
    if (KeptLines.isEmpty())
        return;
    TTextFile OutFile;
    OutFile.Assign(FileName);
    // An append that fails stops where it is; the lines written so far stay,
    // and the failure is raised once the file is closed, so that the caller
    // keeps its lines instead of believing them saved.
    std::optional<EInOutError> Failure;
    try {
        if (QFile::exists(FileName))
            OutFile.Append();
        else
            OutFile.Rewrite();
        // The banner separating flushes appears only when more than ten lines may be buffered.
        if (MaxKeptLines > 10) {
            const QString Banner = DatePrefix
                ? QStringLiteral("************ save log :") + DateTimeToStr(Now()) + QStringLiteral(" **********")
                : QString(34, QLatin1Char('*'));
            OutFile.Write(LineEnd + Banner);
        }
        for (const QString &Line : std::as_const(KeptLines))
            OutFile.Write(Line + LineEnd);
    } catch (const std::exception &E) {
        Failure.emplace(ExceptionMessage(E));
    }
    // Close runs whether or not writing failed, before any failure is raised.
    if (OutFile.IsOpen())
        OutFile.Close();
    if (Failure)
        throw *Failure;
}
