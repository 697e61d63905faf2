#pragma once

#include "BadgeTone.h"
#include "ColorTokens.h"
#include "ProjectColor.h"

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The colour vocabulary for QML and C++: every token resolved for the effective appearance. The
// appearance setting ("system", "light", "dark"; anything else counts as "system") picks the
// values; "system" follows `systemDark`, which the application keeps in step with the desktop.
// Every colour property notifies through darkChanged, so bindings recolour on a switch.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(bool systemDark READ systemDark WRITE setSystemDark NOTIFY systemDarkChanged FINAL)
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged FINAL)

    Q_PROPERTY(QColor appAccent READ appAccent NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor appAccentText READ appAccentText NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor ideasTint READ ideasTint NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor watchlistTint READ watchlistTint NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor portfolioTint READ portfolioTint NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor anywhereTint READ anywhereTint NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor appGreen READ appGreen NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor appGreenText READ appGreenText NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor appOrange READ appOrange NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor appOrangeText READ appOrangeText NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor appOrangeFixed READ appOrangeFixed NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor appAmberText READ appAmberText NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor appAmberFixed READ appAmberFixed NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor neutralText READ neutralText NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor neutralInk READ neutralInk NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor controlFill READ controlFill NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor fieldLabel READ fieldLabel NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor panelSurface READ panelSurface NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor keyCapFill READ keyCapFill NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor detailColumnBackground READ detailColumnBackground NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor floatingSurface READ floatingSurface NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor faviconTile READ faviconTile NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor faviconTileDark READ faviconTileDark NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor primaryButtonTop READ primaryButtonTop NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor primaryButtonBottom READ primaryButtonBottom NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor primaryButtonBorder READ primaryButtonBorder NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor tertiaryText READ tertiaryText NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor systemGreen READ systemGreen NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor systemTeal READ systemTeal NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor systemBlue READ systemBlue NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor systemOrange READ systemOrange NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor systemRed READ systemRed NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor systemPink READ systemPink NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor systemPurple READ systemPurple NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor systemGray READ systemGray NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor controlAccent READ controlAccent NOTIFY darkChanged FINAL)
    Q_PROPERTY(QColor appGold READ appGold CONSTANT FINAL)
    Q_PROPERTY(QColor appBackgroundBase READ appBackgroundBase NOTIFY darkChanged FINAL)
    // The fill of primary pill buttons, top stop first.
    Q_PROPERTY(QList<QColor> primaryButtonGradient READ primaryButtonGradient NOTIFY darkChanged FINAL)

    Q_PROPERTY(BadgeTone toneGreen READ toneGreen NOTIFY darkChanged FINAL)
    Q_PROPERTY(BadgeTone toneOrange READ toneOrange NOTIFY darkChanged FINAL)
    Q_PROPERTY(BadgeTone toneAmber READ toneAmber NOTIFY darkChanged FINAL)
    Q_PROPERTY(BadgeTone toneAccent READ toneAccent NOTIFY darkChanged FINAL)
    Q_PROPERTY(BadgeTone toneNeutral READ toneNeutral NOTIFY darkChanged FINAL)
    // The five tones by name ("green", "orange", "amber", "accent", "neutral").
    Q_PROPERTY(QVariantMap tones READ tones NOTIFY darkChanged FINAL)

    Q_PROPERTY(QVariantList palette READ palette NOTIFY darkChanged FINAL)
    Q_PROPERTY(ProjectColor neutralProjectColor READ neutralProjectColor NOTIFY darkChanged FINAL)

    // Pixel sizes of the named text styles, largest first.
    // The big words of a welcome: the capture screen's question, the tour's greeting.
    Q_PROPERTY(int fontHero READ fontHero CONSTANT FINAL)
    // A figure that is the point of its card.
    Q_PROPERTY(int fontFigure READ fontFigure CONSTANT FINAL)
    // The title of a tour page.
    Q_PROPERTY(int fontIntroTitle READ fontIntroTitle CONSTANT FINAL)
    // The name a detail page or a sheet is about.
    Q_PROPERTY(int fontTitle1 READ fontTitle1 CONSTANT FINAL)
    // A page's title, and the large entry text of the capture fields.
    Q_PROPERTY(int fontPageTitle READ fontPageTitle CONSTANT FINAL)
    Q_PROPERTY(int fontTitle2 READ fontTitle2 CONSTANT FINAL)
    Q_PROPERTY(int fontTitle3 READ fontTitle3 CONSTANT FINAL)
    // Text a person types or reads closely: fields, card names, a tour page's paragraph.
    Q_PROPERTY(int fontBodyLarge READ fontBodyLarge CONSTANT FINAL)
    Q_PROPERTY(int fontBody READ fontBody CONSTANT FINAL)
    Q_PROPERTY(int fontHeadline READ fontHeadline CONSTANT FINAL)
    Q_PROPERTY(int fontCallout READ fontCallout CONSTANT FINAL)
    Q_PROPERTY(int fontSubheadline READ fontSubheadline CONSTANT FINAL)
    Q_PROPERTY(int fontCaption READ fontCaption CONSTANT FINAL)

public:
    static Theme *instance();
    static Theme *create(QQmlEngine *, QJSEngine *engine);

    // Whether an appearance setting, with the desktop's own state, comes out dark.
    static bool effectiveDark(QStringView appearance, bool systemDark);

    QString appearance() const { return m_appearance; }
    void setAppearance(const QString &appearance);
    bool systemDark() const { return m_systemDark; }
    void setSystemDark(bool dark);
    bool isDark() const { return m_dark; }

    QColor resolve(const ColorPair &pair) const { return pair.resolve(m_dark); }

    QColor appAccent() const { return resolve(Tokens::appAccent); }
    QColor appAccentText() const { return resolve(Tokens::appAccentText); }
    QColor ideasTint() const { return resolve(Tokens::ideasTint); }
    QColor watchlistTint() const { return resolve(Tokens::watchlistTint); }
    QColor portfolioTint() const { return resolve(Tokens::portfolioTint); }
    QColor anywhereTint() const { return resolve(Tokens::anywhereTint); }
    QColor appGreen() const { return resolve(Tokens::appGreen); }
    QColor appGreenText() const { return resolve(Tokens::appGreenText); }
    QColor appOrange() const { return resolve(Tokens::appOrange); }
    QColor appOrangeText() const { return resolve(Tokens::appOrangeText); }
    QColor appOrangeFixed() const { return resolve(Tokens::appOrangeFixed); }
    QColor appAmberText() const { return resolve(Tokens::appAmberText); }
    QColor appAmberFixed() const { return resolve(Tokens::appAmberFixed); }
    QColor neutralText() const { return resolve(Tokens::neutralText); }
    QColor neutralInk() const { return resolve(Tokens::neutralInk); }
    QColor hairline() const { return resolve(Tokens::hairline); }
    QColor controlFill() const { return resolve(Tokens::controlFill); }
    QColor fieldLabel() const { return resolve(Tokens::fieldLabel); }
    QColor panelSurface() const { return resolve(Tokens::panelSurface); }
    QColor keyCapFill() const { return resolve(Tokens::keyCapFill); }
    QColor detailColumnBackground() const { return resolve(Tokens::detailColumnBackground); }
    QColor floatingSurface() const { return resolve(Tokens::floatingSurface); }
    QColor faviconTile() const { return resolve(Tokens::faviconTile); }
    QColor faviconTileDark() const { return resolve(Tokens::faviconTileDark); }
    QColor primaryButtonTop() const { return resolve(Tokens::primaryButtonTop); }
    QColor primaryButtonBottom() const { return resolve(Tokens::primaryButtonBottom); }
    QColor primaryButtonBorder() const { return resolve(Tokens::primaryButtonBorder); }
    QColor primaryText() const { return resolve(Tokens::primaryText); }
    QColor secondaryText() const { return resolve(Tokens::secondaryText); }
    QColor tertiaryText() const { return resolve(Tokens::tertiaryText); }
    QColor windowBackground() const { return resolve(Tokens::windowBackground); }
    QColor systemGreen() const { return resolve(Tokens::systemGreen); }
    QColor systemTeal() const { return resolve(Tokens::systemTeal); }
    QColor systemBlue() const { return resolve(Tokens::systemBlue); }
    QColor systemOrange() const { return resolve(Tokens::systemOrange); }
    QColor systemRed() const { return resolve(Tokens::systemRed); }
    QColor systemPink() const { return resolve(Tokens::systemPink); }
    QColor systemPurple() const { return resolve(Tokens::systemPurple); }
    QColor systemGray() const { return resolve(Tokens::systemGray); }
    QColor controlAccent() const { return resolve(Tokens::controlAccent); }
    QColor appGold() const { return Tokens::appGold(); }
    QColor appBackgroundBase() const;
    QList<QColor> primaryButtonGradient() const { return {primaryButtonTop(), primaryButtonBottom()}; }

    BadgeTone toneGreen() const { return BadgeTone::green(m_dark); }
    BadgeTone toneOrange() const { return BadgeTone::orange(m_dark); }
    BadgeTone toneAmber() const { return BadgeTone::amber(m_dark); }
    BadgeTone toneAccent() const { return BadgeTone::accent(m_dark); }
    BadgeTone toneNeutral() const { return BadgeTone::neutral(m_dark); }
    QVariantMap tones() const;

    QVariantList palette() const;
    ProjectColor neutralProjectColor() const { return ProjectColor::neutral(m_dark); }

    static constexpr int fontHero() { return 28; }
    static constexpr int fontFigure() { return 26; }
    static constexpr int fontIntroTitle() { return 24; }
    static constexpr int fontTitle1() { return 22; }
    static constexpr int fontPageTitle() { return 20; }
    static constexpr int fontTitle2() { return 18; }
    static constexpr int fontTitle3() { return 15; }
    static constexpr int fontBodyLarge() { return 14; }
    static constexpr int fontBody() { return 13; }
    static constexpr int fontHeadline() { return 13; }
    static constexpr int fontCallout() { return 12; }
    static constexpr int fontSubheadline() { return 11; }
    static constexpr int fontCaption() { return 10; }

    // The text colour a view model names: "green", "accent", "tertiary", anything else the
    // primary text. `dark` as for projectColorFor.
    Q_INVOKABLE QColor textColorNamed(const QString &name, bool dark) const;
    // Six upper-case hexadecimal digits, or null when the colour has none.
    Q_INVOKABLE QVariant hexString(const QColor &color) const;
    // A projectColor, or null when the text does not parse.
    Q_INVOKABLE QVariant projectColorFromHex(const QString &text) const;
    Q_INVOKABLE int paletteIndex(qint64 colorIndex) const { return ProjectColor::paletteIndex(colorIndex); }
    // The gradient of a collection with these stored fields. `dark` is passed by the caller
    // (usually Theme.dark) so that a binding re-evaluates when the appearance changes.
    Q_INVOKABLE ProjectColor projectColorFor(qint64 colorIndex, const QVariant &colorHex, bool dark) const;
    // The same for an object with `colorIndex` and `colorHex` properties; null gives the neutral
    // gradient.
    Q_INVOKABLE ProjectColor projectColorOf(QObject *project, bool dark) const;

signals:
    void appearanceChanged();
    void systemDarkChanged();
    void darkChanged();

private:
    explicit Theme(QObject *parent = nullptr);
    void updateDark();

    QString m_appearance = QStringLiteral("system");
    bool m_systemDark = false;
    bool m_dark = false;
};
