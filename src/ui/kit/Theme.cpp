/*
 * Holds the one shared theme and decides whether it is dark. setAppearance() and setSystemDark()
 * store their input and go through updateDark(), which keeps the combined answer in m_dark. The
 * colour getters read m_dark at the time of the call, while the functions with a `dark` argument
 * use that instead.
 */
#include "Theme.h"

#include "Settings.h"

#include <QJSEngine>
#include <QQmlEngine>

Theme::Theme(QObject *parent)
    : QObject(parent)
{
}

Theme *Theme::instance()
{
    // Made on first use and not deleted here, so the pointer stays good for C++ callers after a
    // QML engine is gone.
    static Theme *theme = new Theme;
    return theme;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *engine)
{
    Theme *theme = instance();
    // The engine must not take the shared instance for its own and delete it.
    engine->setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

bool Theme::effectiveDark(QStringView appearance, bool systemDark)
{
    switch (appAppearanceFromText(appearance.toString()).value_or(AppAppearance::system)) {
    case AppAppearance::dark:
        return true;
    case AppAppearance::light:
        return false;
    case AppAppearance::system:
        break;
    }
    return systemDark;
}

void Theme::setAppearance(const QString &appearance)
{
    if (m_appearance == appearance)
        return;
    m_appearance = appearance;
    // Sent before m_dark is worked out again: a handler that reads isDark() here still gets the
    // old value, and darkChanged() follows if it differs.
    emit appearanceChanged();
    updateDark();
}

void Theme::setSystemDark(bool dark)
{
    if (m_systemDark == dark)
        return;
    m_systemDark = dark;
    emit systemDarkChanged();
    updateDark();
}

void Theme::updateDark()
{
    const bool dark = effectiveDark(m_appearance, m_systemDark);
    // Going from "system" to "dark" on a dark desktop changes the setting but not the outcome, so
    // no colour binding is re-evaluated.
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

QColor Theme::appBackgroundBase() const
{
    if (m_dark)
        return windowBackground();
    return QColor::fromRgbF(0.986f, 0.984f, 0.980f);
}

QVariantMap Theme::tones() const
{
    QVariantMap map;
    for (BadgeTone::Kind kind : {BadgeTone::Kind::Green, BadgeTone::Kind::Orange, BadgeTone::Kind::Amber,
                                 BadgeTone::Kind::Accent, BadgeTone::Kind::Neutral}) {
        map.insert(BadgeTone::name(kind), QVariant::fromValue(BadgeTone::of(kind, m_dark)));
    }
    return map;
}

QVariantList Theme::palette() const
{
    QVariantList list;
    for (const ProjectColor &color : ProjectColor::palette(m_dark))
        list.append(QVariant::fromValue(color));
    return list;
}

QColor Theme::textColorNamed(const QString &name, bool dark) const
{
    const auto pick = [dark](const ColorPair &pair) { return pair.resolve(dark); };
    if (name == QLatin1String("green"))
        return pick(Tokens::appGreenText);
    if (name == QLatin1String("accent"))
        return pick(Tokens::appAccent);
    if (name == QLatin1String("tertiary"))
        return pick(Tokens::tertiaryText);
    return pick(Tokens::primaryText);
}

QVariant Theme::hexString(const QColor &color) const
{
    // The leading "::" reaches the free function; without it the name would find this member,
    // which returns a QVariant.
    if (const std::optional<QString> hex = ::hexString(color))
        return *hex;
    // A nullptr variant arrives in QML as null, whereas an invalid QVariant would arrive as
    // undefined.
    return QVariant::fromValue(nullptr);
}

QVariant Theme::projectColorFromHex(const QString &text) const
{
    if (const std::optional<ProjectColor> color = ProjectColor::fromHex(text))
        return QVariant::fromValue(*color);
    return QVariant::fromValue(nullptr);
}

namespace {

std::optional<QString> optionalText(const QVariant &value)
{
    // Keeps "no hex stored" apart from an empty text, which is what toString() would make of a
    // null or invalid value.
    if (!value.isValid() || value.isNull() || !value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

} // namespace

ProjectColor Theme::projectColorFor(qint64 colorIndex, const QVariant &colorHex, bool dark) const
{
    return ProjectColor::of(ProjectColor::Source{colorIndex, optionalText(colorHex)}, dark);
}

ProjectColor Theme::projectColorOf(QObject *project, bool dark) const
{
    if (!project)
        return ProjectColor::of(std::nullopt, dark);
    // Read by property name, so this file needs no project class; a property that does not exist
    // gives index 0 and no hex.
    return ProjectColor::of(ProjectColor::Source{project->property("colorIndex").toLongLong(),
                                                 optionalText(project->property("colorHex"))},
                            dark);
}
