#pragma once
// The base of components that can be stored in a component stream with
// properties of their own beyond the published ones.

#include <QObject>
#include <QString>
#include <functional>

class TStream;
using TStreamProc = std::function<void(TStream &)>;

// Handed to DefineProperties by the stream's writer and reader.
class TFiler {
public:
    virtual ~TFiler() = default;
    // A property stored as a block of bytes: WriteData fills the block when the
    // component is written and HasData is true; ReadData gets the block back.
    virtual void DefineBinaryProperty(const QString &Name, const TStreamProc &ReadData,
                                      const TStreamProc &WriteData, bool HasData) = 0;
};

class TComponent : public QObject {
    Q_OBJECT
public:
    explicit TComponent(QObject *Owner = nullptr);

    // Declares the extra stored properties; none by default.
    virtual void DefineProperties(TFiler &Filer);
};
