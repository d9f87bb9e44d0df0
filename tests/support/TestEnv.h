#pragma once
// Where a test runs: its own folder (set by CTest) and the project's sources.

#include <QString>

namespace TestEnv {
// The test's own working folder; a fresh temporary folder when run by hand.
QString Dir();
// A new empty folder inside Dir().
QString NewDir(const QString &Name);
QString SourceDir();
} // namespace TestEnv
