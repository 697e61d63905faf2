// Writes the heavy user's store the soak test starts from.
//   soak_seed <store file> [scale]
#include "SeededStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: soak_seed <store file> [scale]\n");
        return 2;
    }
    SeededStore::Shape shape;
    if (args.size() > 2)
        shape.scale = std::max(1, args.at(2).toInt());
    QString error;
    if (!SeededStore::build(args.at(1), shape, &error)) {
        std::fprintf(stderr, "soak_seed: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
