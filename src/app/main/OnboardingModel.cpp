/*
 * Steps through the pages of a tour and supplies the text for each. The moves all end in
 * setPage(), which stores page and direction together and sends the one signal that the
 * page-dependent properties share. Those properties are computed from the current page, so nothing
 * else needs updating. Advancing from the last page only asks for the window to close; completion
 * is recorded in finish(), which the code here leaves to its owner to call.
 */
#include "main/OnboardingModel.h"

#include "common/Navigation.h"
#include "Settings.h"

// Wraps each point in a QVariant, in order, because the property hands QML a QVariantList instead
// of the typed list.
QVariantList Feature::pointList() const
{
    QVariantList list;
    for (const FeaturePoint &point : points)
        list.append(QVariant::fromValue(point));
    return list;
}

OnboardingModel::OnboardingModel(QObject *parent) : QObject(parent) { }

OnboardingModel::OnboardingModel(Navigation *navigation, QObject *parent)
    : QObject(parent)
    , m_navigation(navigation)
{
}

void OnboardingModel::setNavigation(Navigation *navigation)
{
    // The QPointer turns null by itself, without a signal, when the Navigation is destroyed;
    // setting null after that counts as no change.
    if (navigation == m_navigation.data())
        return;
    m_navigation = navigation;
    emit navigationChanged();
}

QString OnboardingModel::advanceText() const
{
    return m_page == Page::setup ? QStringLiteral("Get Started") : QStringLiteral("Continue");
}

// Builds the content afresh on each call. The braces fill Feature in member order: icon, colour
// token, title, message, points. Reordering the struct's strings would still compile but swap the
// texts.
Feature OnboardingModel::featureFor(Page page)
{
    auto point = [](const char *icon, const char *text, QStringList keys = {}) {
        return FeaturePoint{QString::fromLatin1(icon), QString::fromUtf8(text), keys};
    };
    switch (page) {
    case Page::capture:
        return {QStringLiteral("capture"), QStringLiteral("appAccent"), QStringLiteral("Check any name instantly"),
                QStringLiteral("Type a name and Quillomere checks it across your favorite extensions using live "
                               "registry data."),
                {point("available", "See what's available or taken at a glance"),
                 point("registrar", "Registrar and expiry details for taken names"),
                 point("idea", "Save any result as an idea in one click")}};
    case Page::ideas:
        return {QStringLiteral("idea"), QStringLiteral("ideasTint"), QStringLiteral("Keep every idea in one place"),
                QStringLiteral("Collect names as they come to you and organize them however you think."),
                {point("tag", "Group ideas into collections and tags"),
                 point("refresh", "Availability is rechecked in the background"),
                 point("bell", "Get notified when a name you saved frees up")}};
    case Page::watchlist:
        return {QStringLiteral("watch"), QStringLiteral("watchlistTint"), QStringLiteral("Watch the domains you want"),
                QStringLiteral("Follow a taken domain through expiry, grace, redemption and pending delete."),
                {point("hourglass", "An estimate of when it could become available"),
                 point("dns", "DNS and nameserver changes are tracked"),
                 point("bell", "Alerts as it gets close to dropping")}};
    case Page::portfolio:
        return {QStringLiteral("portfolio"), QStringLiteral("portfolioTint"),
                QStringLiteral("Look after the domains you own"),
                QStringLiteral("Never miss a renewal, and spot problems before your visitors do."),
                {point("calendar", "Renewal dates and costs in one place"),
                 point("health", "SSL, DNS and email record health checks"),
                 point("import", "Import your list from CSV or Excel")}};
    case Page::anywhere:
        return {QStringLiteral("command"), QStringLiteral("anywhereTint"), QStringLiteral("Always within reach"),
                QStringLiteral("Capture a name the moment it strikes, without leaving what you're doing."),
                {point("capture", "Quick Capture from any app",
                       {QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("D")}),
                 point("activity", "Check on everything from the system tray"),
                 point("add", "New idea from inside Quillomere", {QStringLiteral("Ctrl"), QStringLiteral("N")})}};
    // These two have no feature content and fall through to an empty Feature, whose empty title
    // makes isValid() false. Without a default label, compilers can warn when a new page is
    // missing here.
    case Page::welcome:
    case Page::setup:
        break;
    }
    return {};
}

void OnboardingModel::setPage(Page page, bool forward)
{
    // A change of direction alone still signals, since forward shares pageChanged with the page.
    // Both members are set before the signal, so a handler sees the new page with its own
    // direction.
    if (page == m_page && forward == m_forward)
        return;
    m_page = page;
    m_forward = forward;
    emit pageChanged();
}

void OnboardingModel::go(Page target)
{
    // Refuses values cast from outside the enum's 0 to 6. The direction comes from comparing
    // places: from ideas (2) to portfolio (4) is forward, from ideas to capture (1) is not.
    if (int(target) < 0 || int(target) >= pageCount())
        return;
    setPage(target, int(m_page) < int(target));
}

void OnboardingModel::back()
{
    if (m_page == Page::welcome)
        return;
    go(Page(int(m_page) - 1));
}

void OnboardingModel::advance()
{
    // There is no page 7, and go() would silently refuse it. The page stays on setup here;
    // finish() is what resets it.
    if (m_page == Page::setup) {
        emit closeRequested();
        return;
    }
    go(Page(int(m_page) + 1));
}

void OnboardingModel::skip()
{
    setPage(Page::setup, int(m_page) < int(Page::setup));
}

void OnboardingModel::finish()
{
    // Passes the old direction on, so the reset doesn't count as a backward move; if the tour is
    // still on welcome, nothing is signalled. The flag is stored before the main window is asked
    // for, and is stored even when there is no Navigation.
    setPage(Page::welcome, m_forward);
    Settings::instance()->setValue(SettingsKey::hasCompletedOnboarding, true);
    if (m_navigation)
        m_navigation->showMainWindow();
}
