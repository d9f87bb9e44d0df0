/*
 * Runs data-changing statements in a Firebird transaction started through the client library on
 * the attachment taken from an open QIBASE connection. Execute drives each statement through
 * allocate, prepare, describe and bind of the "?" markers, execute and a row-count query, and
 * drops the statement on every path. TParamBuffer owns the marker descriptions and every value
 * buffer they point at, so it must outlive the execute call. Failures go through Fail, which turns
 * the status vector into text and may end the transaction or close the connection. Release is the
 * shared way to end: it rolls back, or else drops the handle locally, and then zeroes FHandle.
 */
#include "ClientTransaction.h"

#include "Exception.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Firebird reports a lost connection, like any other fatal error, as SQLCODE -902.
constexpr ISC_LONG FatalSqlCode = -902;
// Written into sqlsubtype of text markers, so the engine reads the bound bytes in the UTF-8
// character set.
constexpr short UTF8CharSet = 4;
// The same dialect is passed to prepare, describe and execute of one statement.
constexpr unsigned short Dialect = 3;

// The engine's lines joined with " - ", as the driver words its errors.
QString StatusText(const ISC_STATUS *Status)
{
    QString Text;
    char Line[1024];
    const ISC_STATUS *Cursor = Status;
    // fb_interpret advances Cursor by one message per call and returns 0 when none is left. Two
    // messages "a" and "b" therefore give "a - b", and an empty status gives an empty string.
    while (fb_interpret(Line, sizeof Line, &Cursor)) {
        if (!Text.isEmpty())
            Text += QStringLiteral(" - ");
        Text += QString::fromUtf8(Line);
    }
    return Text;
}

isc_db_handle AttachmentOf(const QSqlDatabase &Db)
{
    // Only a QIBASE driver's handle is read. The raw bytes are copied only when the variant holds
    // a value exactly the size of isc_db_handle. In every other case Attachment stays 0 and the
    // constructor throws.
    const QVariant Handle = Db.isOpen() ? Db.driver()->handle() : QVariant();
    isc_db_handle Attachment = 0;
    if (Db.driverName() == QLatin1String("QIBASE") && Handle.isValid()
        && Handle.metaType().sizeOf() == int(sizeof Attachment))
        std::memcpy(&Attachment, Handle.constData(), sizeof Attachment);
    if (!Attachment)
        throw EDatabaseError(QStringLiteral("Connexion à la base de données non ouverte"));
    return Attachment;
}

// The client library's description of the "?" markers, with room for the values.
class TParamBuffer {
public:
    // The storage is counted in ISC_INT64 words so the XSQLDA is 8-byte aligned, and the +1 covers
    // the remainder of the byte length divided by 8. At least one slot is kept even for zero
    // parameters. sqln tells describe_bind how many XSQLVAR slots exist.
    explicit TParamBuffer(short Count)
        : FStorage(XSQLDA_LENGTH(Count > 0 ? Count : 1) / sizeof(ISC_INT64) + 1)
    {
        Sqlda()->version = SQLDA_VERSION1;
        Sqlda()->sqln = Count > 0 ? Count : 1;
    }
    XSQLDA *Sqlda() { return reinterpret_cast<XSQLDA *>(FStorage.data()); }

    // Points marker Index at Value, in a type the engine converts to the
    // marker's own.
    void Bind(int Index, const QVariant &Value, isc_db_handle *Attachment, isc_tr_handle *Transaction)
    {
        // Bind relies on isc_dsql_describe_bind having filled this slot first. Described is the
        // marker's type without the low nullable bit.
        XSQLVAR &Var = Sqlda()->sqlvar[Index];
        // Each indicator is a separate heap allocation, so the pointer given to the engine stays
        // valid while FNulls grows.
        FNulls.push_back(std::make_unique<short>(0));
        Var.sqlind = FNulls.back().get();
        const short Described = Var.sqltype & ~1;
        // Values are sent unscaled; the engine converts them to the marker's scaled type.
        Var.sqlscale = 0;
        // A null keeps the described type with the nullable bit and indicator -1. It still points
        // at a zeroed buffer of at least 8 bytes, or sqllen + 2 bytes when larger.
        if (!Value.isValid() || Value.isNull()) {
            *Var.sqlind = -1;
            Var.sqltype = Described | 1;
            // Room for the described type, a VARCHAR's length word included.
            Var.sqldata = Store(QByteArray(qMax<int>(Var.sqllen + 2, 8), '\0'));
            return;
        }
        switch (Value.typeId()) {
        case QMetaType::Bool:
            // A bool goes as BOOLEAN only to a boolean marker. Otherwise it falls through and is
            // sent as the integer 1 or 0.
            if (Described == SQL_BOOLEAN) {
                const FB_BOOLEAN Flag = Value.toBool() ? FB_TRUE : FB_FALSE;
                SetFixed(Var, SQL_BOOLEAN, &Flag, sizeof Flag);
                break;
            }
            [[fallthrough]];
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::LongLong:
        case QMetaType::Long: {
            const ISC_INT64 Number = Value.toLongLong();
            SetFixed(Var, SQL_INT64, &Number, sizeof Number);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
        // Unsigned 64-bit values go as double, because a value above the INT64 maximum would not
        // fit the integer path.
        case QMetaType::ULongLong:
        case QMetaType::ULong: {
            const double Number = Value.toDouble();
            SetFixed(Var, SQL_DOUBLE, &Number, sizeof Number);
            break;
        }
        case QMetaType::QDate: {
            // ISC_DATE counts days from BaseDay, so 1858-11-18 is sent as 1.
            const ISC_DATE Day = ISC_DATE(BaseDay().daysTo(Value.toDate()));
            SetFixed(Var, SQL_TYPE_DATE, &Day, sizeof Day);
            break;
        }
        case QMetaType::QTime: {
            // ISC_TIME counts ten-thousandths of a second: 00:00:01.500 gives 1500 ms, which gives
            // 15000.
            const ISC_TIME Time = TimeOf(Value.toTime());
            SetFixed(Var, SQL_TYPE_TIME, &Time, sizeof Time);
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime Moment = Value.toDateTime();
            const ISC_TIMESTAMP Stamp{ISC_DATE(BaseDay().daysTo(Moment.date())), TimeOf(Moment.time())};
            SetFixed(Var, SQL_TIMESTAMP, &Stamp, sizeof Stamp);
            break;
        }
        default: {
            // A QByteArray is sent as its raw bytes; any other type is sent as the UTF-8 of its
            // text form.
            const QByteArray Bytes = Value.typeId() == QMetaType::QByteArray ? Value.toByteArray()
                                                                             : Value.toString().toUtf8();
            // A BLOB marker gets a new blob written inside this transaction, and the marker is
            // bound to that blob's id.
            if (Described == SQL_BLOB) {
                const ISC_QUAD Id = WriteBlob(Bytes, Attachment, Transaction);
                SetFixed(Var, SQL_BLOB, &Id, sizeof Id);
                break;
            }
            // Any other marker receives nullable CHAR text. Because sqllen is a short, the bytes
            // sent are capped at 32767.
            Var.sqltype = SQL_TEXT | 1;
            Var.sqlsubtype = UTF8CharSet;
            Var.sqllen = short(qMin<qsizetype>(Bytes.size(), 32767));
            Var.sqldata = Store(Bytes.left(Var.sqllen));
        }
        }
    }

private:
    static QDate BaseDay() { return QDate(1858, 11, 17); }
    static ISC_TIME TimeOf(const QTime &Time) { return ISC_TIME(Time.msecsSinceStartOfDay()) * 10; }

    // Keeps a copy alive until the buffer is destroyed and returns the address the engine reads
    // during execute.
    char *Store(const QByteArray &Bytes)
    {
        FValues.push_back(Bytes);
        return FValues.back().data();
    }

    void SetFixed(XSQLVAR &Var, short Type, const void *Data, size_t Size)
    {
        // The nullable bit is set on every bound value, and the indicator of 0 set by Bind marks
        // it as not null.
        Var.sqltype = Type | 1;
        Var.sqllen = short(Size);
        Var.sqldata = Store(QByteArray(static_cast<const char *>(Data), qsizetype(Size)));
    }

    // Creates the blob, writes it in segments of at most 32767 bytes (isc_put_segment takes an
    // unsigned short length), closes it and returns its id. For example, 70000 bytes are written
    // as 32767, 32767 and 2466. Empty input writes no segment and gives an empty blob.
    static ISC_QUAD WriteBlob(const QByteArray &Bytes, isc_db_handle *Attachment, isc_tr_handle *Transaction)
    {
        ISC_STATUS Status[ISC_STATUS_LENGTH] = {};
        isc_blob_handle Blob = 0;
        ISC_QUAD Id{};
        if (isc_create_blob2(Status, Attachment, Transaction, &Blob, &Id, 0, nullptr))
            throw EDatabaseError(StatusText(Status));
        for (qsizetype At = 0; At < Bytes.size(); At += 32767) {
            const QByteArray Segment = Bytes.mid(At, 32767);
            if (isc_put_segment(Status, &Blob, static_cast<unsigned short>(Segment.size()), Segment.constData())) {
                // The text is read before isc_cancel_blob, which reuses and overwrites Status.
                const QString Text = StatusText(Status);
                isc_cancel_blob(Status, &Blob);
                throw EDatabaseError(Text);
            }
        }
        if (isc_close_blob(Status, &Blob))
            throw EDatabaseError(StatusText(Status));
        return Id;
    }

    // FStorage holds the XSQLDA itself; FNulls and FValues hold what its XSQLVAR entries point at.
    std::vector<ISC_INT64> FStorage;
    std::vector<std::unique_ptr<short>> FNulls;
    // QByteArray keeps its data in place when the list grows.
    std::vector<QByteArray> FValues;
};

// An info item of a prepared statement, or -1 when the engine gave none.
int StatementType(ISC_STATUS *Status, isc_stmt_handle *Statement)
{
    char Item = isc_info_sql_stmt_type;
    char Answer[16] = {};
    // The reply is the item byte, a two-byte little-endian length read by isc_vax_integer, then
    // the value. A failed call or a different first byte gives -1.
    if (isc_dsql_sql_info(Status, Statement, 1, &Item, sizeof Answer, Answer) || Answer[0] != Item)
        return -1;
    const short Length = short(isc_vax_integer(Answer + 1, 2));
    return int(isc_vax_integer(Answer + 3, Length));
}

// Only insert, update and delete have a count to report; every other kind returns -1.
int RowsTouched(ISC_STATUS *Status, isc_stmt_handle *Statement, int Type)
{
    char Wanted;
    switch (Type) {
    case isc_info_sql_stmt_insert: Wanted = isc_info_req_insert_count; break;
    case isc_info_sql_stmt_update: Wanted = isc_info_req_update_count; break;
    case isc_info_sql_stmt_delete: Wanted = isc_info_req_delete_count; break;
    default: return -1;
    }
    char Item = isc_info_sql_records;
    char Answer[64] = {};
    if (isc_dsql_sql_info(Status, Statement, 1, &Item, sizeof Answer, Answer) || Answer[0] != Item)
        return -1;
    // Item, length, then (count kind, length, value) until isc_info_end.
    for (const char *At = Answer + 3; At < Answer + sizeof Answer && *At != isc_info_end;) {
        const char Kind = *At;
        const short Length = short(isc_vax_integer(At + 1, 2));
        if (Kind == Wanted)
            return int(isc_vax_integer(At + 3, Length));
        At += 3 + Length;
    }
    return -1;
}

} // namespace

// FAttachment is read before the transaction starts, so a closed connection throws before any
// engine call. The parameter block asks for a read-write transaction. It is either read committed,
// seeing the latest committed record versions, or a concurrency snapshot, and lock conflicts
// either wait or fail at once.
TClientTransaction::TClientTransaction(const QSqlDatabase &Db, TTransactionOptions Options)
    : FDatabase(Db), FAttachment(AttachmentOf(Db))
{
    QByteArray Parameters;
    Parameters.append(char(isc_tpb_version3)).append(char(isc_tpb_write));
    if (Options.ReadCommitted)
        Parameters.append(char(isc_tpb_read_committed)).append(char(isc_tpb_rec_version));
    else
        Parameters.append(char(isc_tpb_concurrency));
    Parameters.append(char(Options.WaitOnLocks ? isc_tpb_wait : isc_tpb_nowait));
    ISC_STATUS Status[ISC_STATUS_LENGTH] = {};
    if (isc_start_transaction(Status, &FHandle, 1, &FAttachment, short(Parameters.size()), Parameters.constData()))
        Fail(Status, true);
}

TClientTransaction::~TClientTransaction()
{
    // Release does nothing once the handle is 0.
    Release();
}

int TClientTransaction::Execute(const QString &Sql, const QVariantList &Params)
{
    if (!FHandle)
        throw EDatabaseError(QStringLiteral("Transaction non active"));
    ISC_STATUS Status[ISC_STATUS_LENGTH] = {};
    isc_stmt_handle Statement = 0;
    // The status is copied before the statement is dropped. Fail(…, false) then leaves the
    // transaction active unless the connection was lost.
    const auto FreeAndFail = [&] {
        ISC_STATUS Ignored[ISC_STATUS_LENGTH] = {};
        ISC_STATUS Copy[ISC_STATUS_LENGTH];
        std::memcpy(Copy, Status, sizeof Copy);
        if (Statement)
            isc_dsql_free_statement(Ignored, &Statement, DSQL_drop);
        Fail(Copy, false);
    };
    if (isc_dsql_allocate_statement(Status, &FAttachment, &Statement))
        FreeAndFail();
    const QByteArray Text = Sql.toUtf8();
    if (isc_dsql_prepare(Status, &FHandle, &Statement, 0, Text.constData(), Dialect, nullptr))
        FreeAndFail();

    // Input is built even without parameters, but Markers stays null then, so execute receives no
    // input descriptor.
    TParamBuffer Input(short(Params.size()));
    XSQLDA *Markers = nullptr;
    if (!Params.isEmpty()) {
        Markers = Input.Sqlda();
        if (isc_dsql_describe_bind(Status, &Statement, Dialect, Markers))
            FreeAndFail();
        // For example, a statement with 2 markers given 3 values is refused. The statement is
        // dropped and the transaction stays active.
        if (Markers->sqld != Params.size()) {
            ISC_STATUS Ignored[ISC_STATUS_LENGTH] = {};
            isc_dsql_free_statement(Ignored, &Statement, DSQL_drop);
            throw EDatabaseError(QStringLiteral("Nombre de paramètres incorrect : %1 attendus, %2 donnés")
                                     .arg(Markers->sqld)
                                     .arg(Params.size()));
        }
        // Bind can throw while writing a blob. The statement is dropped before the exception goes
        // on.
        try {
            for (int I = 0; I < Params.size(); ++I)
                Input.Bind(I, Params[I], &FAttachment, &FHandle);
        } catch (...) {
            ISC_STATUS Ignored[ISC_STATUS_LENGTH] = {};
            isc_dsql_free_statement(Ignored, &Statement, DSQL_drop);
            throw;
        }
    }
    // The bound values are still owned by Input here, so they stay valid for the duration of the
    // call.
    if (isc_dsql_execute(Status, &FHandle, &Statement, Dialect, Markers))
        FreeAndFail();
    // Both info calls need the statement, so it is freed only afterwards. A failed info call gives
    // -1 instead of an exception.
    const int Rows = RowsTouched(Status, &Statement, StatementType(Status, &Statement));
    ISC_STATUS Ignored[ISC_STATUS_LENGTH] = {};
    isc_dsql_free_statement(Ignored, &Statement, DSQL_drop);
    return Rows;
}

void TClientTransaction::Commit()
{
    if (!FHandle)
        throw EDatabaseError(QStringLiteral("Transaction non active"));
    ISC_STATUS Status[ISC_STATUS_LENGTH] = {};
    // On success the client library clears FHandle, so Active turns false and the destructor has
    // nothing to roll back.
    if (isc_commit_transaction(Status, &FHandle))
        Fail(Status, true);
}

void TClientTransaction::Rollback()
{
    if (!FHandle)
        throw EDatabaseError(QStringLiteral("Transaction non active"));
    ISC_STATUS Status[ISC_STATUS_LENGTH] = {};
    // A failed rollback still goes through Release, which drops the handle locally when the server
    // cannot roll back.
    if (isc_rollback_transaction(Status, &FHandle))
        Fail(Status, true);
}

void TClientTransaction::Release()
{
    if (!FHandle)
        return;
    ISC_STATUS Status[ISC_STATUS_LENGTH] = {};
    // A transaction the server can no longer hear of is dropped on this side.
    if (isc_rollback_transaction(Status, &FHandle))
        fb_disconnect_transaction(Status, &FHandle);
    // FHandle is zeroed whichever way the transaction ended, so Active reports false and later
    // calls see no transaction.
    FHandle = 0;
}

void TClientTransaction::Fail(const ISC_STATUS *Status, bool End)
{
    const QString Text = StatusText(Status);
    // isc_sqlcode maps the status vector to its SQLCODE, and -902 marks the connection as lost.
    const bool Lost = isc_sqlcode(Status) == FatalSqlCode;
    // Nothing of a failed commit stays with the server, holding locks.
    if (End || Lost)
        Release();
    // The driver keeps a lost connection "open" and every later statement
    // fails the same way; closed here, the next action opens it again.
    if (Lost) {
        // QSqlDatabase copies share one connection, so closing this copy closes the connection the
        // driver uses.
        QSqlDatabase Db = FDatabase;
        Db.close();
    }
    // An empty status text is replaced by a generic message.
    throw EDatabaseError(Text.isEmpty() ? QStringLiteral("Erreur de la base de données") : Text);
}
