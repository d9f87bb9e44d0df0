#include "app/FormMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    TForm1 Form1;
    Form1.show();
    return App.exec();
}
