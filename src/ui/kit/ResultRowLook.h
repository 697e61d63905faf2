#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

enum class Availability;

// Everything a domain result row shows that depends on its lookup and on where the domain is
// kept: colours by name (a Theme colour or badge tone), texts and which controls are present.
// The row's QML only lays these out.
struct ResultRowLook
{
    Q_GADGET
    QML_VALUE_TYPE(resultRowLook)
    // The Theme colour of the card's fill and of its border, with their opacities.
    Q_PROPERTY(QString fill MEMBER fill FINAL)
    Q_PROPERTY(qreal fillOpacity MEMBER fillOpacity FINAL)
    Q_PROPERTY(qreal hoverFillOpacity MEMBER hoverFillOpacity FINAL)
    Q_PROPERTY(bool bordered MEMBER bordered FINAL)
    Q_PROPERTY(qreal borderOpacity MEMBER borderOpacity FINAL)
    // The status glyph's icon key; "" shows the spinner.
    Q_PROPERTY(QString glyph MEMBER glyph FINAL)
    // The glyph's colour: a badge tone's text ("green", "orange", "neutral") or "appOrange".
    Q_PROPERTY(QString glyphColor MEMBER glyphColor FINAL)
    // "message" (one line, elided), "facts" (the registered facts) or "checking".
    Q_PROPERTY(QString detailKind MEMBER detailKind FINAL)
    Q_PROPERTY(QString detailText MEMBER detailText FINAL)
    // The Theme colour of the detail text.
    Q_PROPERTY(QString detailColor MEMBER detailColor FINAL)
    // The technical reason behind a short detail, shown when the pointer rests on it; "" for none.
    Q_PROPERTY(QString detailTip MEMBER detailTip FINAL)
    // Registered facts: "" when the expiry item is left out.
    Q_PROPERTY(QString expiryText MEMBER expiryText FINAL)
    Q_PROPERTY(bool showsWatching MEMBER showsWatching FINAL)
    Q_PROPERTY(bool showsPortfolio MEMBER showsPortfolio FINAL)
    Q_PROPERTY(bool showsStatusBadge MEMBER showsStatusBadge FINAL)
    // "watch", "saveIdea" or "" for none.
    Q_PROPERTY(QString quickAction MEMBER quickAction FINAL)
    Q_PROPERTY(QString quickActionTitle MEMBER quickActionTitle FINAL)
    Q_PROPERTY(bool quickActionEnabled MEMBER quickActionEnabled FINAL)
    Q_PROPERTY(bool showsMenuButton MEMBER showsMenuButton FINAL)
    // Compact rows draw the "…" circle without fill and stroke.
    Q_PROPERTY(bool menuButtonFilled MEMBER menuButtonFilled FINAL)
    // Whether the actions menu offers "Save Idea" (only where the row belongs to no idea).
    Q_PROPERTY(bool canSaveIdea MEMBER canSaveIdea FINAL)

public:
    QString fill;
    qreal fillOpacity = 0;
    qreal hoverFillOpacity = 0;
    bool bordered = false;
    qreal borderOpacity = 0;
    QString glyph;
    QString glyphColor;
    QString detailKind;
    QString detailText;
    QString detailColor;
    QString detailTip;
    QString expiryText;
    bool showsWatching = false;
    bool showsPortfolio = false;
    bool showsStatusBadge = false;
    QString quickAction;
    QString quickActionTitle;
    bool quickActionEnabled = false;
    bool showsMenuButton = false;
    bool menuButtonFilled = false;
    bool canSaveIdea = false;

    friend bool operator==(const ResultRowLook &, const ResultRowLook &) = default;
};

struct ResultRowInput
{
    Availability availability{};
    std::optional<QString> message;
    std::optional<QDateTime> expiresAt;
    bool compact = false;
    bool hasIdeaName = false;
    bool watched = false;
    bool owned = false;
    // The row's owner says "offline" once above its rows: a row that failed for lack of a
    // network then says "No connection", with the technical reason in its tip.
    bool offlineSaidAbove = false;
};

ResultRowLook resultRowLook(const ResultRowInput &input, const QLocale &locale = QLocale());

// "Expires " and the date in the locale's short month-name style, without time.
QString expiryText(const QDateTime &expiresAt, const QLocale &locale = QLocale());
