#include "vitrelle_app.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    vitrelle::CVitrelleApp app;
    if (!app.InitInstance(QApplication::arguments().mid(1))) {
        return 1;
    }
    const int exitCode = QApplication::exec();
    return app.ExitInstance(exitCode);
}
