#include "FormMain.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    PrepareToolProcess();
    TForm1 Form1;
    Form1.show();
    return App.exec();
}
