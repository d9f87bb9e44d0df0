/*
 * Keeps at most one open QFile for the bound path: each open first drops the previous file, and a
 * failed open leaves none. Texts go through one QStringEncoder for the system code page, kept
 * across writes.
 */
#include "TextFile.h"

#include "Exception.h"

void TTextFile::Assign(const QString &Path)
{
    // Destroying the QFile closes it; unlike Close, this reports no flush error.
    FFile.reset();
    FPath = Path;
}

void TTextFile::RaiseIOError(const QString &What, const QString &Reason) const
{
    throw EInOutError(QStringLiteral("%1 \"%2\". %3").arg(What, FPath, Reason));
}

void TTextFile::Open(QIODevice::OpenMode Mode, const QString &What)
{
    FFile.reset();
    auto File = std::make_unique<QFile>(FPath);
    // An empty path is refused with its own reason instead of QFile's message.
    if (FPath.isEmpty() || !File->open(Mode))
        RaiseIOError(What, FPath.isEmpty() ? QStringLiteral("Aucun fichier désigné") : File->errorString());
    FFile = std::move(File);
}

void TTextFile::Rewrite()
{
    Open(QIODevice::WriteOnly | QIODevice::Truncate, QStringLiteral("Impossible de créer le fichier"));
}

void TTextFile::Append()
{
    // Appending never creates the file.
    if (!QFile::exists(FPath)) {
        // The previous file is dropped here too, so a failed Append leaves the variable closed, as
        // a failed Open does.
        FFile.reset();
        RaiseIOError(QStringLiteral("Impossible d'ouvrir le fichier"), QStringLiteral("Fichier introuvable"));
    }
    Open(QIODevice::WriteOnly | QIODevice::Append, QStringLiteral("Impossible d'ouvrir le fichier"));
}

void TTextFile::Write(const QString &Text)
{
    if (!FFile)
        throw EInOutError(QStringLiteral("Fichier non ouvert"));
    const QByteArray Bytes = FEncoder.encode(Text);
    if (FFile->write(Bytes) != Bytes.size())
        RaiseIOError(QStringLiteral("Erreur d'écriture dans le fichier"), FFile->errorString());
}

void TTextFile::Flush()
{
    if (!FFile)
        throw EInOutError(QStringLiteral("Fichier non ouvert"));
    if (!FFile->flush())
        RaiseIOError(QStringLiteral("Erreur d'écriture dans le fichier"), FFile->errorString());
}

void TTextFile::Close()
{
    if (!FFile)
        throw EInOutError(QStringLiteral("Fichier non ouvert"));
    // Moved out first, so the variable counts as closed even when the flush fails and an error is
    // raised.
    const std::unique_ptr<QFile> File = std::move(FFile);
    const bool Flushed = File->flush();
    // Read before close, so the reason raised is the one from the flush.
    const QString Reason = File->errorString();
    File->close();
    if (!Flushed)
        RaiseIOError(QStringLiteral("Erreur d'écriture dans le fichier"), Reason);
}
