// A child process for the crash test: saves in a loop and prints the number of every save
// that returned, until it is killed.

#include "DomainEvent.h"
#include "Idea.h"
#include "ModelContext.h"
#include "WatchedDomain.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: store_save_loop <store file> <first save number>\n");
        return 2;
    }
    QString error;
    auto context = ModelContext::open(args.at(1), &error);
    if (!context) {
        std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(error));
        return 2;
    }
    context->setAutosaveEnabled(false);

    Idea *idea = context->fetch<Idea>().value(0);
    if (!idea)
        idea = context->insert(new Idea(QStringLiteral("crash"), {}, {}));
    WatchedDomain *watched = context->fetch<WatchedDomain>().value(0);
    if (!watched)
        watched = context->insert(new WatchedDomain(QStringLiteral("crash.example")));

    for (int n = args.at(2).toInt();; ++n) {
        context->insert(new DomainEvent(QStringLiteral("crash.example"), EventKind::info, EventSource::system,
                                        QString::number(n), QString(), false));
        idea->setNotes(QString::number(n));
        // A sizeable blob keeps the process inside its transactions most of the time.
        watched->setHistoryData(QByteArray(64 * 1024, char('a' + n % 26)));
        if (!context->save()) {
            std::fprintf(stderr, "save %d failed: %s\n", n, qPrintable(context->lastError()));
            return 3;
        }
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
