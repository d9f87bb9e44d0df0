#include "app/FormMain.h"
#include "platform/db/SQLDriver.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Before any connection: a server that never answers fails in seconds.
    BoundConnectionWait();
    QApplication App(argc, argv);
    InitializeApplication();
    TForm1 Form1;
    Form1.show();
    return App.exec();
}
