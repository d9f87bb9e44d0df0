/*
 * Builds and caches the benchmark's school databases. The row script gets the wanted passage
 * count. A SHA-1 of the schema script, the journal script and the filled row script becomes part
 * of the file name, so a change to any of them leads to a new file rather than a stale one. On a
 * cache miss, the template database is copied to a ".part" file, the script is run on it through
 * RunIsql, and the result is renamed into place. CopyDatabase replaces its destination and makes
 * the copy writable by owner and group.
 */
#include "SchoolDatabase.h"

#include "BenchProcess.h"

#include "Exception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

// Rows are made by loops inside the engine, the fastest way in; the purse
// trigger stays off while passages go in, and the purses are opened after,
// when their own trigger starts them at the opening balance minus what was
// spent. Index statistics are computed as a maintained database has them.
const char *const Rows = R"(
ALTER TRIGGER PASSAGE_PORTE_MONNAIE INACTIVE;
COMMIT;
INSERT INTO REGIME (ID, DESIGNATION) VALUES (1, 'Demi-pensionnaire');
INSERT INTO REGIME (ID, DESIGNATION) VALUES (2, 'Interne');
INSERT INTO REGIME (ID, DESIGNATION) VALUES (3, 'Commensal');
INSERT INTO REGIME (ID, DESIGNATION) VALUES (4, 'Externe');
INSERT INTO REGIME (ID, DESIGNATION) VALUES (5, 'Personnel');
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 1;
  DECLARE R INTEGER;
  DECLARE K INTEGER;
BEGIN
  /* 55 % half-boarders, 15 % boarders, 20 % day pupils, 5 % guests, 5 % staff */
  WHILE (I <= 3000) DO
  BEGIN
    K = MOD(I * 37, 100);
    R = CASE WHEN K < 55 THEN 1 WHEN K < 70 THEN 2 WHEN K < 90 THEN 4 WHEN K < 95 THEN 3 ELSE 5 END;
    INSERT INTO INDIVIDU (ID, NOM, PRENOM, CLASSE, REGIME)
      VALUES (:I, 'NOM' || :I, 'Prenom' || MOD(:I, 97), IIF(:R IN (3, 5), NULL, 'C' || MOD(:I, 24)), :R);
    I = I + 1;
  END
END^
EXECUTE BLOCK AS
  DECLARE N BIGINT = 0;
  DECLARE D DATE = '2026-06-30';
  DECLARE WD INTEGER;
  DECLARE MD INTEGER;
  DECLARE DN INTEGER;
  DECLARE Y INTEGER;
  DECLARE P INTEGER;
  DECLARE R INTEGER;
  DECLARE M NUMERIC(15,2);
BEGIN
  WHILE (N < %1) DO
  BEGIN
    WD = EXTRACT(WEEKDAY FROM D); /* 0 = Sunday */
    MD = EXTRACT(MONTH FROM D) * 100 + EXTRACT(DAY FROM D);
    IF (WD BETWEEN 1 AND 5 AND MD NOT BETWEEN 704 AND 831 AND MD NOT BETWEEN 1019 AND 1102
        AND MD NOT BETWEEN 1220 AND 1231 AND MD NOT BETWEEN 101 AND 104
        AND MD NOT BETWEEN 214 AND 301 AND MD NOT BETWEEN 411 AND 426) THEN
    BEGIN
      DN = D - DATE '2000-01-01';
      Y = EXTRACT(YEAR FROM D) - IIF(MD < 901, 1, 0);
      FOR SELECT ID, REGIME FROM INDIVIDU INTO :P, :R DO
      BEGIN
        M = NULL;
        IF (R = 1 AND WD <> 3 AND MOD(P * 13 + DN, 17) <> 0) THEN M = 3.20;
        ELSE IF (R = 2 AND MOD(P * 7 + DN, 19) <> 0) THEN M = 3.20;
        ELSE IF (R = 3 AND MOD(P + DN, 2) = 0) THEN M = 4.10;
        ELSE IF (R = 4 AND MOD(P * 5 + DN, 7) = 0) THEN M = 4.60;
        ELSE IF (R = 5 AND MOD(P * 3 + DN, 5) < 3) THEN M = 5.30;
        IF (M IS NOT NULL AND N < %1) THEN
        BEGIN
          N = N + 1;
          INSERT INTO PASSAGE (ID, INDIVIDU, JOUR, HEURE, MONTANT)
            VALUES (:N, :P, :D, TIME '11:30:00' + MOD(:P * 11 + :DN, 90) * 60, :M - 0.10 * (2025 - :Y));
        END
      END
    END
    D = D - 1;
  END
END^
SET TERM ; ^
COMMIT;
INSERT INTO PORTE_MONNAIE (INDIVIDU, SOLDE_INITIAL) SELECT ID, 1000 FROM INDIVIDU WHERE MOD(ID, 25) <> 0;
ALTER SEQUENCE GEN_PASSAGE_ID RESTART WITH %1;
ALTER TRIGGER PASSAGE_PORTE_MONNAIE ACTIVE;
COMMIT;
SET STATISTICS INDEX IDX_PASSAGE_JOUR;
SET STATISTICS INDEX IDX_PASSAGE_INDIVIDU;
SET STATISTICS INDEX IDX_INDIVIDU_REGIME;
SET STATISTICS INDEX PK_PASSAGE;
SET STATISTICS INDEX PK_INDIVIDU;
SET STATISTICS INDEX PK_PORTE_MONNAIE;
COMMIT;
)";

// Gives the whole file for the cache key. An unreadable file throws instead of adding nothing to
// the hash, so a missing schema never produces a key.
QByteArray ReadAll(const QString &Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read %1").arg(Path));
    return File.readAll();
}

} // namespace

// The old file is removed first because QFile::copy does not overwrite an existing file. The
// explicit permissions leave the copy writable whatever the source's permissions were.
void CopyDatabase(const QString &From, const QString &To)
{
    QFile::remove(To);
    if (!QFile::copy(From, To))
        throw Exception(QStringLiteral("cannot copy %1 to %2").arg(From, To));
    QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

// Every %1 in the script takes Passages: the outer loop bound, the inner guard and the sequence
// restart. For 50000, the file is "school-50000-" followed by the first 10 hex digits of the
// SHA-1, then ".fdb".
QString SchoolDatabase(const QString &CacheDir, qint64 Passages)
{
    const QString Script = QString::fromLatin1(Rows).arg(Passages);
    QCryptographicHash Key(QCryptographicHash::Sha1);
    Key.addData(ReadAll(QStringLiteral(QUILLET_SOURCE_DIR "/db/schema.sql")));
    Key.addData(ReadAll(QStringLiteral(QUILLET_SOURCE_DIR "/db/journal.sql")));
    Key.addData(Script.toUtf8());
    // Creates the cache directory and any missing parents; an existing directory is left as it is.
    QDir().mkpath(CacheDir);
    const QString Path = QDir(CacheDir).filePath(
        QStringLiteral("school-%1-%2.fdb").arg(Passages).arg(QString::fromLatin1(Key.result().toHex().left(10))));
    // An existing file is reused without checking its contents. Only a finished build is ever
    // renamed to this name.
    if (QFile::exists(Path))
        return Path;

    // Made under another name and renamed at the end: an interrupted run
    // never leaves a half-filled database to be reused.
    const QString Part = Path + QStringLiteral(".part");
    CopyDatabase(QStringLiteral(QUILLET_TEMPLATE_DB), Part);
    RunIsql(Part, QStringLiteral("SYSDBA"), Script);
    // QFile::rename fails when the target exists, so a file that appeared at Path meanwhile is
    // removed first.
    QFile::remove(Path);
    if (!QFile::rename(Part, Path))
        throw Exception(QStringLiteral("cannot rename %1").arg(Part));
    return Path;
}
