#pragma once
// The framework's text-file variable: bound to a path, then opened for
// writing (emptied) or appending. Texts are written in the system's 8-bit code
// page; writing to a file that is not open is an error, as is closing it.

#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <memory>

class TTextFile {
public:
    // Binds the variable to a path; an open file is closed first, quietly.
    void Assign(const QString &Path);
    bool IsOpen() const { return FFile != nullptr; }

    // Creates the file, or empties an existing one, and opens it for writing.
    void Rewrite();
    // Opens an existing file for writing at its end.
    void Append();
    void Write(const QString &Text);
    void Flush();
    void Close();

private:
    [[noreturn]] void RaiseIOError(const QString &What, const QString &Reason) const;
    void Open(QIODevice::OpenMode Mode, const QString &What);

    QString FPath;
    std::unique_ptr<QFile> FFile;
    QStringEncoder FEncoder{QStringConverter::System};
};
