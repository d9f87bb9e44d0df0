#pragma once
// What the benchmark's probe processes report to the driver: how long since
// the driver spawned them, and their peak resident memory.

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <functional>

namespace Probe {

// CLOCK_MONOTONIC is shared by every process of the machine, so the driver's
// stamp taken just before the spawn and ours now measure the same interval.
inline qint64 MonotonicNanoseconds()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return qint64(Now.tv_sec) * 1000000000 + Now.tv_nsec;
}

// Milliseconds since the driver spawned this process (QUILLET_BENCH_SPAWN_NS),
// or -1 when it did not say.
inline double MillisecondsSinceSpawn()
{
    bool Ok = false;
    const qint64 Spawn = qEnvironmentVariable("QUILLET_BENCH_SPAWN_NS").toLongLong(&Ok);
    return Ok ? double(MonotonicNanoseconds() - Spawn) / 1e6 : -1.0;
}

// Peak resident set so far (VmHWM), in kB.
inline qint64 PeakResidentKb()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmHWM:"))
            return Line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Runs Action once, when Window has been painted for the first time: the
// moment a user would see it ready.
inline void WhenFirstPainted(QWidget *Window, std::function<void()> Action)
{
    struct Filter : QObject {
        std::function<void()> Action;
        bool eventFilter(QObject *, QEvent *Event) override
        {
            if (Event->type() == QEvent::Paint && Action) {
                auto Run = std::move(Action);
                Action = nullptr;
                Run();
            }
            return false;
        }
    };
    auto *F = new Filter;
    F->setParent(Window);
    F->Action = std::move(Action);
    Window->installEventFilter(F);
}

inline void PrintReady()
{
    const QByteArray Line = QStringLiteral("ready_ms=%1 peak_kb=%2\n")
                                .arg(MillisecondsSinceSpawn(), 0, 'f', 2)
                                .arg(PeakResidentKb())
                                .toLatin1();
    fwrite(Line.constData(), 1, size_t(Line.size()), stdout);
    fflush(stdout);
}

// Shows Window and runs the event loop until its first paint; then reports.
inline int ShowUntilReady(QWidget &Window)
{
    WhenFirstPainted(&Window, [] {
        PrintReady();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    Window.show();
    return qApp->exec();
}

} // namespace Probe
