#pragma once
// The suite's tools unit: a journal file kept from growing without bound, a
// list of components stored whole in its own stream, and the file helpers
// they use.

#include "Component.h"
#include "ComponentList.h"
#include "TextFile.h"

#include <QString>
#include <QStringList>
#include <memory>

// The path of Name inside Directory: "/" when Directory holds "/" and no "\",
// "\" otherwise; none added when Directory already ends with it.
QString JoinPath(const QString &Directory, const QString &Name);
// Copies a file (nothing when both strings are equal); raises Exception with
// the operating system's message when the copy fails, also when Target exists
// and Overwrite is false.
void CopyFileChecked(const QString &Source, const QString &Target, bool Overwrite);
// The size in bytes; 0 when the file cannot be opened for reading.
qint64 FileSizeOf(const QString &Path);

// Registers LwTextFile and LwListComponents with the class registry. It runs
// at start-up in every program that links this unit (the logger uses it);
// calling it again is harmless.
void RegisterKavTools();

// A text or HTML journal: every CheckInterval lines its size is checked, and
// above MaxLines bytes a dated copy is kept beside it and it starts again empty.
class LwTextFile : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString pathFileName READ pathFileName WRITE SetPathFileName STORED true)
    Q_PROPERTY(bool KeepOpen READ KeepOpen WRITE SetKeepOpen STORED true)
    Q_PROPERTY(bool OpenOnFirstLine READ OpenOnFirstLine WRITE SetOpenOnFirstLine STORED true)
    Q_PROPERTY(qint32 MaxLines READ MaxLines WRITE SetMaxLines STORED true)
    Q_PROPERTY(bool addDateTime READ addDateTime WRITE SetAddDateTime STORED true)
public:
    explicit LwTextFile(QObject *Owner = nullptr);
    ~LwTextFile() override;

    // Binds the journal; a missing file is created (and left open when
    // KeepOpen), an existing one is neither opened nor truncated.
    virtual void SetPathFileName(const QString &Path);
    virtual void CheckSize();
    virtual void ArchiveAndRestart();
    // MaxLines is a size in bytes; 0 switches the limit off.
    virtual void SetMaxLines(qint32 Value);
    virtual void WriteLine(const QString &Text, bool NewLine);
    // Nothing when Lines is null.
    virtual void WriteLines(const QStringList *Lines, bool NewLine);
    void CloseQuiet();

    const TTextFile &OutFile() const { return FOutFile; }
    const QString &pathFileName() const { return FPathFileName; }
    bool KeepOpen() const { return FKeepOpen; }
    void SetKeepOpen(bool Value) { FKeepOpen = Value; }
    bool OpenOnFirstLine() const { return FOpenOnFirstLine; }
    void SetOpenOnFirstLine(bool Value) { FOpenOnFirstLine = Value; }
    qint32 MaxLines() const { return FMaxLines; }
    qint32 WritesSinceCheck() const { return FWritesSinceCheck; }
    qint32 CheckInterval() const { return FCheckInterval; }
    bool addDateTime() const { return FAddDateTime; }
    void SetAddDateTime(bool Value) { FAddDateTime = Value; }
    bool HtmlMode() const { return FHtmlMode; }

private:
    void WriteText(const QString &Text, bool NewLine);
    void CountWrites(qint32 Count);

    TTextFile FOutFile;
    QString FPathFileName;
    bool FKeepOpen = true;
    bool FOpenOnFirstLine = false;
    qint32 FMaxLines = 0;
    qint32 FWritesSinceCheck = 0;
    qint32 FCheckInterval = 0;
    bool FAddDateTime = false;
    bool FHtmlMode = false;
};

// A list of components stored whole: the stream of the list carries each
// listed component as a nested component in its "ListCompo" property.
class LwListComponents : public TComponent {
    Q_OBJECT
    Q_PROPERTY(qint32 count READ count WRITE SetCount STORED true)
    Q_PROPERTY(bool OwnsObject READ OwnsObject WRITE SetOwnsObject STORED true)
public:
    explicit LwListComponents(QObject *Owner = nullptr);
    LwListComponents(QObject *Owner, bool OwnsObjects);
    ~LwListComponents() override;

    void DefineProperties(TFiler &Filer) override;
    // Appends to Items and counts it; returns its index in Items.
    virtual int Add(QObject *Component);

    qint32 count() const { return FCount; }
    void SetCount(qint32 Value) { FCount = Value; }
    bool OwnsObject() const { return FOwnsObject; }
    // Items follows, so that the list frees its components exactly when this says so.
    void SetOwnsObject(bool Value);
    TComponentList *Items() const { return FItems.get(); }

private:
    void ReadListCompo(TStream &Stream);
    void WriteListCompo(TStream &Stream);

    qint32 FCount = 0;
    bool FOwnsObject = true;
    std::unique_ptr<TComponentList> FItems;
};
