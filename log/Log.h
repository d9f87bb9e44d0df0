#pragma once
// The suite's logger: keeps logged lines in memory, mirrors them in an
// on-screen memo, and writes them to a plain 8-bit text file (CR LF) when
// asked, when too many lines have piled up, and when it is destroyed.

#include "DateTime.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// Display names of the levels 0 to 6, indexed by level.
const QStringList &LogLevelNames();

class TLogger : public QObject {
    Q_OBJECT
public:
    // The log file lies beside the program file: its full name + ".log.txt".
    explicit TLogger(QObject *Owner);
    // An empty path means "log.txt" in the current directory.
    TLogger(QObject *Owner, const QString &Path, quint8 Level);
    // Logs the stop line and flushes. A destructor cannot raise, so a failing
    // final flush is only reported on the debug output.
    ~TLogger() override;

    // Creates the path's missing directories; the file is not touched.
    void SetFileName(const QString &Path);
    void Log(const QString &Text, quint8 Level);
    // Rewrites the whole file from KeptLines, or leaves it as it was:
    // EFCreateError when it cannot be created, EStreamError when it cannot be
    // written.
    void SaveToFile();
    // Appends KeptLines under a banner, or replaces a file above MaxFileSize.
    void FlushToFile();

    // Settings are public fields, as the suite's programs set them directly.
    QStringList KeptLines;
    QString FileName;
    qint32 DeltaMs = 0;
    TDateTime LastLineTime = 0;
    qint32 MaxKeptLines = 1000;
    // A second view that is only cleared at each flush: a QLineEdit, a
    // QPlainTextEdit or a QTextEdit; other widgets are left alone.
    QPointer<QWidget> ExtraView;
    quint8 MaxLevel = 6;
    QPointer<QPlainTextEdit> Memo;
    bool DatePrefix = false;
    bool TimingPrefix = false;
    bool Suspended = false;
    bool MemoEchoOff = false;
    qint32 MaxFileSize = 1000000;
};
