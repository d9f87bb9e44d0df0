/*
 * Path helpers, a file copy, a size probe and two components for the logging suite. LwTextFile
 * writes lines through a TTextFile. When a write fails it reopens the file for append. After
 * enough writes it compares the file's size with MaxLines, and when the file is larger it copies
 * it to a dated name and empties it. LwListComponents keeps components in a TComponentList and
 * streams them as nested components, reading back as many as its count property says. Both classes
 * are registered when the unit is loaded.
 */
#include "log/KavTools.h"

#include "platform/stream/ClassRegistry.h"
#include "platform/stream/ComponentStream.h"
#include "platform/text/DateTime.h"
#include "platform/ui/Exception.h"

#include <QFile>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "platform/win/PosixText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// On Windows the drive colon counts as a delimiter too, so "C:f.txt" splits after the colon.
bool IsPathDelimiter(QChar C)
{
#ifdef Q_OS_WIN
    return C == QLatin1Char('\\') || C == QLatin1Char('/') || C == QLatin1Char(':');
#else
    return C == QLatin1Char('/');
#endif
}

// Returns -1 when there is no delimiter, so callers that add 1 take the whole string.
qsizetype LastPathDelimiter(const QString &Path)
{
    for (qsizetype I = Path.size() - 1; I >= 0; --I)
        if (IsPathDelimiter(Path.at(I)))
            return I;
    return -1;
}

QString ExtractFileName(const QString &Path)
{
    return Path.mid(LastPathDelimiter(Path) + 1);
}

// The directory without its trailing delimiter, except for a root.
QString ExtractFileDir(const QString &Path)
{
    const qsizetype Last = LastPathDelimiter(Path);
    if (Last < 0)
        return QString();
    // A root keeps its delimiter: "/f" gives "/", "C:\f.txt" gives "C:\", "C:f" gives "C:", while
    // "C:\dir\f.txt" gives "C:\dir". Last is above 0 whenever Path.at(Last - 1) is read.
    if (Last == 0 || Path.at(Last) == QLatin1Char(':') || Path.at(Last - 1) == QLatin1Char(':'))
        return Path.left(Last + 1);
    return Path.left(Last);
}

QString ExtractFileExt(const QString &Path)
{
    const qsizetype Dot = Path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last delimiter belongs to a directory: "a.d/file" has no extension,
    // "a.b.txt" gives ".txt", and no dot at all gives -1, which is never greater.
    return Dot > LastPathDelimiter(Path) ? Path.mid(Dot) : QString();
}

#ifdef Q_OS_WIN
[[noreturn]] void RaiseLastOSError()
{
    // The code is read before any other call can overwrite it; FormatMessageW allocates the text
    // itself, and when none is found the number alone becomes the message.
    const DWORD Code = GetLastError();
    wchar_t *Text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, Code, 0, reinterpret_cast<wchar_t *>(&Text), 0, nullptr);
    const QString Message = Text ? QString::fromWCharArray(Text).trimmed() : QString::number(Code);
    LocalFree(Text);
    throw Exception(Message);
}
#else
[[noreturn]] void RaiseOSError(int Code)
{
    // As UTF-8 whatever the locale's code page (Qt reads local text as UTF-8).
    throw Exception(QString::fromStdString(PosixText::ErrorText(Code)));
}

// Closes both ends, drops the half-written target and raises the error.
[[noreturn]] void AbandonCopy(int In, int Out, const QByteArray &Target)
{
    // errno is saved first because close and unlink may change it.
    const int Code = errno;
    ::close(In);
    ::close(Out);
    ::unlink(Target.constData());
    RaiseOSError(Code);
}
#endif

// Runs RegisterKavTools during static initialisation, before main, in any program that links this
// file.
const bool KavToolsRegistered = (RegisterKavTools(), true);

} // namespace

QString JoinPath(const QString &Directory, const QString &Name)
{
    if (Directory.isEmpty())
        return Name;
    // The separator follows the directory's style: "C:/logs" gives "C:/logs/x", while "C:\logs" or
    // a directory holding both kinds gives "C:\logs\x".
    const bool Slash = Directory.contains(QLatin1Char('/')) && !Directory.contains(QLatin1Char('\\'));
    const QChar Separator = Slash ? QLatin1Char('/') : QLatin1Char('\\');
    return Directory.endsWith(Separator) ? Directory + Name : Directory + Separator + Name;
}

void CopyFileChecked(const QString &Source, const QString &Target, bool Overwrite)
{
    if (Source == Target)
        return;
#ifdef Q_OS_WIN
    // The third argument means "fail if the target exists", hence the inverted Overwrite.
    if (!CopyFileW(reinterpret_cast<const wchar_t *>(Source.utf16()), reinterpret_cast<const wchar_t *>(Target.utf16()),
                   Overwrite ? FALSE : TRUE))
        RaiseLastOSError();
#else
    const QByteArray From = QFile::encodeName(Source);
    const QByteArray To = QFile::encodeName(Target);
    const int In = ::open(From.constData(), O_RDONLY | O_CLOEXEC);
    if (In < 0)
        RaiseOSError(errno);
    // Two spellings of one file: emptying the target would destroy the source.
    struct stat SourceInfo {};
    struct stat TargetInfo {};
    // Device and inode catch links and other spellings of the source; the error is EBUSY with
    // Overwrite, EEXIST without.
    if (::fstat(In, &SourceInfo) == 0 && ::stat(To.constData(), &TargetInfo) == 0
        && SourceInfo.st_dev == TargetInfo.st_dev && SourceInfo.st_ino == TargetInfo.st_ino) {
        ::close(In);
        RaiseOSError(Overwrite ? EBUSY : EEXIST);
    }
    // Without Overwrite, O_EXCL makes an existing target fail the open instead of being truncated.
    const int Out = ::open(To.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | (Overwrite ? O_TRUNC : O_EXCL), 0666);
    if (Out < 0) {
        const int Code = errno;
        ::close(In);
        RaiseOSError(Code);
    }
    std::vector<char> Buffer(65536);
    for (;;) {
        // Interrupted reads and writes are retried; any other failure closes both descriptors,
        // deletes the partial target and raises.
        const ssize_t Read = ::read(In, Buffer.data(), Buffer.size());
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read < 0)
            AbandonCopy(In, Out, To);
        if (Read == 0)
            break;
        // write may take fewer bytes than asked, so this loop advances by what was written until
        // the block is out.
        for (ssize_t Done = 0; Done < Read;) {
            const ssize_t Written = ::write(Out, Buffer.data() + Done, static_cast<size_t>(Read - Done));
            if (Written < 0 && errno == EINTR)
                continue;
            if (Written < 0)
                AbandonCopy(In, Out, To);
            Done += Written;
        }
    }
    ::close(In);
    // A deferred write error can surface at close, so a failing close also deletes the target.
    if (::close(Out) != 0) {
        const int Code = errno;
        ::unlink(To.constData());
        RaiseOSError(Code);
    }
#endif
}

qint64 FileSizeOf(const QString &Path)
{
    QFile File(Path);
    // A missing or unreadable file counts as empty, so CheckSize never archives it.
    if (!File.open(QIODevice::ReadOnly))
        return 0;
    return File.size();
}

void RegisterKavTools()
{
    RegisterClass<LwListComponents>();
    RegisterClass<LwTextFile>();
}

// LwTextFile

LwTextFile::LwTextFile(QObject *Owner)
    : TComponent(Owner)
{
}

LwTextFile::~LwTextFile()
{
    CloseQuiet();
}

void LwTextFile::SetPathFileName(const QString &Path)
{
    // The previous file is closed before Assign rebinds FOutFile; only a missing file is created,
    // through Rewrite.
    FPathFileName = Path;
    CloseQuiet();
    FOutFile.Assign(Path);
    if (!QFile::exists(Path)) {
        FOutFile.Rewrite();
        if (!FKeepOpen)
            FOutFile.Close();
    }
    const QString Ext = ExtractFileExt(Path).toLower();
    // The comparison ignores case: "Log.HTM" turns HTML mode on.
    FHtmlMode = Ext == QLatin1String(".html") || Ext == QLatin1String(".htm");
}

void LwTextFile::SetMaxLines(qint32 Value)
{
    FMaxLines = Value;
    // A limit of 1,000,000 bytes checks every 100 writes; any limit under 100,000, including 0,
    // gives 30.
    FCheckInterval = Value >= 100000 ? Value / 10000 : 30;
}

void LwTextFile::WriteText(const QString &Text, bool NewLine)
{
    // In HTML mode a line break is "<br>" before the text instead of CR LF after it.
    if (!NewLine)
        FOutFile.Write(Text);
    else if (FHtmlMode)
        FOutFile.Write(QStringLiteral("<br>") + Text);
    else
        FOutFile.Write(Text + QStringLiteral("\r\n"));
}

void LwTextFile::CountWrites(qint32 Count)
{
    if (FMaxLines == 0)
        return;
    FWritesSinceCheck += Count;
    // With an interval of 30 the check runs on the 31st counted line.
    if (FWritesSinceCheck > FCheckInterval) {
        try {
            CheckSize();
        } catch (const std::exception &) {
            // A size check never fails the write; the next write reopens the file.
        }
    }
}

void LwTextFile::WriteLine(const QString &Text, bool NewLine)
{
    const QString Line = FAddDateTime ? DateTimeToStr(Now()) + QLatin1Char(' ') + Text : Text;
    try {
        WriteText(Line, NewLine);
    } catch (const std::exception &) {
        // The failed write is retried once after reopening for append (no reopen when
        // OpenOnFirstLine is set); a second failure propagates.
        if (!FOpenOnFirstLine)
            FOutFile.Append();
        WriteText(Line, NewLine);
    }
    try {
        FOutFile.Flush();
    } catch (const std::exception &) {
        // Flushing is best effort here; the close below reports a real failure.
    }
    if (!FKeepOpen)
        FOutFile.Close();
    CountWrites(1);
}

void LwTextFile::WriteLines(const QStringList *Lines, bool NewLine)
{
    if (!Lines)
        return;
    // With addDateTime one timestamp line heads the whole batch rather than each line.
    const auto Attempt = [&] {
        if (FAddDateTime)
            FOutFile.Write(DateTimeToStr(Now()) + QStringLiteral("\r\n"));
        for (const QString &Line : *Lines)
            WriteText(Line, NewLine);
    };
    try {
        Attempt();
    } catch (const std::exception &) {
        if (!FOpenOnFirstLine)
            FOutFile.Append();
        Attempt();
    }
    // Unlike WriteLine, a failing flush here reaches the caller.
    FOutFile.Flush();
    if (!FKeepOpen)
        FOutFile.Close();
    CountWrites(static_cast<qint32>(Lines->size()));
}

void LwTextFile::CheckSize()
{
    // The counter restarts whatever the outcome; the file is closed before its byte size is
    // compared with MaxLines.
    FWritesSinceCheck = 0;
    if (FMaxLines == 0)
        return;
    CloseQuiet();
    if (FileSizeOf(FPathFileName) > FMaxLines)
        ArchiveAndRestart();
}

void LwTextFile::ArchiveAndRestart()
{
    CloseQuiet();
    // The name is "Save_", then day, month, two-digit year, "_", hour, "H", minute, "_" and the
    // journal's name, placed in the journal's directory. A second archive within the same minute
    // overwrites the first.
    const QString CopyName = QStringLiteral("Save_") + FormatDateTime(QStringLiteral("ddmmyy_hh\"H\"nn"), Now())
        + QLatin1Char('_') + ExtractFileName(FPathFileName);
    CopyFileChecked(FPathFileName, JoinPath(ExtractFileDir(FPathFileName), CopyName), true);
    // Rewrite reopens the journal empty; without KeepOpen it is closed again at once.
    FOutFile.Rewrite();
    if (!FKeepOpen)
        CloseQuiet();
}

void LwTextFile::CloseQuiet()
{
    try {
        FOutFile.Close();
    } catch (const std::exception &) {
        // Closing a file that is not open is not worth reporting.
    }
}

// LwListComponents

LwListComponents::LwListComponents(QObject *Owner)
    : LwListComponents(Owner, true)
{
}

LwListComponents::LwListComponents(QObject *Owner, bool OwnsObjects)
    : TComponent(Owner), FOwnsObject(OwnsObjects), FItems(std::make_unique<TComponentList>(OwnsObjects))
{
}

LwListComponents::~LwListComponents() = default;

void LwListComponents::DefineProperties(TFiler &Filer)
{
    Filer.DefineBinaryProperty(
        QStringLiteral("ListCompo"), [this](TStream &Stream) { ReadListCompo(Stream); },
        [this](TStream &Stream) { WriteListCompo(Stream); }, true);
}

int LwListComponents::Add(QObject *Component)
{
    const int Index = FItems->Add(Component);
    // FCount is the streamed count: ReadListCompo reads exactly that many and leaves it unchanged,
    // while WriteListCompo writes all of Items, so a stored list reads back whole only when count
    // matched Items' size.
    ++FCount;
    return Index;
}

void LwListComponents::SetOwnsObject(bool Value)
{
    FOwnsObject = Value;
    FItems->SetOwnsObjects(Value);
}

void LwListComponents::ReadListCompo(TStream &Stream)
{
    for (qint32 I = 0; I < FCount; ++I)
        FItems->Add(Stream.ReadComponent().release());
}

void LwListComponents::WriteListCompo(TStream &Stream)
{
    for (int I = 0; I < FItems->Count(); ++I)
        Stream.WriteComponent(*FItems->Items(I));
}
