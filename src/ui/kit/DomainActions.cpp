/*
 * Builds the actions menu of a domain from its availability and three flags. items() appends in
 * display order: first the entries that depend on the lookup result, then a divider and the two
 * entries that every domain gets.
 */
#include "DomainActions.h"

#include "DomainLookup.h"

MenuLabel makeSystemImageLabel(const QString &title, const QString &systemImage)
{
    return MenuLabel{title, systemImage};
}

namespace DomainActions {

MenuLabel copyDomainLabel()
{
    return makeSystemImageLabel(QStringLiteral("Copy Domain"), QStringLiteral("doc.on.doc"));
}

MenuLabel openInBrowserLabel()
{
    return makeSystemImageLabel(QStringLiteral("Open in Browser"), QStringLiteral("safari"));
}

namespace {
DomainActionItem item(const QString &action, const MenuLabel &label, bool enabled = true)
{
    return DomainActionItem{action, label.title, label.systemImage, enabled};
}
} // namespace

QList<DomainActionItem> items(Availability availability, bool canSaveIdea, bool watched, bool owned)
{
    QList<DomainActionItem> result;
    if (availability == Availability::available && canSaveIdea)
        result.append(item(QStringLiteral("saveIdea"),
                           makeSystemImageLabel(QStringLiteral("Save Idea"), QStringLiteral("lightbulb"))));
    if (availability == Availability::registered) {
        // Entries for a registered domain stay in the menu once done and are only disabled: with
        // watched true and owned false, "watch" is greyed and "addToPortfolio" can be chosen.
        result.append(item(QStringLiteral("watch"),
                           makeSystemImageLabel(QStringLiteral("Add to Watchlist"), QStringLiteral("binoculars")),
                           !watched));
        result.append(item(QStringLiteral("addToPortfolio"),
                           makeSystemImageLabel(QStringLiteral("I Own This Domain"), QStringLiteral("checkmark.seal")),
                           !owned));
    }
    // isDivider() recognises the entry by this exact string. An available domain with canSaveIdea
    // false gets a list that starts here.
    result.append(item(QStringLiteral("divider"), {}));
    result.append(item(QStringLiteral("copy"), copyDomainLabel()));
    result.append(item(QStringLiteral("openInBrowser"), openInBrowserLabel()));
    return result;
}

} // namespace DomainActions
