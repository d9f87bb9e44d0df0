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

// An 8-bit locale (fr_FR.ISO-8859-1), made once with localedef in a folder
// of the test's own that LOCPATH then names: no root needed. Its name.
QByteArray EightBitLocale();

// The process runs under another locale (LC_ALL) while this lives; Ok() is
// false when the locale does not exist.
class ScopedLocale {
public:
    explicit ScopedLocale(const QByteArray &Name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;
    bool Ok() const { return FOk; }

private:
    QByteArray FPrevious;
    bool FOk = false;
};

// Files of this process cannot grow beyond Bytes while this lives, as on a
// full disk: a write past it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long long Bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    long long FPrevious = 0;
    void (*FHandler)(int) = nullptr;
};
} // namespace TestEnv
