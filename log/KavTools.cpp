#include "KavTools.h"

#include "ClassRegistry.h"
#include "ComponentStream.h"
#include "DateTime.h"
#include "Exception.h"
#include "FilePaths.h"
#include "OSError.h"
#include "OSFiles.h"
#include "TextLines.h"

#include <QFile>
#include <string_view>

namespace {

bool IsPathDelimiter(QChar C)
{
    const std::string_view Delimiters = OSFiles::PathDelimiters();
    return C.unicode() < 0x80 && Delimiters.find(static_cast<char>(C.unicode())) != std::string_view::npos;
}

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
    if (Last == 0 || Path.at(Last) == QLatin1Char(':') || Path.at(Last - 1) == QLatin1Char(':'))
        return Path.left(Last + 1);
    return Path.left(Last);
}

QString ExtractFileExt(const QString &Path)
{
    const qsizetype Dot = Path.lastIndexOf(QLatin1Char('.'));
    return Dot > LastPathDelimiter(Path) ? Path.mid(Dot) : QString();
}

const bool KavToolsRegistered = (RegisterKavTools(), true);

} // namespace

QString JoinPath(const QString &Directory, const QString &Name)
{
    const bool Slash = Directory.contains(QLatin1Char('/')) && !Directory.contains(QLatin1Char('\\'));
    return AppendPathName(Directory, Name, Slash ? QLatin1Char('/') : QLatin1Char('\\'));
}

void CopyFileChecked(const QString &Source, const QString &Target, bool Overwrite)
{
    if (Source == Target)
        return;
    try {
        OSFiles::Copy(Source.toStdString(), Target.toStdString(), Overwrite);
    } catch (const EOSError &E) {
        throw Exception(QString::fromStdString(E.what()));
    }
}

qint64 FileSizeOf(const QString &Path)
{
    QFile File(Path);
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
    FPathFileName = Path;
    CloseQuiet();
    FOutFile.Assign(Path);
    if (!QFile::exists(Path)) {
        FOutFile.Rewrite();
        if (!FKeepOpen)
            FOutFile.Close();
    }
    const QString Ext = ExtractFileExt(Path).toLower();
    FHtmlMode = Ext == QLatin1String(".html") || Ext == QLatin1String(".htm");
}

void LwTextFile::SetMaxLines(qint32 Value)
{
    FMaxLines = Value;
    FCheckInterval = Value >= 100000 ? Value / 10000 : 30;
}

void LwTextFile::WriteText(const QString &Text, bool NewLine)
{
    if (!NewLine)
        FOutFile.Write(Text);
    else if (FHtmlMode)
        FOutFile.Write(QStringLiteral("<br>") + Text);
    else
        FOutFile.Write(Text + LineEnd);
}

void LwTextFile::CountWrites(qint32 Count)
{
    if (FMaxLines == 0)
        return;
    FWritesSinceCheck += Count;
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
    const auto Attempt = [&] {
        if (FAddDateTime)
            FOutFile.Write(DateTimeToStr(Now()) + LineEnd);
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
    FOutFile.Flush();
    if (!FKeepOpen)
        FOutFile.Close();
    CountWrites(static_cast<qint32>(Lines->size()));
}

void LwTextFile::CheckSize()
{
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
    const QString CopyName = QStringLiteral("Save_") + FormatDateTime(QStringLiteral("ddmmyy_hh\"H\"nn"), Now())
        + QLatin1Char('_') + ExtractFileName(FPathFileName);
    CopyFileChecked(FPathFileName, JoinPath(ExtractFileDir(FPathFileName), CopyName), true);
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
    for (qint32 I = 0; I < FCount; ++I) {
        QObject *Component = Stream.ReadComponent().release();
        // Nothing but this list knows a component it read: when the list does
        // not own its items, the list component frees that one as its parent.
        if (!FItems->OwnsObjects())
            Component->setParent(this);
        FItems->Add(Component);
    }
}

void LwListComponents::WriteListCompo(TStream &Stream)
{
    for (int I = 0; I < FItems->Count(); ++I)
        Stream.WriteComponent(*FItems->Items(I));
}
