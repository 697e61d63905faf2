#pragma once

// Types of the lower libraries that QML meets through the application's properties and
// invokables. Those libraries know nothing of QML; they are made known to it here, as types
// QML can hold and read but never create.

#include "DomainEvent.h"
#include "Idea.h"
#include "ModelContext.h"
#include "Monitor.h"
#include "OwnedDomain.h"
#include "PersistentModel.h"
#include "Project.h"
#include "Updater.h"
#include "WatchedDomain.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct PersistentModelForeign
{
    Q_GADGET
    QML_FOREIGN(PersistentModel)
    QML_NAMED_ELEMENT(PersistentModel)
    QML_UNCREATABLE("Made by the store")
};

struct IdeaForeign
{
    Q_GADGET
    QML_FOREIGN(Idea)
    QML_NAMED_ELEMENT(Idea)
    QML_UNCREATABLE("Made by the store")
};

struct ProjectForeign
{
    Q_GADGET
    QML_FOREIGN(Project)
    QML_NAMED_ELEMENT(Project)
    QML_UNCREATABLE("Made by the store")
};

struct WatchedDomainForeign
{
    Q_GADGET
    QML_FOREIGN(WatchedDomain)
    QML_NAMED_ELEMENT(WatchedDomain)
    QML_UNCREATABLE("Made by the store")
};

struct OwnedDomainForeign
{
    Q_GADGET
    QML_FOREIGN(OwnedDomain)
    QML_NAMED_ELEMENT(OwnedDomain)
    QML_UNCREATABLE("Made by the store")
};

struct DomainEventForeign
{
    Q_GADGET
    QML_FOREIGN(DomainEvent)
    QML_NAMED_ELEMENT(DomainEvent)
    QML_UNCREATABLE("Made by the store")
};

struct ModelContextForeign
{
    Q_GADGET
    QML_FOREIGN(ModelContext)
    QML_NAMED_ELEMENT(ModelContext)
    QML_UNCREATABLE("Made by AppState")
};

struct MonitorForeign
{
    Q_GADGET
    QML_FOREIGN(Monitor)
    QML_NAMED_ELEMENT(Monitor)
    QML_UNCREATABLE("Made by AppState")
};

struct UpdaterForeign
{
    Q_GADGET
    QML_FOREIGN(Updater)
    QML_NAMED_ELEMENT(Updater)
    QML_UNCREATABLE("Made by the application delegate")
};
