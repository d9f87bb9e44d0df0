#pragma once
// A component stream: writes a component (class, name, stored properties and
// the extra properties it declares) to a device and reads it back into a new
// instance. The format is described in docs/component-stream.md.

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class TStream {
public:
    explicit TStream(QIODevice &Device);

    QIODevice &Device() const { return FDevice; }

    void WriteComponent(QObject &Instance);
    // Creates the instance, with no owner, from the class the stream names.
    // A truncated or corrupted stream raises EStreamError and leaves nothing
    // behind: the instance is freed unless it was read completely.
    std::unique_ptr<QObject> ReadComponent();

private:
    using TCreated = std::vector<QPointer<QObject>>;
    // Streams of nested components share the list of what their read created.
    TStream(QIODevice &Device, TCreated *Created);
    std::unique_ptr<QObject> ReadComponentInto(TCreated &Created);

    QIODevice &FDevice;
    TCreated *FCreated = nullptr;
};
