/*
 * Checks that the component stream writes a tree of components and reads it back with names,
 * property values, nesting and ownership intact, and that damaged data raises EStreamError with an
 * exact message. StoredList builds the sample tree and Store turns it into bytes through TStream,
 * while Load and LoadAs rebuild objects from those bytes. TCounted's static Alive counter is
 * shared by every test, and cleanup demands it be zero after each one. So any test that builds or
 * reads counted components must free every one, and a failed read must free them too.
 */
#include "ClassRegistry.h"
#include "ComponentStream.h"
#include "Exception.h"
#include "KavTools.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QPointer>
#include <QTest>

namespace {

// A component that counts its live instances, to prove that a failed read
// leaves none behind.
class TCounted : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Label READ Label WRITE SetLabel STORED true)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig STORED true)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio STORED true)
    Q_PROPERTY(QString Transient READ Label WRITE SetLabel STORED false)
public:
    // Each constructed instance adds one to Alive and the destructor takes one away, so Alive is
    // the number of live TCounted objects at any moment.
    explicit TCounted(QObject *Owner = nullptr) : TComponent(Owner) { ++Alive; }
    ~TCounted() override { --Alive; }
    // The Transient property shares these Label accessors but is declared STORED false, which
    // unstoredPropertyIsNotWritten relies on.
    QString Label() const { return FLabel; }
    void SetLabel(const QString &Value) { FLabel = Value; }
    qint64 Big() const { return FBig; }
    void SetBig(qint64 Value) { FBig = Value; }
    double Ratio() const { return FRatio; }
    void SetRatio(double Value) { FRatio = Value; }
    static inline int Alive = 0;

private:
    QString FLabel;
    qint64 FBig = 0;
    double FRatio = 0;
};

// Returns a heap instance with no owner, so the caller, or the list it is added to, must free it
// or cleanup's Alive check fails.
TCounted *NewCounted(const QString &Name, const QString &Label)
{
    auto *Item = new TCounted;
    Item->setObjectName(Name);
    Item->SetLabel(Label);
    return Item;
}

QByteArray Store(QObject &Component)
{
    QByteArray Data;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::WriteOnly);
    TStream(Buffer).WriteComponent(Component);
    return Data;
}

std::unique_ptr<QObject> Load(QByteArray Data)
{
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::ReadOnly);
    // ReadComponent hands the rebuilt tree over in a unique_ptr and throws EStreamError on damaged
    // bytes, which the failure tests rely on.
    return TStream(Buffer).ReadComponent();
}

template <class T>
std::unique_ptr<T> LoadAs(const QByteArray &Data)
{
    std::unique_ptr<QObject> Loaded = Load(Data);
    auto *Typed = qobject_cast<T *>(Loaded.get());
    // On a wrong type Loaded still holds the object and frees it on return, so nothing is left
    // behind.
    if (!Typed)
        return nullptr;
    // Ownership moves to the typed pointer only once the cast has succeeded, so the object is
    // freed exactly once.
    Loaded.release();
    return std::unique_ptr<T>(Typed);
}

// A list of three counted components plus a nested list holding a journal.
QByteArray StoredList(bool OwnsObject, const QString &JournalPath)
{
    // The list owns its items here, so its destructor frees every original once the bytes are
    // taken and only read-back copies stay alive.
    LwListComponents List(nullptr, true);
    List.setObjectName(QStringLiteral("Liste"));
    auto *First = NewCounted(QStringLiteral("Premier"), QStringLiteral("été"));
    // 5000000000 does not fit in 32 bits, so reading it back proves the 64-bit property survives
    // the stream.
    First->SetBig(Q_INT64_C(5000000000));
    First->SetRatio(3.2);
    List.Add(First);
    auto *Inner = new LwListComponents;
    Inner->setObjectName(QStringLiteral("Interne"));
    auto *Journal = new LwTextFile;
    Journal->setObjectName(QStringLiteral("Journal"));
    Journal->SetKeepOpen(false);
    // HtmlMode is not set here; on read back it follows from this path's extension.
    Journal->SetPathFileName(JournalPath);
    Journal->SetMaxLines(50000);
    Journal->SetAddDateTime(true);
    Journal->SetOpenOnFirstLine(true);
    Inner->Add(Journal);
    List.Add(Inner);
    List.Add(NewCounted(QStringLiteral("Troisieme"), QStringLiteral("trois")));
    // Only the stored OwnsObject value depends on the argument, so it is set just before Store for
    // the stream to carry it.
    List.SetOwnsObject(OwnsObject);
    const QByteArray Data = Store(List);
    // Set back to owning before the list goes out of scope, so the originals are freed whatever
    // flag was stored.
    List.SetOwnsObject(true);
    return Data;
}

QByteArray Replaced(QByteArray Data, const QByteArray &From, const QByteArray &To)
{
    // Only the first match is replaced, and data without a match comes back unchanged; the
    // signature row thus alters just the first signature in the stream.
    const qsizetype At = Data.indexOf(From);
    if (At >= 0)
        Data.replace(At, From.size(), To);
    return Data;
}

} // namespace

class TestComponents : public QObject {
    Q_OBJECT

    QString FDir;

private Q_SLOTS:
    void initTestCase()
    {
        // Registered at start-up, before anything asks for it.
        QVERIFY(IsClassRegistered(QStringLiteral("LwListComponents")));
        QVERIFY(IsClassRegistered(QStringLiteral("LwTextFile")));
        // TCounted is defined in this file, so it must be registered before a stream can recreate
        // it by class name.
        RegisterClass<TCounted>();
    }
    // Each test gets a fresh folder named after it, so one test's journal files never meet
    // another's.
    void init() { FDir = TestEnv::NewDir(QString::fromLatin1(QTest::currentTestFunction())); }
    // A TCounted still alive after a test is a leak, either in the test itself or in the stream
    // reader.
    void cleanup() { QCOMPARE(TCounted::Alive, 0); }

    void listReadBackInOrder()
    {
        const QString JournalPath = QDir(FDir).filePath(QStringLiteral("journal.htm"));
        const auto List = LoadAs<LwListComponents>(StoredList(true, JournalPath));
        QVERIFY(List);
        QCOMPARE(List->objectName(), QStringLiteral("Liste"));
        QCOMPARE(List->count(), 3);
        QVERIFY(List->OwnsObject());
        QCOMPARE(List->Items()->Count(), 3);
        // Read components are held by the list but are not QObject children of it; the same holds
        // for the first item below.
        QCOMPARE(List->parent(), nullptr);

        auto *First = qobject_cast<TCounted *>(List->Items()->Items(0));
        QVERIFY(First);
        QCOMPARE(First->objectName(), QStringLiteral("Premier"));
        QCOMPARE(First->Label(), QStringLiteral("été"));
        QCOMPARE(First->Big(), Q_INT64_C(5000000000));
        QCOMPARE(First->Ratio(), 3.2);
        QCOMPARE(First->parent(), nullptr);

        auto *Inner = qobject_cast<LwListComponents *>(List->Items()->Items(1));
        QVERIFY(Inner);
        QCOMPARE(Inner->count(), 1);
        auto *Journal = qobject_cast<LwTextFile *>(Inner->Items()->Items(0));
        QVERIFY(Journal);
        QCOMPARE(Journal->objectName(), QStringLiteral("Journal"));
        QCOMPARE(Journal->pathFileName(), JournalPath);
        QVERIFY(!Journal->KeepOpen() && Journal->OpenOnFirstLine() && Journal->addDateTime());
        QCOMPARE(Journal->MaxLines(), 50000);
        // CheckInterval is not set in StoredList; 30 follows from MaxLines 50000, as in the
        // text-file cadence test, and HtmlMode follows from the .htm extension.
        QCOMPARE(Journal->CheckInterval(), 30);
        QVERIFY(Journal->HtmlMode());

        QCOMPARE(List->Items()->Items(2)->objectName(), QStringLiteral("Troisieme"));
        // Two TCounted are alive, the read-back Premier and Troisieme; the originals were freed
        // inside StoredList.
        QCOMPARE(TCounted::Alive, 2);
    }

    void unstoredPropertyIsNotWritten()
    {
        TCounted Item;
        Item.SetLabel(QStringLiteral("x"));
        const QByteArray Data = Store(Item);
        QVERIFY(Data.contains("Label"));
        // Transient shares Label's value "x", so its name's absence shows that STORED false, not
        // an empty value, kept it out.
        QVERIFY(!Data.contains("Transient"));
    }

    void onlyCountedComponentsAreReadBack()
    {
        LwListComponents List;
        List.Add(NewCounted(QStringLiteral("a"), QStringLiteral("1")));
        List.Add(NewCounted(QStringLiteral("b"), QStringLiteral("2")));
        // c goes straight into the item list, bypassing the list's own Add, so count() still
        // reports 2.
        List.Items()->Add(NewCounted(QStringLiteral("c"), QStringLiteral("3")));
        QCOMPARE(List.count(), 2);
        const QByteArray Data = Store(List);
        QVERIFY(Data.contains("c"));
        // The stream still holds c: one signature for the list plus one each for a, b and c makes
        // 4.
        QCOMPARE(Data.count("QCS1"), 4);

        const auto Loaded = LoadAs<LwListComponents>(Data);
        QVERIFY(Loaded);
        // Only the two counted components come back; c is written but dropped on read, and
        // cleanup's Alive check proves the reader freed it.
        QCOMPARE(Loaded->count(), 2);
        QCOMPARE(Loaded->Items()->Count(), 2);
        QCOMPARE(Loaded->Items()->Items(1)->objectName(), QStringLiteral("b"));
    }

    void ownershipOfListedComponents()
    {
        QPointer<QObject> Kept;
        QPointer<QObject> Freed;
        {
            LwListComponents Borrowing(nullptr, false);
            // Add returns the new item's index, used here to fetch that item into a guarded
            // pointer.
            Kept = Borrowing.Items()->Items(Borrowing.Add(NewCounted(QStringLiteral("k"), QString())));
            LwListComponents Owning;
            Freed = Owning.Items()->Items(Owning.Add(NewCounted(QStringLiteral("f"), QString())));
            QCOMPARE(Owning.Add(NewCounted(QStringLiteral("g"), QString())), 1);
            // A listed component freed elsewhere leaves the list.
            delete Owning.Items()->Items(1);
            QCOMPARE(Owning.Items()->Count(), 1);
        }
        QVERIFY(Kept);
        QVERIFY(!Freed);
        // The borrowing list left k alive, so it is freed by hand to keep Alive at zero for
        // cleanup.
        delete Kept.data();

        // Turning ownership off after construction is honoured too.
        {
            LwListComponents List;
            List.SetOwnsObject(false);
            Kept = List.Items()->Items(List.Add(NewCounted(QStringLiteral("k"), QString())));
        }
        QVERIFY(Kept);
        delete Kept.data();
    }

    void borrowingListFreesWhatItRead()
    {
        QPointer<QObject> First, Inner;
        {
            const auto List = LoadAs<LwListComponents>(
                StoredList(false, QDir(FDir).filePath(QStringLiteral("journal.txt"))));
            QVERIFY(List);
            // The stored non-owning flag is restored on read.
            QVERIFY(!List->OwnsObject());
            QCOMPARE(List->Items()->Count(), 3);
            First = List->Items()->Items(0);
            Inner = List->Items()->Items(1);
            QCOMPARE(TCounted::Alive, 2);
        }
        // Even a non-owning list frees the components its own read created, so a read never leaves
        // objects behind.
        QVERIFY(!First);
        QVERIFY(!Inner);
    }

    void brokenStreamsLeaveNothingBehind_data()
    {
        QTest::addColumn<bool>("ownsObject");
        QTest::newRow("owning list") << true;
        QTest::newRow("borrowing list") << false;
    }
    void brokenStreamsLeaveNothingBehind()
    {
        QFETCH(bool, ownsObject);
        const QByteArray Data = StoredList(ownsObject, QDir(FDir).filePath(QStringLiteral("journal.txt")));
        // Every prefix from empty to one byte short must fail, which covers a cut at each position
        // of the stream.
        for (qsizetype Size = 0; Size < Data.size(); ++Size) {
            QVERIFY_THROWS_EXCEPTION(EStreamError, Load(Data.left(Size)));
            // A failure anywhere in the tree must free the partly built components before the
            // exception leaves Load.
            QCOMPARE(TCounted::Alive, 0);
        }
    }

    void corruptedStreamsNameTheFault_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        // Uses the shared test folder because a data function runs before init has set FDir.
        const QByteArray Good = StoredList(true, QDir(TestEnv::Dir()).filePath(QStringLiteral("corrupt.txt")));
        QTest::newRow("signature") << Replaced(Good, "QCS1", "XCS1") << "Format de flux de composant incorrect";
        QTest::newRow("truncated") << Good.left(Good.size() - 1) << "Flux de composant tronqué";
        QTest::newRow("unknown class")
            << Replaced(Good, "TCounted", "TCounteX") << "Classe TCounteX introuvable";
        QTest::newRow("unknown property")
            << Replaced(Good, "OwnsObject", "OwnsObjecX") << "La propriété LwListComponents.OwnsObjecX n'existe pas";
        // The byte after the property name count is its value type, and 99 is a type the reader
        // does not know.
        QTest::newRow("unknown value type")
            << Replaced(Good, QByteArray("count") + char(3), QByteArray("count") + char(99))
            << "Flux de composant corrompu : type de valeur 99 inconnu pour LwListComponents.count";
        // Type 6 is a known type, but its value cannot be given to the numeric count property.
        QTest::newRow("text for a number")
            << Replaced(Good, QByteArray("count") + char(3), QByteArray("count") + char(6))
            << "Valeur incorrecte pour la propriété LwListComponents.count";
        // The four bytes before the name count become a far larger length, which runs past the end
        // of the data and is reported as truncation.
        QTest::newRow("length beyond the end")
            << Replaced(Good, QByteArray("\x05\0\0\0count", 9), QByteArray("\xff\xff\xff\x7f" "count", 9))
            << "Flux de composant tronqué";
    }
    void corruptedStreamsNameTheFault()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        QString Raised;
        try {
            // Raised stays empty when nothing is thrown, so a read that wrongly succeeds fails the
            // comparison.
            Load(data);
        } catch (const EStreamError &E) {
            Raised = E.Message();
        }
        QCOMPARE(Raised, message);
    }
};

QTEST_MAIN(TestComponents)
#include "tst_log_components.moc"
