#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

enum class Availability;

// A menu entry's label: a desktop symbol name (the kit's "sym-<name>" picture) and a title.
struct MenuLabel
{
    Q_GADGET
    QML_VALUE_TYPE(menuLabel)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString systemImage MEMBER systemImage FINAL)

public:
    QString title;
    QString systemImage;

    friend bool operator==(const MenuLabel &, const MenuLabel &) = default;
};

MenuLabel makeSystemImageLabel(const QString &title, const QString &systemImage);

// One entry of a domain's actions menu.
struct DomainActionItem
{
    Q_GADGET
    QML_VALUE_TYPE(domainActionItem)
    // "saveIdea", "watch", "addToPortfolio", "divider", "copy" or "openInBrowser".
    Q_PROPERTY(QString action MEMBER action FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString systemImage MEMBER systemImage FINAL)
    Q_PROPERTY(bool enabled MEMBER enabled FINAL)
    Q_PROPERTY(bool divider READ isDivider FINAL)

public:
    QString action;
    QString title;
    QString systemImage;
    bool enabled = true;

    bool isDivider() const { return action == QLatin1String("divider"); }
    friend bool operator==(const DomainActionItem &, const DomainActionItem &) = default;
};

namespace DomainActions {

// Shared with the watched and owned domains' own menus.
MenuLabel copyDomainLabel();
MenuLabel openInBrowserLabel();

// The entries, in order, for a domain's last result and where it is kept.
QList<DomainActionItem> items(Availability availability, bool canSaveIdea, bool watched, bool owned);

} // namespace DomainActions
