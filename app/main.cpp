#include "app/FormMain.h"
#include "platform/db/FbClient.h"

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    // Before any connection: a server that never answers fails in seconds.
    BoundConnectionWait();
    QApplication App(argc, argv);
    // The window's stored font; where the system lacks it, a sans serif of
    // close metrics keeps the fixed layout readable.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Arial")});
    TForm1 Form1;
    Form1.show();
    return App.exec();
}
