#pragma once
// The framework's native database and transaction classes: the caller starts
// and commits transactions itself, and queries run inside them.

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QStringList>

class TIBDatabase : public QObject {
    Q_OBJECT
public:
    explicit TIBDatabase(QObject *Owner = nullptr);
    ~TIBDatabase() override;

    // The connection string: a file path, "host:path" or "host/port:path".
    QString DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &Value) { FDatabaseName = Value; }
    // "user_name=...", "password=...", "sql_role_name=..." entries.
    const QStringList &Params() const { return FParams; }
    void SetParams(const QStringList &Params) { FParams = Params; }
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }

    void Open();
    void Close();
    bool Connected() const;

    // The driver connection, opened first when closed.
    QSqlDatabase Database();

private:
    QString Param(const QString &Name) const;

    QString FDatabaseName;
    QStringList FParams;
    bool FLoginPrompt = true;
    QString FDriverConnection;
};

class TIBTransaction : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    TIBDatabase *DefaultDatabase() const { return FDefaultDatabase; }
    void SetDefaultDatabase(TIBDatabase *Database) { FDefaultDatabase = Database; }

    bool Active() const;
    void StartTransaction();
    // Ends the transaction; nothing stays open after it.
    void Commit();
    void Rollback();

private:
    TIBDatabase *CheckDatabase() const;

    QPointer<TIBDatabase> FDefaultDatabase;
    bool FActive = false;
};
