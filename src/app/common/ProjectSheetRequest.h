#pragma once

#include "Project.h"

#include <QMetaType>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

// A request to present the collection sheet: without a collection it asks for a new one, with
// one it asks to edit that one. Every request has a new id, so asking twice presents twice; it
// has no equality.
struct ProjectSheetRequest
{
    Q_GADGET
    QML_VALUE_TYPE(projectSheetRequest)
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(Project *project READ projectObject)

public:
    QUuid id{};
    QPointer<Project> project{};

    static ProjectSheetRequest make(Project *project = nullptr);

    QString idText() const { return id.toString(QUuid::WithoutBraces); }
    Project *projectObject() const { return project.data(); }
};

Q_DECLARE_METATYPE(ProjectSheetRequest)
