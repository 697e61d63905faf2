/*
 * Turns a badge kind and a light or dark appearance into three colours. recipeOf() picks a text
 * colour, a base colour and two opacities; of() resolves them for the appearance and uses the one
 * base for both fill and outline. Neutral is the fallback in both switches.
 */
#include "BadgeTone.h"

#include "ColorTokens.h"

namespace {

struct ToneRecipe
{
    ColorPair text;
    ColorPair base;
    double fillOpacity;
    double strokeOpacity;
};

ToneRecipe recipeOf(BadgeTone::Kind kind)
{
    switch (kind) {
    case BadgeTone::Kind::Green:
        return {Tokens::appGreenText, Tokens::appGreen, 0.10, 0.25};
    case BadgeTone::Kind::Orange:
        return {Tokens::appOrangeText, Tokens::appOrangeFixed, 0.10, 0.25};
    case BadgeTone::Kind::Amber:
        return {Tokens::appAmberText, Tokens::appAmberFixed, 0.12, 0.25};
    case BadgeTone::Kind::Accent:
        return {Tokens::appAccentText, Tokens::appAccent, 0.10, 0.25};
    case BadgeTone::Kind::Neutral:
        // Leaves the switch for the neutral recipe below, which a value outside the enum gets too.
        break;
    }
    return {Tokens::neutralText, Tokens::neutralInk, 0.05, 0.10};
}

} // namespace

BadgeTone BadgeTone::of(Kind kind, bool dark)
{
    const ToneRecipe recipe = recipeOf(kind);
    BadgeTone tone;
    tone.text = recipe.text.resolve(dark);
    tone.fill = recipe.base.resolve(dark);
    // Replaces the alpha of the resolved colour, so 0.10 means a tenth opaque whatever it was
    // before.
    tone.fill.setAlphaF(float(recipe.fillOpacity));
    tone.stroke = recipe.base.resolve(dark);
    tone.stroke.setAlphaF(float(recipe.strokeOpacity));
    return tone;
}

QString BadgeTone::name(Kind kind)
{
    switch (kind) {
    case Kind::Green:
        return QStringLiteral("green");
    case Kind::Orange:
        return QStringLiteral("orange");
    case Kind::Amber:
        return QStringLiteral("amber");
    case Kind::Accent:
        return QStringLiteral("accent");
    case Kind::Neutral:
        break;
    }
    return QStringLiteral("neutral");
}
