#include "platform/Framework.h"

#include <QApplication>
#include <QMainWindow>

int RunEmptyMainWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorlen"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
