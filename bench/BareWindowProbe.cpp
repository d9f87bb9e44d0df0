// The reference for start-up and memory: a bare Qt window of the tool's size,
// shown and closed, linking nothing but Qt Widgets.

#include "ProbeReport.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    QWidget Window;
    Window.resize(520, 381);
    return Probe::ShowUntilReady(Window);
}
