// A stand-in for a launch of the application: claims the one-instance lock in the directory
// given as its argument. The first prints "first" and then "shown" for every later launch that
// asks, until stdin closes; a later one asks the first to show itself and ends with 0 when it
// was heard, 1 when not (waiting as many milliseconds as the second argument says, 5000 unless
// given).
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (!instance.claim()) {
        if (!instance.errorText().isEmpty())
            return 3;
        std::printf("second\n");
        std::fflush(stdout);
        const int timeout = argc > 2 ? QByteArray(argv[2]).toInt() : 5000;
        return instance.askToShow(timeout) ? 0 : 1;
    }
    QObject::connect(&instance, &SingleInstance::showRequested, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    std::printf("first\n");
    std::fflush(stdout);
    return app.exec();
}
