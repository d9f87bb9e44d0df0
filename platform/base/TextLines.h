#pragma once
// Line ends of the suite's files and texts: files are written with CR LF,
// whatever the system; texts shown on screen break lines with LF alone.

#include <QString>
#include <QStringList>

// The end of every line written to the suite's text files.
inline const QString LineEnd = QStringLiteral("\r\n");

// Each line followed by LineEnd.
QString TerminatedLines(const QStringList &Lines);

// CR LF and a lone CR both become LF.
QString WithLineFeeds(QString Text);
