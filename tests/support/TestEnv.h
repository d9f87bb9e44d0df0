#pragma once
// Where a test runs: its own folder (set by CTest) and the project's sources.

#include <QByteArray>
#include <QString>

namespace TestEnv {
// The test's own working folder; a fresh temporary folder when run by hand.
QString Dir();
// A new empty folder inside Dir().
QString NewDir(const QString &Name);
QString SourceDir();

// A file's bytes; empty when it cannot be read.
QByteArray ReadFile(const QString &Path);
// Replaces the file's content; fails the running test when it cannot.
void WriteFile(const QString &Path, const QByteArray &Content);
// Text as the program writes its 8-bit files: in the system's code page.
QByteArray SystemBytes(const QString &Text);
} // namespace TestEnv
