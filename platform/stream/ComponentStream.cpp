/*
 * Serialises a QObject as a signature, class name and object name, then name-and-tagged-value
 * pairs ended by an empty name. Integers are little-endian, and strings are UTF-8 prefixed by a
 * 32-bit length. Published properties that are stored, readable and writable come first, then the
 * binary properties a TComponent declares, each written into its own buffer through a nested
 * TStream. Reading creates the instance from the class registry, then sends each name either to a
 * declared binary property, whose reader gets a nested stream on its block, or to the
 * meta-property of that name. Nested reads share one list of created objects, so one failure frees
 * all of them.
 */
#include "ComponentStream.h"

#include "ClassRegistry.h"
#include "Component.h"
#include "Exception.h"

#include <QBuffer>
#include <QMetaProperty>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <vector>

namespace {

const QByteArray Signature("QCS1");

// One tag precedes each value; the reader rejects any other tag.
enum ValueTag : quint8 {
    TagFalse = 1,
    TagTrue = 2,
    TagInt32 = 3,
    TagInt64 = 4,
    TagDouble = 5,
    TagString = 6,
    TagBytes = 7,
};

// One declaration from DefineProperties: the name both sides match on, its two callbacks, and
// whether there is anything to write.
struct TBinaryProperty {
    QString Name;
    TStreamProc ReadData;
    TStreamProc WriteData;
    bool HasData;
};

// Collects what a component declares in DefineProperties.
class TCollectingFiler : public TFiler {
public:
    void DefineBinaryProperty(const QString &Name, const TStreamProc &ReadData,
                              const TStreamProc &WriteData, bool HasData) override
    {
        Properties.push_back({Name, ReadData, WriteData, HasData});
    }
    std::vector<TBinaryProperty> Properties;
};

// Plain QObjects declare no binary properties; only TComponent descendants are asked.
std::vector<TBinaryProperty> BinaryPropertiesOf(QObject &Instance)
{
    TCollectingFiler Filer;
    if (auto *Component = qobject_cast<TComponent *>(&Instance))
        Component->DefineProperties(Filer);
    return std::move(Filer.Properties);
}

[[noreturn]] void RaiseTruncated()
{
    throw EStreamError(QStringLiteral("Flux de composant tronqué"));
}

class TStreamWriter {
public:
    explicit TStreamWriter(QIODevice &Device) : FDevice(Device) {}

    // Any short write raises with the device's error text.
    void Bytes(const QByteArray &Data)
    {
        if (FDevice.write(Data) != Data.size())
            throw EStreamError(QStringLiteral("Erreur d'écriture du flux de composant. %1")
                                   .arg(FDevice.errorString()));
    }
    void UInt8(quint8 Value) { Bytes(QByteArray(1, static_cast<char>(Value))); }
    void Int32(qint32 Value)
    {
        QByteArray Data(4, Qt::Uninitialized);
        qToLittleEndian(Value, Data.data());
        Bytes(Data);
    }
    void Int64(qint64 Value)
    {
        QByteArray Data(8, Qt::Uninitialized);
        qToLittleEndian(Value, Data.data());
        Bytes(Data);
    }
    void Block(const QByteArray &Data)
    {
        // For "abc" the bytes are 03 00 00 00, then the three UTF-8 bytes.
        Int32(static_cast<qint32>(Data.size()));
        Bytes(Data);
    }
    void String(const QString &Text) { Block(Text.toUtf8()); }

    void Value(const QObject &Instance, const QMetaProperty &Property)
    {
        const QVariant V = Property.read(&Instance);
        switch (V.metaType().id()) {
        case QMetaType::Bool:
            UInt8(V.toBool() ? TagTrue : TagFalse);
            return;
        // Narrow integer types all take the 4-byte form; on reading, the property write converts
        // the int back.
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar:
            UInt8(TagInt32);
            Int32(V.toInt());
            return;
        // UInt takes the 8-byte form because its values above 2147483647 do not fit a qint32.
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            UInt8(TagInt64);
            Int64(V.toLongLong());
            return;
        case QMetaType::Double:
        // The double's bit pattern is written as a 64-bit integer, so the double comes back bit
        // for bit; a float is widened first.
        case QMetaType::Float: {
            UInt8(TagDouble);
            Int64(std::bit_cast<qint64>(V.toDouble()));
            return;
        }
        case QMetaType::QString:
            UInt8(TagString);
            String(V.toString());
            return;
        case QMetaType::QByteArray:
            UInt8(TagBytes);
            Block(V.toByteArray());
            return;
        // Any other type stops the write, and whatever was already written stays on the device.
        default:
            throw EStreamError(QStringLiteral("La propriété %1.%2 de type %3 ne peut pas être enregistrée")
                                   .arg(QString::fromLatin1(Instance.metaObject()->className()),
                                        QString::fromLatin1(Property.name()),
                                        QString::fromLatin1(V.metaType().name())));
        }
    }

private:
    QIODevice &FDevice;
};

class TStreamReader {
public:
    explicit TStreamReader(QIODevice &Device) : FDevice(Device) {}

    // A negative count comes from a corrupt length; on a random-access device, a count beyond what
    // remains is refused before reading.
    QByteArray Bytes(qint64 Count)
    {
        if (Count < 0 || (!FDevice.isSequential() && Count > FDevice.bytesAvailable()))
            RaiseTruncated();
        const QByteArray Data = FDevice.read(Count);
        // On sequential devices a short read is caught here instead.
        if (Data.size() != Count)
            RaiseTruncated();
        return Data;
    }
    quint8 UInt8() { return static_cast<quint8>(Bytes(1).at(0)); }
    qint32 Int32() { return qFromLittleEndian<qint32>(Bytes(4).constData()); }
    qint64 Int64() { return qFromLittleEndian<qint64>(Bytes(8).constData()); }
    // The length prefix is read first, so a corrupt length ends in a truncation error.
    QByteArray Block() { return Bytes(Int32()); }
    QString String() { return QString::fromUtf8(Block()); }

    // Where is the "class.property" text, used only in the error message.
    QVariant Value(quint8 Tag, const QString &Where)
    {
        switch (Tag) {
        case TagFalse:
            return false;
        case TagTrue:
            return true;
        case TagInt32:
            return Int32();
        case TagInt64:
            return Int64();
        case TagDouble:
            // Rebuilds the double from the bits TStreamWriter wrote.
            return std::bit_cast<double>(Int64());
        case TagString:
            return String();
        case TagBytes:
            return Block();
        default:
            throw EStreamError(QStringLiteral("Flux de composant corrompu : type de valeur %1 inconnu pour %2")
                                   .arg(Tag)
                                   .arg(Where));
        }
    }

private:
    QIODevice &FDevice;
};

} // namespace

TStream::TStream(QIODevice &Device)
    : FDevice(Device)
{
}

// Used only for nested streams, which add to the outer read's list of created objects.
TStream::TStream(QIODevice &Device, TCreated *Created)
    : FDevice(Device), FCreated(Created)
{
}

void TStream::WriteComponent(QObject &Instance)
{
    TStreamWriter Writer(FDevice);
    const QMetaObject *Meta = Instance.metaObject();
    Writer.Bytes(Signature);
    Writer.String(QString::fromLatin1(Meta->className()));
    Writer.String(Instance.objectName());
    // Walks every property, inherited ones included, from index 0.
    for (int I = 0; I < Meta->propertyCount(); ++I) {
        const QMetaProperty Property = Meta->property(I);
        // The object name travels in the header.
        if (qstrcmp(Property.name(), "objectName") == 0)
            continue;
        // Properties that could not be written back on reading are left out.
        if (!Property.isStored() || !Property.isReadable() || !Property.isWritable())
            continue;
        Writer.String(QString::fromLatin1(Property.name()));
        Writer.Value(Instance, Property);
    }
    // A binary property is written only when it has data and a writer; on reading, its ReadData is
    // then never called.
    for (const TBinaryProperty &Binary : BinaryPropertiesOf(Instance)) {
        if (!Binary.HasData || !Binary.WriteData)
            continue;
        // Written into a buffer first so its length is known for the block prefix; anything
        // WriteData writes, nested components included, ends up inside this block.
        QByteArray Data;
        QBuffer Buffer(&Data);
        Buffer.open(QIODevice::WriteOnly);
        TStream Nested(Buffer);
        Binary.WriteData(Nested);
        Buffer.close();
        Writer.String(Binary.Name);
        // Tagged as bytes so the generic reader loads it as a QByteArray before the name is
        // matched.
        Writer.UInt8(TagBytes);
        Writer.Block(Data);
    }
    // An empty name ends the property list, and the reader stops on it.
    Writer.String(QString());
}

std::unique_ptr<QObject> TStream::ReadComponent()
{
    // A nested read adds to the outer list and leaves cleanup to the outermost ReadComponent.
    if (FCreated)
        return ReadComponentInto(*FCreated);
    // A failure anywhere frees every instance this read created that is still
    // alive, latest first, so that owners have already let go of their parts.
    TCreated Created;
    try {
        return ReadComponentInto(Created);
    } catch (...) {
        // An instance already freed, for example by an owner deleted earlier in this loop, has a
        // null QPointer, and deleting null does nothing.
        for (auto Instance = Created.rbegin(); Instance != Created.rend(); ++Instance)
            delete Instance->data();
        throw;
    }
}

std::unique_ptr<QObject> TStream::ReadComponentInto(TCreated &Created)
{
    TStreamReader Reader(FDevice);
    // As many bytes as the signature are compared; a device that holds fewer raises truncation
    // first.
    if (Reader.Bytes(Signature.size()) != Signature)
        throw EStreamError(QStringLiteral("Format de flux de composant incorrect"));
    const QString ClassName = Reader.String();
    std::unique_ptr<QObject> Instance = CreateRegisteredComponent(ClassName);
    // Recorded before anything else is read, so a failure in the header or properties still frees
    // it.
    Created.emplace_back(Instance.get());
    Instance->setObjectName(Reader.String());
    // Declarations are collected once, on the fresh instance, and reused for every name.
    const std::vector<TBinaryProperty> Binaries = BinaryPropertiesOf(*Instance);
    const QMetaObject *Meta = Instance->metaObject();
    for (;;) {
        // Raises truncation when the stream ends before the empty terminating name.
        const QString Name = Reader.String();
        if (Name.isEmpty())
            break;
        const QString Where = ClassName + QLatin1Char('.') + Name;
        // Decoded before the name is matched, so a binary property's whole block is consumed even
        // if its callback reads none of it.
        const QVariant Value = Reader.Value(Reader.UInt8(), Where);
        const auto Binary = std::find_if(Binaries.begin(), Binaries.end(),
                                         [&](const TBinaryProperty &B) { return B.Name == Name; });
        // A binary name with no reader, or whose value is not bytes, falls through to the
        // meta-property lookup.
        if (Binary != Binaries.end() && Binary->ReadData && Value.metaType().id() == QMetaType::QByteArray) {
            QByteArray Data = Value.toByteArray();
            QBuffer Buffer(&Data);
            Buffer.open(QIODevice::ReadOnly);
            TStream Nested(Buffer, &Created);
            // What the property's reader leaves unread is skipped with the block.
            Binary->ReadData(Nested);
            continue;
        }
        // Any other name must be a writable meta-property; names are converted to Latin-1 as on
        // writing.
        const int Index = Meta->indexOfProperty(Name.toLatin1().constData());
        if (Index < 0 || !Meta->property(Index).isWritable())
            throw EStreamError(QStringLiteral("La propriété %1 n'existe pas").arg(Where));
        // QMetaProperty::write converts the variant, e.g. an int read back for a short property; a
        // value it cannot convert raises.
        if (!Meta->property(Index).write(Instance.get(), Value))
            throw EStreamError(QStringLiteral("Valeur incorrecte pour la propriété %1").arg(Where));
    }
    return Instance;
}
